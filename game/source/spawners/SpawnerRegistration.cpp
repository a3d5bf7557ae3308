/*
 * Describes Spawner and its type enumeration to RTTR, so that code working with names can create
 * spawners and read or write their settings. Both helpers build the metadata attached to each
 * property: a tooltip text and the public access marker. The quoted property names are the lookup
 * keys and are independent of the C++ member names, so renaming a member leaves them unchanged
 * while editing a string does not.
 */
#include "spawners/Spawner.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

#include <string>

namespace
{
// The text is stored as a std::string, so a reader of the metadata has to ask for that type, not
// for a char pointer.
rttr::detail::metadata Tooltip(const char* pText)
{
	return rttr::metadata(MakeTooltipKey(), std::string(pText));
}
rttr::detail::metadata Public()
{
	return rttr::metadata(MakeAccessModifierKey(), RAM_PUBLIC);
}
} // namespace

// The enumeration gives the values of "Spawner Type" their names. The two constructors differ in
// ownership: one hands out a raw pointer, the other a shared pointer. The respawn times, "AI
// Group" and "Not Visible" use accessors; for the group this exposes a plain pointer although the
// member is an EntityLink.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::enumeration<SpawnerType>(
		"SpawnerType")(value("Normal", SpawnerType::Normal), value("Gauntlet", SpawnerType::Gauntlet));

	registration::class_<Spawner>("Spawner")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Spawner Type", &Spawner::m_eSpawnerType)(Tooltip("Define the type of the Spawner"), Public())
		.property("Monster Type", &Spawner::m_MonsterType)(Tooltip("Monster type that will spawn"), Public())
		.property("Amount of Enemies", &Spawner::m_uiAmountOfEnemies)(Tooltip("Amount of enemies each wave"), Public())
		.property("Amount Enemies Alive",
			&Spawner::m_uiAmountEnemiesAlive)(Tooltip("Amount of enemies before spawning new ones"), Public())
		.property("Amount of Waves", &Spawner::m_uiAmountOfWaves)(Tooltip("Amount of waves"), Public())
		.property("Auto Start Waves",
			&Spawner::m_bAutoStartWaves)(Tooltip("Allows independent use without a spawner manager"), Public())
		.property("Respawnable", &Spawner::m_bRespawnable)(
			Tooltip("Make the spawner respawn after a specified time, don't use for progressing levels"), Public())
		.property("Respawn Time Min", &Spawner::GetRespawnTimeMin,
			&Spawner::SetRespawnTimeMin)(Tooltip("Minimum respawn time range"), Public())
		.property("Respawn Time Max", &Spawner::GetRespawnTimeMax,
			&Spawner::SetRespawnTimeMax)(Tooltip("Maximum respawn time range"), Public())
		.property("Instant Spawn", &Spawner::m_bInstantSpawn)(Tooltip("Spawn x amount immediately"), Public())
		.property("Start Spawn timer", &Spawner::m_fStartSpawnTimer)(Tooltip("Start timer of the spawning"), Public())
		.property("Cooldown timer", &Spawner::m_fCooldownTimer)(Tooltip("How long should we wait for the next wave"),
			Public())
		.property("Max Health", &Spawner::m_fMaxHealth)(Tooltip("Max health of the gauntlet"), Public())
		.property("Immortal", &Spawner::m_bImmortal)(Tooltip("Toggle the gauntlet to (im)mortal"), Public())
		.property("Spawn Radius", &Spawner::m_fSpawnRadius)(Tooltip("Radius of whhere the enemies will spawn"),
			Public())
		.property("AI Group", &Spawner::GetAIGroup,
			&Spawner::SetAIGroup)(Tooltip("Which ai group the monster will be part of."), Public())
		.property("Not Visible", &Spawner::IsNotVisible,
			&Spawner::SetNotVisible)(Tooltip("If the Spawner should be visible or not"), Public())
		.property("Maximal Force", &Spawner::m_vMaximalForce)(Tooltip("Maximal force when exploding"), Public());
}
