#pragma once
// IFiniteManager<T>: the second base class of a state-machine owner (class Player : public Humanoid,
// public IFiniteManager<Player>). It keeps the owner's states by name, owns them and switches among them by name.
//
// Contract:
// - The owner's constructor creates the machine (m_pStateMachine = new FiniteStateMachine<T>(this)) and registers
//   its states with AddState; the manager owns the machine and every registered state and deletes each once, in its
//   destructor. A state handed to the machine's SetState directly, without AddState, is not owned.
// - A duplicate name in AddState is a programming error (assertion). AddState leaves the current state alone,
//   except in its make-current form, which makes the new state current without calling its Enter.
// - ChangeState with a name that is not registered does nothing and reports nothing.
// - Main thread only.
#include "ai/FiniteStateMachine.h"

#include <cassert>
#include <string>
#include <unordered_map>
#include <utility>

template <typename T>
class IFiniteManager
{
public:
	IFiniteManager() = default;
	IFiniteManager(const IFiniteManager&) = delete;
	IFiniteManager& operator=(const IFiniteManager&) = delete;

	virtual ~IFiniteManager()
	{
		for (auto& [sName, pState] : m_mStates)
			delete pState;
		m_mStates.clear();
		delete m_pStateMachine;
		m_pStateMachine = nullptr;
	}

	void AddState(std::pair<std::string, FSMState<T>*> state)
	{
		auto stateIt = m_mStates.find(state.first);
		assert(stateIt == m_mStates.end() && "You added a duplicate to the state list");
		m_mStates.insert(std::move(state));
	}

	void AddState(std::pair<std::string, FSMState<T>*> state, bool makeCurrent)
	{
		std::string sName = state.first;
		AddState(std::move(state));
		if (makeCurrent)
			ChangeState(sName, false);
	}

	void ChangeState(const std::string& sName, bool callEnter)
	{
		auto stateIt = m_mStates.find(sName);
		if (stateIt == m_mStates.end() || m_pStateMachine == nullptr)
			return;
		m_pStateMachine->SetState(stateIt->second, callEnter);
	}

	// The registered state of that name, or null.
	FSMState<T>* FindState(const std::string& sName) const
	{
		auto stateIt = m_mStates.find(sName);
		return stateIt == m_mStates.end() ? nullptr : stateIt->second;
	}

	FSMState<T>* GetCurrentState() const { return m_pStateMachine ? m_pStateMachine->m_pCurrentState : nullptr; }

	FiniteStateMachine<T>* m_pStateMachine = nullptr;
	std::unordered_map<std::string, FSMState<T>*> m_mStates;
};
