#pragma once
// BasicTimerModule: every live particle loses the step's time of life; one at 0 or below dies (swapped with the
// last live one, which is examined next in the same pass, so each particle ages exactly once per step).
#include "core/ecs/systems/particles/ParticleModule.h"

class BasicTimerModule : public ParticleModule
{
public:
	explicit BasicTimerModule(ParticleSystem* pSystem) : ParticleModule(pSystem) {}

	void Update(float fDeltaTime, ParticleData& data) override;
};
