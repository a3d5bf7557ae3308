#pragma once
// AimPrefab: the aim marker "Aim", a small voxel model 20 units in front of its player (a child of the player),
// showing where a throw goes. Sets itself up in code; registered with no properties.
//
// Contract:
// - The constructor names the entity "Aim" (it may run on a loader thread: it sets only its own members).
// - Initialize takes the entity's VoxRenderer or adds one; a renderer that shows no model gets
//   AimPrefab::MODEL_PATH from the resource manager; an added one gets "Limit Rotation
//   Angle" 0, so the marker turns smoothly with its player.
// - Start puts it at the local position (0, 0, 20): along its parent's local z axis.
// - Main thread (but the constructor).
#include "core/ecs/Entity.h"

class VoxRenderer;

class AimPrefab : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* ENTITY_NAME = "Aim";
	static constexpr const char* MODEL_PATH = "Content/Character_Models/Player/Aim.vox";

	explicit AimPrefab(World* pWorld);

	void Initialize() override;
	void Start() override;

	VoxRenderer* m_pVoxRenderer = nullptr;
};
