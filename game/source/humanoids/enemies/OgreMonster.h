#pragma once
// OgreMonster: a melee monster whose attack is a hop: a launch impulse aimed at the target, while the melee
// state chases it on the ground; the attack lasts the leap's flight time. Without a real launch speed (a target
// too high or straight above) or without a body it only chases.
// Main thread only.
#include "humanoids/enemies/Monster.h"

class OgreMonster : public Monster
{
	RTTR_ENABLE(Monster)
public:
	explicit OgreMonster(World* pWorld);
	void Attack(glm::vec3& vVelocity) override;
};
