// The whole start-up of the game in process, headless, in a scratch working directory.
#include "TesApp.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputContextNew.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Looks at the running game from inside its frames.
class ProbeApp : public TesApp
{
public:
	void OnUpdate() override
	{
		TesApp::OnUpdate();
		if (++m_iFrames == 1)
		{
			m_uiWorldsAtFirstFrame = m_WorldManager.m_Worlds.size();
			for (PlayerController& player : m_Platform.m_pInputContext->m_PlayerControllers)
			{
				InputBindingMap* pMap = player.m_BindingMaps.FindMap("Default");
				m_iPlayersWithFire += (pMap && pMap->FindAction("Fire")) ? 1 : 0;
			}
		}
	}

	int m_iFrames = 0;
	size_t m_uiWorldsAtFirstFrame = 0;
	int m_iPlayersWithFire = 0;
};
} // namespace

TEST(TesAppStartUp, FirstFrameHasTheStartWorldAndBothPlayersControls)
{
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	setenv("ALSOFT_DRIVERS", "null", 0);
	std::string sTemplate = (fs::temp_directory_path() / "glimmerdax-XXXXXX").string();
	ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
	const fs::path previous = fs::current_path();
	fs::current_path(sTemplate);
	{
		ProbeApp app;
		app.m_iQuitAfterFrames = 3;
		app.Run();
		EXPECT_EQ(app.m_iFrames, 3) << "the run ends after the requested frames";
		// The first world is queued during start-up and on top from the first frame, loaded or not.
		EXPECT_EQ(app.m_uiWorldsAtFirstFrame, 1u);
		EXPECT_EQ(app.m_iPlayersWithFire, 2);
		EXPECT_TRUE(app.GetWorldManager().m_Worlds.empty()) << "shutdown deletes every world";
	}
	fs::current_path(previous);
	fs::remove_all(sTemplate);
}
