/*
 * Takes a pickup from contact to removal. OnCollisionEnter runs the callback that the kind's
 * constructor bound, the kind's OnPickup asks QualifyingTaker whether the contact counts, applies
 * its effect if it has one, and ends with RemovePickup. A refused contact returns before anything
 * changes, so the pickup stays for the next one.
 */
#include "pickups/GenericPickup.h"

#include "level/LevelComponents.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "general/FindOrCreate.h"
#include "general/managers/GameManager.h"
#include "humanoids/Humanoid.h"
#include "humanoids/enemies/Monster.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

GenericPickup::~GenericPickup()
{
	// The bound lambda holds a raw pointer to this pickup, so it is dropped before the members and
	// the Entity base go.
	m_PickupCallback = nullptr;
}

void GenericPickup::OnCollisionEnter(Collider* pOther, const Manifold&)
{
	if (m_PickupCallback)
		m_PickupCallback(pOther);
}

Entity* GenericPickup::QualifyingTaker(Collider* pOther) const
{
	Entity* pTaker = pOther ? pOther->GetOwner() : nullptr;
	// The tag is looked for on the collider's own entity, not on a parent, so an untagged child of
	// a player does not qualify.
	if (IsDestroyed() || !pTaker || pTaker->IsDestroyed() || !pTaker->HasTag("Player"))
		return nullptr;
	return pTaker;
}

void GenericPickup::SetUpPickup(const char* pModelPath)
{
	if (PhysicsBody* pBody = TakeOrAdd<PhysicsBody>(*this))
		pBody->m_bGravityEnabled = true;
	BoxCollider* pBox = TakeTriggerBox(*this);
	VoxRenderer* pRenderer = TakeOrAdd<VoxRenderer>(*this);
	if (pRenderer)
		pRenderer->SetFile(pModelPath);
	// The fit comes after SetFile because it measures the frame the renderer shows.
	FitBoxToShownFrame(pBox, pRenderer);
}

void GenericPickup::RemovePickup()
{
	if (!IsDestroyed() && m_pWorld)
		m_pWorld->RemoveEntity(this);
}

BombPickup::BombPickup(World* pWorld) : GenericPickup(pWorld)
{
	// OnPickup is not virtual: the base reaches it only through this callback, so a kind that
	// forgets to bind one ignores every contact.
	m_PickupCallback = [this](Collider* pOther) { OnPickup(pOther); };
	SetName("BombPickup");
}

void BombPickup::OnPickup(Collider* pOther)
{
	if (QualifyingTaker(pOther))
		RemovePickup();
}

BuildPickup::BuildPickup(World* pWorld) : GenericPickup(pWorld)
{
	m_PickupCallback = [this](Collider* pOther) { OnPickup(pOther); };
	SetName("Build");
}

void BuildPickup::OnPickup(Collider* pOther)
{
	if (QualifyingTaker(pOther))
		RemovePickup();
}

Duplicator::Duplicator(World* pWorld) : GenericPickup(pWorld)
{
	m_PickupCallback = [this](Collider* pOther) { OnPickup(pOther); };
	SetName("Duplicator");
}

namespace
{
size_t CountLiveMonsters(const World& world)
{
	size_t uiCount = 0;
	// Entities waiting in m_EntitiesToAdd count too, or monsters added earlier in the same step
	// would slip past the cap.
	for (const std::vector<Entity*>* pList : {&world.m_Entities, &world.m_EntitiesToAdd})
	{
		for (const Entity* pEntity : *pList)
		{
			if (!pEntity->IsDestroyed() && dynamic_cast<const Monster*>(pEntity))
				++uiCount;
		}
	}
	return uiCount;
}
} // namespace

void Duplicator::OnPickup(Collider* pOther)
{
	if (!QualifyingTaker(pOther) || !m_pWorld)
		return;
	size_t uiLive = CountLiveMonsters(*m_pWorld);
	const float fHeight = GetTransform()->GetPosition().y;
	for (Entity* pOriginal : m_pWorld->FindEntities("SpawnedEnemy"))
	{
		// The cap counts every Monster, whatever its name. With 62 live and five named
		// "SpawnedEnemy", two copies are made, the loop stops at 64 and the pickup is still used
		// up.
		if (uiLive >= MAX_LIVE_MONSTERS)
			break;
		if (pOriginal->IsDestroyed())
			continue;
		const glm::vec3 vAt = pOriginal->GetTransform()->GetPosition();
		// An angle of 0 puts the copy at x + m_fRadius, and a quarter turn puts it at z +
		// m_fRadius.
		const float fAngle = float(std::rand()) / float(RAND_MAX) * glm::two_pi<float>();
		Monster* pCopy = new Monster(m_pWorld);
		pCopy->GetTransform()->SetPosition(
			glm::vec3(vAt.x + std::cos(fAngle) * m_fRadius, fHeight, vAt.z + std::sin(fAngle) * m_fRadius), false);
		pCopy->GetTransform()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), false);
		pCopy->GetTransform()->SetScale(glm::vec3(1.0f), false);
		pCopy->SetName("SpawnedEnemy");
		m_pWorld->AddEntity(pCopy);
		++uiLive;
	}
	RemovePickup();
}

FreezePickup::FreezePickup(World* pWorld) : GenericPickup(pWorld)
{
	m_PickupCallback = [this](Collider* pOther) { OnPickup(pOther); };
	SetName("Freeze");
}

void FreezePickup::OnPickup(Collider* pOther)
{
	if (QualifyingTaker(pOther))
		RemovePickup();
}

HealthPack::HealthPack(World* pWorld) : GenericPickup(pWorld)
{
	m_PickupCallback = [this](Collider* pOther) { OnPickup(pOther); };
	SetName("HealthPack");
}

void HealthPack::OnPickup(Collider* pOther)
{
	Entity* pTaker = QualifyingTaker(pOther);
	if (!pTaker || !m_pWorld)
		return;
	// The shared health comes first: when a game manager exists, the taker's own Humanoid health
	// is not touched.
	if (GameManager* pGame = FindEntityOfTypeAll<GameManager>(*m_pWorld))
	{
		// Up to the cap, never down to it: a health already above the cap stays.
		const float fHealth = pGame->GetHealth();
		// With a cap of 300 and a heal of 100, 250 becomes 300, while 320 gives min(420, 300) =
		// 300 and the outer max keeps 320.
		pGame->SetHealth(std::max(fHealth, std::min(fHealth + m_fRadius, pGame->m_fMaxHealth)));
		RemovePickup();
		return;
	}
	Humanoid* pBody = dynamic_cast<Humanoid*>(pTaker);
	if (!pBody)
		return;
	const float fHealth = pBody->GetHealth();
	pBody->SetHealth(std::max(fHealth, std::min(fHealth + m_fRadius, pBody->GetMaxHealth())));
	RemovePickup();
}
