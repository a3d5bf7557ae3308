// The state-machine templates with a small owner whose states record every call into the owner's log.
#include "ai/IFiniteManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Declared ahead because the state base takes its owner type as a template argument, while the
// Owner constructor below creates RecordingState objects and so needs that type complete.
struct Owner;

struct RecordingState : FSMState<Owner>
{
	RecordingState(std::string sName, int* pDeletions) : m_sName(std::move(sName)), m_pDeletions(pDeletions) {}
	~RecordingState() override { ++*m_pDeletions; }

	// Both are defined after Owner, since their bodies use its m_Log and need the full type.
	void Enter(Owner* pOwner) override;
	void Exit(Owner* pOwner) override;

	std::string m_sName;
	// Points at a counter held by the test, which must outlive the state because the destructor
	// writes through it.
	int* m_pDeletions;
};

// It has no destructor of its own, so the deletions counted in the ownership test come from the
// base and the machine it holds.
struct Owner : IFiniteManager<Owner>
{
	explicit Owner(int* pDeletions)
	{
		m_pStateMachine = new FiniteStateMachine<Owner>(this);
		AddState({"A", new RecordingState("A", pDeletions)});
		AddState({"B", new RecordingState("B", pDeletions)});
	}

	std::vector<std::string> m_Log;
};

void RecordingState::Enter(Owner* pOwner)
{
	pOwner->m_Log.push_back("Enter " + m_sName);
}
void RecordingState::Exit(Owner* pOwner)
{
	pOwner->m_Log.push_back("Exit " + m_sName);
}

using Log = std::vector<std::string>;

struct StateMachine : ::testing::Test
{
	// Must stay declared before m_Owner: members are destroyed in reverse order, so the counter
	// still exists when the dying states increment it.
	int m_iDeletions = 0;
	Owner m_Owner{&m_iDeletions};
};
} // namespace

TEST_F(StateMachine, StartsWithoutAStateAndTheFirstSwitchRunsNoExit)
{
	EXPECT_EQ(m_Owner.GetCurrentState(), nullptr);
	EXPECT_EQ(m_Owner.m_pStateMachine->m_pOwner, &m_Owner);

	m_Owner.ChangeState("A", true);
	EXPECT_EQ(m_Owner.m_Log, (Log{"Enter A"}));
	EXPECT_EQ(m_Owner.GetCurrentState(), m_Owner.FindState("A"));
}

TEST_F(StateMachine, SwitchingExitsTheOldStateBeforeEnteringTheNew)
{
	m_Owner.ChangeState("A", true);
	m_Owner.ChangeState("B", true);
	EXPECT_EQ(m_Owner.m_Log, (Log{"Enter A", "Exit A", "Enter B"}));
	EXPECT_EQ(m_Owner.GetCurrentState(), m_Owner.FindState("B"));

	// Without callEnter the new state is current but not entered.
	m_Owner.ChangeState("A", false);
	// "Exit B" is logged without a matching "Enter A": leaving the old state doesn't depend on the
	// callEnter argument.
	EXPECT_EQ(m_Owner.m_Log, (Log{"Enter A", "Exit A", "Enter B", "Exit B"}));
	EXPECT_EQ(m_Owner.GetCurrentState(), m_Owner.FindState("A"));
}

TEST_F(StateMachine, ReenteringTheCurrentStateRunsEnterAgainAndNoExit)
{
	m_Owner.ChangeState("A", true);
	m_Owner.ChangeState("A", true);
	EXPECT_EQ(m_Owner.m_Log, (Log{"Enter A", "Enter A"}));
}

TEST_F(StateMachine, AMisspeltNameChangesNothing)
{
	m_Owner.ChangeState("A", true);
	// Names must match exactly: a different case, a trailing space and an empty string each miss,
	// and a miss must not even run Exit on the current state.
	m_Owner.ChangeState("a", true);
	m_Owner.ChangeState("B ", true);
	m_Owner.ChangeState("", true);
	EXPECT_EQ(m_Owner.m_Log, (Log{"Enter A"}));
	EXPECT_EQ(m_Owner.GetCurrentState(), m_Owner.FindState("A"));
}

TEST_F(StateMachine, AddingAStateLeavesTheCurrentOneUnlessMadeCurrentWhichSkipsEnter)
{
	m_Owner.ChangeState("A", true);
	m_Owner.AddState({"C", new RecordingState("C", &m_iDeletions)});
	EXPECT_EQ(m_Owner.GetCurrentState(), m_Owner.FindState("A"));

	// Making D current runs Exit on A but no Enter on D, so the log gains one line rather than
	// two.
	m_Owner.AddState({"D", new RecordingState("D", &m_iDeletions)}, true);
	EXPECT_EQ(m_Owner.m_Log, (Log{"Enter A", "Exit A"}));
	EXPECT_EQ(m_Owner.GetCurrentState(), m_Owner.FindState("D"));

	// Passing false explicitly must behave like leaving the argument out, as was done for C.
	m_Owner.AddState({"E", new RecordingState("E", &m_iDeletions)}, false);
	EXPECT_EQ(m_Owner.GetCurrentState(), m_Owner.FindState("D"));
}

TEST(StateMachineOwnership, RegisteredStatesAreDeletedOnceWithTheirOwnerAndUnregisteredOnesAreNot)
{
	int iDeletions = 0;
	int iLooseDeletions = 0;
	// Lives on the stack and outside the inner block, so it outlives the owner; its own counter
	// keeps its destruction apart from that of the registered states.
	RecordingState loose("Loose", &iLooseDeletions);
	{
		Owner owner(&iDeletions);
		owner.AddState({"C", new RecordingState("C", &iDeletions)});
		owner.ChangeState("A", true);
		// A state set directly, as the game states' hand-over does with one that lives for the whole process.
		owner.m_pStateMachine->SetState(&loose, true);
		// Neither registering nor switching away from a state may delete it.
		EXPECT_EQ(iDeletions, 0);
	}
	// The three are A and B from the Owner constructor plus C. The loose state was current when
	// the owner died and still counts 0, so being current doesn't pass on ownership.
	EXPECT_EQ(iDeletions, 3);
	EXPECT_EQ(iLooseDeletions, 0);
}

TEST(StateMachineDeathTest, ADuplicateStateNameStopsTheProgram)
{
	// EXPECT_DEATH runs the block in a child process and matches the text against its error
	// output. The constructor has already registered "A", so the AddState call in the block is the
	// duplicate.
	EXPECT_DEATH(
		{
			int iDeletions = 0;
			Owner owner(&iDeletions);
			owner.AddState({"A", new RecordingState("A", &iDeletions)});
		},
		"You added a duplicate to the state list");
}

TEST(StateMachineDeathTest, ANullStateStopsTheProgram)
{
	EXPECT_DEATH(
		{
			int iDeletions = 0;
			Owner owner(&iDeletions);
			owner.m_pStateMachine->SetState(nullptr, true);
		},
		"pNewState");
}
