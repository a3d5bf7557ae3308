/*
 * Makes the door prefab known to RTTR by name, with its constructors and properties. The door
 * timer is bound to a getter alone, so reflection can read it but not set it.
 */
#include "level/DoorPrefab.h"

#include "core/ecs/World.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	// No metadata on the door's properties.
	registration::class_<DoorPrefab>("DoorPrefab")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Level Name", &DoorPrefab::m_sLevelName)
		.property("Won", &DoorPrefab::m_bWon)
		.property("Door ResetTimer", &DoorPrefab::m_fDoorResetTimer)
		.property_readonly("Door Timer", &DoorPrefab::GetDoorTimer);
}
