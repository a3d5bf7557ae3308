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
#include "fmod/OggDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A monster that stands still faces world +z, away from the level camera, which then sees its back: a back
// that is mostly near-black reads as a black box on screen, not as a body.
TEST_F(ContentTest, NoCharacterShowsAMostlyBlackBack)
{
	for (const content::FixedPath& fixed : content::FixedPaths())
	{
		if (!fixed.m_bCharacter)
			continue;
		VoxModel* pModel = m_pApp->GetResourceManager().GetVoxModel(fixed.m_sPath);
		ASSERT_NE(pModel, nullptr);
		for (size_t i = 0; i < pModel->m_Frames.size(); ++i)
		{
			// The back view: per (x, y) the visible voxel with the smallest z (positions pack x | y << 8 | z << 16).
			const VoxFrame& frame = pModel->m_Frames[i];
			std::map<uint32_t, std::pair<uint32_t, uint32_t>> back;
			for (uint32_t v = 0; v < frame.m_uiVisibleCount; ++v)
			{
				const uint32_t uiPosition = frame.m_pPositions[v];
				const uint32_t uiZ = uiPosition >> 16 & 0xFF;
				auto [it, bNew] = back.try_emplace(uiPosition & 0xFFFF, uiZ, frame.m_pColors[v]);
				if (!bNew && uiZ < it->second.first)
					it->second = {uiZ, frame.m_pColors[v]};
			}
			size_t uiDark = 0;
			for (const auto& [uiXY, cell] : back)
			{
				const uint32_t c = cell.second;
				uiDark += std::max({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF}) < 48 ? 1 : 0;
			}
			EXPECT_LE(double(uiDark), 0.2 * double(back.size())) << fixed.m_sPath << " frame " << i;
		}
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

namespace
{
fmodcore::detail::DecodedSound Decode(const std::string& sPath)
{
	std::ifstream file(kRoot / sPath, std::ios::binary);
	const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	fmodcore::detail::DecodedSound sound;
	EXPECT_EQ(fmodcore::detail::DecodeOgg(bytes.data(), bytes.size(), fmodcore::detail::kMaxDecodedSamples, sound),
		fmodcore::OK)
		<< sPath;
	return sound;
}

int Sample(const fmodcore::detail::DecodedSound& sound, size_t uiFrame)
{
	return sound.Samples[uiFrame * size_t(sound.iChannels)];
}
} // namespace

TEST(ContentSound, EffectsStayBelowFullScaleAndStartAndEndInSilence)
{
	for (const std::string& sPath : content::FilesUnderContent(kRoot, ".ogg"))
	{
		if (sPath.rfind("Content/SFX/", 0) != 0)
			continue;
		const fmodcore::detail::DecodedSound sound = Decode(sPath);
		ASSERT_GT(sound.Frames(), 100u) << sPath;
		int iPeak = 0;
		for (int16_t v : sound.Samples)
			iPeak = std::max(iPeak, std::abs(int(v)));
		EXPECT_LT(iPeak, 32000) << sPath << " clips";
		EXPECT_GT(iPeak, 8000) << sPath << " is too quiet";
		// Faded ends: no click when the sound starts or stops.
		EXPECT_LT(std::abs(Sample(sound, 0)), 1300) << sPath;
		EXPECT_LT(std::abs(Sample(sound, sound.Frames() - 1)), 1300) << sPath;
	}
}

TEST(ContentSound, MusicJoinsItsLoopWithoutASeam)
{
	for (const std::string& sPath : content::FilesUnderContent(kRoot, "_BGM.ogg"))
	{
		const fmodcore::detail::DecodedSound sound = Decode(sPath);
		ASSERT_GT(sound.Frames(), 1000u) << sPath;
		std::ifstream cfg(kRoot / (sPath + ".cfg"));
		size_t uiStart = 0, uiEnd = 0;
		char cSeparator = 0;
		ASSERT_TRUE(cfg >> uiStart >> cSeparator >> uiEnd) << sPath;
		ASSERT_LT(uiEnd, sound.Frames()) << sPath;
		// The jump from the loop's last sample back to its first is no larger than the steps the music itself
		// takes between neighbouring samples (99th percentile).
		std::vector<int> steps;
		for (size_t i = 1; i < sound.Frames(); ++i)
			steps.push_back(std::abs(Sample(sound, i) - Sample(sound, i - 1)));
		std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
		const int iLargeStep = steps[steps.size() * 99 / 100];
		EXPECT_LE(std::abs(Sample(sound, uiStart) - Sample(sound, uiEnd)), iLargeStep) << sPath;
	}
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
