#pragma once
// PendingReference: an entity or component reference read from JSON, waiting until its target exists.
//
// The record names its holder by entity ID and class as well as by pointer: the holder may be deleted before
// the references are resolved, so resolving finds it again among the world's active entities and never goes
// through m_Object.
#include <rttr/type>

#include <cstdint>
#include <functional>

class World;

struct PendingReference
{
	rttr::instance m_Object;   // the entity or component whose property holds the reference (identity only)
	rttr::property m_Property; // that property (for a container element: the container property)
	rttr::type m_Type;         // the referenced value's type: the property's, or the container's element type
	uint64_t m_uiEntityId = 0; // the target entity ID from the file
	int m_iIndex = -1;         // -1 for a plain property, else the element index in a sequential container
	uint64_t m_uiHolderId = 0; // the holder's entity ID (for a component: its owner's ID)
	rttr::type m_HolderType = rttr::type::get<void>(); // the holder's most derived class; void: neither kind
};

struct ReferenceHooks
{
	// Replaces the default store (World::m_PendingReferences) for a record; unset keeps the default.
	std::function<void(World* pWorld, PendingReference&& reference)> m_AddPendingReference;
};

namespace tes::serialization
{
ReferenceHooks& GetReferenceHooks();
}
