// Reflection of the navigation classes, kept apart from their code: the code needs core/ecs/Transform.h, which
// declares MetaData_Transform_Mode again beside core/reflection/ReflectionKeys.h.
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"

#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Registers the group, agent, goal and obstacle classes with RTTR during static initialisation, so
// they can be created and edited by name. The strings are the lookup keys and are independent of
// the C++ names: ContinuumCrowdsGroup is found as "PathfinderGroupContinuumCrowds", and changing a
// string changes the key. PathfinderGroup has no constructor here; it contributes its smoothing
// property, which the crowd group inherits. The other classes can be created as a raw pointer or a
// shared pointer, from a World for the group and an Entity for the rest. Properties bind directly
// to members, except "Is Inmovable", which goes through its getter and setter.
RTTR_REGISTRATION
{
	using namespace rttr;
	using pathfinding::PathfinderGroup;
	registration::class_<PathfinderGroup>("PathfinderGroup")
		.property("Path Smoothing", &PathfinderGroup::m_fPathSmoothing)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
	using pathfinding::ContinuumCrowdsGroup;
	registration::class_<ContinuumCrowdsGroup>("PathfinderGroupContinuumCrowds")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Max Step Down Height", &ContinuumCrowdsGroup::m_fMaxStepDownHeight)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Max Step Up Height", &ContinuumCrowdsGroup::m_fMaxStepUpHeight)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Distance Importance", &ContinuumCrowdsGroup::m_fDistanceImportance)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Time Importance", &ContinuumCrowdsGroup::m_fTimeImportance)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Discomfort Importance", &ContinuumCrowdsGroup::m_fDiscomfortImportance)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Separation Strength", &ContinuumCrowdsGroup::m_fSeparationStrength)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Separation Distance", &ContinuumCrowdsGroup::m_fSeparationDistance)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Separation Cofficient", &ContinuumCrowdsGroup::m_fSeparationCoefficient)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Cohesion Strength", &ContinuumCrowdsGroup::m_fCohesionStrength)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
	using pathfinding::Pathfinder;
	registration::class_<Pathfinder>("Pathfinder")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Pathfinder Group", &Pathfinder::m_pPathfinderGroup)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Min Velocity", &Pathfinder::m_fMinVelocity)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Max Velocity", &Pathfinder::m_fMaxVelocity)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Can Move Diagonal", &Pathfinder::m_bCanMoveDiagonal)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Find Path", &Pathfinder::m_bFindPath)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Cohesion", &Pathfinder::m_bCohesion)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Apply Velocity", &Pathfinder::m_bApplyVelocity)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
	using pathfinding::PathfinderGoal;
	registration::class_<PathfinderGoal>("PathfinderGoal")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Pathfinder Group", &PathfinderGoal::m_pPathfinderGroup)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Project Goal On Grid", &PathfinderGoal::m_bProjectGoalOnGrid)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Potential", &PathfinderGoal::m_fPotential)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
	using pathfinding::PathfindingObstacle;
	registration::class_<PathfindingObstacle>("PathfindingObstacle")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Box size", &PathfindingObstacle::m_vBoxSize)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Discomfort", &PathfindingObstacle::m_fDiscomfort)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Is Inmovable", &PathfindingObstacle::IsInmovable, &PathfindingObstacle::SetInmovable)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
