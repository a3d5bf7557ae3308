#pragma once
// BuildBlock: a disc (Bullet) with a block model that a world file places with an owner. At its start it is
// lobbed from the owner (forward plus half up, times 100) and then moved by physics alone (the disc's own speed is
// 0): it falls under gravity and sticks fast where it touches the level entity named "Entity3" (static, no
// velocity, no gravity). While it still moves, a monster named "SpawnedEnemy" it touches takes the disc's hit
// (damage 3); the entity named "Player" and everything else are left alone. Without an owner it flies as a disc at
// 100 units per second.
//
// Contract:
// - The constructor only sets members (loader thread); Initialize takes or adds the PhysicsBody, the BoxCollider and
//   the VoxRenderer; Start runs the disc's start, then shows "Content/Models/build.vox", fits the trigger box to it
//   and launches. The disc's start renames it "Bullet" and tags it "Bullet".
// - "Owner" is an entity link and "Body" a component link: neither is followed once gone.
// - Main thread only.
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "weapons/Bullet.h"

class BuildBlock : public Bullet
{
	RTTR_ENABLE(Bullet)
public:
	static constexpr const char* MODEL = "Content/Models/build.vox";
	static constexpr float LAUNCH_FORCE = 100.0f;

	explicit BuildBlock(World* pWorld);
	~BuildBlock() override = default;

	void Initialize() override;
	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;

	Entity* GetOwner() const { return m_pOwner; }
	void SetOwner(Entity* pOwner) { m_pOwner = pOwner; }
	PhysicsBody* GetBody() const { return m_pBody; }
	void SetBody(PhysicsBody* pBody) { m_pBody = pBody; }
	bool IsStuck() const { return m_bStuck; }

	EntityLink<Entity> m_pOwner;
	ComponentLink<PhysicsBody> m_pBody;

private:
	void StickFast();

	bool m_bLaunched = false;
	bool m_bStuck = false;
};
