#pragma once
// The level's trigger boxes, placed by world files:
// - ExplosionTrigger: the first entity tagged "Player" to walk in blasts the voxels around the trigger
//   (World::CreateExplosion with "Explosion Range" and the two force bounds) and plays the trigger's sound; the
//   trigger removes itself once the sound is no longer playing (at once without a sound).
// - KillTrigger: a Monster that walks in takes damage equal to its "Max Health" (a pit, an out-of-bounds volume);
//   players are ignored.
// - BGMTrigger: the entity named exactly "Player" walking in plays the trigger's sound as looping music.
//
// Contract:
// - Constructors set only members (they may run on a world loader thread); the AudioSource and the trigger
//   BoxCollider are taken or added at Initialize. At Start a box with no size on some axis is logged ("Trigger has
//   no sized collider: " + name under "Level"): it would never fire.
// - The explosion trigger fires once; the kill and music triggers act on every entry.
// - Main thread only: the physics system's callbacks and the entity tick.
#include "core/ecs/Entity.h"

#include <glm/glm.hpp>

class AudioSource;
class BoxCollider;

class ExplosionTrigger : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit ExplosionTrigger(World* pWorld);

	void Initialize() override;
	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;
	void Tick(float fDeltaTime) override;

	bool IsTriggered() const { return m_bTriggered; }

	float m_fExplosionRange = 50.0f;
	float m_fExplosionForceMin = 30.0f;
	float m_fExplosionForceMax = 80.0f;
	AudioSource* m_pAudioSource = nullptr;
	bool m_bTriggered = false;
};

class KillTrigger : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit KillTrigger(World* pWorld) : Entity(pWorld) {}

	void Initialize() override;
	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;

	// A horizontal unit direction between +x and +z, drawn with rand(); never the zero vector.
	static glm::vec3 RandomKnockDirection();
};

class BGMTrigger : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit BGMTrigger(World* pWorld);

	void Initialize() override;
	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;

	AudioSource* m_pAudioSource = nullptr;
};
