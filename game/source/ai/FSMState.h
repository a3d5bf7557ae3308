#pragma once
// FSMState<T>: one state of an owner of type T (the Player, a Monster, the GameManager). Stateless in itself: every
// call receives the owner. A concrete state may keep data of its own.
//
// Contract:
// - Initialize runs once when the owner initializes (only owners that ask for it call it).
// - Enter and Exit are called by FiniteStateMachine<T>::SetState; Tick and FixedTick by the owner's own ticks,
//   on its current state only.
// - States registered with IFiniteManager<T>::AddState are owned and deleted by the manager; every body is empty.
// - Main thread only.
class GameTimer;

template <typename T>
class FSMState
{
public:
	virtual ~FSMState() = default;

	virtual void Initialize(T* pOwner) {}
	virtual void Enter(T* pOwner) {}
	virtual void Tick(T* pOwner, float fSeconds) {}
	virtual void FixedTick(T* pOwner, const GameTimer& timer) {}
	virtual void Exit(T* pOwner) {}
};
