/*
 * Runs the game inside a test process, in a scratch folder and on a clock that moves only when a
 * frame is run. The constructor prepares environment, files and global state before starting the
 * app, and the destructor takes them down after shutting it down. RunFrame is the single path by
 * which time, input and the app advance together; the other run helpers and the world openers go
 * through it. Files are written relative to the scratch folder, which is also the current
 * directory.
 */
#include "game/GameHarness.h"

#include "core/GameTimer.h"
#include "core/Logger.h"
#include "core/ecs/World.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "general/GameState.h"
#include "resources/VoxFileBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace tes::test
{
namespace
{
const char* const kEmptyWorld = "Harness/Empty.wld";

fs::path MakeScratchFolder()
{
	// mkdtemp overwrites the X characters in place, hence the mutable string. An empty path tells
	// the constructor that it failed.
	std::string sTemplate = (fs::temp_directory_path() / "glimmerdax-game-XXXXXX").string();
	if (mkdtemp(sTemplate.data()) == nullptr)
		return {};
	return sTemplate;
}

std::vector<VoxVoxel> SolidBox(const glm::ivec3& size)
{
	// File axes are Z up: the engine's y is the file's z.
	std::vector<VoxVoxel> voxels;
	// A size of (2, 3, 4) gives file extents of 2, 4 and 3, so 24 voxels. Coordinates are stored
	// in one byte, so no side may exceed 256.
	for (int x = 0; x < size.x; ++x)
		for (int y = 0; y < size.z; ++y)
			for (int z = 0; z < size.y; ++z)
				voxels.push_back(VoxVoxel{uint8_t(x), uint8_t(y), uint8_t(z), 1});
	return voxels;
}

std::vector<uint8_t> VoxBytes(const std::vector<glm::ivec3>& frames, uint32_t uiColor)
{
	VoxFileBuilder builder;
	for (const glm::ivec3& size : frames)
		builder.Model(size.x, size.z, size.y, SolidBox(size));
	std::array<uint32_t, 256> palette{};
	// Colour index 1 in a .vox file reads palette entry 0, so this colours the voxels that
	// SolidBox makes.
	palette[0] = uiColor;
	builder.Palette(palette);
	return builder.Build();
}
} // namespace

void HarnessApp::OnInitialize()
{
	TesApp::OnInitialize();
	// The game seeds from the clock; tests need the same draws every run.
	std::srand(GameHarness::kRandomSeed);
}

void HarnessApp::OnUpdate()
{
	TesApp::OnUpdate();
	// Runs after the game's own update, so test code sees that update's results.
	if (m_OnUpdate)
		m_OnUpdate(*this);
}

GameHarness::GameHarness(Render eRender)
{
	// The final 1 replaces a value the caller's environment already has, so the chosen mode
	// decides the driver.
	if (eRender == Render::kHeadless)
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
	else
		setenv("SDL_VIDEODRIVER", "x11", 1);
	setenv("ALSOFT_DRIVERS", "null", 1);

	m_PreviousFolder = fs::current_path();
	m_Folder = MakeScratchFolder();
	if (m_Folder.empty())
	{
		ADD_FAILURE() << "GameHarness: no scratch folder";
		m_Folder = fs::temp_directory_path();
	}
	fs::current_path(m_Folder);

	WriteFile("Settings.tss", eRender == Render::kHeadless
								  ? R"({"Type": "Settings", "Data": {"RenderApiType": "RA_OPENGL"}})"
								  : R"({"Type": "Settings", "Data": {"RenderApiType": "RA_DIRECTX12"}})");
	WriteFile("ProjectSettings.tsps",
		std::string(R"({"Type": "ProjectSettings", "Data": {"DefaultMap": ")") + kEmptyWorld + R"("}})");
	WriteFile(kEmptyWorld, FlatWorld(""));
	// The real render context compiles the engine's shaders at start-up.
	if (eRender == Render::kRealRenderContext)
	{
		std::error_code linkError;
		fs::create_directory_symlink(fs::path(TES_SOURCE_DIR) / "Engine", m_Folder / "Engine", linkError);
		if (linkError)
			ADD_FAILURE() << "GameHarness: cannot link the engine's assets: " << linkError.message();
	}

	// These globals outlive a harness, so they are cleared before start-up to keep one test's
	// state out of the next. The preference map holds bare pointers, which must be deleted before
	// it is cleared.
	ResetGameState();
	PlayerPrefs::bIsInitialized = false;
	for (auto& [sKey, pPair] : PlayerPrefs::s_Preferences)
		delete pPair;
	PlayerPrefs::s_Preferences.clear();
	dxtk::SetDeviceSource(&m_Input);

	m_pApp = std::make_unique<HarnessApp>();
	// Goes in before StartUp because RunFrame relies on the app's timers following m_pClock.
	m_pApp->GetPlatform().m_TimerClock = MakeFakeClock(m_pClock);
	m_pApp->StartUp();
}

GameHarness::~GameHarness()
{
	// A world queued last is only owned by the stack once a frame has swapped it in.
	if (m_pApp->GetWorldManager().HasPendingOperations())
		RunFrame();
	// The app goes first, while the input source and scratch folder it was started with are still
	// in place.
	m_pApp->ShutDown();
	m_pApp.reset();
	// The source points at a member of this harness and would dangle after it.
	dxtk::SetDeviceSource(nullptr);
	std::error_code error;
	// Leaves the scratch folder before deleting it. The error-code forms keep a failed clean-up
	// from throwing out of the destructor.
	fs::current_path(m_PreviousFolder, error);
	// After a failed mkdtemp, m_Folder is the system's temporary folder itself, which must not be
	// removed.
	if (m_Folder != fs::temp_directory_path())
		fs::remove_all(m_Folder, error);
}

World* GameHarness::GetWorld() const
{
	const auto& worlds = m_pApp->GetWorldManager().m_Worlds;
	return worlds.empty() ? nullptr : worlds.back();
}

double GameHarness::GetFixedStep() const
{
	const GameTimer* pFixedTimer = m_pApp->GetPlatform().m_pFixedTimer;
	return pFixedTimer->TicksToSeconds(pFixedTimer->m_uiTargetElapsedTicks);
}

void GameHarness::RunFrame()
{
	Platform& platform = m_pApp->GetPlatform();
	// Input for this frame index has to be applied before the app's frame reads it.
	m_Input.ApplyFrame(m_iFrame);
	// One fixed period of timer ticks in counter counts (the fake counter runs at m_iFrequency per second).
	const uint64_t uiTicks = platform.m_pFixedTimer->m_uiTargetElapsedTicks;
	const uint64_t uiTicksPerSecond = platform.m_pFixedTimer->GetTicksPerSecond();
	// Multiplies before dividing to keep precision. A period of 166,667 ticks at 10,000,000 per
	// second adds 166,667 counts at the same counter rate, or 16,666 at a tenth of it, the
	// fraction being dropped.
	m_pClock->m_iCounter +=
		static_cast<int64_t>(uiTicks * static_cast<uint64_t>(m_pClock->m_iFrequency) / uiTicksPerSecond);
	// Shows whether the timer called back at all; without it a skipped frame would pass unnoticed.
	bool bRan = false;
	platform.m_pFrameTimer->Tick([&] {
		bRan = true;
		m_pApp->RunFrame();
	});
	EXPECT_TRUE(bRan) << "GameHarness: the frame timer skipped frame " << m_iFrame;
	++m_iFrame;
}

void GameHarness::RunFrames(int iFrames)
{
	for (int i = 0; i < iFrames; ++i)
		RunFrame();
}

// The condition is tested after each frame, not before the first, so one that already holds still
// costs a frame. A limit of zero returns false without testing it.
bool GameHarness::RunUntil(const std::function<bool()>& condition, int iMaxFrames)
{
	for (int i = 0; i < iMaxFrames; ++i)
	{
		RunFrame();
		if (condition())
			return true;
	}
	return false;
}

bool GameHarness::RunUntilWithWorkers(const std::function<bool()>& condition, int iMaxFrames)
{
	for (int i = 0; i < iMaxFrames; ++i)
	{
		RunFrame();
		if (condition())
			return true;
		// Frames here take no set amount of real time, so worker threads get a real pause to
		// finish their jobs. A limit of 60 frames can add about 120 milliseconds or more.
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return false;
}

std::string GameHarness::FlatWorld(const std::string& sRootEntities, int iGridSize)
{
	// The grid size sets both horizontal sides while the height stays 128: 256 gives [256.0,
	// 128.0, 256.0]. The entities are pasted in as they are, so they must be comma-separated JSON
	// objects, or empty for none.
	const std::string sSize = std::to_string(iGridSize) + ".0";
	return R"({"Version": 1.02, "World": {"GroundTexture": "", "Physics": {"MaxParticles": 150000, "VoxelSize": 1,
	"GridSize": [)" +
		   sSize + ", 128.0, " + sSize + R"(]}, "RootEntities": [)" + sRootEntities + "]}}";
}

World* GameHarness::OpenWorld(const std::string& sWorldJson, const std::string& sPath)
{
	WriteFile(sPath, sWorldJson);
	World* pWorld = OpenWorldFile(sPath);
	if (!pWorld)
		ADD_FAILURE() << "GameHarness: the world file " << sPath << " held:\n" << sWorldJson;
	return pWorld;
}

World* GameHarness::OpenWorldFile(const std::string& sPath)
{
	World* pWorld = new World(m_pApp.get());
	// Until the world is handed to the manager it belongs to this function, so a failed load is
	// unloaded and deleted here.
	if (!pWorld->PreLoad(sPath))
	{
		ADD_FAILURE() << "GameHarness: the world " << sPath << " does not load";
		pWorld->Unload();
		delete pWorld;
		return nullptr;
	}
	// The replacement is only queued; the frame that follows swaps the world in, so callers get a
	// world that has already been through one frame.
	m_pApp->GetWorldManager().ReplaceWorld(pWorld);
	RunFrame();
	EXPECT_EQ(GetWorld(), pWorld);
	return pWorld;
}

void GameHarness::UseShippedContent()
{
	std::error_code error;
	fs::create_directory_symlink(fs::path(TES_SOURCE_DIR) / "Content", m_Folder / "Content", error);
	if (error)
		ADD_FAILURE() << "GameHarness: cannot link the shipped Content/: " << error.message();
	// From now on WriteFile refuses paths under Content, because the link would carry them into
	// the source tree.
	m_bShippedContent = true;
}

std::vector<std::string> GameHarness::LogLinesWith(const std::string& sText) const
{
	std::vector<std::string> lines;
	for (const LogMessage& entry : m_pApp->GetLogger().TakeSnapshot().m_Messages)
	{
		// A case-sensitive substring match on the message alone; an empty text matches every line.
		if (entry.m_sMessage.find(sText) != std::string::npos)
			lines.push_back(entry.m_sCategory + ": " + entry.m_sMessage);
	}
	return lines;
}

std::vector<std::string> GameHarness::ErrorLines() const
{
	std::vector<std::string> lines;
	for (const LogMessage& entry : m_pApp->GetLogger().TakeSnapshot().m_Messages)
	{
		if (entry.m_iLevel == LL_ERROR)
			lines.push_back(entry.m_sCategory + ": " + entry.m_sMessage);
	}
	return lines;
}

void GameHarness::WriteFile(const std::string& sPath, const std::string& sText) const
{
	WriteFile(sPath, std::vector<uint8_t>(sText.begin(), sText.end()));
}

void GameHarness::WriteFile(const std::string& sPath, const std::vector<uint8_t>& bytes) const
{
	const fs::path path = m_Folder / sPath;
	// Normalising first means "./Content/a" and "x/../Content/a" are caught as well as
	// "Content/a".
	if (m_bShippedContent && fs::path(sPath).lexically_normal().begin()->string() == "Content")
	{
		ADD_FAILURE() << "GameHarness: " << sPath << " would be written into the shipped Content/";
		return;
	}
	std::error_code error;
	// The error isn't checked here, since a missing folder makes the stream fail and the check
	// after the write reports it.
	fs::create_directories(path.parent_path(), error);
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	EXPECT_TRUE(file.good()) << "GameHarness: cannot write " << path;
}

void GameHarness::WriteVoxBox(const std::string& sPath, const glm::ivec3& size, uint32_t uiColor) const
{
	WriteFile(sPath, VoxBytes({size}, uiColor));
}

void GameHarness::WriteVoxCube(const std::string& sPath, int iSize, uint32_t uiColor) const
{
	WriteVoxBox(sPath, glm::ivec3(iSize), uiColor);
}

void GameHarness::WriteVoxAnimation(const std::string& sPath, const std::vector<glm::ivec3>& frames,
	uint32_t uiColor) const
{
	// Each size becomes one model in the file, in the order given.
	WriteFile(sPath, VoxBytes(frames, uiColor));
}
} // namespace tes::test

namespace tes::test
{
size_t GameHarness::CountLogLines(const std::string& sCategory, const std::string& sText) const
{
	size_t uiCount = 0;
	for (const LogMessage& message : m_pApp->GetLogger().TakeSnapshot().m_Messages)
	{
		// The category must match exactly, while the text may stand anywhere in the message.
		if (message.m_sCategory == sCategory && message.m_sMessage.find(sText) != std::string::npos)
			++uiCount;
	}
	return uiCount;
}
} // namespace tes::test
