#pragma once
// DoorPrefab: a door that the entity named exactly "Player" opens by touching it ("Level Name" must be set); it
// counts "Door Timer" down on the world's frame time and then disappears. It opens no world.
//
// Contract: Start shows "Content/Models/Props/door.vox" and makes the entity's box collider a trigger of the
// model's size. A door without a "Level Name" logs a warning on every touch. Main thread only.
#include "core/ecs/Entity.h"

#include <string>

class DoorPrefab : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* DOOR_MODEL = "Content/Models/Props/door.vox";

	explicit DoorPrefab(World* pWorld) : Entity(pWorld) {}

	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;
	void OnCollisionStay(Collider* pOther, const Manifold& manifold) override { OnCollisionEnter(pOther, manifold); }
	void Tick(float fDeltaTime) override;

	float GetDoorTimer() const { return m_fDoorTimer; }

	bool m_bWon = false;
	std::string m_sLevelName;
	float m_fDoorResetTimer = 10.0f;
	float m_fDoorTimer = 10.0f;
};
