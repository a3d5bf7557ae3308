#pragma once
// Pickups: small entities a level places that do something when a player walks into them and then go.
// GenericPickup is the base: its collision-enter hands the other collider to m_PickupCallback, which each kind
// binds to its own OnPickup. The kinds (BombPickup, BuildPickup, Duplicator, FreezePickup, HealthPack here; the
// weapon pickups in WeaponPickups.h) each show their model on a body with gravity inside a trigger box fitted to it.
//
// Contract:
// - Constructors only set members (the callback, the entity name): a world opened behind the loading screen builds
//   them on a loader thread. Initialize takes or adds the PhysicsBody, the BoxCollider and the VoxRenderer, loads
//   the model and fits the trigger box to its frame (a model that does not load leaves the box at size zero).
// - Any entity tagged "Player" takes a pickup (both characters, "Player" and "Player1"); anything else leaves it
//   in place. A pickup acts once: the first taker's effect runs, then it leaves its world; later contacts in the
//   same step find it removed and do nothing.
// - Main thread only: the callbacks run in the physics step's callback phase.
#include "core/ecs/Entity.h"

#include <functional>

class Collider;

class GenericPickup : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit GenericPickup(World* pWorld) : Entity(pWorld) {}
	~GenericPickup() override;

	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;

	std::function<void(Collider*)> m_PickupCallback;

	// The entity that touched the pickup when it carries the tag "Player" and the pickup is still there; else null.
	Entity* QualifyingTaker(Collider* pOther) const;

protected:
	// The kinds' shared set-up (Initialize): body with gravity, renderer showing the model, fitted trigger box.
	void SetUpPickup(const char* pModelPath);
	// Removes the pickup from its world unless it is already being removed.
	void RemovePickup();
};

class BombPickup : public GenericPickup
{
	RTTR_ENABLE(GenericPickup)
public:
	static constexpr const char* MODEL = "Content/Models/Projectiles/Bomb.vox";
	explicit BombPickup(World* pWorld);
	void Initialize() override { SetUpPickup(MODEL); }
	void OnPickup(Collider* pOther);
};

class BuildPickup : public GenericPickup
{
	RTTR_ENABLE(GenericPickup)
public:
	static constexpr const char* MODEL = "Content/Models/Pickups/build_pickup.vox";
	explicit BuildPickup(World* pWorld);
	void Initialize() override { SetUpPickup(MODEL); }
	void OnPickup(Collider* pOther);
};

// Copies every monster named "SpawnedEnemy" once: each copy is a new Monster named "SpawnedEnemy" on a circle of
// "Radius" around its original, at the pickup's height, at one random angle (radians). No copy is made once the
// world holds MAX_LIVE_MONSTERS monsters.
class Duplicator : public GenericPickup
{
	RTTR_ENABLE(GenericPickup)
public:
	static constexpr const char* MODEL = "Content/Models/Pickups/duplicator_pickup.vox";
	static constexpr size_t MAX_LIVE_MONSTERS = 64;
	explicit Duplicator(World* pWorld);
	void Initialize() override { SetUpPickup(MODEL); }
	void OnPickup(Collider* pOther);

	float m_fRadius = 35.0f;
};

// Its freeze has nothing to act on: taking it only removes it.
class FreezePickup : public GenericPickup
{
	RTTR_ENABLE(GenericPickup)
public:
	static constexpr const char* MODEL = "Content/Models/Pickups/freeze_pickup.vox";
	explicit FreezePickup(World* pWorld);
	void Initialize() override { SetUpPickup(MODEL); }
	void OnPickup(Collider* pOther);
};

// Heals the health the players share (the world's GameManager) by "Radius", up to its "Max Health". In a world
// without a game manager it heals the taker's own Humanoid health up to that body's "Max Health".
class HealthPack : public GenericPickup
{
	RTTR_ENABLE(GenericPickup)
public:
	static constexpr const char* MODEL = "Content/Models/Pickups/health_pickup.vox";
	explicit HealthPack(World* pWorld);
	void Initialize() override { SetUpPickup(MODEL); }
	void OnPickup(Collider* pOther);

	float m_fRadius = 100.0f;
};
