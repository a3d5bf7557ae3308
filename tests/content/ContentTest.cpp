// Every content file the game opens loads through the engine's own loaders: models and animations through the
// resource manager's .vox reader (with their frame sounds), images as textures on the real render context
// (lavapipe), sounds through the audio context's decoder, with no load failure logged.
#include "content/ContentPaths.h"
#include "content/ContentWalk.h"
#include "d3d12/RenderFixture.h"
#include "ecs/EcsTestSupport.h"

#include "core/Logger.h"
#include "core/Platform.h"
#include "core/WINFileSystem.h"
#include "core/platform/audio/FMODContext.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/SoundReference.h"
#include "core/resources/TextureReference.h"
#include "core/resources/VoxModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using content::EndsWith;

namespace
{
const fs::path kRoot = TES_SOURCE_DIR;

// Fixed paths, files under Content/ and paths named by world files, of one extension, without repeats.
std::vector<std::string> AllPaths(const std::string& sExtension)
{
	std::set<std::string> paths;
	for (const content::FixedPath& fixed : content::FixedPaths())
	{
		if (EndsWith(fixed.m_sPath, sExtension))
			paths.insert(fixed.m_sPath);
	}
	for (const std::string& sPath : content::FilesUnderContent(kRoot, sExtension))
		paths.insert(sPath);
	for (const std::string& sPath : content::PathsNamedByWorlds(kRoot))
	{
		if (EndsWith(sPath, sExtension))
			paths.insert(sPath);
	}
	return {paths.begin(), paths.end()};
}

std::map<std::string, content::FixedPath> FixedByPath()
{
	std::map<std::string, content::FixedPath> fixed;
	for (const content::FixedPath& entry : content::FixedPaths())
		fixed[entry.m_sPath] = entry;
	return fixed;
}

// Load failures the resource manager logged, one line each.
std::string FailuresLogged(Logger& logger)
{
	std::string sFailures;
	for (const LogMessage& message : logger.TakeSnapshot().m_Messages)
	{
		if (message.m_sMessage.find("Failed to load") != std::string::npos || message.m_iLevel == LL_ERROR)
			sFailures += message.m_sCategory + ": " + message.m_sMessage + "\n";
	}
	return sFailures;
}

// An application reading files from the source folder through the engine's file system, with the engine's
// audio context on its silent output.
class ContentApplication : public tes::test::TestApplication
{
public:
	ContentApplication()
	{
		m_pFiles = std::make_unique<WINFileSystem>(this);
		m_pFiles->Initialize();
		m_pFileSystem = m_pFiles.get();
		Platform& platform = GetPlatform();
		platform.m_sWorkingDirectory = kRoot.string() + "/";
		m_pAudio = std::make_unique<FMODContext>(&platform, &GetLogger(), fmodcore::OUTPUTTYPE_NOSOUND);
		m_pAudio->Initialize();
		platform.m_pAudioContext = m_pAudio.get();
	}
	~ContentApplication() override
	{
		GetResourceManager().ClearCache(GetResourceManager().m_Textures);
		GetResourceManager().ClearCache(GetResourceManager().m_VoxModels);
		GetResourceManager().ClearCache(GetResourceManager().m_Sounds);
		GetPlatform().m_pAudioContext = nullptr;
		GetPlatform().m_pRenderContext = nullptr;
		m_pFileSystem = nullptr;
		m_pFiles->Deinitialize();
	}

	std::unique_ptr<WINFileSystem> m_pFiles;
	std::unique_ptr<FMODContext> m_pAudio;
};

class ContentTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_PreviousDirectory = fs::current_path();
		fs::current_path(kRoot);
		m_pApp = std::make_unique<ContentApplication>();
	}
	void TearDown() override
	{
		m_pApp.reset();
		fs::current_path(m_PreviousDirectory);
	}

	fs::path m_PreviousDirectory;
	std::unique_ptr<ContentApplication> m_pApp;
};

// Mean brightness of a frame's visible voxels (colours are 0xAABBGGRR).
float MeanBrightness(const VoxFrame& frame)
{
	double dSum = 0.0;
	for (uint32_t i = 0; i < frame.m_uiVisibleCount; ++i)
	{
		const uint32_t c = frame.m_pColors[i];
		dSum += double(c & 0xFF) + double(c >> 8 & 0xFF) + double(c >> 16 & 0xFF);
	}
	return frame.m_uiVisibleCount ? float(dSum / (3.0 * frame.m_uiVisibleCount)) : 0.0f;
}
} // namespace

TEST(Content, EveryFixedPathAndEveryPathAWorldNamesExists)
{
	for (const content::FixedPath& fixed : content::FixedPaths())
		EXPECT_TRUE(fs::is_regular_file(kRoot / fixed.m_sPath)) << fixed.m_sPath;
	for (const std::string& sPath : content::PathsNamedByWorlds(kRoot))
		EXPECT_TRUE(fs::is_regular_file(kRoot / sPath)) << sPath << " is named by a world file";
}

TEST_F(ContentTest, EveryModelGivesItsFramesWithVoxelsAndItsFrameSounds)
{
	const std::map<std::string, content::FixedPath> fixed = FixedByPath();
	testing::internal::CaptureStdout();
	const std::vector<std::string> models = AllPaths(".vox");
	for (const std::string& sPath : models)
	{
		VoxModel* pModel = m_pApp->GetResourceManager().GetVoxModel(sPath);
		ASSERT_NE(pModel, nullptr);
		EXPECT_TRUE(pModel->m_bLoaded) << sPath;
		const auto it = fixed.find(sPath);
		const uint32_t uiMinFrames = it != fixed.end() ? it->second.m_uiMinFrames : 1;
		EXPECT_GE(pModel->m_Frames.size(), uiMinFrames) << sPath;
		// Walk, dash, throw and attack animations move over at least four frames.
		if (EndsWith(sPath, ".anim.vox") && sPath.find("Idle") == std::string::npos)
		{
			EXPECT_GE(pModel->m_Frames.size(), 4u) << sPath;
		}
		float fTallest = 0.0f;
		for (size_t i = 0; i < pModel->m_Frames.size(); ++i)
		{
			EXPECT_GT(pModel->m_Frames[i].m_uiVisibleCount, 0u) << sPath << " frame " << i;
			fTallest = std::max(fTallest, pModel->m_Frames[i].m_Size.y);
		}
		if (it != fixed.end() && it->second.m_bCharacter)
		{
			EXPECT_GE(fTallest, content::kMinCharacterHeight) << sPath;
		}
		// Every sound a frame names in the ".cfg" beside the model is there and decodes.
		if (fs::exists(kRoot / (sPath + ".cfg")))
		{
			EXPECT_TRUE(pModel->m_bHasFrameSounds) << sPath;
			for (const VoxFrame& frame : pModel->m_Frames)
			{
				if (!frame.m_pSound)
					continue;
				EXPECT_TRUE(frame.m_pSound->m_bLoaded) << sPath << ": " << frame.m_pSound->m_sPath;
			}
		}
	}
	// The reader prints its parse errors; a model without a ".cfg" only prints that the file is missing.
	const std::string sPrinted = testing::internal::GetCapturedStdout();
	EXPECT_EQ(sPrinted.find("MV_VoxelModel"), std::string::npos) << sPrinted;
	EXPECT_EQ(sPrinted.find("Failed to vox"), std::string::npos) << sPrinted;
	EXPECT_EQ(FailuresLogged(m_pApp->GetLogger()), "");
	EXPECT_GE(models.size(), 40u);
}

TEST_F(ContentTest, TheFixedSizeBoxIsFifteenCubedAndTheDiscStagesGrowBrighter)
{
	VoxModel* pBox = m_pApp->GetResourceManager().GetVoxModel("Content/Models/Props/15x15x15.vox");
	ASSERT_EQ(pBox->m_Frames.size(), 1u);
	EXPECT_EQ(pBox->m_Frames[0].m_Size, glm::vec3(15.0f));

	uint32_t uiLastCount = 0;
	float fLastBrightness = 0.0f;
	for (int iStage = 1; iStage <= 4; ++iStage)
	{
		const std::string sPath = "Content/Models/Projectiles/Weapon_Blue_Version_" + std::to_string(iStage) + ".vox";
		VoxModel* pDisc = m_pApp->GetResourceManager().GetVoxModel(sPath);
		ASSERT_EQ(pDisc->m_Frames.size(), 1u) << sPath;
		const VoxFrame& frame = pDisc->m_Frames[0];
		EXPECT_GT(frame.m_uiVisibleCount, uiLastCount) << sPath;
		EXPECT_GT(MeanBrightness(frame), fLastBrightness) << sPath;
		uiLastCount = frame.m_uiVisibleCount;
		fLastBrightness = MeanBrightness(frame);
	}
}

TEST_F(ContentTest, EverySoundDecodesAndEveryMusicLoopLiesInsideItsSound)
{
	const std::vector<std::string> sounds = AllPaths(".ogg");
	int iLoopedMusic = 0;
	for (const std::string& sPath : sounds)
	{
		FMODSoundReference* pSound = m_pApp->GetResourceManager().GetSound(sPath);
		ASSERT_NE(pSound, nullptr);
		ASSERT_TRUE(pSound->m_bLoaded) << sPath;
		EXPECT_GT(pSound->m_fLength, 0.0f) << sPath;
		// Effects are short.
		if (sPath.rfind("Content/Audio/BGM/", 0) != 0)
		{
			EXPECT_LT(pSound->m_fLength, 4.0f) << sPath;
			continue;
		}
		unsigned int uiSamples = 0;
		ASSERT_EQ(pSound->m_pSound->getLength(&uiSamples, fmodcore::TIMEUNIT_PCM), fmodcore::OK) << sPath;
		// The win music is given its loop points by the game: they must lie inside it.
		if (EndsWith(sPath, "/win.ogg"))
			EXPECT_GT(uiSamples, 1753286u);
		if (sPath.find("_BGM") == std::string::npos)
			continue;
		++iLoopedMusic;
		EXPECT_TRUE(fs::exists(kRoot / (sPath + ".cfg"))) << sPath << " has no loop points";
		EXPECT_LT(pSound->m_uiLoopStart, pSound->m_uiLoopEnd) << sPath;
		EXPECT_LT(pSound->m_uiLoopEnd, uiSamples) << sPath;
	}
	// The menus and three levels have their own music.
	EXPECT_GE(iLoopedMusic, 4);
	EXPECT_EQ(FailuresLogged(m_pApp->GetLogger()), "");
}

class ContentImageTest : public rendertest::RenderTest
{
};

TEST_F(ContentImageTest, EveryImageLoadsAsATextureOfItsSize)
{
	StartContext();
	{
		ContentApplication app;
		app.GetPlatform().m_pRenderContext = m_pContext.get();
		const std::map<std::string, content::FixedPath> fixed = FixedByPath();
		const std::vector<std::string> images = AllPaths(".png");
		for (const std::string& sPath : images)
		{
			TextureReference* pTexture = app.GetResourceManager().GetTexture(sPath);
			ASSERT_NE(pTexture, nullptr);
			EXPECT_TRUE(pTexture->m_bLoaded) << sPath;
			const auto it = fixed.find(sPath);
			// Fixed images have their size listed; the others must match their file's header.
			std::pair<uint32_t, uint32_t> size = content::PngSize(kRoot / sPath);
			if (it != fixed.end() && it->second.m_uiWidth)
				size = {it->second.m_uiWidth, it->second.m_uiHeight};
			EXPECT_EQ(pTexture->m_uiWidth, size.first) << sPath;
			EXPECT_EQ(pTexture->m_uiHeight, size.second) << sPath;
			// Sprites stay within the 1280 x 720 screen they are drawn for.
			EXPECT_LE(pTexture->m_uiWidth, 1280u) << sPath;
			EXPECT_LE(pTexture->m_uiHeight, 720u) << sPath;
			pTexture->GiveBack();
		}
		EXPECT_EQ(FailuresLogged(app.GetLogger()), "");
		EXPECT_GE(images.size(), 60u);
	}
}
