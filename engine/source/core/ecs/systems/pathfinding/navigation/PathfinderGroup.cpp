/*
 * Keeps a crowd group's agent and goal lists, hands copies of their data to worker jobs and brings
 * results back. BeginAgentPass copies the agents, RunAgentPass computes on that copy and
 * EndAgentPass writes the offsets back; BeginFieldUpdate copies the goals for the RunFieldUpdate
 * that follows. The static run functions reach the group through its ticket, whose lock and alive
 * flag let the destructor shut jobs out before the object goes. The field itself and the per-agent
 * work are left to subclasses.
 */
#include "core/ecs/systems/pathfinding/navigation/PathfinderGroup.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/CrowdMath.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace pathfinding
{
// Ids only count up and are not handed out again, so a new group does not pick up node entries
// left under a destroyed group's id.
int PathfinderGroup::s_iNextGroupId = 0;

PathfinderGroup::PathfinderGroup(World* pWorld)
	: Entity(pWorld), m_iGroupId(s_iNextGroupId++), m_pTicket(std::make_shared<GroupJobTicket>(this))
{
}

void PathfinderGroup::CloseJobTicket()
{
	// Waits for a job of this group that is running now; later ones find the ticket dead.
	std::unique_lock<std::shared_mutex> lock(m_pTicket->m_Mutex);
	m_pTicket->m_bAlive = false;
}

PathfinderGroup::~PathfinderGroup()
{
	CloseJobTicket();

	auto forget = [this](Entity* pEntity) {
		if (pEntity == this)
			return;
		// A component waiting to be added or removed can hold the group pointer just as an active
		// one can, so all three lists are walked.
		for (const std::vector<Component*>* pList : {&pEntity->m_Components, &pEntity->m_ComponentsToAdd, &pEntity->m_ComponentsToRemove})
		{
			for (Component* pComponent : *pList)
			{
				if (Pathfinder* pAgent = dynamic_cast<Pathfinder*>(pComponent); pAgent && pAgent->m_pPathfinderGroup == this)
					pAgent->m_pPathfinderGroup = nullptr;
				else if (PathfinderGoal* pGoal = dynamic_cast<PathfinderGoal*>(pComponent); pGoal && pGoal->m_pPathfinderGroup == this)
					pGoal->m_pPathfinderGroup = nullptr;
			}
		}
	};
	if (World* pWorld = GetWorld())
	{
		for (Entity* pEntity : pWorld->m_Entities)
			forget(pEntity);
		for (Entity* pEntity : pWorld->m_EntitiesToAdd)
			forget(pEntity);
	}
	// Listed agents and goals are alive (each leaves its lists when destroyed), wherever their entity is.
	for (Pathfinder* pAgent : m_Pathfinders)
	{
		// An agent that has since been pointed at another group keeps that pointer; a second
		// listing of the same agent finds null here and is skipped.
		if (pAgent && pAgent->m_pPathfinderGroup == this)
			pAgent->m_pPathfinderGroup = nullptr;
	}
	for (PathfinderGoal* pGoal : m_Goals)
	{
		if (pGoal && pGoal->m_pPathfinderGroup == this)
			pGoal->m_pPathfinderGroup = nullptr;
	}

	if (m_pGrid)
	{
		m_pGrid->m_OnDestroyed.Unsubscribe(this);
		std::vector<PathfinderGroup*>& groups = m_pGrid->m_Groups;
		groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
		std::vector<PathfinderGroup*>& toAdd = m_pGrid->m_GroupsToAdd;
		toAdd.erase(std::remove(toAdd.begin(), toAdd.end(), this), toAdd.end());
		// The id is queued instead of the pointer, because the group no longer exists when the
		// grid works through this list.
		m_pGrid->m_GroupsToRemove.push_back(m_iGroupId);
	}
}

void PathfinderGroup::Start()
{
	Entity::Start();
	World* pWorld = GetWorld();
	// The cast also gives null when an entity of that name is not a ChunkGrid, which leaves the
	// group idle like a missing grid.
	m_pGrid = pWorld ? dynamic_cast<ChunkGrid*>(pWorld->FindEntity(std::string("PathfindingGrid"))) : nullptr;
	if (m_pGrid)
	{
		m_pGrid->m_GroupsToAdd.push_back(this);
		// The grid may go first (its world unloads in any order, or it is destroyed alone): then this group and
		// its agents go idle instead of reaching a freed grid.
		m_pGrid->m_OnDestroyed.Subscribe(this, [this](Entity*) { ForgetGrid(); });
	}
	else if (pWorld && pWorld->GetApplication())
	{
		// A world file with a crowd group but no navigation grid: the group stays idle.
		pWorld->GetApplication()->GetLogger().Log(LL_ERROR, "Pathfinding",
			"Crowd group " + GetName() + " found no PathfindingGrid in its world; its agents will not move");
	}
	for (size_t i = 0; i < m_Pathfinders.size(); ++i)
	{
		if (m_Pathfinders[i])
			m_Pathfinders[i]->Refresh();
	}
}

// Unlike the destructor, this queues no id for node-data removal, since the nodes go with the
// grid. The pointer is cleared last, so a repeated call returns at the top and the destructor
// skips its grid block.
void PathfinderGroup::ForgetGrid()
{
	if (!m_pGrid)
		return;
	m_pGrid->m_OnDestroyed.Unsubscribe(this);
	std::vector<PathfinderGroup*>& groups = m_pGrid->m_Groups;
	groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
	std::vector<PathfinderGroup*>& toAdd = m_pGrid->m_GroupsToAdd;
	toAdd.erase(std::remove(toAdd.begin(), toAdd.end(), this), toAdd.end());
	m_pGrid = nullptr;
}

// When the cached position does not convert to a grid position, only the node is set to null;
// velocity and height keep what the caller put in them.
void PathfinderGroup::SampleField(glm::vec2& vVelocity, float& fHeight, PathfindingNode** ppNode, Pathfinder* pAgent)
{
	glm::ivec3 position;
	if (ToGridPosition(pAgent->m_vCachedPosition, position))
		SampleField(vVelocity, fHeight, ppNode, position);
	else if (ppNode)
		*ppNode = nullptr;
}

glm::vec2 PathfinderGroup::GetVelocity(Pathfinder* pAgent)
{
	glm::ivec3 position;
	return ToGridPosition(pAgent->m_vCachedPosition, position) ? GetVelocity(position) : glm::vec2(0.0f);
}

// Returns 0 when the position does not convert, which a caller cannot tell from ground that really
// lies at height 0.
float PathfinderGroup::GetGroundHeight(Pathfinder* pAgent)
{
	glm::ivec3 position;
	return ToGridPosition(pAgent->m_vCachedPosition, position) ? GetGroundHeight(position) : 0.0f;
}

void PathfinderGroup::AddPathfinder(Pathfinder* pAgent)
{
	// Appending leaves the version alone: listings already copied into a pass remain a prefix of
	// the list.
	m_Pathfinders.push_back(pAgent);
}

void PathfinderGroup::RemovePathfinder(Pathfinder* pAgent)
{
	// Removes every listing of the agent. The version rises only when something was really
	// removed, so a needless call does not push a pending pass onto the slower path in
	// EndAgentPass.
	auto it = std::remove(m_Pathfinders.begin(), m_Pathfinders.end(), pAgent);
	if (it == m_Pathfinders.end())
		return;
	m_Pathfinders.erase(it, m_Pathfinders.end());
	++m_uiListVersion;
}

void PathfinderGroup::RemoveGoal(PathfinderGoal* pGoal)
{
	m_Goals.erase(std::remove(m_Goals.begin(), m_Goals.end(), pGoal), m_Goals.end());
}

std::shared_ptr<AgentPass> PathfinderGroup::BeginAgentPass()
{
	// The weak pointer expires when the last holder lets go of the pass, so a job deleted without
	// running also frees the way for the next pass.
	if (!m_pAgentPassOut.expired())
		return nullptr;
	std::shared_ptr<AgentPass> pPass = std::make_shared<AgentPass>();
	pPass->m_pTicket = m_pTicket;
	pPass->m_uiListVersion = m_uiListVersion;
	FillAgentPassSettings(*pPass);
	pPass->m_Agents.reserve(m_Pathfinders.size());
	pPass->m_Samples.reserve(m_Pathfinders.size());
	for (Pathfinder* pAgent : m_Pathfinders)
	{
		// Skipped nulls make sample indices run behind list indices; EndAgentPass has to skip
		// nulls the same way.
		if (!pAgent)
			continue;
		AgentSample sample;
		// The component's pointer to its owner's transform (null without an owner), which never changes.
		const Transform* pTransform = pAgent->GetOwner() ? pAgent->m_pTransform : nullptr;
		sample.m_bHasTransform = pTransform != nullptr;
		if (pTransform)
			sample.m_vPosition = pTransform->GetPosition();
		sample.m_fMinVelocity = pAgent->m_fMinVelocity;
		sample.m_fMaxVelocity = pAgent->m_fMaxVelocity;
		sample.m_bCohesion = pAgent->m_bCohesion;
		pPass->m_Agents.push_back(pAgent);
		pPass->m_Samples.push_back(sample);
	}
	m_pAgentPassOut = pPass;
	return pPass;
}

void PathfinderGroup::RunAgentPass(AgentPass& pass)
{
	GroupJobTicket& ticket = *pass.m_pTicket;
	// Shared, so an agent pass and a field update of one group may run side by side; only
	// CloseJobTicket excludes both.
	std::shared_lock<std::shared_mutex> lock(ticket.m_Mutex);
	if (!ticket.m_bAlive)
		return;
	ticket.m_pGroup->BeginAgentPassWork(pass);
	for (size_t i = 0; i < pass.m_Samples.size(); ++i)
		ticket.m_pGroup->UpdateAgent(pass, i);
}

void PathfinderGroup::EndAgentPass(AgentPass& pass)
{
	GroupJobTicket& ticket = *pass.m_pTicket;
	// Read without the lock: the flag is written only on the main thread, where this runs too.
	if (!ticket.m_bAlive)
		return;
	PathfinderGroup* pGroup = ticket.m_pGroup;
	const std::vector<Pathfinder*>& live = pGroup->m_Pathfinders;
	if (pass.m_uiListVersion == pGroup->m_uiListVersion)
	{
		// Nothing left the list since the copy: the copied listings are a prefix of the live ones, in order
		// (null entries skipped on both sides). Anything else (a listing changed by hand) takes the long way.
		bool bAligned = true;
		size_t uiSample = 0;
		// For example, a list of A, null, B was copied as A, B. If C was appended since, the walk
		// matches A and B, stops at two samples and never looks at C.
		for (size_t i = 0; i < live.size() && uiSample < pass.m_Samples.size(); ++i)
		{
			if (!live[i])
				continue;
			if (live[i] != pass.m_Agents[uiSample++])
			{
				bAligned = false;
				break;
			}
		}
		// The count check catches a live list that ran out before all samples were matched.
		// Offsets are written in a second walk so that a mismatch found late leaves no agent half
		// updated.
		if (bAligned && uiSample == pass.m_Samples.size())
		{
			uiSample = 0;
			for (size_t i = 0; i < live.size() && uiSample < pass.m_Samples.size(); ++i)
			{
				if (!live[i])
					continue;
				const AgentSample& sample = pass.m_Samples[uiSample++];
				if (sample.m_bOffsetSet)
					live[i]->m_vOffset = sample.m_vOffset;
			}
			return;
		}
	}
	// Agents left meanwhile: only the ones still listed are touched, found by identity.
	std::unordered_map<const Pathfinder*, size_t> lastSample;
	lastSample.reserve(pass.m_Agents.size());
	for (size_t i = 0; i < pass.m_Agents.size(); ++i)
	{
		// A later listing of the same agent overwrites the earlier index, so its last offset wins,
		// as it does with the in-order writes above.
		if (pass.m_Samples[i].m_bOffsetSet)
			lastSample[pass.m_Agents[i]] = i;
	}
	for (Pathfinder* pAgent : live)
	{
		if (!pAgent)
			continue;
		// A copied pointer may belong to a destroyed agent, so it serves only as a key; the write
		// goes through the live list's pointer.
		auto it = lastSample.find(pAgent);
		if (it != lastSample.end())
			pAgent->m_vOffset = pass.m_Samples[it->second].m_vOffset;
	}
}

void PathfinderGroup::CollectAgentSplats(std::vector<AgentSplat>& splats) const
{
	// Appends to what the vector already holds, so several groups can share one vector.
	splats.reserve(splats.size() + m_Pathfinders.size());
	for (const Pathfinder* pAgent : m_Pathfinders)
	{
		if (!pAgent)
			continue;
		AgentSplat splat;
		splat.m_vPosition = pAgent->m_vCachedPosition;
		splat.m_vHalfSize = pAgent->m_vCachedHalfSize;
		splat.m_vVelocity = pAgent->m_vCachedVelocity;
		splats.push_back(splat);
	}
}

std::shared_ptr<GroupJobTicket> PathfinderGroup::BeginFieldUpdate()
{
	// The samples live in the group and not in a separate pass object, so this must not run while
	// a field update of the same group is reading them.
	m_GoalSamples.clear();
	for (const PathfinderGoal* pGoal : m_Goals)
	{
		if (!pGoal || !pGoal->GetOwner() || !pGoal->GetOwner()->GetTransform())
			continue;
		GoalSample sample;
		// A goal whose position does not convert is left out of this update but stays listed, and
		// is tried again next time.
		if (!ToGridPosition(pGoal->GetOwner()->GetTransform()->GetPosition(), sample.m_vGridPosition))
			continue;
		sample.m_bProjectGoalOnGrid = pGoal->m_bProjectGoalOnGrid;
		sample.m_fPotential = pGoal->m_fPotential;
		m_GoalSamples.push_back(sample);
	}
	return m_pTicket;
}

void PathfinderGroup::RunFieldUpdate(GroupJobTicket& ticket)
{
	std::shared_lock<std::shared_mutex> lock(ticket.m_Mutex);
	if (ticket.m_bAlive)
		ticket.m_pGroup->UpdateField();
}
} // namespace pathfinding
