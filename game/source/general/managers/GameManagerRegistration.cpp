/*
 * Makes EGameState, LoadOut and GameManager known to RTTR under text names, so that they can be
 * created and their values reached by name. Tuning values bind straight to members, while "State"
 * and "Health" go through accessors: writing "State" also switches the state machine, and writing
 * 2.9 to "Health" stores 2. Running values such as the combo count, the combo points and the two
 * timers are not registered, so reflection does not show them.
 */
#include "general/managers/GameManager.h"

#include "humanoids/Player.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"
#include "core/ui/UIButton.h"

#include <rttr/registration>

// RTTR runs this block during static initialization, so it must not depend on objects that are set
// up later. The quoted names are the lookup keys: changing one breaks whatever still uses the old
// text, while a C++ member can be renamed freely as long as its pointer here follows. A new combo
// setting needs both pub() and combo() to carry the same metadata as its neighbours.
RTTR_REGISTRATION
{
	using namespace rttr;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };
	const auto combo = [] { return metadata(std::string("Category"), std::string("ComboSystem")); };

	registration::enumeration<EGameState>(
		"GameState")(value("Start", EGameState::Start), value("Play", EGameState::Play), value("End", EGameState::End));

	registration::class_<LoadOut>("LoadOut")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr);

	registration::class_<GameManager>("GameManager")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Is Playing", &GameManager::m_bIsPlaying)(pub())
		.property("State", &GameManager::GetGameState, &GameManager::SetGameState)(pub())
		.property("Players", &GameManager::m_Players)(pub())
		.property("Min Voxel Explosion Range", &GameManager::m_fMinVoxelExplosionRange)(pub())
		.property("Max Voxel Explosion Range", &GameManager::m_fMaxVoxelExplosionRange)(pub())
		.property("Bullet Return Speed", &GameManager::m_fBulletReturnSpeed)(pub())
		.property("Health", &GameManager::GetHealth, &GameManager::SetHealth)(pub())
		.property("Max Health", &GameManager::m_fMaxHealth)(pub())
		.property("Invincibility Hit Delay", &GameManager::m_fInvincibilityHitDelay)(pub())
		.property("Player End Positions", &GameManager::m_PlayerEndPositions)(pub())
		.property("ComboTimer Starting Time", &GameManager::m_fComboTimerStartingTime)(pub(), combo())
		.property("Time Based Bonus 1", &GameManager::m_iTimeBasedBonus1)(pub(), combo())
		.property("Bonus 1 Time held", &GameManager::m_fBonus1TimeHeld)(pub(), combo())
		.property("Time Based Bonus 2", &GameManager::m_iTimeBasedBonus2)(pub(), combo())
		.property("Bonus 2 Time held", &GameManager::m_fBonus2TimeHeld)(pub(), combo())
		.property("Hitting Geometry Bonus", &GameManager::m_iHittingGeometryBonus)(pub(), combo())
		.property("Hitting Enemy Bonus", &GameManager::m_iHittingEnemyBonus)(pub(), combo())
		.property("Combo Threshold 1", &GameManager::m_iComboThreshold1)(pub(), combo())
		.property("Combo Threshold 2", &GameManager::m_iComboThreshold2)(pub(), combo())
		.property("Combo Threshold 3", &GameManager::m_iComboThreshold3)(pub(), combo())
		.property("Speed Combo Multiplier 1", &GameManager::m_fSpeedComboMultiplier1)(pub(), combo())
		.property("Speed Combo Multiplier 2", &GameManager::m_fSpeedComboMultiplier2)(pub(), combo())
		.property("Speed Combo Multiplier 3", &GameManager::m_fSpeedComboMultiplier3)(pub(), combo())
		.property("UI buttons", &GameManager::m_UIButtons)(pub());
}
