#pragma once
// Application: the engine's root object and its main loop.
//
// Contract:
// - Owns every engine service as a member, built in declaration order and destroyed in reverse.
// - Run() is the whole life of the program: file system, settings, job threads, platform, the game's
//   OnInitialize, then one RunFrame per tick of the frame timer until m_bQuit is set, then shutdown in order.
// - RunFrame is one frame: world operations, window messages, input, overlay, the game's OnUpdate, finished
//   jobs, the top world's ticks, at most one fixed step (RunFixedStep), camera data, the world's render only in
//   frames that ran a fixed step, the game's OnRender and the present. A quit requested during a frame ends the
//   loop after that frame has finished. While no frame is due the window's messages are still pumped (every
//   10 ms), so closing the window or SIGTERM ends the loop whatever the frame limit.
// - Contexts that do not exist yet (no render context, window or input) are skipped by the frame.
// - Everything here runs on the main thread; m_bQuit is the one member shared across threads.
#include "core/Platform.h"
#include "core/Logger.h"
#include "core/Settings.h"
#include "core/ecs/WorldManager.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/resources/ResourceManager.h"
#include "core/serialization/JsonSerializer.h"
#include "core/threading/JobManager.h"

#include <atomic>
#include <chrono>
#include <string>

class FileSystem;
class World;

class Application
{
public:
	Application();
	virtual ~Application();

	Application(const Application&) = delete;
	Application& operator=(const Application&) = delete;

	void Run();
	// Run's two halves around its frame loop, for tests that drive the frames themselves: StartUp does everything
	// up to the first frame, ShutDown everything after the last one. Each is called once, in this order.
	void StartUp();
	void ShutDown();
	void RunFrame();
	void RunFixedStep(World* pWorld, bool& bRendered);

	Platform& GetPlatform() { return m_Platform; }
	WorldManager& GetWorldManager() { return m_WorldManager; }
	ResourceManager& GetResourceManager() { return m_ResourceManager; }
	Settings& GetSettings() { return m_Settings; }
	Logger& GetLogger() { return m_Logger; }
	JsonSerializer& GetJsonSerializer() { return m_JsonSerializer; }
	JobManager& GetJobManager() { return m_JobManager; }
	FileSystem* GetFileSystem() { return m_pFileSystem; }
	PlayerPrefs& GetPlayerPrefs() { return m_PlayerPrefs; }

	bool IsQuitRequested() const { return m_bQuit.load(); }

	// Where Run writes the full log (in the working directory); empty: the log stays in memory and on stderr.
	std::string m_sLogFilePath;
	void RequestQuit() { m_bQuit.exchange(true); }

protected:
	// For tests and benchmarks that need a set number of job threads (one physics and one file thread included)
	// and a shorter idle sleep of the workers.
	Application(uint32_t uiWorkerCount, uint32_t uiIdleSleepMilliseconds);

	virtual void OnInitialize() {}
	virtual void OnUpdate() {}
	virtual void OnRender() {}
	virtual void OnShutdown() {}

	Platform m_Platform;
	WorldManager m_WorldManager;
	ResourceManager m_ResourceManager;
	Settings m_Settings;
	Logger m_Logger;
	JsonSerializer m_JsonSerializer;
	JobManager m_JobManager;
	FileSystem* m_pFileSystem = nullptr;
	PlayerPrefs m_PlayerPrefs;
	std::atomic<bool> m_bQuit;

private:
	void PumpWhileWaiting();

	std::chrono::steady_clock::time_point m_LastPump{};
};
