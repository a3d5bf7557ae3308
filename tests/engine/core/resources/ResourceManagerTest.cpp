/*
 * Covers the path-keyed caches of ResourceManager: a request loads through the application's fake
 * files, audio or render context, and GiveBack lowers a count that removes the resource once the
 * last holder is gone. The tests read the manager's maps, the reference counts and what the fakes
 * recorded, such as opened paths and released sounds. Models hold references to their frame
 * sounds, so the two caches depend on each other. A test that expects sounds or textures to load
 * calls UseAudio or UseRenderer before its first request.
 */
#include "core/resources/ResourceManager.h"
#include "core/resources/SoundReference.h"
#include "core/resources/TextureReference.h"
#include "core/resources/VoxModel.h"
#include "resources/ResourceFakes.h"
#include "resources/VoxFileBuilder.h"

#include <gtest/gtest.h>

using tes::test::ResourceTestApp;
using tes::test::VoxFileBuilder;

namespace
{
// Shared middle of the load warnings: the tests put the kind of resource in front of it and the
// path behind it.
const std::string kFailureText = " resource! Resource doesn't exists or not readable at location: ";

class ResourceManagerTest : public testing::Test
{
protected:
	ResourceManager& Resources() { return m_App.GetResourceManager(); }

	// Takes a reference just as GetVoxModel does, so callers have to count it. Loading reports
	// failures on stdout; the text is kept in m_sOutput until the next call overwrites it. The two
	// capture calls must stay paired, because GoogleTest allows one stdout capture at a time.
	VoxModel* GetModelQuietly(const std::string& sPath)
	{
		testing::internal::CaptureStdout();
		VoxModel* pModel = Resources().GetVoxModel(sPath);
		m_sOutput = testing::internal::GetCapturedStdout();
		return pModel;
	}

	ResourceTestApp m_App;
	std::string m_sOutput;
};
} // namespace

TEST_F(ResourceManagerTest, SamePathSharesOneModelUntilTheLastRelease)
{
	m_App.m_Files.AddFile("Models/Box.vox", VoxFileBuilder().Model(1, 1, 1, {{0, 0, 0, 1}}).Build());
	VoxModel* pFirst = GetModelQuietly("Models/Box.vox");
	VoxModel* pSecond = GetModelQuietly("Models/Box.vox");
	ASSERT_EQ(pFirst, pSecond);
	EXPECT_TRUE(pFirst->m_bLoaded);
	// The request that creates the model counts as well, so two requests give 2.
	EXPECT_EQ(pFirst->m_iRefCount, 2);
	EXPECT_EQ(m_App.m_Files.m_OpenedPaths.size(), 2u); // the model and its ".cfg", once
	EXPECT_EQ(m_App.m_Files.GetOpenCount(), 0u);

	pFirst->GiveBack();
	EXPECT_EQ(Resources().m_VoxModels.size(), 1u);
	EXPECT_EQ(pSecond->m_iRefCount, 1);
	pSecond->GiveBack();
	// Both pointers named the same model, so neither may be used from here on.
	EXPECT_TRUE(Resources().m_VoxModels.empty());

	VoxModel* pThird = GetModelQuietly("Models/Box.vox");
	EXPECT_EQ(pThird->m_iRefCount, 1);
	EXPECT_TRUE(pThird->m_bLoaded);
	// Two more opens show that the model was read again and not found in the cache.
	EXPECT_EQ(m_App.m_Files.m_OpenedPaths.size(), 4u);
}

TEST_F(ResourceManagerTest, PathsDifferingInCaseOrSlashAreDifferentResources)
{
	m_App.UseRenderer(true);
	TextureReference* pA = Resources().GetTexture("Sprites/A.png");
	TextureReference* pB = Resources().GetTexture("sprites/A.png");
	TextureReference* pC = Resources().GetTexture("Sprites\\A.png");
	EXPECT_NE(pA, pB);
	EXPECT_NE(pA, pC);
	// The paths are used as keys exactly as given. None of these textures exists in the fake
	// renderer, but a failed load is cached too, so there are three entries.
	EXPECT_EQ(Resources().m_Textures.size(), 3u);
}

TEST_F(ResourceManagerTest, ReleasingAResourceNoLongerCachedDoesNothing)
{
	m_App.m_Files.AddFile("a.vox", VoxFileBuilder().Model(1, 1, 1, {}).Build());
	VoxModel* pModel = GetModelQuietly("a.vox");
	Resources().m_VoxModels.clear(); // dropped from the cache behind its back
	// The manager no longer finds the path, so it neither lowers the count nor deletes the model.
	// That leaves the test as owner, which is why it deletes the model itself.
	pModel->GiveBack();
	EXPECT_EQ(pModel->m_iRefCount, 1);
	delete pModel;
}

TEST_F(ResourceManagerTest, MissingModelLogsTheFailureAndRetriesOnTheNextRequest)
{
	VoxModel* pModel = GetModelQuietly("Models/Missing.vox");
	EXPECT_EQ(m_sOutput, "Failed to vox file\n");
	// A failed load still returns a cached object and not null, so callers have to look at
	// m_bLoaded.
	EXPECT_FALSE(pModel->m_bLoaded);
	EXPECT_TRUE(pModel->m_Frames.empty());
	ASSERT_EQ(m_App.Warnings("ResourceManager"),
		std::vector<std::string>{"Failed to load VoxModel" + kFailureText + "Models/Missing.vox"});

	m_App.m_Files.AddFile("Models/Missing.vox", VoxFileBuilder().Model(1, 1, 1, {{0, 0, 0, 1}}).Build());
	// The retry loads into the same object, so whoever got it from the failed request sees the
	// frames as well.
	EXPECT_EQ(GetModelQuietly("Models/Missing.vox"), pModel);
	EXPECT_TRUE(pModel->m_bLoaded);
	EXPECT_EQ(pModel->m_Frames.size(), 1u);
	EXPECT_EQ(m_App.Warnings("ResourceManager").size(), 1u);
}

TEST_F(ResourceManagerTest, FileThatDoesNotParseIsAFailedLoad)
{
	m_App.m_Files.AddFile("Models/Old.vox", VoxFileBuilder().Version(200).Model(1, 1, 1, {{0, 0, 0, 1}}).Build());
	VoxModel* pModel = GetModelQuietly("Models/Old.vox");
	// Two reports for one failure: the parser prints its reason to stdout, and the manager logs a
	// warning with the path.
	EXPECT_EQ(m_sOutput, "[Error] MV_VoxelModel :: The version does not match\n");
	EXPECT_FALSE(pModel->m_bLoaded);
	EXPECT_TRUE(pModel->m_Frames.empty());
	EXPECT_EQ(m_App.Warnings("ResourceManager"),
		std::vector<std::string>{"Failed to load VoxModel" + kFailureText + "Models/Old.vox"});
	// The file has to be closed on the failure path too.
	EXPECT_EQ(m_App.m_Files.GetOpenCount(), 0u);

	// Fixed on disk: the next request loads it, without frames left over from the failed attempt.
	m_App.m_Files.AddFile("Models/Old.vox", VoxFileBuilder().Model(1, 1, 1, {{0, 0, 0, 1}}).Build());
	GetModelQuietly("Models/Old.vox");
	EXPECT_TRUE(pModel->m_bLoaded);
	EXPECT_EQ(pModel->m_Frames.size(), 1u);
}

TEST_F(ResourceManagerTest, FrameSoundsComeFromTheCfgFile)
{
	m_App.UseAudio(true);
	m_App.m_Audio.m_Existing = {"Sounds/Step.ogg", "Sounds/Land.ogg"};
	VoxFileBuilder builder;
	for (int i = 0; i < 4; ++i)
		builder.Model(1, 1, 1, {{0, 0, 0, 1}});
	m_App.m_Files.AddFile("Anim/Walk.anim.vox", builder.Build());
	// Entries end with ';' and belong to frames by position. The first is trimmed of its blanks
	// for frame 0, the empty one leaves frame 1 silent, the line break before Land is ignored for
	// frame 2, and the second Step goes to frame 3.
	m_App.m_Files.AddFile("Anim/Walk.anim.vox.cfg", " Sounds/Step.ogg ;;\r\nSounds/Land.ogg;\nSounds/Step.ogg;extra;");

	VoxModel* pModel = GetModelQuietly("Anim/Walk.anim.vox");
	ASSERT_EQ(pModel->m_Frames.size(), 4u);
	EXPECT_TRUE(pModel->m_bHasFrameSounds);
	FMODSoundReference* pStep = Resources().m_Sounds.at("Sounds/Step.ogg");
	FMODSoundReference* pLand = Resources().m_Sounds.at("Sounds/Land.ogg");
	EXPECT_EQ(pModel->m_Frames[0].m_pSound, pStep);
	EXPECT_EQ(pModel->m_Frames[1].m_pSound, nullptr);
	EXPECT_EQ(pModel->m_Frames[2].m_pSound, pLand);
	EXPECT_EQ(pModel->m_Frames[3].m_pSound, pStep);
	// Frames 0 and 3 each hold a reference to the one cached sound.
	EXPECT_EQ(pStep->m_iRefCount, 2);
	EXPECT_EQ(Resources().m_Sounds.size(), 2u); // "extra" is past the last frame

	// Giving the model back gives its frame sounds back.
	pModel->GiveBack();
	EXPECT_TRUE(Resources().m_Sounds.empty());
	// Three frame references but two sounds: the fake counts one release for each sound, at its
	// last reference.
	EXPECT_EQ(m_App.m_Audio.m_iReleased, 2);
}

TEST_F(ResourceManagerTest, FewerCfgEntriesThanFramesAndNoCfgFile)
{
	m_App.UseAudio(true);
	m_App.m_Audio.m_Existing = {"a.ogg", "b.ogg"};
	VoxFileBuilder builder;
	for (int i = 0; i < 4; ++i)
		builder.Model(1, 1, 1, {{0, 0, 0, 1}});
	m_App.m_Files.AddFile("four.vox", builder.Build());
	// Only text closed by a separator is an entry, so the trailing text is dropped and frame 2
	// stays silent.
	m_App.m_Files.AddFile("four.vox.cfg", "a.ogg;b.ogg;trailing-without-separator");
	m_App.m_Files.AddFile("plain.vox", builder.Build());

	VoxModel* pFour = GetModelQuietly("four.vox");
	EXPECT_NE(pFour->m_Frames[0].m_pSound, nullptr);
	EXPECT_NE(pFour->m_Frames[1].m_pSound, nullptr);
	EXPECT_EQ(pFour->m_Frames[2].m_pSound, nullptr);
	EXPECT_EQ(pFour->m_Frames[3].m_pSound, nullptr);

	VoxModel* pPlain = GetModelQuietly("plain.vox");
	// A missing ".cfg" is an ordinary case and leaves the flag false.
	EXPECT_FALSE(pPlain->m_bHasFrameSounds);
	for (const VoxFrame& frame : pPlain->m_Frames)
		EXPECT_EQ(frame.m_pSound, nullptr);
}

TEST_F(ResourceManagerTest, UnloadGivesBackModelSlotsAndSounds)
{
	m_App.UseAudio(true);
	m_App.UseRenderer(true);
	m_App.m_Audio.m_Existing = {"s.ogg"};
	m_App.m_Files.AddFile("m.vox", VoxFileBuilder().Model(1, 1, 1, {{0, 0, 0, 1}}).Model(1, 1, 1, {}).Build());
	m_App.m_Files.AddFile("m.vox.cfg", "s.ogg;s.ogg;");
	VoxModel* pModel = GetModelQuietly("m.vox");
	pModel->m_Frames[0].m_iModelSlot = 7; // as the renderer side would
	pModel->Unload();
	// Only frame 0 was given a slot. Frame 1 still has -1, which means none, so nothing is removed
	// for it.
	EXPECT_EQ(m_App.m_Render.m_Models.m_Removed, std::vector<uint32_t>{7});
	// The frame entries stay in place and are only emptied, unlike after a failed parse, which
	// leaves no frames.
	EXPECT_EQ(pModel->m_Frames.size(), 2u);
	EXPECT_EQ(pModel->m_Frames[0].m_iModelSlot, -1);
	EXPECT_EQ(pModel->m_Frames[0].m_uiVisibleCount, 0u);
	EXPECT_EQ(pModel->m_Frames[0].m_pSound, nullptr);
	EXPECT_EQ(pModel->m_iVersion, 0);
	// Both frames held the same sound, so both references must have been given back.
	EXPECT_TRUE(Resources().m_Sounds.empty());
}

// Its own application: the player preferences allow one at a time.
TEST(ResourceManagerDestruction, ReleasesModelsBeforeTheirSounds)
{
	ResourceTestApp app;
	app.UseAudio(true);
	app.m_Audio.m_Existing = {"s.ogg"};
	app.m_Files.AddFile("m.vox", VoxFileBuilder().Model(1, 1, 1, {{0, 0, 0, 1}}).Build());
	app.m_Files.AddFile("m.vox.cfg", "s.ogg;");
	// Built apart from the application's own manager, so that it can be deleted while the fakes
	// are still there to be checked.
	auto* pManager = new ResourceManager(&app);
	testing::internal::CaptureStdout();
	pManager->GetVoxModel("m.vox");
	testing::internal::GetCapturedStdout();
	pManager->GetSound("s.ogg"); // a second holder of the sound
	// One reference belongs to the frame and one to the direct request. The model goes first and
	// gives back its reference while the sound still exists; the manager then deletes the sound
	// although one reference is left, so the fake sees exactly one release.
	ASSERT_EQ(pManager->m_Sounds.at("s.ogg")->m_iRefCount, 2);
	delete pManager; // must not touch a deleted sound (AddressSanitizer build)
	EXPECT_TRUE(app.m_Audio.m_Live.empty());
	EXPECT_EQ(app.m_Audio.m_iReleased, 1);
}

TEST_F(ResourceManagerTest, SoundsAre3DUnlessBackgroundMusic)
{
	m_App.UseAudio(true);
	m_App.m_Audio.m_Existing = {"Sounds/Theme_BGM.ogg", "Sounds/Hit.ogg"};
	FMODSoundReference* pTheme = Resources().GetSound("Sounds/Theme_BGM.ogg");
	FMODSoundReference* pHit = Resources().GetSound("Sounds/Hit.ogg");
	Resources().GetSound("Sounds/theme_bgm.ogg");
	EXPECT_TRUE(pTheme->m_bLoaded);
	EXPECT_TRUE(pHit->m_bLoaded);
	EXPECT_FLOAT_EQ(pHit->m_fLength, 2.5f);
	using Created = std::vector<std::pair<std::string, bool>>;
	// The flag tells whether the sound was created as 3D. The match on "_BGM" is case-sensitive,
	// so "theme_bgm.ogg" is created as 3D, and it then fails because the fake only knows the other
	// spelling.
	EXPECT_EQ(m_App.m_Audio.m_Created,
		(Created{{"Sounds/Theme_BGM.ogg", false}, {"Sounds/Hit.ogg", true}, {"Sounds/theme_bgm.ogg", true}}));
	EXPECT_EQ(m_App.Warnings("ResourceManager"),
		std::vector<std::string>{"Failed to load Sound" + kFailureText + "Sounds/theme_bgm.ogg"});
}

TEST_F(ResourceManagerTest, LoopPointsFromTheSoundCfg)
{
	m_App.UseAudio(true);
	struct Case
	{
		const char* szCfg;
		uint32_t uiStart, uiEnd;
	};
	// The first two closed entries are loop start and end, and a third is ignored. The prefix
	// chooses the base: "010" is octal 8 and "0X1f" is hexadecimal 31. An entry that is empty, not
	// a number, negative or too large for 32 bits gives 0, and so does the 6 in "5;6", which has
	// no separator after it.
	const Case cases[] = {
		{"100;200;", 100, 200},
		{"0x10;", 16, 0},
		{"5;6", 5, 0},
		{"010;0X1f;99;", 8, 31},
		{" 44100 ;\r\n 88200;\n", 44100, 88200},
		{";300;", 0, 300},
		{"abc;7;", 0, 7},
		{"-5;99999999999;", 0, 0},
	};
	int i = 0;
	for (const Case& c : cases)
	{
		// A new path for each case, because the cache would otherwise hand back the sound of an
		// earlier one.
		const std::string sPath = "Music/Track" + std::to_string(i++) + "_BGM.ogg";
		m_App.m_Audio.m_Existing.insert(sPath);
		m_App.m_Files.AddFile(sPath + ".cfg", std::string(c.szCfg));
		FMODSoundReference* pSound = Resources().GetSound(sPath);
		EXPECT_EQ(pSound->m_uiLoopStart, c.uiStart) << c.szCfg;
		EXPECT_EQ(pSound->m_uiLoopEnd, c.uiEnd) << c.szCfg;
	}
}

TEST_F(ResourceManagerTest, WithoutAudioContextSoundsStayUnloadedAndSilent)
{
	FMODSoundReference* pSound = Resources().GetSound("Sounds/Hit.ogg");
	// Without a context no load is attempted, so there is no warning either. That differs from a
	// missing file, which is logged.
	EXPECT_FALSE(pSound->m_bLoaded);
	EXPECT_TRUE(m_App.m_Log.empty());
	EXPECT_TRUE(m_App.m_Audio.m_Created.empty());
}

TEST_F(ResourceManagerTest, TexturesLoadThroughTheRenderContextAndKeepTheirSize)
{
	m_App.UseRenderer(true);
	m_App.m_Render.m_Existing = {"Sprites/Logo.png"};
	TextureReference* pLogo = Resources().GetTexture("Sprites/Logo.png");
	EXPECT_TRUE(pLogo->m_bLoaded);
	EXPECT_EQ(pLogo->m_pRenderContext, &m_App.m_Render);
	EXPECT_EQ(pLogo->m_uiWidth, 64u);
	EXPECT_EQ(pLogo->m_uiHeight, 32u);
	EXPECT_EQ(Resources().GetTexture("Sprites/Logo.png"), pLogo);
	EXPECT_EQ(pLogo->m_iRefCount, 2);

	TextureReference* pMissing = Resources().GetTexture("Sprites/None.png");
	EXPECT_FALSE(pMissing->m_bLoaded);
	EXPECT_EQ(m_App.Warnings("ResourceManager"),
		std::vector<std::string>{"Failed to load Texture" + kFailureText + "Sprites/None.png"});

	// Two requests need two releases: the first lowers the count from 2 to 1, the second destroys
	// the texture.
	pLogo->GiveBack();
	pLogo->GiveBack();
	EXPECT_EQ(m_App.m_Render.m_iUnloaded, 1); // the destructor gave the slot back
}

TEST_F(ResourceManagerTest, ClearCacheDeletesWhateverTheCount)
{
	m_App.m_Files.AddFile("a.vox", VoxFileBuilder().Model(1, 1, 1, {}).Build());
	GetModelQuietly("a.vox");
	GetModelQuietly("a.vox");
	GetModelQuietly("b.vox");
	// "a.vox" is held twice and "b.vox" is a failed load that was cached. Both go whatever their
	// counts are, so pointers handed out earlier are dangling after this call.
	Resources().ClearCache(Resources().m_VoxModels);
	EXPECT_TRUE(Resources().m_VoxModels.empty());
}
