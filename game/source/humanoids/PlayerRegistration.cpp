#include "humanoids/Player.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"
#include "general/managers/GameManager.h"
#include "humanoids/AimPrefab.h"
#include "humanoids/RecallPrefab.h"
#include "weapons/Bullet.h"

#include <rttr/registration>

// "Knockback Force" and "Invincibility Time" are the Humanoid's knockback and invincibility time under the
// player's own names.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Player>("Player")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Movement Speed", &Player::GetMovementSpeed, &Player::SetMovementSpeed)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Jump Force", &Player::m_fJumpForce)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Dash Speed", &Player::m_fDashSpeed)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Dash Duration", &Player::m_fDashDuration)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Dash Cooldown", &Player::m_fDashCooldown)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Perfect Catch Margin", &Player::m_fPerfectCatchMargin)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Bullet Return Speed", &Player::m_fBulletReturnSpeed)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Knockback Force", &Player::m_fDamageKnockBack)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Idle Animation", &Player::m_sIdleAnimation)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Idle Animation FPS", &Player::m_iIdleAnimationFPS)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Moving Animation", &Player::m_sMovingAnimation)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Moving Animation FPS", &Player::m_iMovingAnimationFPS)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Dash Animation", &Player::m_sDashAnimation)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Dash Animation FPS", &Player::m_iDashAnimationFPS)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Throw Animaton", &Player::m_sThrowAnimation)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Throw Animaton FPS", &Player::m_iThrowAnimationFPS)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Throw Animaton Time", &Player::m_fThrowAnimationTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Invincibility Time", &Player::m_fInvincibilityTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
