/*
 * Test doubles for the render, window and input contexts and for a world write plain strings into
 * a CallLog that the test supplies. Sharing one log between them gives a single sequence across
 * objects. They hold the log by bare pointer and some write to it from their destructors, so it
 * must outlive them.
 */
#pragma once
// Fakes for what the frame loop drives: each records its calls by name into one shared call log,
// so tests can check the order of a whole frame.
#include "core/ecs/World.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/window/NullWindowContext.h"

#include <algorithm>
#include <string>
#include <vector>

struct CallLog
{
	std::vector<std::string> m_Calls;

	void Add(const std::string& sCall) { m_Calls.push_back(sCall); }
	// Matches whole strings: "Tick" doesn't count an entry "A.Tick".
	int Count(const std::string& sCall) const
	{
		return static_cast<int>(std::count(m_Calls.begin(), m_Calls.end(), sCall));
	}
	void Clear() { m_Calls.clear(); }
};

class FakeRenderContext : public RenderContext
{
public:
	explicit FakeRenderContext(CallLog* pLog) : m_pLog(pLog) {}
	~FakeRenderContext() override { m_pLog->Add("~RenderContext"); }

	void Shutdown() override { m_pLog->Add("RenderShutdown"); }
	void WaitForGpu() override { m_pLog->Add("WaitForGpu"); }
	void Clear() override { m_pLog->Add("Clear"); }
	void SetCameraData(Camera* pCamera) override
	{
		m_pLastCamera = pCamera;
		m_pLog->Add("SetCameraData");
	}
	// Always reports success, so a caller that repeats until a frame is presented stops after one
	// call.
	bool Present() override
	{
		m_pLog->Add("Present");
		return true;
	}

	CallLog* m_pLog;
	Camera* m_pLastCamera = nullptr;
};

class FakeWindowContext : public NullWindowContext
{
public:
	explicit FakeWindowContext(CallLog* pLog) : NullWindowContext(nullptr), m_pLog(pLog) {}
	void Poll() override { m_pLog->Add("Poll"); }

	CallLog* m_pLog;
};

class FakeInputContext : public InputContextNew
{
public:
	explicit FakeInputContext(CallLog* pLog) : m_pLog(pLog) {}
	void Update() override { m_pLog->Add("InputUpdate"); }

	CallLog* m_pLog;
};

// A world whose passes are recorded under its name ("A.Tick").
class FakeWorld : public World
{
public:
	FakeWorld(Application* pApplication, CallLog* pLog, std::string sName)
		: World(pApplication), m_pLog(pLog), m_sName(std::move(sName))
	{
	}
	~FakeWorld() override { m_pLog->Add(m_sName + ".~World"); }

	// None of these overrides calls World, so the base class's own work for the pass doesn't
	// happen.
	void Unload() override { Record("Unload"); }
	void PreTick() override { Record("PreTick"); }
	void Tick(float fDeltaTime) override
	{
		m_fLastDeltaTime = fDeltaTime;
		Record("Tick");
	}
	void FixedTick(const GameTimer& timer) override
	{
		// Keeps the address, not a copy, so a test can check which timer was passed; reading
		// through it needs that timer alive.
		m_pFixedTimer = &timer;
		Record("FixedTick");
	}
	void PostFixedTick(const GameTimer& timer) override { Record("PostFixedTick"); }
	void PostTick(float fDeltaTime) override { Record("PostTick"); }
	void Render(const GameTimer& timer) override { Record("Render"); }
	void OnDrawGizmos(float fDeltaTime) override { Record("OnDrawGizmos"); }

	CallLog* m_pLog;
	std::string m_sName;
	// Negative until the first Tick, which tells "not ticked" from a tick of zero seconds.
	float m_fLastDeltaTime = -1.0f;
	const GameTimer* m_pFixedTimer = nullptr;

private:
	void Record(const char* pCall) { m_pLog->Add(m_sName + "." + pCall); }
};
