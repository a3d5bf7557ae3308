#pragma once
// Set-up helpers shared by the level objects (triggers, prefabs, pickups, spawner managers): they take a component
// the entity already has (from its world file, or queued this frame) or add one, and they make trigger boxes.
//
// Contract:
// - Main thread only: they add components, so they belong in Initialize or Start, never in a constructor (a world
//   opened behind the loading screen builds its entities on a loader thread).
// - A trigger box whose size is zero on some axis never touches anything; CheckTriggerBoxSized logs that under
//   "Level" instead of leaving the trigger silently dead.
#include "core/ecs/Entity.h"

#include <string>

class BoxCollider;
class VoxRenderer;

template <typename T>
T* TakeOrAdd(Entity& entity)
{
	if (T* pFound = entity.GetComponent<T>())
		return pFound;
	return entity.AddComponent<T>();
}

// The entity's box collider (taken or added) with its "Trigger" flag set; null only when the add was refused.
BoxCollider* TakeTriggerBox(Entity& entity);

// False, with the warning "Trigger has no sized collider: <name>", when the box is missing or zero on an axis.
bool CheckTriggerBoxSized(const Entity& entity, const BoxCollider* pBox);

// Sizes the box to the renderer's shown frame (size = frame size, half size = half); nothing without a frame.
void FitBoxToShownFrame(BoxCollider* pBox, const VoxRenderer* pRenderer);
