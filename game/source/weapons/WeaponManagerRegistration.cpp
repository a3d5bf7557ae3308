/*
 * Describes the weapon types and their manager to RTTR, so that world files can fill them by
 * property name. The two enumerations come first, then the Type class, then the manager that holds
 * a list of Types. Properties bound to a member are written directly, while those bound to a
 * getter and setter pass through the code in WeaponManager.cpp. The three catch ranges and the
 * unlock flag use the Store setters, which leave cross-field limits and preference writes for
 * later.
 */
#include "weapons/WeaponManager.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// The strings are lookup keys: renaming a property cuts it off from files that use the old name,
// and renaming an enumeration value also changes the preference key its unlock flag is saved
// under. NoActivation has no registered name, so code must test for 0 before asking for one, as
// ActivatedKindName does. GetTypes returns a copy, so an edit made through the "Types" property
// reaches the manager only when the whole list is handed back to SetTypes.
RTTR_REGISTRATION
{
	using namespace rttr;
	using Type = WeaponManager::Type;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };
	const auto ext = [](const char* pExtension) { return metadata(RPT_FILE_EXTENSION, std::string(pExtension)); };

	registration::enumeration<Type::MovementType>(
		"Movement Type")(value("Straight", Type::Straight), value("Sine", Type::Sine));
	registration::enumeration<Type::ActivatedType>("Activated Type")(value("ActiveTest", Type::ActiveTest));

	registration::class_<Type>("Weapon Type")
		.constructor<>()(policy::ctor::as_object)
		.constructor<>()(policy::ctor::as_std_shared_ptr)
		.property("Movement Type", &Type::m_eMovementType)(pub())
		.property("Activated Type", &Type::m_eActivatedType)(pub())
		.property("Perfect Catch Range", &Type::GetPerfectCatchRange, &Type::StorePerfectCatchRange)(pub())
		.property("Catch Range", &Type::GetCatchRange, &Type::StoreCatchRange)(pub())
		.property("Auto Catch Range", &Type::GetAutoCatchRange, &Type::StoreAutoCatchRange)(pub())
		.property("Minimum Perfect Catch Speed", &Type::GetMinimumPerfectCatchSpeed,
			&Type::SetMinimumPerfectCatchSpeed)(pub())
		.property("Max ammo", &Type::m_uiMaxAmmo)(pub())
		.property("Damage", &Type::m_fDamage)(pub())
		.property("Shooting Delay", &Type::m_fShootingDelay)(pub())
		.property("Is Current", &Type::m_bIsCurrent)(pub())
		.property("Explosion Range", &Type::m_fExplosionRange)(pub())
		.property("Travel Time", &Type::m_fTravelTime)(pub())
		.property("Decay Time", &Type::m_fDecayTime)(pub())
		.property("Rotation Speed", &Type::m_fRotationSpeed)(pub())
		.property("Animation Amplitude", &Type::m_fAnimationAmplitude)(pub())
		.property("Animation Time", &Type::m_fAnimationTime)(pub())
		.property("Animation Loop Max", &Type::m_uiAnimationLoopMax)(pub())
		.property("Model", &Type::m_sModel)(pub(), ext("vox"))
		.property("Icon", &Type::m_sIcon)(pub(), ext("png"))
		.property("Combo 0 Model", &Type::m_sCombo0Model)(pub(), ext("vox"))
		.property("Combo 1 Model", &Type::m_sCombo1Model)(pub(), ext("vox"))
		.property("Combo 2 Model", &Type::m_sCombo2Model)(pub(), ext("vox"))
		.property("Combo 3 Model", &Type::m_sCombo3Model)(pub(), ext("vox"))
		.property("Unlocked", &Type::GetUnlocked, &Type::StoreUnlocked)(pub())
		.property("Activated", &Type::m_bActivated)(pub())
		.property("ResourceAmount", &Type::m_fResourceAmount)(pub())
		.property("Camera Shake", &Type::m_fCameraShake)(pub())
		.property("Max Camera Shake", &Type::m_fMaxCameraShake)(pub());

	registration::class_<WeaponManager>("Weapon Manager")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Types", &WeaponManager::GetTypes, &WeaponManager::SetTypes)(pub())
		.property("Current Type", &WeaponManager::GetCurrentType, &WeaponManager::SetCurrentType)(pub())
		.property("Bullet Speed", &WeaponManager::m_fBulletSpeed)(pub())
		.property("Bullet Speed Dash Multiplier", &WeaponManager::m_fBulletSpeedDashMultiplier)(pub())
		.property("Speed Threshold", &WeaponManager::m_fSpeedThreshold)(pub(),
			metadata(MakeTooltipKey(), std::string("Minimal speed of killing the enemies")))
		.property("Minimal Bullet Box Height", &WeaponManager::m_fMinimalBulletBoxHeight)(pub(),
			metadata(MakeTooltipKey(), std::string("Minimal Box height of bumping")));
}
