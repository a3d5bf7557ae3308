#pragma once
// Shared helpers for world tests: a cheap application, a fixed-step timer and a frame driver.
#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Component.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/ComponentSystem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tes::test
{
// An application that never runs; it empties its world stack before its services go away.
class TestApplication : public Application
{
public:
	TestApplication() = default;
	// A chosen number of job threads (one physics and one file thread included), polling every millisecond.
	explicit TestApplication(uint32_t uiWorkerCount) : Application(uiWorkerCount, 1) {}
	~TestApplication() override { GetWorldManager().Clear(); }
};

// A timer standing for one fixed period.
class FakeGameTimer : public GameTimer
{
public:
	explicit FakeGameTimer(double dSeconds = 1.0 / 60.0)
	{
		m_uiElapsedTicks = static_cast<uint64_t>(dSeconds * static_cast<double>(GetTicksPerSecond()));
	}

	const TimeOfDay* GetTimeOfDay() override { return &m_TimeOfDay; }
	void Tick(const StepCallback& callback) override { callback(); }
};

// One frame of the world in the frame loop's order, with a fixed step.
inline void RunWorldFrame(World& world, float fDeltaTime, const GameTimer& fixedTimer)
{
	world.PreTick();
	world.Tick(fDeltaTime);
	world.FixedTick(fixedTimer);
	world.PostFixedTick(fixedTimer);
	world.PostTick(fDeltaTime);
}

// A system that accepts every component (or none) and records what happens to it, into a shared log.
class RecordingSystem : public ComponentSystem
{
public:
	RecordingSystem(World* pWorld, std::string sName, std::vector<std::string>* pLog, bool bAccept = true)
		: ComponentSystem(pWorld), m_sName(std::move(sName)), m_pLog(pLog), m_bAccept(bAccept)
	{
	}

	bool CanProcess(Component* pComponent) override
	{
		++m_iOffered;
		return m_bAccept;
	}
	void Register(Component* pComponent) override { m_Registered.push_back(pComponent); }
	void Unregister(Component* pComponent) override
	{
		m_Unregistered.push_back(pComponent);
		m_Registered.erase(std::remove(m_Registered.begin(), m_Registered.end(), pComponent), m_Registered.end());
	}
	void Initialize() override { Record("Initialize"); }
	void Tick(float) override { Record("Tick"); }
	void PostTick(float) override { Record("PostTick"); }
	void FixedTick(const GameTimer&) override { Record("FixedTick"); }
	void PostFixedTick(const GameTimer&) override { Record("PostFixedTick"); }

	std::string m_sName;
	std::vector<std::string>* m_pLog;
	bool m_bAccept;
	int m_iOffered = 0;
	std::vector<Component*> m_Registered;
	std::vector<Component*> m_Unregistered;

private:
	void Record(const char* szWhat)
	{
		if (m_pLog)
			m_pLog->push_back(m_sName + "." + szWhat);
	}
};
} // namespace tes::test
