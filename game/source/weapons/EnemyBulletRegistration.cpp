/*
 * Registers EnemyBullet with RTTR under a name containing a space, which lookups must match
 * exactly.
 */
#include "weapons/EnemyBullet.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// The direction is not a property, so a shot configured through these alone flies along its
// forward. Bullet Model is read in Start and must be set before it.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<EnemyBullet>("Enemy Bullet")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Damage", &EnemyBullet::m_fDamage)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Speed", &EnemyBullet::m_fSpeed)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Life Time", &EnemyBullet::m_fLifeTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Bullet Explosion Range", &EnemyBullet::m_fExplosionRange)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Bullet Model", &EnemyBullet::m_sBulletModel)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
