#pragma once
// Spinner: turns a sprite continuously (busy indicators, decorations).
//
// Contract:
// - Every Tick turns "Spinner Sprite"'s transform about its local axes by "Degree Per Sec" x "Rotation Axises"
//   x dt degrees (per Euler axis). Without a sprite, or once the sprite left its world, it does nothing.
// - Main thread only.
#include "core/ecs/BehaviorScript.h"
#include "ui/ReferenceWatch.h"

#include <glm/vec3.hpp>

class SpriteRenderer;

class Spinner : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	explicit Spinner(Entity* pOwner);
	~Spinner() override = default;

	void Start() override;
	void Tick(float fDeltaTime) override;

	SpriteRenderer* m_pSpinnerSprite = nullptr;
	float m_fDegreePerSec = 180.0f;
	glm::vec3 m_vRotationAxises{0.0f, 0.0f, 1.0f};

private:
	ReferenceWatch m_References;
};
