#pragma once
// SpawnerManager: drives one arena fight. It owns an invisible trigger box ("Trigger Box Size"), a list of Spawners
// and a list of BoundingWalls. When the first player enters the box the "Is End Wall" walls close; while both
// players stand in it, every listed spawner that is not spawning is started and every open wall closes. Spawners
// leave the list when their component goes or when they are inactive; once the list is empty the manager opens
// every wall and removes itself.
//
// Contract:
// - The constructor only sets members (loader thread); Initialize takes or adds the trigger BoxCollider (trigger,
//   ignoring voxels, sized to |"Trigger Box Size"|), renames the entity "SpawnerManager<id>" and makes it
//   persistent. Start drops unresolved spawner references (with a warning each), subscribes to every listed
//   spawner's destroyed and inactive events and to every wall's destroyed event, and opens every wall.
// - Whatever order the manager and its spawners start in, an inactive spawner leaves the list: one that went
//   inactive before the manager subscribed is seen through Spawner::StartedInactive.
// - Every subscription is keyed by the manager and dropped when the object leaves the lists and in the destructor,
//   so a manager removed while spawners are listed leaves no callback behind. A wall that leaves its world leaves
//   the wall list; the player slots are entity links, and one entity fills at most one slot.
// - Main thread only: the physics callbacks and the fixed step.
#include "core/ecs/Entity.h"
#include "general/EntityLink.h"

#include <glm/glm.hpp>

#include <vector>

class BoundingWall;
class BoxCollider;
class Spawner;

class SpawnerManager : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit SpawnerManager(World* pWorld) : Entity(pWorld) {}
	~SpawnerManager() override;

	void Initialize() override;
	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;
	void OnCollisionStay(Collider* pOther, const Manifold& manifold) override;
	void OnCollisionExit(Collider* pOther, const Manifold& manifold) override;
	void FixedTick(const GameTimer& timer) override;

	glm::vec3 GetTriggerBoxSize() const { return m_vTriggerBoxSize; }
	void SetTriggerBoxSize(glm::vec3 vSize);

	BoxCollider* m_pTriggerCollider = nullptr;
	EntityLink<Entity> m_pFirstPlayer;
	EntityLink<Entity> m_pSecondPlayer;
	std::vector<Spawner*> m_Spawners;
	glm::vec3 m_vTriggerBoxSize{50.0f, 50.0f, 50.0f};
	std::vector<BoundingWall*> m_BoundingWalls;

private:
	void ApplyTriggerBoxSize();
	void Subscribe(Spawner* pSpawner);
	void Unsubscribe(Spawner* pSpawner);
	void DropSpawner(Spawner* pSpawner);
	void SetWallsClosed(bool bClosed, bool bEndWallsOnly);
	void UnsubscribeAll();

	std::vector<Spawner*> m_Subscribed;
	std::vector<BoundingWall*> m_WatchedWalls;
};
