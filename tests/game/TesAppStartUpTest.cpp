// The whole start-up of the game in process, headless, in a scratch working directory.
#include "TesApp.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputContextNew.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Looks at the running game from inside its frames.
class ProbeApp : public TesApp
{
public:
	// Lets the game's own update run first, then samples the state once, in frame one. The values
	// are copied into members because the tests read them after Run has returned, when shutdown
	// has already deleted the worlds.
	void OnUpdate() override
	{
		TesApp::OnUpdate();
		if (++m_iFrames == 1)
		{
			m_uiWorldsAtFirstFrame = m_WorldManager.m_Worlds.size();
			// The last entry is the world on top; with no worlds the path stays empty.
			m_sFirstWorldPath = m_WorldManager.m_Worlds.empty() ? "" : m_WorldManager.m_Worlds.back()->m_sPath;
			for (PlayerController& player : m_Platform.m_pInputContext->m_PlayerControllers)
			{
				InputBindingMap* pMap = player.m_BindingMaps.FindMap("Default");
				// A player counts only if the "Default" map exists and holds "Fire", so two fully
				// bound players give 2.
				m_iPlayersWithFire += (pMap && pMap->FindAction("Fire")) ? 1 : 0;
			}
		}
	}

	int m_iFrames = 0;
	size_t m_uiWorldsAtFirstFrame = 0;
	std::string m_sFirstWorldPath;
	int m_iPlayersWithFire = 0;
};
} // namespace

namespace
{
// A scratch working folder that is the current directory while it lives; the game runs headless in it.
class ScratchFolder
{
public:
	ScratchFolder()
	{
		// The final 0 keeps a value that is already set, so the environment can still choose other
		// drivers.
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("ALSOFT_DRIVERS", "null", 0);
		std::string sTemplate = (fs::temp_directory_path() / "glimmerdax-XXXXXX").string();
		// mkdtemp replaces the X characters in place, so the string holds the real folder name
		// afterwards.
		EXPECT_NE(mkdtemp(sTemplate.data()), nullptr);
		m_Folder = sTemplate;
		m_Previous = fs::current_path();
		fs::current_path(m_Folder);
	}
	~ScratchFolder()
	{
		// Step out first: later relative paths would otherwise resolve against a deleted
		// directory.
		fs::current_path(m_Previous);
		fs::remove_all(m_Folder);
	}
	void Write(const std::string& sPath, const std::string& sText) const
	{
		// Relative paths land in the scratch folder only because it is the current directory.
		fs::create_directories(fs::path(sPath).parent_path());
		std::ofstream(sPath) << sText;
	}

private:
	fs::path m_Folder;
	fs::path m_Previous;
};

const char* const EMPTY_WORLD = R"({"Version": 1.02, "World": {"GroundTexture": "",
	"Physics": {"MaxParticles": 1000, "VoxelSize": 1, "GridSize": [64.0, 32.0, 64.0]}, "RootEntities": []}})";

bool HasLogLine(Logger& logger, const std::string& sMessage)
{
	for (const LogMessage& entry : logger.TakeSnapshot().m_Messages)
	{
		// The whole text must match at error level; a warning or a longer line with the same words
		// does not count.
		if (entry.m_iLevel == LL_ERROR && entry.m_sMessage == sMessage)
			return true;
	}
	return false;
}
} // namespace

TEST(TesAppStartUp, FirstFrameHasTheStartWorldAndBothPlayersControls)
{
	// Declared before the app, so it is destroyed after it and the working directory outlives the
	// game.
	ScratchFolder folder;
	folder.Write("Content/Worlds/Menus/SplashScreen.wld", EMPTY_WORLD);
	ProbeApp app;
	app.m_iQuitAfterFrames = 3;
	app.Run();
	EXPECT_EQ(app.m_iFrames, 3) << "the run ends after the requested frames";
	// The first world is queued during start-up and on top from the first frame.
	EXPECT_EQ(app.m_uiWorldsAtFirstFrame, 1u);
	EXPECT_EQ(app.m_sFirstWorldPath, "Content/Worlds/Menus/SplashScreen.wld");
	EXPECT_EQ(app.m_iPlayersWithFire, 2);
	EXPECT_TRUE(app.GetWorldManager().m_Worlds.empty()) << "shutdown deletes every world";
}

TEST(TesAppStartUp, AStartWorldThatDoesNotLoadGivesWayToTheMainMenu)
{
	ScratchFolder folder;
	// The file exists but is malformed, so this covers a failed parse rather than a missing file.
	folder.Write("Content/Worlds/Menus/SplashScreen.wld", "{ not a world");
	folder.Write("Content/Worlds/Menus/Main_Menu.wld", EMPTY_WORLD);
	ProbeApp app;
	app.m_iQuitAfterFrames = 2;
	app.Run();
	EXPECT_EQ(app.m_iFrames, 2);
	EXPECT_EQ(app.m_sFirstWorldPath, "Content/Worlds/Menus/Main_Menu.wld") << "never an empty world on a black screen";
	EXPECT_TRUE(HasLogLine(app.GetLogger(), "Couldn't open world with path: Content/Worlds/Menus/SplashScreen.wld"));
}

TEST(TesAppStartUp, WithoutAnyWorldToOpenTheGameQuitsBeforeItsFirstFrame)
{
	ScratchFolder folder;
	// The folder is empty, so both the start world and its fallback fail, and each must leave its
	// own error line.
	ProbeApp app;
	app.m_iQuitAfterFrames = 3;
	app.Run();
	EXPECT_EQ(app.m_iFrames, 0);
	EXPECT_TRUE(HasLogLine(app.GetLogger(), "Couldn't open world with path: Content/Worlds/Menus/SplashScreen.wld"));
	EXPECT_TRUE(HasLogLine(app.GetLogger(), "Couldn't open world with path: Content/Worlds/Menus/Main_Menu.wld"));
}
