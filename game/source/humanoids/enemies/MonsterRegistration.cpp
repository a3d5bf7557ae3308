#include "humanoids/enemies/Monster.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

#include <string>

// Every property is public; some carry an editor category (nothing in the game reads it).
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Monster>("Monster")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Moving Animation", &Monster::m_sMovingAnimation)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Moving Animation FPS", &Monster::m_iMovingAnimationFPS)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Idle Animation", &Monster::m_sIdleAnimation)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Idle Animation FPS", &Monster::m_iIdleAnimationFPS)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Idle")))
		.property("Wake Up Range", &Monster::m_fWakeUpRange)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Idle")))
		.property("Wake Up Time", &Monster::m_fWakeUpTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Idle")))
		.property("Wake Up Animation", &Monster::m_sWakeUpAnimation)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Idle")))
		.property("Wake Up Animation FPS", &Monster::m_iWakeUpAnimationFPS)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata("Category", std::string("Idle")))
		.property("Attack Cooldown", &Monster::m_fAttackCooldown)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Idle")))
		.property("Attack Knockback", &Monster::GetAttackKnockback, &Monster::SetAttackKnockback)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Has Melee Attack", &Monster::m_bHasMeleeAttack)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Melee Range", &Monster::m_fMeleeRange)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Melee Attack")))
		.property("Stop Melee Movement Range", &Monster::m_fStopMeleeMovementRange)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata("Category", std::string("Melee Attack")))
		.property("Melee Attack Damage", &Monster::m_fMeleeAttackDamage)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Melee Attack")))
		.property("Melee Attack Time", &Monster::m_fMeleeAttackTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Melee Attack")))
		.property("Melee Attack Animation", &Monster::m_sMeleeAttackAnimation)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata("Category", std::string("Melee Attack")))
		.property("Melee Attack Animation FPS", &Monster::m_iMeleeAttackAnimationFPS)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata("Category", std::string("Melee Attack")))
		.property("Bullet Damage", &Monster::m_fBulletDamage)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Melee Attack")))
		.property("Bullet Speed", &Monster::m_fBulletSpeed)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Range Attack")))
		.property("Bullet Life Time", &Monster::m_fBulletLifeTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Range Attack")))
		.property("Bullet Explosion Range", &Monster::m_fBulletExplosionRange)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata("Category", std::string("Range Attack")))
		.property("Bullet Model File", &Monster::m_sBulletModelFile)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Range Attack")))
		.property("Bullet Spawn Offset", &Monster::m_vBulletSpawnOffset)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Range Attack")))
		.property("Has Range Attack", &Monster::m_bHasRangeAttack)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Range Attack")))
		.property("Shooting Range", &Monster::m_fShootingRange)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Range Attack")))
		.property("Range Attack Anticipation Time", &Monster::m_fRangeAttackAnticipationTime)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata("Category", std::string("Range Attack")))
		.property("Range Attack Time", &Monster::m_fRangeAttackTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata("Category", std::string("Range Attack")))
		.property("Range Attack Animation", &Monster::m_sRangeAttackAnimation)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata("Category", std::string("Range Attack")))
		.property("Range Attack Animation FPS", &Monster::m_iRangeAttackAnimationFPS)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata("Category", std::string("Range Attack")))
		.property("Apply Default Values", &Monster::m_bApplyDefaultValues)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata("Category", std::string("Range Attack")));
}
