#pragma once
// FiniteStateMachine<T>: the current state of one owner and the one operation that switches it.
//
// Contract:
// - The owner is fixed at construction; every state call receives it. No current state until the first SetState.
// - SetState(new, callEnter): a null state is a programming error (assertion). Otherwise the current state's Exit
//   runs unless it is the new state itself, the new state becomes current, and its Enter runs when callEnter is
//   true. The switch is complete when SetState returns, so a state that asks for a switch from its own Tick
//   already runs with the new state current afterwards.
// - Owns no state. Main thread only.
#include "ai/FSMState.h"

#include <cassert>

template <typename T>
class FiniteStateMachine
{
public:
	explicit FiniteStateMachine(T* pOwner) : m_pOwner(pOwner) {}

	void SetState(FSMState<T>* pNewState, bool callEnter)
	{
		assert(pNewState);

		if (m_pCurrentState && m_pCurrentState != pNewState)
			m_pCurrentState->Exit(m_pOwner);
		m_pCurrentState = pNewState;
		if (callEnter)
			m_pCurrentState->Enter(m_pOwner);
	}

	FSMState<T>* GetCurrentState() const { return m_pCurrentState; }
	T* GetOwner() const { return m_pOwner; }

	FSMState<T>* m_pCurrentState = nullptr;
	T* m_pOwner = nullptr;
};
