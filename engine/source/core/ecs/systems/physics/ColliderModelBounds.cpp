// Connects box-collider auto fit to the voxel model renderer: the collider fits to the world bounds of the frame
// the entity's renderer shows, and waits while it shows none.
#include "core/ecs/systems/physics/Collider.h"

#include "core/ecs/Entity.h"
#include "core/ecs/systems/render/VoxRenderer.h"

namespace
{
bool FindVoxRendererBounds(const Entity& entity, AABB& bounds)
{
	const VoxRenderer* pRenderer = entity.GetComponent<VoxRenderer>();
	if (!pRenderer || !pRenderer->GetFrame())
		return false;
	bounds = pRenderer->GetWorldBounds();
	return true;
}

// The source pointer is constant-initialised to null, so installing it during dynamic initialisation is safe.
const bool s_bInstalled = (BoxCollider::SetModelBoundsSource(&FindVoxRendererBounds), true);
} // namespace
