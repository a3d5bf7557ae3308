#pragma once
// UmbrellaMonster: a melee monster that leaps at its target: it rises with the leap's vertical speed while the
// melee state carries the leap's horizontal velocity, and comes down on the target after the flight time.
// "Jump Force" scales the leap (x its horizontal part relative to y; y its height and flight time), "Max Jump
// Force" caps the horizontal (x) and vertical (y) speed. Without a leap (a target straight above or below, a
// zero "Jump Force" y, a formula without a finite value, no body) it chases instead.
// Main thread only.
#include "humanoids/enemies/Monster.h"

class UmbrellaMonster : public Monster
{
	RTTR_ENABLE(Monster)
public:
	explicit UmbrellaMonster(World* pWorld);
	void ApplyDefaultValues() override;
	void Attack(glm::vec3& vVelocity) override;

	glm::vec2 m_vJumpForce{1.5f, 1.5f};
	glm::vec2 m_vMaxJumpForce{100.0f, 150.0f};
};
