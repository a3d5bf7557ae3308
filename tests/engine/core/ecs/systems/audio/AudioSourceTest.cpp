// The audio source's settings, sound references and background-music switches.
#include "AudioWorldFixture.h"

using namespace audiotest;

// Drives one audio source through the fixture's world and checks its stored state together with
// the rendered mix. Settings can be read back at once, but a new source needs a Frame() to become
// active and another after Play() before its channel is checked. RenderRms() then moves the sound
// on, so playing time is counted in rendered seconds. The source's own play instances are counted
// apart from the context's music channel.
TEST_F(AudioWorldTest, SettersKeepTheirRanges)
{
	AudioSource* pSource = AddSource("audio/Tone_Short.ogg");
	struct VolumeCase
	{
		float fIn, fStored;
	};
	// The kept range is 0 to 10: 12 is stored as 10, -1 as 0, and 2.5 passes unchanged.
	for (const VolumeCase& c : {VolumeCase{12.0f, 10.0f}, VolumeCase{-1.0f, 0.0f}, VolumeCase{2.5f, 2.5f}})
	{
		pSource->SetVolume(c.fIn);
		EXPECT_FLOAT_EQ(pSource->GetVolume(), c.fStored) << c.fIn;
	}
	pSource->SetLoopCount(-5);
	EXPECT_EQ(pSource->GetLoopCount(), -1);
	pSource->SetLoopCount(3);
	EXPECT_EQ(pSource->GetLoopCount(), 3);

	pSource->SetLoopPoints(1753286, 342089);
	EXPECT_EQ(pSource->GetLoopStart(), 342089u);
	EXPECT_EQ(pSource->GetLoopEnd(), 1753286u);
	pSource->SetLoopPoints(500, 500); // equal points mean the whole sound
	EXPECT_EQ(pSource->GetLoopStart(), 0u);
	EXPECT_EQ(pSource->GetLoopEnd(), 0u);

	pSource->SetFile(""); // ignored
	EXPECT_EQ(pSource->GetFile(), "audio/Tone_Short.ogg");
}

TEST_F(AudioWorldTest, VolumeReachesPlayingChannelsAndPlaybackPositionIsAFraction)
{
	AudioSource* pSource = AddSource("audio/Tone440_1s.ogg");
	pSource->Set3DAudio(false);
	pSource->m_bLooping = true;
	pSource->SetLoopCount(-1);
	Frame();
	pSource->Play();
	Frame();
	const double dFull = RenderRms(0.1);
	pSource->SetVolume(0.5f);
	// No Frame() comes between, so the setter itself must reach the channel; 0.1 s holds 44 whole
	// cycles of 440 Hz, which keeps the two measurements comparable.
	EXPECT_NEAR(RenderRms(0.1), dFull * 0.5, dFull * 0.03);

	RenderRms(0.15);
	Frame();
	// Renders of 0.1, 0.1 and 0.15 s make 0.35 s of a one-second sound.
	EXPECT_NEAR(pSource->GetPlaybackPosition(), 0.35f, 0.02f);
	pSource->SetPlaybackPosition(2.0f); // kept within the sound
	EXPECT_FLOAT_EQ(pSource->m_pCurrentInstance->m_fPosition, 1.0f);
	pSource->SetInstancePositions(-3.0f);
	EXPECT_FLOAT_EQ(pSource->m_pCurrentInstance->m_fPosition, 0.0f);
}

TEST_F(AudioWorldTest, BackgroundAndThreeDFlagsExcludeEachOther)
{
	AudioSource* pSource = AddSource("audio/Tone440_1s.ogg");
	pSource->m_bLooping = true;
	pSource->SetLoopCount(-1);
	Frame();
	pSource->Play();
	Frame();
	ASSERT_EQ(LiveChannels(pSource), 1u);

	pSource->SetIsBGM(true);
	EXPECT_FALSE(pSource->Get3DAudio());
	EXPECT_EQ(pSource->m_ePlayState, AS_STOPPED);
	EXPECT_EQ(LiveChannels(pSource), 0u);
	EXPECT_LT(RenderRms(0.1), 1e-4);

	pSource->SetPlay(true); // a background source plays on the music channel
	EXPECT_EQ(m_pContext->GetCurrentMusic(), pSource->m_pSound);
	EXPECT_EQ(LiveChannels(pSource), 0u);

	pSource->Set3DAudio(true);
	EXPECT_FALSE(pSource->GetIsBGM());
	EXPECT_EQ(pSource->m_ePlayState, AS_STOPPED);
}

TEST_F(AudioWorldTest, SourceHoldsOneReferencePerSoundAndGivesThemBack)
{
	AudioSource* pSource = AddSource("audio/Tone_Short.ogg");
	pSource->SetFile("audio/Steps.ogg");
	pSource->SetFile("audio/Tone_Short.ogg"); // back to a sound it already holds
	ResourceManager& resources = m_App.GetResourceManager();
	ASSERT_EQ(resources.m_Sounds.size(), 2u);
	// Three SetFile() calls, counting the one in AddSource(), still leave one reference for each
	// of the two sounds.
	EXPECT_EQ(resources.m_Sounds["audio/Tone_Short.ogg"]->m_iRefCount, 1);
	EXPECT_EQ(resources.m_Sounds["audio/Steps.ogg"]->m_iRefCount, 1);
	EXPECT_EQ(pSource->m_pSound, resources.m_Sounds["audio/Tone_Short.ogg"]);

	Frame();
	pSource->Play();
	Frame();
	pSource->GetOwner()->Destroy();
	Frame();
	EXPECT_TRUE(resources.m_Sounds.empty());
	EXPECT_LT(RenderRms(0.1), 1e-4); // its channel went with it
}

TEST_F(AudioWorldTest, AutoPlayStartsAtRegistrationAndWorldInitializeAddsNoChannel)
{
	AudioSource* pSource = AddSource("audio/Tone440_1s.ogg");
	pSource->m_bAutoPlay = true;
	pSource->m_bLooping = true;
	pSource->SetLoopCount(-1);
	Frame();
	EXPECT_EQ(pSource->m_ePlayState, AS_PLAYING);
	EXPECT_EQ(LiveChannels(pSource), 1u);
	// The source is already playing here, so starting it again would show up as a second channel
	// or instance.
	m_pSystem->Initialize();
	EXPECT_EQ(LiveChannels(pSource), 1u);
	EXPECT_EQ(Instances(pSource), 1u);
	EXPECT_GT(RenderRms(0.1), 0.1);
}
