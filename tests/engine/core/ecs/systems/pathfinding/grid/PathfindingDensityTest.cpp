// The density pass (agent splats, obstacle discomfort, normalising and clamping), group registration in the
// nodes, and the grid's reflection.
#include "engine/core/ecs/systems/pathfinding/grid/NavTestWorld.h"

#include "core/ecs/World.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <cmath>
#include <limits>

using namespace pathfinding;
using tes::test::NavTestWorld;

namespace
{
// Flat ground under chunk (0, 0) of a grid centred at (96, 96): nodes at height 1.
struct DensityFixture
{
	// The voxel grid is exactly one chunk wide, so with the centre at (96, 96) the middle chunk,
	// index 4 of the nine, covers all of it and the eight around it stay empty.
	DensityFixture() : world(glm::uvec3(192, 40, 192))
	{
		world.Ground();
		world.m_pGrid->m_vCenter = glm::ivec2(96, 96);
		world.m_pGrid->RebuildChunks(world.m_pGrid->m_vCenter);
	}
	// The node pointer is dereferenced unchecked, so a test may ask only for cells that have a
	// node. The corners (0, 176) and (176, 0) have none.
	PathfindingNode& At(int x, int z) { return *world.Node(x, 1, z); }

	NavTestWorld world;
	// Bound from world, so it must stay declared after world: members are initialised in
	// declaration order.
	ChunkGrid& grid = *world.m_pGrid;
};

class FakeGroup : public PathfinderGroup
{
public:
	// The id is set by hand so that tests know the key under which each node stores this group's
	// data.
	FakeGroup(World* pWorld, int iId) : PathfinderGroup(pWorld) { m_iGroupId = iId; }
	void UpdateField() override {}
	void SampleField(glm::vec2&, float&, PathfindingNode**, const glm::ivec3&) override {}
	glm::vec2 GetVelocity(const glm::ivec3&) override { return glm::vec2(0.0f); }
	float GetGroundHeight(const glm::ivec3&) override { return 0.0f; }
};
} // namespace

TEST(PathfindingDensity, AgentSplatsItsWeightOnTheCellsOfItsRange)
{
	DensityFixture f;
	// The 12 x 12 cells less the two corners without a node. The total also shows that the outer
	// chunks contribute nothing.
	ASSERT_EQ(f.world.NodeCount(), 142u);
	const glm::vec3 position(100.5f, 9.0f, 100.5f);
	// The range comes from position plus and minus extent: (100.5 - 8) / 16 falls in cell 5 and
	// (100.5 + 8) / 16 in cell 6, so only nodes at 80 and 96 are touched. Height adds no distance
	// here, since node height 1 plus 8 equals the agent's 9.
	f.grid.UpdateDensity({AgentSplat{position, glm::vec3(8.0f, 10.0f, 8.0f), glm::vec3(30.0f, 0.0f, -60.0f)}}, {});

	// Range [5, 7) on both axes; k = 16^-3.
	const float fNear = 1.0f - (4.5f * 4.5f * 2.0f) / 4096.0f;
	// Distance is measured to the node's position, the cell's low corner, not to the cell's
	// middle: 4.5 units per axis here, a weight of about 0.990. The node at 80 is 20.5 away in x
	// and gets about 0.892.
	EXPECT_FLOAT_EQ(f.At(96, 96).m_fDiscomfort, fNear);
	EXPECT_FLOAT_EQ(f.At(80, 96).m_fDiscomfort, 1.0f - (20.5f * 20.5f + 4.5f * 4.5f) / 4096.0f);
	EXPECT_EQ(f.At(64, 96).m_fDiscomfort, 0.0f);
	EXPECT_EQ(f.At(112, 96).m_fDiscomfort, 0.0f);
	EXPECT_FLOAT_EQ(f.grid.m_fMaxSplatWeight, fNear);
	EXPECT_FLOAT_EQ(f.grid.m_fMaxDensity, fNear * 3.0f);
	// The average velocity is weighted back to the agent's (x, z) velocity; densities are clamped into
	// [max splat weight, max density], so untouched nodes sit at the lower bound.
	EXPECT_FLOAT_EQ(f.At(96, 96).m_vAverageVelocity.x, 30.0f);
	EXPECT_FLOAT_EQ(f.At(96, 96).m_vAverageVelocity.y, -60.0f);
	EXPECT_FLOAT_EQ(f.At(96, 96).m_fDensity, fNear);
	EXPECT_FLOAT_EQ(f.At(16, 16).m_fDensity, fNear);
}

TEST(PathfindingDensity, AgentSkipsNodesBeyondItsHalfHeight)
{
	// A node 20 units below the agent (after the +8) lies outside its half height.
	DensityFixture high;
	// In x and z this is the same spot as in the splat test, so cell (6, 6) is in range and only
	// height can exclude it: 29 - (1 + 8) = 20, more than the extent of 10.
	high.grid.UpdateDensity({AgentSplat{glm::vec3(100.5f, 29.0f, 100.5f), glm::vec3(8.0f, 10.0f, 8.0f), glm::vec3(0.0f)}}, {});
	EXPECT_EQ(high.At(96, 96).m_fDiscomfort, 0.0f);
}

TEST(PathfindingDensity, EachPassStartsFromZeroAndStaysFinite)
{
	DensityFixture f;
	const AgentSplat agent{glm::vec3(96.0f, 9.0f, 96.0f), glm::vec3(8.0f), glm::vec3(10.0f, 0.0f, 0.0f)};
	f.grid.UpdateDensity({agent, agent}, {});
	const float fDensity = f.At(96, 96).m_fDensity;
	const float fDiscomfort = f.At(96, 96).m_fDiscomfort;
	// The same input must give the same values. If a pass added to what the last one left, density
	// and discomfort would grow with each call.
	f.grid.UpdateDensity({agent, agent}, {});
	EXPECT_FLOAT_EQ(f.At(96, 96).m_fDensity, fDensity);
	EXPECT_FLOAT_EQ(f.At(96, 96).m_fDiscomfort, fDiscomfort);
	// Two identical agents double both the weighted velocity sum and the weight sum, so the
	// average remains 10 rather than 20.
	EXPECT_FLOAT_EQ(f.At(96, 96).m_vAverageVelocity.x, 10.0f);

	// Non-finite agents are skipped; a huge one is clipped to the nine chunks and finishes.
	const float fNaN = std::numeric_limits<float>::quiet_NaN();
	const float fInf = std::numeric_limits<float>::infinity();
	// One bad value per agent: velocity x, velocity z, position, then extent. Each is otherwise a
	// valid agent on cell (6, 6), so if one slipped through, the discomfort there would no longer
	// be zero. The zero also shows that the previous pass was cleared.
	f.grid.UpdateDensity({AgentSplat{glm::vec3(96.0f, 9.0f, 96.0f), glm::vec3(8.0f), glm::vec3(fNaN, 0.0f, 0.0f)},
	                      AgentSplat{glm::vec3(96.0f, 9.0f, 96.0f), glm::vec3(8.0f), glm::vec3(0.0f, 0.0f, fNaN)},
	                      AgentSplat{glm::vec3(fInf, 9.0f, 96.0f), glm::vec3(8.0f), glm::vec3(0.0f)},
	                      AgentSplat{glm::vec3(96.0f, 9.0f, 96.0f), glm::vec3(8.0f, fInf, 8.0f), glm::vec3(0.0f)}},
	                     {});
	EXPECT_EQ(f.At(96, 96).m_fDiscomfort, 0.0f);
	// These values are finite, so a finiteness check lets them through. Their cell range must be
	// clipped while still in floating point, because converting a float this large to int is
	// undefined. The first agent is centred far outside the grid, the second inside it.
	f.grid.UpdateDensity({AgentSplat{glm::vec3(1e9f, 9.0f, -3e9f), glm::vec3(3e38f), glm::vec3(1.0f)}}, {});
	f.grid.UpdateDensity({AgentSplat{glm::vec3(96.0f, 9.0f, 96.0f), glm::vec3(3e38f), glm::vec3(1.0f)}}, {});
	for (const PathfindingNode& node : f.grid.m_Chunks[4].m_Nodes)
	{
		EXPECT_TRUE(std::isfinite(node.m_fDensity));
		EXPECT_TRUE(std::isfinite(node.m_fDiscomfort));
		EXPECT_TRUE(std::isfinite(node.m_vAverageVelocity.x));
	}
	// A weight is 1 minus the scaled squared distance, so it peaks at 1 on the node itself,
	// however large the agent's extent is.
	EXPECT_LE(f.grid.m_fMaxSplatWeight, 1.0f);
}

TEST(PathfindingDensity, ObstaclesOverwriteDiscomfortWithinTheirBox)
{
	DensityFixture f;
	// Alone, this agent would leave 1 - 256 / 4096 = 0.9375 at (80, 96). Expecting exactly 4 there
	// proves that an obstacle replaces the splat instead of adding to it, and that obstacles are
	// applied after agents.
	const AgentSplat agent{glm::vec3(96.0f, 9.0f, 96.0f), glm::vec3(8.0f), glm::vec3(0.0f)};
	const ObstacleSample first{glm::vec3(100.0f, 10.0f, 100.0f), glm::vec3(16.0f), 4.0f};
	const ObstacleSample later{glm::vec3(120.0f, 10.0f, 100.0f), glm::vec3(16.0f), 7.0f};
	const ObstacleSample tooHigh{glm::vec3(40.0f, 18.0f, 40.0f), glm::vec3(16.0f), 9.0f};
	f.grid.UpdateDensity({agent}, {first, later, tooHigh});
	// n = (1, 1, 1): x cells [5, 7) around x 100, then [6, 8) around x 120 overwrite; z cells [5, 7).
	EXPECT_EQ(f.At(80, 96).m_fDiscomfort, 4.0f);
	// Cell 6 lies in both boxes, so the order of the list decides: the later obstacle wins, not
	// the nearer one.
	EXPECT_EQ(f.At(96, 96).m_fDiscomfort, 7.0f);
	EXPECT_EQ(f.At(112, 80).m_fDiscomfort, 7.0f);
	EXPECT_EQ(f.At(128, 96).m_fDiscomfort, 0.0f);
	EXPECT_EQ(f.At(96, 112).m_fDiscomfort, 0.0f);
	// Height 1 is 17 below 18: out of reach of the third one.
	EXPECT_EQ(f.At(32, 32).m_fDiscomfort, 0.0f);

	const ObstacleSample immovable{glm::vec3(40.0f, 10.0f, 40.0f), glm::vec3(16.0f), std::numeric_limits<float>::max()};
	const ObstacleSample broken{glm::vec3(40.0f, 10.0f, 40.0f), glm::vec3(std::numeric_limits<float>::infinity()), 2.0f};
	// The broken sample comes second at the same place, so it would overwrite the first with 2 if
	// its infinite box were accepted.
	f.grid.UpdateDensity({}, {immovable, broken});
	// The largest float must arrive unchanged; scaling it or adding to it could turn it into
	// infinity.
	EXPECT_EQ(f.At(32, 32).m_fDiscomfort, std::numeric_limits<float>::max());
}

TEST(PathfindingDensity, GroupsGetTheirNodeEntriesAtRegistrationAndLoseThemAtRemoval)
{
	DensityFixture f;
	FakeGroup first(f.world.m_pWorld.get(), 1001);
	FakeGroup second(f.world.m_pWorld.get(), 1002);
	// Never started: they hold no grid, so their destructors leave the grid's lists alone.
	f.grid.m_GroupsToAdd = {&first, &second};
	// An entry left under the id before registration. Registering must reset it to the starting
	// values, not keep the 3.
	f.At(96, 96).m_GroupData[1001].m_fPotential = 3.0f;
	f.grid.UpdateGroups();
	EXPECT_EQ(f.grid.m_Groups, (std::vector<PathfinderGroup*>{&first, &second}));
	EXPECT_TRUE(f.grid.m_GroupsToAdd.empty());
	for (const PathfindingNode& node : f.grid.m_Chunks[4].m_Nodes)
	{
		// Registration reaches all nodes of the chunk, not just the one touched above, and the
		// existing entry is reused rather than duplicated.
		ASSERT_EQ(node.m_GroupData.size(), 2u);
		const NodeGroupData& data = node.m_GroupData.at(1001);
		EXPECT_EQ(data.m_fPotential, 10000.0f);
		EXPECT_EQ(data.m_iState, 0);
		EXPECT_EQ(data.m_vVelocity.Load(), glm::vec2(0.0f));
	}

	// Rebuilt nodes get entries for the registered groups at the next registration.
	f.grid.RebuildChunks(f.grid.m_vCenter);
	// A rebuild creates fresh nodes and does not carry group data over, so a registered group has
	// no entries until UpdateGroups runs again.
	EXPECT_TRUE(f.At(96, 96).m_GroupData.empty());
	// Removal goes by id, not by pointer, so the grid need not touch a group that may already be
	// gone.
	f.grid.m_GroupsToRemove = {1001};
	f.grid.UpdateGroups();
	EXPECT_EQ(f.grid.m_Groups, std::vector<PathfinderGroup*>{&second});
	EXPECT_EQ(f.At(96, 96).m_GroupData.size(), 1u);
	EXPECT_EQ(f.At(96, 96).m_GroupData.count(1002), 1u);
	// The groups are declared after the fixture and so are destroyed before it. Without this the
	// grid would still hold a pointer to the second one during its own teardown.
	f.grid.m_Groups.clear();
}

TEST(PathfindingChunkGridReflection, RegistersTheGridWithItsPropertiesAndRenderModes)
{
	const rttr::type type = rttr::type::get_by_name("PathfindingChunkGrid");
	ASSERT_TRUE(type.is_valid());
	EXPECT_TRUE(type.is_derived_from(rttr::type::get<Entity>()));
	std::vector<std::string> names;
	// The list also contains properties inherited from base types, so it is filtered by declaring
	// type.
	for (const rttr::property& property : type.get_properties())
		if (property.get_declaring_type() == type)
		{
			names.push_back(property.get_name().to_string());
			EXPECT_EQ(property.get_metadata(std::string("RttrAccessModifier")).to_int(), 0);
		}
	// Compared literally and in order: renaming, respelling or reordering a registered property
	// fails here.
	const std::vector<std::string> expected = {"Center Entity", "Enable Vetical Grid Generation", "Grid Coarseness",
	                                           "Density Exponent", "Max Agents Per Node", "Debug Draw Mode",
	                                           "Rebuild Interval", "Group To Draw"};
	EXPECT_EQ(names, expected);

	const rttr::enumeration modes = rttr::type::get_by_name("PathfindingGridRenderMode").get_enumeration();
	EXPECT_EQ(modes.value_to_name(ChunkGrid::RM_ONLY_CENTER_CHUNK).to_string(), "Only Center Chunk");
	EXPECT_EQ(modes.name_to_value("All Chunks").get_value<ChunkGrid::RenderMode>(), ChunkGrid::RM_ALL_CHUNKS);

	NavTestWorld world(glm::uvec3(16, 8, 16));
	// The constructor takes the world, and the variant holds a raw pointer to the new grid.
	rttr::variant created = type.create({world.m_pWorld.get()});
	ASSERT_TRUE(created.is_valid());
	ChunkGrid* pGrid = created.get_value<ChunkGrid*>();
	EXPECT_EQ(type.get_property("Grid Coarseness").get_value(*pGrid).to_int(), 2);
	EXPECT_EQ(type.get_property("Debug Draw Mode").get_value(*pGrid).get_value<ChunkGrid::RenderMode>(), ChunkGrid::RM_NONE);
	EXPECT_TRUE(pGrid->m_bPersistent);
	// The grid was never handed to the world through AddEntity, so the test deletes it, while the
	// world it was built with still exists.
	delete pGrid;
}
