#pragma once
// PendingReference: an entity or component reference read from JSON, waiting until its target exists.
//
// The world side (the list the records wait in) belongs to the
// entity-component world; it plugs in through ReferenceHooks so the value side does not depend on it.
#include <rttr/type>

#include <cstdint>
#include <functional>

class World;

struct PendingReference
{
	rttr::instance m_Object;   // the entity or component whose property holds the reference
	rttr::property m_Property; // that property (for a container element: the container property)
	rttr::type m_Type;         // the referenced value's type: the property's, or the container's element type
	uint64_t m_uiEntityId = 0; // the entity ID from the file (for a component: its owner's ID)
	int m_iIndex = -1;         // -1 for a plain property, else the element index in a sequential container
};

struct ReferenceHooks
{
	// Stores a record in the world being filled (World::m_PendingReferences); unset drops it.
	std::function<void(World* pWorld, PendingReference&& reference)> m_AddPendingReference;
};

namespace tes::serialization
{
ReferenceHooks& GetReferenceHooks();
}
