// Reflection of the navigation grid: "PathfindingChunkGrid" with its render mode enumeration.
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Describes the navigation grid to RTTR during static initialisation, so code that knows only the
// registered names can create a ChunkGrid and reach its settings. The strings are lookup keys, so
// changing one breaks whatever asks for it by name. The World* constructor is registered twice
// because its two policies differ in what they return: a raw pointer or a std::shared_ptr. The
// properties bind straight to the members, so a write through reflection runs no setter.
RTTR_REGISTRATION
{
	using namespace rttr;
	using pathfinding::ChunkGrid;
	registration::enumeration<ChunkGrid::RenderMode>("PathfindingGridRenderMode")(
		value("None", ChunkGrid::RM_NONE), value("Only Center Chunk", ChunkGrid::RM_ONLY_CENTER_CHUNK),
		value("All Chunks", ChunkGrid::RM_ALL_CHUNKS));
	registration::class_<ChunkGrid>("PathfindingChunkGrid")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Center Entity", &ChunkGrid::m_pCenterEntity)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Enable Vetical Grid Generation", &ChunkGrid::m_bVerticalGridGeneration)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Grid Coarseness", &ChunkGrid::m_iGridCoarseness)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Density Exponent", &ChunkGrid::m_fDensityExponent)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Max Agents Per Node", &ChunkGrid::m_fMaxAgentsPerNode)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Debug Draw Mode", &ChunkGrid::m_eDebugDrawMode)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Rebuild Interval", &ChunkGrid::m_fRebuildInterval)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Group To Draw", &ChunkGrid::m_pGroupToDraw)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
