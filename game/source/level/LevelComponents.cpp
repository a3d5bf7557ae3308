/*
 * Turns an entity's box collider into a trigger, checks that it has volume and fits it to a
 * model's frame. These are separate calls, so a caller can size the box between taking it and
 * checking it.
 */
#include "level/LevelComponents.h"

#include "core/Logger.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/render/VoxRenderer.h"

BoxCollider* TakeTriggerBox(Entity& entity)
{
	BoxCollider* pBox = TakeOrAdd<BoxCollider>(entity);
	if (pBox)
		pBox->m_bTrigger = true;
	return pBox;
}

bool CheckTriggerBoxSized(const Entity& entity, const BoxCollider* pBox)
{
	// The comparisons are strict and cover each axis: a 4 x 0 x 4 box fails, and so does a
	// negative size.
	if (pBox && pBox->m_vSize.x > 0.0f && pBox->m_vSize.y > 0.0f && pBox->m_vSize.z > 0.0f)
		return true;
	if (Logger* pLogger = entity.GetWorld() ? entity.GetWorld()->GetLogger() : nullptr)
		pLogger->Log(LL_WARNING, "Level", "Trigger has no sized collider: " + entity.GetName());
	return false;
}

void FitBoxToShownFrame(BoxCollider* pBox, const VoxRenderer* pRenderer)
{
	if (pBox && pRenderer)
		pBox->FitToFrame(pRenderer->GetFrame());
}
