/*
 * Runs the arena fight as a small state machine fed by physics callbacks and the fixed step.
 * Initialize prepares the trigger box, then Start filters the spawner list, subscribes and opens
 * the walls. Enter and exit contacts fill and clear two player slots, and stay contacts start the
 * spawners once both slots are taken. Spawner events shrink m_Spawners through DropSpawner, and
 * FixedTick reads the empty list as the end of the fight. m_Subscribed and m_WatchedWalls record
 * where callbacks are registered, so teardown can undo exactly those.
 */
#include "spawners/SpawnerManager.h"

#include "level/LevelComponents.h"
#include "spawners/BoundingWall.h"
#include "spawners/Spawner.h"

#include "core/Logger.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"

#include <algorithm>

namespace
{
// Compares addresses only and removes each duplicate, so the item itself is not read.
template <typename T>
void EraseAll(std::vector<T*>& list, const T* pItem)
{
	list.erase(std::remove(list.begin(), list.end(), pItem), list.end());
}

template <typename T>
bool Contains(const std::vector<T*>& list, const T* pItem)
{
	return std::find(list.begin(), list.end(), pItem) != list.end();
}
} // namespace

SpawnerManager::~SpawnerManager()
{
	UnsubscribeAll();
}

void SpawnerManager::SetTriggerBoxSize(glm::vec3 vSize)
{
	if (vSize == m_vTriggerBoxSize)
		return;
	m_vTriggerBoxSize = vSize;
	if (BoxCollider* pBox = GetComponent<BoxCollider>())
		pBox->SetSize(vSize);
}

void SpawnerManager::ApplyTriggerBoxSize()
{
	if (!m_pTriggerCollider)
		return;
	// The stored size keeps its sign while the collider gets magnitudes: (-50, 20, 50) gives a
	// size of (50, 20, 50) and a half size of (25, 10, 25).
	m_pTriggerCollider->m_vSize = glm::abs(m_vTriggerBoxSize);
	m_pTriggerCollider->m_vHalfSize = m_pTriggerCollider->m_vSize * 0.5f;
}

void SpawnerManager::Initialize()
{
	m_pTriggerCollider = TakeTriggerBox(*this);
	if (m_pTriggerCollider)
		m_pTriggerCollider->m_bIgnoreVoxels = true;
	ApplyTriggerBoxSize();
	SetName("SpawnerManager" + std::to_string(GetID()));
	m_bPersistent = true;
}

void SpawnerManager::Start()
{
	Entity::Start();
	ApplyTriggerBoxSize();
	CheckTriggerBoxSized(*this, m_pTriggerCollider);

	std::vector<Spawner*> present;
	for (Spawner* pSpawner : m_Spawners)
	{
		if (pSpawner)
		{
			present.push_back(pSpawner);
			continue;
		}
		if (Logger* pLogger = m_pWorld ? m_pWorld->GetLogger() : nullptr)
			pLogger->Log(LL_WARNING, "Spawner Manager",
				"Could not find spawner entity, it could possibly be located in a different chunk as the manager: " +
					GetName());
	}
	// The cleaned list must be in place before the loops below, because DropSpawner erases from
	// m_Spawners; they walk the local copy for the same reason.
	m_Spawners = present;
	for (Spawner* pSpawner : present)
		Subscribe(pSpawner);
	// A spawner that started (inactive) before this manager subscribed raised its event already.
	for (Spawner* pSpawner : present)
	{
		if (pSpawner->StartedInactive())
			DropSpawner(pSpawner);
	}

	for (BoundingWall* pWall : m_BoundingWalls)
	{
		if (!pWall || Contains(m_WatchedWalls, pWall))
			continue;
		m_WatchedWalls.push_back(pWall);
		// The wall's entry is nulled rather than erased, so a loop already walking m_BoundingWalls
		// keeps valid iterators; that is why those loops test for null.
		pWall->m_OnDestroyed.Subscribe(this, [this](Entity* pGone) {
			std::replace(m_BoundingWalls.begin(), m_BoundingWalls.end(), static_cast<BoundingWall*>(pGone),
				static_cast<BoundingWall*>(nullptr));
			EraseAll(m_WatchedWalls, static_cast<BoundingWall*>(pGone));
		});
	}
	SetWallsClosed(false, false);
}

void SpawnerManager::Subscribe(Spawner* pSpawner)
{
	if (Contains(m_Subscribed, pSpawner))
		return;
	m_Subscribed.push_back(pSpawner);
	pSpawner->m_OnDestroyed.Subscribe(this, [this, pSpawner](Component*) { DropSpawner(pSpawner); });
	pSpawner->m_OnInactive.Subscribe(this, [this](Spawner* pInactive) { DropSpawner(pInactive); });
}

void SpawnerManager::Unsubscribe(Spawner* pSpawner)
{
	if (!Contains(m_Subscribed, pSpawner))
		return;
	pSpawner->m_OnDestroyed.Unsubscribe(this);
	pSpawner->m_OnInactive.Unsubscribe(this);
	EraseAll(m_Subscribed, pSpawner);
}

void SpawnerManager::DropSpawner(Spawner* pSpawner)
{
	Unsubscribe(pSpawner);
	EraseAll(m_Spawners, pSpawner);
}

void SpawnerManager::UnsubscribeAll()
{
	// Unsubscribe erases from m_Subscribed, so the loop needs a copy.
	for (Spawner* pSpawner : std::vector<Spawner*>(m_Subscribed))
		Unsubscribe(pSpawner);
	for (BoundingWall* pWall : m_WatchedWalls)
		pWall->m_OnDestroyed.Unsubscribe(this);
	m_WatchedWalls.clear();
}

void SpawnerManager::SetWallsClosed(bool bClosed, bool bEndWallsOnly)
{
	for (BoundingWall* pWall : m_BoundingWalls)
	{
		if (pWall && (!bEndWallsOnly || pWall->m_bIsEndWall))
			pWall->SetEnabled(bClosed);
	}
}

void SpawnerManager::OnCollisionEnter(Collider* pOther, const Manifold&)
{
	Entity* pEntity = pOther ? pOther->GetOwner() : nullptr;
	if (!pEntity || !pEntity->HasTag("Player"))
		return;
	// One entity fills one slot at most, however many contacts it makes.
	if (m_pFirstPlayer != pEntity && m_pSecondPlayer != pEntity)
	{
		if (!m_pFirstPlayer)
			m_pFirstPlayer = pEntity;
		else if (!m_pSecondPlayer)
			m_pSecondPlayer = pEntity;
	}
	// This runs for each player contact, even when the slots did not change.
	SetWallsClosed(true, true);
}

void SpawnerManager::OnCollisionStay(Collider*, const Manifold&)
{
	if (!m_pFirstPlayer || !m_pSecondPlayer)
		return;
	// Starting a spawner may make it leave the list: walk a copy.
	for (Spawner* pSpawner : std::vector<Spawner*>(m_Spawners))
	{
		// Membership is tested before the pointer is used, since an earlier StartSpawning may have
		// dropped this spawner.
		if (Contains(m_Spawners, pSpawner) && !pSpawner->m_bSpawning)
			pSpawner->StartSpawning();
	}
	for (BoundingWall* pWall : m_BoundingWalls)
	{
		if (pWall && !pWall->IsEnabled(true))
			pWall->SetEnabled(true);
	}
}

void SpawnerManager::OnCollisionExit(Collider* pOther, const Manifold&)
{
	Entity* pEntity = pOther ? pOther->GetOwner() : nullptr;
	if (!pEntity)
		return;
	// Leaving frees the slot but leaves the walls as they are.
	if (m_pFirstPlayer == pEntity)
		m_pFirstPlayer.Reset();
	if (m_pSecondPlayer == pEntity)
		m_pSecondPlayer.Reset();
}

void SpawnerManager::FixedTick(const GameTimer&)
{
	// A manager whose list is empty after Start also ends here, on its first step.
	if (!m_Spawners.empty() || IsDestroyed())
		return;
	SetWallsClosed(false, false);
	UnsubscribeAll();
	Destroy();
}
