#pragma once
// GameHarness: runs the real game, headless, frame by frame, for game tests. Extend it; do not copy it.
//
//   TEST(Humanoid, Something)
//   {
//       tes::test::GameHarness game;                     // fresh process-wide state, temp working folder
//       game.WriteVoxCube("Content/Models/Cube.vox", 4); // fixture files at the paths the game opens
//       World* pWorld = game.OpenWorld(GameHarness::FlatWorld(R"({"EntityType": "Humanoid", ...})"));
//       game.m_Input.Down(5, 0, IC_W).Up(20, 0, IC_W);  // frame 5: player 0 presses W, frame 20 releases it
//       game.RunFrames(30);
//       EXPECT_TRUE(game.RunUntil([&] { return ...; }, 120));
//   }
//
// What it sets up, in its constructor:
// - A scratch working folder (removed afterwards) that is the current directory while the harness lives, holding
//   "Settings.tss" (RA_OPENGL: the render context that draws nothing; SDL offscreen video, OpenAL null output;
//   or, with Render::kRealRenderContext, RA_DIRECTX12 on the X display and the engine's Engine/ linked in),
//   "ProjectSettings.tsps" (the start world is an empty fixture world) and the player preferences
//   ("PlayerPrefs.tsprefs", written there by the game).
// - Process-wide state reset: ResetGameState(), the player-preference table emptied, srand(kRandomSeed) once
//   the game's own start-up (which seeds from the clock) is done.
// - m_Input (ScriptedInput.h) installed as the device source, below the input controllers.
// - The game application (HarnessApp, a TesApp) started with Application::StartUp, on a manual clock: every
//   RunFrame advances it by exactly one fixed step (1/60 s, as the timers count it), so each frame runs exactly
//   one fixed step and World::GetDeltaTime equals the fixed step's GetElapsedSeconds.
// The destructor runs any queued world operation, shuts the application down (Application::ShutDown), restores
// the device source and the current directory.
//
// One harness per test (each test runs in its own process). Main thread only.
#include "TesApp.h"
#include "core/FakeClock.h"
#include "game/ScriptedInput.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class World;

namespace tes::test
{
// The game's application as the harness runs it: TesApp with a constant random seed and an optional hook per frame.
class HarnessApp : public TesApp
{
public:
	std::function<void(HarnessApp&)> m_OnUpdate;

protected:
	void OnInitialize() override;
	void OnUpdate() override;
};

class GameHarness
{
public:
	static constexpr unsigned kRandomSeed = 1234u;
	// Palette colour of the fixture models, 0xAABBGGRR (opaque orange).
	static constexpr uint32_t kFixtureColor = 0xff2080ffu;

	// How the game draws: kHeadless (the render context that draws nothing, SDL's offscreen video driver) or
	// kRealRenderContext (Direct3D 12 over Vulkan, lavapipe without a GPU, in a window on the X display DISPLAY
	// names, e.g. a PrivateXvfb's).
	enum class Render
	{
		kHeadless,
		kRealRenderContext,
	};

	explicit GameHarness(Render eRender = Render::kHeadless);
	~GameHarness();
	GameHarness(const GameHarness&) = delete;
	GameHarness& operator=(const GameHarness&) = delete;

	HarnessApp& App() { return *m_pApp; }
	// The world on top of the stack, or null.
	World* GetWorld() const;
	// Frames run so far; the next frame has this number.
	int GetFrame() const { return m_iFrame; }
	// The length of one frame and one fixed step, in seconds.
	double GetFixedStep() const;

	// One frame: the input script's steps for it, one fixed step of clock time, Application::RunFrame.
	void RunFrame();
	void RunFrames(int iFrames);
	// Runs frames until condition() is true after a frame, at most iMaxFrames; true when it became true.
	bool RunUntil(const std::function<bool()>& condition, int iMaxFrames = 600);
	// The same, giving the job threads 2 ms of real time after each frame, for work that runs in the background
	// (a world opened asynchronously). The game's clock still advances by one fixed step per frame.
	bool RunUntilWithWorkers(const std::function<bool()>& condition, int iMaxFrames = 1500);

	// A flat world file ("Version" 1.02, a physics grid of iGridSize x 128 x iGridSize) around root entity
	// objects, given as the JSON text between the brackets of "RootEntities" (may be empty).
	static std::string FlatWorld(const std::string& sRootEntities, int iGridSize = 128);
	// Writes the world text to sPath in the working folder, loads it and runs the frame that puts it on top of the
	// stack (its entities are initialized and have had their first Tick). Null, with a test failure, when it does
	// not load.
	World* OpenWorld(const std::string& sWorldJson, const std::string& sPath = "Harness/Fixture.wld");
	// Loads a world file that is already in the working folder (a shipped one, after UseShippedContent) the same
	// way: null, with a test failure, when it does not load.
	World* OpenWorldFile(const std::string& sPath);

	// Links the repository's Content/ (read-only use) into the working folder, so the shipped worlds, models,
	// images and sounds load at their paths. Writing under Content/ afterwards is a test failure.
	void UseShippedContent();
	// Every error line logged so far, as "category: message".
	std::vector<std::string> ErrorLines() const;
	// Every line logged so far (any level) whose message holds sText, as "category: message".
	std::vector<std::string> LogLinesWith(const std::string& sText) const;

	// Files in the working folder (folders are created). Paths are relative to it.
	void WriteFile(const std::string& sPath, const std::string& sText) const;
	void WriteFile(const std::string& sPath, const std::vector<uint8_t>& bytes) const;
	// A .vox model of one frame: a solid box of the given size in the engine's axes (Y up), every voxel in
	// uiColor (0xAABBGGRR; the file's palette entry 1).
	void WriteVoxBox(const std::string& sPath, const glm::ivec3& size, uint32_t uiColor = kFixtureColor) const;
	void WriteVoxCube(const std::string& sPath, int iSize, uint32_t uiColor = kFixtureColor) const;
	// A .vox animation: one frame per entry, each a solid box of that size.
	void WriteVoxAnimation(const std::string& sPath, const std::vector<glm::ivec3>& frames,
		uint32_t uiColor = kFixtureColor) const;

	const std::filesystem::path& GetFolder() const { return m_Folder; }

	// Log lines so far in the category whose message contains sText.
	size_t CountLogLines(const std::string& sCategory, const std::string& sText) const;

	ScriptedInput m_Input;
	std::shared_ptr<FakeClockState> m_pClock = std::make_shared<FakeClockState>();

private:
	std::filesystem::path m_PreviousFolder;
	std::filesystem::path m_Folder;
	std::unique_ptr<HarnessApp> m_pApp;
	int m_iFrame = 0;
	bool m_bShippedContent = false;
};
} // namespace tes::test
