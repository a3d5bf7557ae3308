/*
 * Lets a monster stop walking while it can see a goal. Each fixed step applies the last published
 * answer to the pathfinder; once no job is pending it publishes the finished batch and starts the
 * next. Jobs only return a bool, and OnTestFinished merges it into m_bLineOfSightFound, so the
 * monster's fields are changed outside the worker code.
 */
#include "humanoids/enemies/RangeMonster.h"

#include "core/GameTimer.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/threading/JobGroup.h"
#include "core/threading/JobManager.h"
#include "general/FindOrCreate.h"
#include "general/managers/GameManager.h"
#include "humanoids/enemies/LineOfSight.h"

RangeMonster::RangeMonster(World* pWorld) : Monster(pWorld)
{
}

RangeMonster::~RangeMonster() = default;

void RangeMonster::Initialize()
{
	Monster::Initialize();
	SetName("RangeMonster");
}

void RangeMonster::Start()
{
	Monster::Start();
	if (m_pAnimator)
		m_pAnimator->m_fSpeed = 1.2f;
	if (m_pCollider)
		m_pCollider->FitToFrame(m_pRenderer ? m_pRenderer->GetFrame() : nullptr);
	// The level's game manager, also when it was added in this same frame.
	if (World* pWorld = GetWorld())
		m_pLinkedGameManager = FindEntityOfTypeAll<GameManager>(*pWorld);
}

bool RangeMonster::IsGamePlaying() const
{
	// A dynamic_cast of null yields null, so a missing manager counts as not playing, just like a
	// stopped one.
	const GameManager* pGameManager = dynamic_cast<const GameManager*>(m_pLinkedGameManager.Get());
	return pGameManager && pGameManager->m_bIsPlaying;
}

void RangeMonster::FixedTick(const GameTimer& timer)
{
	MonsterFixedTick(timer);
	if (IsAlive() && IsGamePlaying())
		StepLineOfSight();
	else if (IsEnabled())
		SetEnabled(false);
}

void RangeMonster::StepLineOfSight()
{
	pathfinding::Pathfinder* pPathfinder = GetComponent<pathfinding::Pathfinder>();
	if (!pPathfinder || !pPathfinder->m_pPathfinderGroup)
		return;
	// Uses the answer of the last complete batch, so the monster keeps its course while new tests
	// are running.
	pPathfinder->m_bFindPath = !m_bHasLineOfSight;
	if (m_iPendingJobs != 0)
		return;
	// Publish before clearing: the flag gathers hits for one batch only. If no goal was in range,
	// no job sets it and the next step publishes false, which turns path finding back on.
	m_bHasLineOfSight = m_bLineOfSightFound;
	m_bLineOfSightFound = false;

	World* pWorld = GetWorld();
	JobManager* pJobs = pWorld ? pWorld->GetJobManager() : nullptr;
	JobGroup* pGroup = pJobs && pWorld->m_iJobGroupId >= 0 ? pJobs->FindJobGroup(pWorld->m_iJobGroupId) : nullptr;
	if (!pGroup || !pWorld->m_pPhysicsSystem)
		return;
	const VoxelGrid* pGrid = &pWorld->m_pPhysicsSystem->m_VoxelGrid;
	// The chunk system repoints the grid's cells only with this fence closed; it outlives the world's jobs.
	GridFence* pFence = pWorld->m_pChunkSystem ? &pWorld->m_pChunkSystem->GetGridFence() : nullptr;
	const glm::vec3 position = GetTransform()->GetPosition();
	const glm::ivec3 start = WorldToCell(*pGrid, position);
	const uint64_t uiId = GetID();
	for (const pathfinding::PathfinderGoal* pGoal : pPathfinder->m_pPathfinderGroup->m_Goals)
	{
		if (!pGoal || !pGoal->GetOwner())
			continue;
		// Going through ivec3 drops the fractions, so a goal at (12.7, 3.2, 5.9) is measured and
		// tested as (12, 3, 5).
		const glm::vec3 goal = glm::vec3(glm::ivec3(pGoal->GetOwner()->GetTransform()->GetPosition()));
		if (!(glm::distance(position, goal) < m_fRange))
			continue;
		const glm::ivec3 end = WorldToCell(*pGrid, goal);
		// Counted per job, before it is queued; the matching decrement is in OnTestFinished, and a
		// new batch waits until the count is back at zero.
		++m_iPendingJobs;
		pGroup->AddJob<bool>(
			[pGrid, pFence, start, end]() {
				if (!pFence)
					return HasLineOfSight(*pGrid, start, end);
				// Held until the walk returns, so the cells cannot be repointed halfway along the
				// line.
				GridFence::ReadScope scope(*pFence);
				return HasLineOfSight(*pGrid, start, end);
			},
			[pWorld, uiId](bool bVisible) { OnTestFinished(pWorld, uiId, bVisible); });
	}
}

void RangeMonster::OnTestFinished(World* pWorld, uint64_t uiMonsterId, bool bVisible)
{
	// Looked up by id because the monster may be gone by now; a captured pointer could dangle.
	RangeMonster* pMonster = dynamic_cast<RangeMonster*>(pWorld->FindEntityAll(uiMonsterId));
	if (!pMonster || pMonster->IsDestroyed())
		return;
	// Only a hit is written, so one visible goal is enough and a later miss from the same batch
	// cannot erase it.
	if (bVisible)
		pMonster->m_bLineOfSightFound = true;
	--pMonster->m_iPendingJobs;
}
