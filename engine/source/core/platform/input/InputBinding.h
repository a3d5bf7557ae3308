#pragma once
// The binding data: maps of named actions (three trigger slots: press frame, held, release frame) and named
// axes (keys with scales), and the callbacks bound on a slot.
//
// Contract:
// - Binding ids come from one process-wide counter starting at 0; INVALID_BINDING_ID means nothing was bound.
// - A callback is gated by world: it fires only while the world that was on top of its owner's stack when it was
//   bound is on top again (a callback bound on an empty stack is never gated).
// - Key lists hold each code once; maps, actions, axes and keys only grow.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class World;
class WorldManager;

using InputCallback = std::function<void()>;

constexpr uint64_t INVALID_BINDING_ID = ~uint64_t(0);

struct InputActionCallback
{
	WorldManager* m_pOwner = nullptr;
	World* m_pBoundWorld = nullptr;
	InputCallback m_Callback;

	bool IsGateOpen() const;
};

// The top world of a world manager's stack, or null when it is empty.
World* GetTopWorld(const WorldManager* pWorldManager);

struct InputActionTrigger
{
	std::vector<int> m_Keys;
	std::unordered_map<uint64_t, InputActionCallback> m_Callbacks;

	// Records the callback with the owner's current top world under the next binding id. pOwner must not be null.
	uint64_t AddCallback(const InputCallback& callback, WorldManager* pOwner);
	void AddKey(int iKey);
	// Calls every callback whose gate is open, iTimes times over.
	void Fire(int iTimes) const;
};

struct InputAxisKey
{
	int m_iCode = 0;
	float m_fScale = 1.0f;
};

class InputBindingBase
{
public:
	InputBindingBase() = default;
	explicit InputBindingBase(std::string sName) : m_sName(std::move(sName)) {}
	virtual ~InputBindingBase() = default;

	std::string m_sName;
};

class InputBindingAction : public InputBindingBase
{
public:
	using InputBindingBase::InputBindingBase;

	// Indexed by E_ButtonState 0 (pressed), 1 (held) and 2 (released).
	std::array<InputActionTrigger, 3> m_Triggers;
};

class InputBindingAxis : public InputBindingBase
{
public:
	using InputBindingBase::InputBindingBase;

	std::vector<InputAxisKey> m_Keys;
};

class InputBindingMap
{
public:
	InputBindingMap() = default;
	explicit InputBindingMap(std::string sName) : m_sName(std::move(sName)) {}

	InputBindingAction* FindAction(const std::string& sName);
	InputBindingAxis* FindAxis(const std::string& sName);

	std::string m_sName;
	std::vector<InputBindingAction> m_Actions;
	std::vector<InputBindingAxis> m_Axes;
};

// True for the three slot indices 0, 1 and 2.
inline bool IsValidTriggerSlot(int iSlot) { return iSlot >= 0 && iSlot < 3; }
