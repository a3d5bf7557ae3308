/*
 * Registers SpawnerManager with RTTR, so that it can be created by type name and its two lists and
 * box size can be reached as named properties.
 */
#include "spawners/SpawnerManager.h"
#include "spawners/BoundingWall.h"
#include "spawners/Spawner.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// The box size goes through its setter, so writing it also resizes a collider that already exists;
// the lists are plain members.
RTTR_REGISTRATION
{
	using namespace rttr;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };
	const auto tip = [](const char* pText) { return metadata(MakeTooltipKey(), std::string(pText)); };

	registration::class_<SpawnerManager>("SpawnerManager")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Spawners", &SpawnerManager::m_Spawners)(tip("Spawners connected to this manager"), pub())
		.property("Bounding Walls", &SpawnerManager::m_BoundingWalls)(tip("Walls connected to this manager"), pub())
		.property("Trigger Box Size", &SpawnerManager::GetTriggerBoxSize,
			&SpawnerManager::SetTriggerBoxSize)(tip("Trigger box size"), pub());
}
