/*
 * Checks how ScriptSystem hands the world's tick passes to behaviour scripts and runs their
 * delayed and repeating calls. Scripts are attached to entities through AddScripted, join the
 * system at the next PreTick and then write each pass into the shared m_Log. Time advances only by
 * the delta passed to Tick or Frame, so the moment a timer runs out can be counted in passes. The
 * later tests change the script or call lists from inside a pass, where iteration is most easily
 * broken.
 */
#include "ecs/EcsTestSupport.h"

#include "core/ecs/BehaviorScript.h"
#include "core/ecs/Entity.h"
#include "core/ecs/systems/ScriptSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tes::test;

namespace
{
// Logs every pass it receives; an optional hook runs inside its Tick.
class LoggingScript : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	using BehaviorScript::BehaviorScript;
	void Tick(float) override
	{
		// Recorded before the hook runs, so the hook already finds this Tick in the log, and a
		// script that destroys itself still leaves an entry.
		Record("Tick");
		if (m_OnTick)
			m_OnTick();
	}
	void PostTick(float) override { Record("PostTick"); }
	void FixedTick(const GameTimer&) override { Record("FixedTick"); }
	void PostFixedTick(const GameTimer&) override { Record("PostFixedTick"); }

	// Does nothing without a log, so scripts can be built without one.
	void Record(const char* szWhat)
	{
		if (m_pLog)
			m_pLog->push_back(m_sName + "." + szWhat);
	}

	std::vector<std::string>* m_pLog = nullptr;
	std::string m_sName;
	std::function<void()> m_OnTick;
};

class OtherScript : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	using BehaviorScript::BehaviorScript;
};

class NotAScript : public Component
{
	RTTR_ENABLE(Component)
public:
	using Component::Component;
};

class ScriptSystemTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The script system is created by Initialize; before this call there is none to fetch.
		m_pWorld->Initialize();
		m_pSystem = m_pWorld->GetSystem<ScriptSystem>();
		ASSERT_NE(m_pSystem, nullptr);
	}
	void TearDown() override
	{
		m_pWorld->Unload();
		delete m_pWorld;
	}

	// The script is not ticked until the next PreTick registers it. Name and log are set before
	// that, so no entry is lost or unnamed.
	LoggingScript* AddScripted(const std::string& sName, Entity* pParent = nullptr)
	{
		Entity* pEntity = new Entity(m_pWorld);
		m_pWorld->AddEntity(pEntity);
		if (pParent)
			pEntity->SetParent(pParent);
		auto* pScript = pEntity->AddComponent<LoggingScript>();
		pScript->m_pLog = &m_Log;
		pScript->m_sName = sName;
		return pScript;
	}

	void Frame(float fDeltaTime = 0.1f) { RunWorldFrame(*m_pWorld, fDeltaTime, m_Timer); }

	std::vector<std::string> m_Log;
	TestApplication m_App;
	World* m_pWorld = new World(&m_App);
	ScriptSystem* m_pSystem = nullptr;
	FakeGameTimer m_Timer;
};
} // namespace

TEST_F(ScriptSystemTest, AcceptsBehaviourScriptsAndTheirSubclassesOnly)
{
	// These objects are on the stack and never added to the world; they serve only as arguments
	// for CanProcess.
	Entity entity(m_pWorld);
	BehaviorScript base(&entity);
	OtherScript derived(&entity);
	NotAScript other(&entity);
	EXPECT_TRUE(m_pSystem->CanProcess(&base));
	EXPECT_TRUE(m_pSystem->CanProcess(&derived));
	EXPECT_FALSE(m_pSystem->CanProcess(&other));
}

TEST_F(ScriptSystemTest, ScriptsAreTickedInTheirFourPassesInRegistrationOrder)
{
	AddScripted("A");
	AddScripted("B");
	m_pWorld->PreTick();
	EXPECT_EQ(m_pSystem->m_Scripts.size(), 2u);
	m_pWorld->Tick(0.1f);
	m_pWorld->FixedTick(m_Timer);
	m_pWorld->PostFixedTick(m_Timer);
	m_pWorld->PostTick(0.1f);
	EXPECT_EQ(m_Log, (std::vector<std::string>{"A.Tick", "B.Tick", "A.FixedTick", "B.FixedTick", "A.PostFixedTick",
						 "B.PostFixedTick", "A.PostTick", "B.PostTick"}));
}

TEST_F(ScriptSystemTest, InactiveScriptsGetNoPassAndTheirDelayedCallsWait)
{
	Entity* pGrandparent = new Entity(m_pWorld);
	m_pWorld->AddEntity(pGrandparent);
	Entity* pParent = new Entity(m_pWorld);
	m_pWorld->AddEntity(pParent);
	pParent->SetParent(pGrandparent);
	LoggingScript* pUnderDisabled = AddScripted("Under", pParent);
	LoggingScript* pDisabledEntity = AddScripted("Entity");
	LoggingScript* pDisabledScript = AddScripted("Script");
	int iFired = 0;
	for (LoggingScript* pScript : {pUnderDisabled, pDisabledEntity, pDisabledScript})
		pScript->InvokeDelayed([&iFired]() { ++iFired; }, 0.15);
	Frame();
	// Three scripts with four passes each. This frame also takes 0.1 from each delay of 0.15 and
	// leaves 0.05.
	ASSERT_EQ(m_Log.size(), 12u);

	// Three ways to be inactive: an ancestor two levels up is disabled, the script's own entity
	// is, or the script itself is.
	pGrandparent->SetEnabled(false);
	pDisabledEntity->GetOwner()->SetEnabled(false);
	pDisabledScript->SetEnabled(false);
	m_Log.clear();
	for (int i = 0; i < 3; ++i)
		Frame();
	EXPECT_TRUE(m_Log.empty());
	EXPECT_EQ(iFired, 0);
	// The remaining time is frozen at 0.15 - 0.1 = 0.05; had it kept running, the three further
	// frames would have used it up.
	for (LoggingScript* pScript : {pUnderDisabled, pDisabledEntity, pDisabledScript})
		EXPECT_NEAR(pScript->m_DelayedCalls.front()->m_dTimeLeft, 0.05, 1e-6);

	pGrandparent->SetEnabled(true);
	Frame();
	// Only the script below the grandparent is active again: its 0.05 runs out within this 0.1
	// frame, while the other two keep waiting.
	EXPECT_EQ(iFired, 1);
}

TEST_F(ScriptSystemTest, DelayedCallFiresInThePassWhereItsTimeRunsOut)
{
	LoggingScript* pScript = AddScripted("A");
	std::vector<int> fired;
	m_pWorld->PreTick();
	pScript->InvokeDelayed([&fired]() { fired.push_back(1); }, 0.5);
	pScript->InvokeDelayed([&fired]() { fired.push_back(2); }, 0.5);
	// The remaining time goes from 0.5 to 0.3, 0.1 and then below zero, so both calls fire in the
	// third pass.
	m_pWorld->Tick(0.2f);
	m_pWorld->Tick(0.2f);
	EXPECT_TRUE(fired.empty());
	m_pWorld->Tick(0.2f);
	EXPECT_EQ(fired, (std::vector<int>{1, 2})); // same pass, order of adding
	EXPECT_TRUE(pScript->m_DelayedCalls.empty());
}

TEST_F(ScriptSystemTest, ZeroDelayFromTickRunsRightAfterItAndCallsAddedByCallbacksWait)
{
	LoggingScript* pScript = AddScripted("A");
	pScript->m_OnTick = [this, pScript]() {
		// Restricts the scheduling to the first Tick, when the log holds just that Tick's entry.
		// The inner call is added while delayed calls are being run, and even with zero delay it
		// must wait for the next pass; otherwise a callback that reschedules itself would never
		// let the pass end.
		if (m_Log.size() == 1)
			pScript->InvokeDelayed([this, pScript]() {
				m_Log.push_back("first");
				pScript->InvokeDelayed([this]() { m_Log.push_back("second"); }, 0.0);
			}, 0.0);
	};
	m_pWorld->PreTick();
	m_pWorld->Tick(0.1f);
	EXPECT_EQ(m_Log, (std::vector<std::string>{"A.Tick", "first"}));
	m_pWorld->Tick(0.1f);
	EXPECT_EQ(m_Log, (std::vector<std::string>{"A.Tick", "first", "A.Tick", "second"}));
}

TEST_F(ScriptSystemTest, RepeatingCallRunsFirstAtOnceThenPerIntervalDiscardingTheOverflow)
{
	LoggingScript* pScript = AddScripted("A");
	std::vector<int> runs;
	int iPass = 0;
	// The value returned by the callback is the interval until its next run. The first run needs
	// no waiting.
	pScript->m_RepeatingCalls.push_back(new BehaviorScript::RepeatingCall(
		[&runs, &iPass]() {
			runs.push_back(iPass);
			return 0.25;
		},
		"Flash"));
	m_pWorld->PreTick();
	for (iPass = 1; iPass <= 8; ++iPass)
		m_pWorld->Tick(0.1f);
	// Elapsed after the first run: 0.1, 0.2, 0.3 -> run, restart at 0; 0.1, 0.2, 0.3 -> run.
	EXPECT_EQ(runs, (std::vector<int>{1, 4, 7}));
}

TEST_F(ScriptSystemTest, RepeatingCallReturningMinusOneRunsOnceAndIsRemoved)
{
	LoggingScript* pScript = AddScripted("A");
	int iRuns = 0, iOtherRuns = 0;
	// Returning -1 ends the repetition, while returning 0 makes the call due again in every pass.
	pScript->m_RepeatingCalls.push_back(new BehaviorScript::RepeatingCall([&iRuns]() { ++iRuns; return -1.0; }, "Once"));
	pScript->m_RepeatingCalls.push_back(new BehaviorScript::RepeatingCall([&iOtherRuns]() { ++iOtherRuns; return 0.0; }, "Always"));
	m_pWorld->PreTick();
	for (int i = 0; i < 3; ++i)
		m_pWorld->Tick(0.1f);
	EXPECT_EQ(iRuns, 1);
	EXPECT_EQ(iOtherRuns, 3); // the record behind the removed one is still examined in the same pass
	ASSERT_EQ(pScript->m_RepeatingCalls.size(), 1u);
	EXPECT_EQ(pScript->m_RepeatingCalls.front()->m_sName, "Always");
}

TEST_F(ScriptSystemTest, DestroyingScriptedEntitiesDuringAPassSkipsNoOtherScript)
{
	struct Case
	{
		int iKiller, iVictim;
		std::vector<std::string> expected;
	};
	// Removal takes effect on the list at once. In the second case S0 leaves while index 2 is
	// being visited, so S3 moves from index 3 to 2, and a loop that simply went on to index 3
	// would miss it.
	const Case cases[] = {
		{0, 1, {"S0.Tick", "S2.Tick", "S3.Tick"}}, // a later script is not visited
		{2, 0, {"S0.Tick", "S1.Tick", "S2.Tick", "S3.Tick"}}, // an earlier one shifts nobody
		{1, 1, {"S0.Tick", "S1.Tick", "S2.Tick", "S3.Tick"}}, // its own entity
	};
	for (const Case& c : cases)
	{
		std::vector<LoggingScript*> scripts;
		for (int i = 0; i < 4; ++i)
			scripts.push_back(AddScripted("S" + std::to_string(i)));
		m_pWorld->PreTick();
		Entity* pVictim = scripts[c.iVictim]->GetOwner();
		scripts[c.iKiller]->m_OnTick = [pVictim]() { pVictim->Destroy(); };
		m_Log.clear();
		m_pWorld->Tick(0.1f);
		EXPECT_EQ(m_Log, c.expected);
		EXPECT_EQ(m_pSystem->m_Scripts.size(), 3u);
		// All four pointers are still valid here, the victim's too, because destroyed entities are
		// deleted only in the next PreTick. For the victim this is a second Destroy, which has no
		// further effect.
		for (LoggingScript* pScript : scripts)
		{
			pScript->m_OnTick = nullptr;
			pScript->GetOwner()->Destroy();
		}
		m_pWorld->PreTick();
		ASSERT_TRUE(m_pSystem->m_Scripts.empty());
	}
}

TEST_F(ScriptSystemTest, RemovedScriptRunsNoPendingCallAfterThePassOfItsRemoval)
{
	LoggingScript* pScript = AddScripted("A");
	int iFired = 0;
	// After the first frame 0.2 is left, so this call would fall due within the five frames that
	// follow if the script were still served.
	pScript->InvokeDelayed([&iFired]() { ++iFired; }, 0.3);
	pScript->m_RepeatingCalls.push_back(new BehaviorScript::RepeatingCall([&iFired]() { ++iFired; return 1.0; }, "R"));
	Frame();
	EXPECT_EQ(iFired, 1); // the repeating call's first run
	pScript->GetOwner()->Destroy();
	for (int i = 0; i < 5; ++i)
		Frame();
	EXPECT_EQ(iFired, 1);
	EXPECT_TRUE(m_pSystem->m_Scripts.empty());
}
