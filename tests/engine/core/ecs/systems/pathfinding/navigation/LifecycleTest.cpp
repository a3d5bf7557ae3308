// Joining and leaving: listings, destruction in any order, the agent pass's copy, and reflection.
#include "NavTestWorld.h"

#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <algorithm>
#include <cstdlib>
#include <limits>

using namespace pathfinding;
using namespace tes::test;

namespace
{
// Builds small worlds, steps them frame by frame and checks which pointers groups, agents, goals,
// obstacles and the grid still hold to each other as they join and are destroyed in varying
// orders. Destroy() is followed by at least one frame before a result is read, and from then on a
// destroyed object may only be compared by address. Where a destruction must fall inside an agent
// pass, the pass is driven by hand in the order BeginAgentPass, RunAgentPass, EndAgentPass. The
// reflection test reads type and property names at run time and compares them with a fixed table.
size_t Listings(const PathfinderGroup* pGroup, const Pathfinder* pAgent)
{
	return static_cast<size_t>(std::count(pGroup->m_Pathfinders.begin(), pGroup->m_Pathfinders.end(), pAgent));
}
} // namespace

TEST(CrowdLifecycle, AnAgentListedTwiceLeavesWithBothListings)
{
	NavTestWorld world;
	ContinuumCrowdsGroup* pGroup = world.AddGroup();
	Pathfinder* pAgent = world.AddAgent(pGroup, glm::vec2(40.0f, 40.0f));
	Pathfinder* pOther = world.AddAgent(pGroup, glm::vec2(80.0f, 40.0f));
	// This entry comes on top of the one the agent gets by joining the group. Joining does not
	// look for duplicates, which is why the count below is 2 for pAgent and 1 for pOther.
	pGroup->m_Pathfinders.push_back(pAgent); // a spawner lists it before it starts
	world.Frames(2);
	EXPECT_EQ(Listings(pGroup, pAgent), 2u);
	EXPECT_EQ(Listings(pGroup, pOther), 1u);
	// Both listings take part in the agent pass and the density copy.
	std::vector<AgentSplat> splats;
	pGroup->CollectAgentSplats(splats);
	// One splat per listing, not per distinct agent: 2 for pAgent plus 1 for pOther.
	EXPECT_EQ(splats.size(), 3u);

	pAgent->GetOwner()->Destroy();
	world.Frames(2);
	// Only the pointer value is compared with the list entries, so the destroyed agent is not
	// read.
	EXPECT_EQ(Listings(pGroup, pAgent), 0u);
	ASSERT_EQ(pGroup->m_Pathfinders.size(), 1u);
	EXPECT_EQ(pGroup->m_Pathfinders[0], pOther);
}

TEST(CrowdLifecycle, ADestroyedGroupLetsGoOfItsAgentsGoalsAndGrid)
{
	NavTestWorld world;
	ContinuumCrowdsGroup* pGroup = world.AddGroup();
	Pathfinder* pAgent = world.AddAgent(pGroup, glm::vec2(40.0f, 40.0f));
	Entity* pGoalEntity = world.AddGoal(pGroup, glm::vec3(150.0f, 9.0f, 150.0f));
	world.Frames(8);
	// The group has to be in the grid's list first, otherwise finding it absent after the
	// destruction would prove nothing.
	ASSERT_NE(std::find(world.m_pGrid->m_Groups.begin(), world.m_pGrid->m_Groups.end(), pGroup), world.m_pGrid->m_Groups.end());
	// Copied now because the node entries are looked up by this id after the group is gone.
	const int iId = pGroup->m_iGroupId;

	// An agent queued this frame (not yet active) also refers to the group.
	Pathfinder* pQueued = world.AddAgent(pGroup, glm::vec2(60.0f, 40.0f));
	pGroup->Destroy();
	world.Frame();
	EXPECT_EQ(pAgent->m_pPathfinderGroup, nullptr);
	EXPECT_EQ(pQueued->m_pPathfinderGroup, nullptr);
	EXPECT_EQ(pGoalEntity->GetComponent<PathfinderGoal>()->m_pPathfinderGroup, nullptr);
	EXPECT_TRUE(std::find(world.m_pGrid->m_Groups.begin(), world.m_pGrid->m_Groups.end(), pGroup) == world.m_pGrid->m_Groups.end());
	// Agents without a group do nothing and can be destroyed safely.
	const glm::vec3 desired = pAgent->m_vDesiredVelocity;
	world.Frames(8);
	// Compared with the saved value rather than with zero: without a group the agent neither
	// updates nor clears its desired velocity.
	EXPECT_EQ(pAgent->m_vDesiredVelocity, desired);
	pAgent->GetOwner()->Destroy();
	pQueued->GetOwner()->Destroy();
	world.Frames(2);
	// The grid erased the group's node entries.
	for (const PathfindingChunk& chunk : world.m_pGrid->m_Chunks)
		for (const PathfindingNode& node : chunk.m_Nodes)
			ASSERT_EQ(node.m_GroupData.count(iId), 0u);
}

TEST(CrowdLifecycle, AnAgentPassCopyOutlivesTheAgentsItCopied)
{
	NavTestWorld world;
	ContinuumCrowdsGroup* pGroup = world.AddGroup();
	std::vector<Pathfinder*> agents;
	// The agents stand at x = 40, 45 and 50 on one line, closer than the separation distance of 15
	// that a started group uses. The outer two are therefore pushed apart along x even when the
	// middle one is destroyed.
	for (int i = 0; i < 3; ++i)
		agents.push_back(world.AddAgent(pGroup, glm::vec2(40.0f + 5.0f * i, 40.0f)));
	world.Frames(2);

	std::shared_ptr<AgentPass> pPass = pGroup->BeginAgentPass();
	ASSERT_NE(pPass, nullptr);
	EXPECT_EQ(pGroup->BeginAgentPass(), nullptr) << "one pass per group at a time";
	agents[1]->GetOwner()->Destroy();
	world.Frame(); // agent 1 is deleted while the pass is out
	PathfinderGroup::RunAgentPass(*pPass);
	PathfinderGroup::EndAgentPass(*pPass);
	EXPECT_LT(agents[0]->m_vOffset.x, 0.0f) << "pushed away from its right-hand neighbours";
	EXPECT_GT(agents[2]->m_vOffset.x, 0.0f);
	pPass.reset();
	// The pass returned here is a temporary that dies with the statement, so it does not block the
	// next request.
	EXPECT_NE(pGroup->BeginAgentPass(), nullptr);

	// A pass that outlives its group does nothing.
	std::shared_ptr<AgentPass> pLate = pGroup->BeginAgentPass();
	// The old pass must be dropped before the next one is requested. In a single assignment
	// BeginAgentPass would run while pLate still held the old pass, and would return null.
	pLate = nullptr;
	pLate = pGroup->BeginAgentPass();
	pGroup->Destroy();
	world.Frame();
	// Both calls are static and take only the pass, so nothing here goes through the deleted group
	// pointer.
	PathfinderGroup::RunAgentPass(*pLate);
	PathfinderGroup::EndAgentPass(*pLate);
}

TEST(CrowdLifecycle, SeparationOfTwoAgentsOnOneSpot)
{
	NavTestWorld world;
	ContinuumCrowdsGroup* pGroup = world.AddGroup();
	Pathfinder* pA = world.AddAgent(pGroup, glm::vec2(40.0f, 40.0f));
	Pathfinder* pB = world.AddAgent(pGroup, glm::vec2(40.0f, 40.0f));
	pA->m_bCohesion = true; // cohesion strength is 0: no effect
	world.Frames(2);
	std::shared_ptr<AgentPass> pPass = pGroup->BeginAgentPass();
	ASSERT_NE(pPass, nullptr);
	// Seeding with 5, drawing twice and seeding with 5 again makes the pass draw the same two
	// numbers. This holds only while pA is the first agent to draw and nothing else calls rand()
	// in between.
	std::srand(5);
	const float r1 = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
	const float r2 = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
	std::srand(5);
	PathfinderGroup::RunAgentPass(*pPass);
	PathfinderGroup::EndAgentPass(*pPass);
	// e = 0: the weight is the strength (5 after start) and the direction random.
	EXPECT_NEAR(pA->m_vOffset.x, (2.0f * r2 - 1.0f) * 5.0f, 1e-4f);
	// The first draw sets y and the second sets x. Each is mapped from 0..1 to -1..1 and scaled by
	// the strength, so a draw of 0.75 gives (1.5 - 1) * 5 = 2.5.
	EXPECT_NEAR(pA->m_vOffset.y, (2.0f * r1 - 1.0f) * 5.0f, 1e-4f);
	// No draws were predicted for pB, so only finiteness is checked; dividing by the zero distance
	// would show up here.
	EXPECT_TRUE(std::isfinite(pB->m_vOffset.x) && std::isfinite(pB->m_vOffset.y));
	// The pass gathered the speed range.
	EXPECT_EQ(pGroup->GetMaxAgentSpeed(), 170.0f);
	// Read straight after the pass, because a field update would set both ends of the range back
	// to 0.
	EXPECT_EQ(pGroup->GetMinAgentSpeed(), 170.0f);
}

TEST(CrowdLifecycle, ObstaclesListWithTheGridAndToggleInmovable)
{
	NavTestWorld world;
	Entity* pEntity = new Entity(world.m_pWorld.get());
	PathfindingObstacle* pObstacle = pEntity->AddComponent<PathfindingObstacle>();
	pObstacle->m_fDiscomfort = 7.0f;
	world.m_pWorld->AddEntity(pEntity);
	world.Frames(2);
	EXPECT_EQ(pObstacle->m_pGrid, world.m_pGrid);
	EXPECT_EQ(std::count(world.m_pGrid->m_Obstacles.begin(), world.m_pGrid->m_Obstacles.end(), pObstacle), 1);
	pObstacle->SetInmovable(true);
	EXPECT_TRUE(pObstacle->IsInmovable());
	EXPECT_EQ(pObstacle->m_fDiscomfort, std::numeric_limits<float>::max());
	pObstacle->SetInmovable(false);
	EXPECT_FALSE(pObstacle->IsInmovable());
	// The 7 set at the start does not come back: switching the flag on overwrote it with the float
	// maximum, and switching it off writes 1.
	EXPECT_EQ(pObstacle->m_fDiscomfort, 1.0f);
	pEntity->Destroy();
	world.Frames(2);
	EXPECT_TRUE(world.m_pGrid->m_Obstacles.empty());
}

TEST(CrowdReflection, ClassesAndPropertiesUnderTheirNames)
{
	struct Expected
	{
		const char* szType;
		std::vector<std::string> properties;
	};
	const Expected expected[] = {
		{"PathfinderGroup", {"Path Smoothing"}},
		{"PathfinderGroupContinuumCrowds",
			{"Path Smoothing", "Max Step Down Height", "Max Step Up Height", "Distance Importance", "Time Importance",
				"Discomfort Importance", "Separation Strength", "Separation Distance", "Separation Cofficient", "Cohesion Strength"}},
		{"Pathfinder", {"Pathfinder Group", "Min Velocity", "Max Velocity", "Can Move Diagonal", "Find Path", "Cohesion", "Apply Velocity"}},
		{"PathfinderGoal", {"Pathfinder Group", "Project Goal On Grid", "Potential"}},
		{"PathfindingObstacle", {"Box size", "Discomfort", "Is Inmovable"}},
	};
	for (const Expected& e : expected)
	{
		const rttr::type t = rttr::type::get_by_name(e.szType);
		ASSERT_TRUE(t.is_valid()) << e.szType;
		std::vector<std::string> names;
		for (const rttr::property& p : t.get_properties())
		{
			// Base-class properties of Entity or Component come first; keep only this hierarchy's own.
			if (std::find(e.properties.begin(), e.properties.end(), p.get_name().to_string()) != e.properties.end())
				names.push_back(p.get_name().to_string());
			// Checked for base-class properties too, not only for those kept in names.
			EXPECT_TRUE(p.get_metadata(std::string("RttrAccessModifier")).is_valid()) << e.szType << " " << p.get_name();
		}
		// Comparing vectors makes the order count as well as the names. An inherited property
		// comes before the class's own, as "Path Smoothing" does for the continuum-crowds group.
		// Names outside the table were skipped above, so a new property is covered only once it is
		// listed there.
		EXPECT_EQ(names, e.properties) << e.szType;
	}

	// A group made from a file keeps the loaded step heights, but its start sets the tuned weights.
	NavTestWorld world;
	rttr::variant created = rttr::type::get_by_name("PathfinderGroupContinuumCrowds").create({world.m_pWorld.get()});
	ASSERT_TRUE(created.is_valid());
	auto* pGroup = created.get_value<ContinuumCrowdsGroup*>();
	ASSERT_TRUE(rttr::type::get(*pGroup).get_property("Separation Strength").set_value(*pGroup, 300.0f));
	ASSERT_TRUE(rttr::type::get(*pGroup).get_property("Max Step Up Height").set_value(*pGroup, 6.0f));
	world.m_pWorld->AddEntity(pGroup);
	world.Frames(2);
	EXPECT_EQ(pGroup->GetName(), "PathfinderGroupContinuumCrowds");
	// The 300 written before the start has been replaced by 5, while the step height of 6 set the
	// same way survives.
	EXPECT_EQ(rttr::type::get(*pGroup).get_property("Separation Strength").get_value(*pGroup).get_value<float>(), 5.0f);
	EXPECT_EQ(pGroup->m_fSeparationDistance, 15.0f);
	EXPECT_EQ(pGroup->m_fMaxStepUpHeight, 6.0f);

	// This obstacle gets a null argument and never joins a world. Setting the property must still
	// raise the discomfort as SetInmovable(true) does, without relying on an owner or a grid.
	PathfindingObstacle obstacle(nullptr);
	ASSERT_TRUE(rttr::type::get(obstacle).get_property("Is Inmovable").set_value(obstacle, true));
	EXPECT_EQ(obstacle.m_fDiscomfort, std::numeric_limits<float>::max());
}

TEST(CrowdLifecycle, AGroupWithoutAGridLogsAndStaysIdle)
{
	NavTestWorld world;
	world.m_pGrid->Destroy();
	world.Frame();
	// Counted after the grid has gone, so that messages from its removal are not mistaken for the
	// group's own.
	const size_t uiLogged = world.m_App.GetLogger().GetMessageCount();
	ContinuumCrowdsGroup* pGroup = world.AddGroup();
	Pathfinder* pAgent = world.AddAgent(pGroup, glm::vec2(40.0f, 40.0f));
	world.Frames(4);
	EXPECT_EQ(pGroup->GetGrid(), nullptr);
	EXPECT_GT(world.m_App.GetLogger().GetMessageCount(), uiLogged);
	EXPECT_FALSE(pAgent->m_bOnField);
	EXPECT_EQ(pAgent->m_vDesiredVelocity, glm::vec3(0.0f));
}

TEST(CrowdLifecycle, TheGridMayGoBeforeItsGroupsAndObstacles)
{
	NavTestWorld world;
	ContinuumCrowdsGroup* pGroup = world.AddGroup();
	Pathfinder* pAgent = world.AddAgent(pGroup, glm::vec2(40.0f, 40.0f));
	Entity* pEntity = new Entity(world.m_pWorld.get());
	PathfindingObstacle* pObstacle = pEntity->AddComponent<PathfindingObstacle>();
	world.m_pWorld->AddEntity(pEntity);
	world.Frames(8);
	// Both links must exist before the grid is destroyed, or the null checks below would pass
	// without anything having been cleared.
	ASSERT_EQ(pGroup->GetGrid(), world.m_pGrid);
	ASSERT_EQ(pObstacle->m_pGrid, world.m_pGrid);

	world.m_pGrid->Destroy();
	world.Frames(4);
	// The grid has to clear these pointers as it leaves, since the group and the obstacle are
	// destroyed later and would otherwise sign off from a deleted grid.
	EXPECT_EQ(pGroup->GetGrid(), nullptr);
	EXPECT_EQ(pObstacle->m_pGrid, nullptr);
	// The group, its agent and the obstacle carry on idle and go later without touching the grid.
	pAgent->GetOwner()->Destroy();
	pEntity->Destroy();
	pGroup->Destroy();
	world.Frames(2);
}
