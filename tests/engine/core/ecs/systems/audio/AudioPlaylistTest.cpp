// The audio playlist: entry numbering, playing on index changes, and giving back every sound reference.
#include "AudioWorldFixture.h"

#include "core/ecs/systems/AudioPlaylist.h"

using namespace audiotest;

namespace
{
// Puts a source and a playlist on one entity, so each test starts with an empty playlist that is
// already connected to its source.
class AudioPlaylistTest : public AudioWorldTest
{
protected:
	void SetUp() override
	{
		AudioWorldTest::SetUp();
		Entity* pEntity = new Entity(m_pWorld);
		m_pWorld->AddEntity(pEntity);
		m_pSource = pEntity->AddComponent<AudioSource>();
		m_pPlaylist = pEntity->AddComponent<AudioPlaylist>();
		// The playlist finds the source on its entity only once a frame has run; the tests depend
		// on that link.
		Frame();
		ASSERT_EQ(m_pPlaylist->m_pAudioSource, m_pSource);
	}

	// A reference of its own, as the animator hands over.
	FMODSoundReference* Sound(const std::string& sPath) { return m_App.GetResourceManager().GetSound(sPath); }

	// Shows each entry as true if it holds a sound and false if it is a hole, so numbering and
	// length can be compared together.
	std::vector<bool> Shape() const
	{
		std::vector<bool> present;
		for (FMODSoundReference* pEntry : m_pPlaylist->m_Entries)
			present.push_back(pEntry != nullptr);
		return present;
	}

	// Meant for an empty playlist: each index then equals the current length, which SetAudio
	// accepts as an append.
	void Fill(int iCount)
	{
		for (int i = 0; i < iCount; ++i)
			m_pPlaylist->SetAudio(static_cast<unsigned>(i), Sound("audio/Tone_Short.ogg"));
	}

	AudioSource* m_pSource = nullptr;
	AudioPlaylist* m_pPlaylist = nullptr;
};
} // namespace

TEST_F(AudioPlaylistTest, EntriesKeepTheirNumbers)
{
	m_pPlaylist->SetAudio(0, Sound("audio/Tone_Short.ogg"));
	m_pPlaylist->SetAudio(1, Sound("audio/Steps.ogg"));
	m_pPlaylist->SetAudio(4, Sound("audio/Steps.ogg")); // beyond the end: nothing changes
	EXPECT_EQ(Shape(), (std::vector<bool>{true, true}));
	m_pPlaylist->SetAudio(2, Sound("audio/Steps.ogg"));
	EXPECT_EQ(Shape(), (std::vector<bool>{true, true, true}));
	m_pPlaylist->SetAudio(1, nullptr); // a removed middle entry stays as a hole
	EXPECT_EQ(Shape(), (std::vector<bool>{true, false, true}));
	m_pPlaylist->SetAudio(2, nullptr); // the last one goes
	EXPECT_EQ(Shape(), (std::vector<bool>{true, false}));

	// Clearing gives up all sounds but shortens the list by just one slot: two entries leave one
	// hole, one entry leaves an empty list, and three leave two holes.
	m_pPlaylist->ClearAudio();
	EXPECT_EQ(Shape(), (std::vector<bool>{false}));
	m_pPlaylist->SetAudio(0, Sound("audio/Steps.ogg"));
	m_pPlaylist->ClearAudio();
	EXPECT_TRUE(m_pPlaylist->m_Entries.empty());
	Fill(3);
	m_pPlaylist->ClearAudio();
	EXPECT_EQ(Shape(), (std::vector<bool>{false, false}));
}

TEST_F(AudioPlaylistTest, SelectingLoadsTheSourceWithoutPlaying)
{
	m_pPlaylist->SetAudio(0, Sound("audio/Tone_Short.ogg"));
	m_pPlaylist->SetAudio(1, Sound("audio/Steps.ogg"));
	m_pPlaylist->SetCurrentAudio(1);
	// The source shares the very reference held by the entry, not a second one for the same path.
	EXPECT_EQ(m_pSource->m_pSound, m_pPlaylist->m_Entries[1]);
	EXPECT_EQ(m_pSource->m_sFile, "audio/Steps.ogg");
	Frame();
	EXPECT_EQ(LiveChannels(m_pSource), 0u);
	EXPECT_LT(RenderRms(0.1), 1e-4);
}

TEST_F(AudioPlaylistTest, PlaysOnlyWhenTheIndexChanges)
{
	Fill(3);
	m_pPlaylist->PlayAudio(2);
	// Asking for the current index again starts nothing, hence the single channel below.
	m_pPlaylist->PlayAudio(2);
	Frame();
	EXPECT_EQ(m_pPlaylist->GetCurrentAudio(), 2u);
	EXPECT_EQ(LiveChannels(m_pSource), 1u);
	EXPECT_GT(RenderRms(0.1), 0.1);

	m_pPlaylist->PlayAudio(7); // past the end: selects one past the last entry, plays nothing new
	EXPECT_EQ(m_pPlaylist->GetCurrentAudio(), 3u);
	EXPECT_EQ(LiveChannels(m_pSource), 1u);

	// The index moves from 3 to 1, so this counts as a change and starts a second channel while
	// the first is still playing.
	m_pPlaylist->PlayAudio(1);
	Frame();
	EXPECT_EQ(LiveChannels(m_pSource), 2u); // overlapping with the earlier frame sound
}

TEST_F(AudioPlaylistTest, DisabledPlaylistSelectsButDoesNotPlay)
{
	Fill(2);
	// Disabling suppresses only the sound; the index is still updated.
	m_pPlaylist->SetEnabled(false);
	m_pPlaylist->PlayAudio(1);
	Frame();
	EXPECT_EQ(m_pPlaylist->GetCurrentAudio(), 1u);
	EXPECT_EQ(LiveChannels(m_pSource), 0u);
}

TEST_F(AudioPlaylistTest, EveryReferenceTakenIsGivenBack)
{
	ResourceManager& resources = m_App.GetResourceManager();
	Fill(3);
	// The replaced sound gives back its reference, which takes the entries for the short tone from
	// three to two.
	m_pPlaylist->SetAudio(1, Sound("audio/Steps.ogg")); // replaces an entry
	// The playlist owns the reference from the moment of the call, so it must release it even when
	// it refuses the index.
	m_pPlaylist->SetAudio(5, Sound("audio/Steps.ogg")); // refused
	// Plays entries 0, 1, 2 and 0, each one a change of index, so the source is handed both files,
	// and the tone repeatedly. Its share must still be one reference per file, not one per play.
	for (int i = 0; i < 4; ++i)
	{
		m_pPlaylist->PlayAudio(i % 3);
		Frame();
	}
	EXPECT_EQ(resources.m_Sounds["audio/Tone_Short.ogg"]->m_iRefCount, 3); // two entries and the source
	EXPECT_EQ(resources.m_Sounds["audio/Steps.ogg"]->m_iRefCount, 2); // one entry and the source

	m_pPlaylist->ClearAudio();
	// The entries are gone; what remains is the one reference the source holds for each file.
	EXPECT_EQ(resources.m_Sounds["audio/Tone_Short.ogg"]->m_iRefCount, 1);
	EXPECT_EQ(resources.m_Sounds["audio/Steps.ogg"]->m_iRefCount, 1);

	m_pSource->GetOwner()->Destroy();
	// Destroy only marks the entity; the components, and with them their references, go in this
	// frame.
	Frame();
	EXPECT_TRUE(resources.m_Sounds.empty());
}

TEST_F(AudioPlaylistTest, DestructionGivesBackTheEntries)
{
	ResourceManager& resources = m_App.GetResourceManager();
	Fill(2);
	// The list is not cleared first, so the playlist's destruction alone must release both
	// references; a single one left over would keep the sound in the map.
	m_pSource->GetOwner()->Destroy();
	Frame();
	EXPECT_TRUE(resources.m_Sounds.empty());
}
