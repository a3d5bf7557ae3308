#include "humanoids/Humanoid.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Only the particle forces and the two health values carry metadata; nothing carries a tooltip.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Humanoid>("Humanoid")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Damage Offset", &Humanoid::m_vDamageOffset)
		.property("Damage Timer", &Humanoid::m_fDamageTimer)
		.property("Damage KnockBack", &Humanoid::m_fDamageKnockBack)
		.property("CoolDown", &Humanoid::m_bCoolDown)
		.property("CoolDown ResetTimer", &Humanoid::m_fCoolDownResetTimer)
		.property("CoolDown Timer", &Humanoid::m_fCoolDownTimer)
		.property("Attack Offset", &Humanoid::m_vAttackOffset)
		.property_readonly("Is Attacking?", &Humanoid::m_bIsAttacking)
		.property_readonly("Attack Timer", &Humanoid::m_fAttackTimer)
		.property_readonly("MaxAttack Timer", &Humanoid::m_fMaxAttackTimer)
		.property("Minimal Particle Force", &Humanoid::m_vMinimalParticleForce)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Maximal Particle Force", &Humanoid::m_vMaximalParticleForce)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Immortal", &Humanoid::m_bImmortal)
		.property("Health", &Humanoid::GetHealth, &Humanoid::SetHealth)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Max Health", &Humanoid::GetMaxHealth, &Humanoid::SetMaxHealth)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
