/*
 * Exposes the disc's tuning and flight values to RTTR under readable names, bound straight to the
 * members, so a write takes effect without any setter running.
 */
#include "weapons/Bullet.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Start replaces Max Speed and Current Speed, and with a current weapon type also the catch
// ranges, Minimum Perfect Catch Speed, Travel Time and Decay Time. Values written to those before
// Start do not last, whereas Camera Shake, Max Camera Shake, Travel Timer and Life Time keep
// theirs.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Bullet>("Bullet")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Camera Shake", &Bullet::m_fCameraShake)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Max Camera Shake", &Bullet::m_fMaxCameraShake)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Catch Range", &Bullet::m_fCatchRange)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Perfect Catch Range", &Bullet::m_fPerfectCatchRange)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Auto Catch Range", &Bullet::m_fAutoCatchRange)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Minimum Perfect Catch Speed", &Bullet::m_fMinimumPerfectCatchSpeed)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Travel Timer", &Bullet::m_fTravelTimer)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Travel Time", &Bullet::m_fTravelTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Decay Time", &Bullet::m_fDecayTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Max Speed", &Bullet::m_fMaxSpeed)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Current Speed", &Bullet::m_fCurrentSpeed)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Life Time", &Bullet::m_fLifeTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
