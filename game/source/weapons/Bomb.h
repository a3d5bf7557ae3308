#pragma once
// Bomb: a world file places it with an owner; at its start it is lobbed from the owner (an impulse along the
// owner's forward plus up, times "Launch Force") and falls under gravity. It blasts the
// voxels around it ("Explosion Radius", both force bounds "Explosion Force") when it touches a breakable prop's
// voxels, or at the latest when its fuse ("Fuse" seconds) runs out, and leaves the world with the blast.
//
// Contract:
// - The constructor only sets members (loader thread); Initialize takes or adds the PhysicsBody (gravity on), the
//   BoxCollider (a trigger fitted to the model) and the VoxRenderer showing "Content/Models/Projectiles/Bomb.vox".
// - "Owner" is an entity link and "Body" a component link: neither is followed once gone. Without either the
//   launch is skipped.
// - The fuse counts World::GetDeltaTime only while the bomb and its parents are enabled. One blast at most.
// - Main thread only.
#include "core/ecs/Entity.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "general/EntityLink.h"

class Bomb : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* MODEL = "Content/Models/Projectiles/Bomb.vox";

	explicit Bomb(World* pWorld);
	~Bomb() override = default;

	void Initialize() override;
	void Start() override;
	void OnVoxelCollision(Voxel** ppVoxels, unsigned uiCount, bool& bHandled) override;
	void Tick(float fDeltaTime) override;

	Entity* GetOwner() const { return m_pOwner; }
	void SetOwner(Entity* pOwner) { m_pOwner = pOwner; }
	PhysicsBody* GetBody() const { return m_pBody; }
	void SetBody(PhysicsBody* pBody) { m_pBody = pBody; }
	bool HasExploded() const { return m_bExploded; }

	EntityLink<Entity> m_pOwner;
	ComponentLink<PhysicsBody> m_pBody;
	float m_fExplosionRadius = 50.0f;
	float m_fExplosionForce = 50.0f;
	float m_fFuseTimer = 0.0f;
	float m_fFuse = 2.0f;
	float m_fLaunchForce = 100.0f;

private:
	void Explode();

	bool m_bExploded = false;
};
