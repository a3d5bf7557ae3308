/*
 * Stores callbacks on trigger slots and calls those whose world is on top. AddCallback notes the
 * owner's top world, and Fire later compares it with the current one. The find methods look up
 * actions and axes by exact name.
 */
#include "core/platform/input/InputBinding.h"

#include "core/ecs/WorldManager.h"

#include <algorithm>
#include <cassert>

namespace
{
// Shared by all slots, so an id identifies a callback across every map.
uint64_t s_uiNextBindingId = 0;
} // namespace

World* GetTopWorld(const WorldManager* pWorldManager)
{
	if (pWorldManager == nullptr || pWorldManager->m_Worlds.empty())
		return nullptr;
	return pWorldManager->m_Worlds.back();
}

bool InputActionCallback::IsGateOpen() const
{
	return m_pBoundWorld == nullptr || GetTopWorld(m_pOwner) == m_pBoundWorld;
}

uint64_t InputActionTrigger::AddCallback(const InputCallback& callback, WorldManager* pOwner)
{
	assert(pOwner != nullptr && "an input callback needs the world manager that owns it");
	const uint64_t uiId = s_uiNextBindingId++;
	m_Callbacks[uiId] = InputActionCallback{pOwner, GetTopWorld(pOwner), callback};
	return uiId;
}

void InputActionTrigger::AddKey(int iKey)
{
	if (std::find(m_Keys.begin(), m_Keys.end(), iKey) == m_Keys.end())
		m_Keys.push_back(iKey);
}

void InputActionTrigger::Fire(int iTimes) const
{
	if (iTimes <= 0 || m_Callbacks.empty())
		return;
	// Work on a copy: a callback may unbind callbacks of this slot (or change the map) while the slot fires.
	std::vector<InputCallback> open;
	// Gates are tested once, before any call. A callback that changes the top world or unbinds
	// another does not stop the calls already collected. Their order is unspecified, as it comes
	// from an unordered map.
	open.reserve(m_Callbacks.size());
	for (const auto& [uiId, callback] : m_Callbacks)
	{
		if (callback.m_Callback && callback.IsGateOpen())
			open.push_back(callback.m_Callback);
	}
	for (int i = 0; i < iTimes; ++i)
	{
		for (const InputCallback& callback : open)
			callback();
	}
}

// The pointer goes into a vector and is invalid once an action is added.
InputBindingAction* InputBindingMap::FindAction(const std::string& sName)
{
	for (InputBindingAction& action : m_Actions)
	{
		if (action.m_sName == sName)
			return &action;
	}
	return nullptr;
}

InputBindingAxis* InputBindingMap::FindAxis(const std::string& sName)
{
	for (InputBindingAxis& axis : m_Axes)
	{
		if (axis.m_sName == sName)
			return &axis;
	}
	return nullptr;
}
