#pragma once
// FindOrCreateEntityOfType<T>: the one way game code finds a world's manager entity of an exact type, making it
// when there is none. Entities queued this frame count too, so two users starting in the same tick share the
// one manager the first of them made.
//
// Contract:
// - Searches the world's active entities, then those waiting to be added, for an entity whose exact reflected type
//   is T; otherwise builds a T for the world at the origin (identity rotation, unit scale) and queues it.
// - Main thread only.
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"

#include <rttr/type>

template <typename T>
T* FindEntityOfTypeAll(const World& world)
{
	const rttr::type wanted = rttr::type::get<T>();
	for (const std::vector<Entity*>* pList : {&world.m_Entities, &world.m_EntitiesToAdd})
	{
		for (Entity* pEntity : *pList)
		{
			if (!pEntity->IsDestroyed() && rttr::type::get(*pEntity) == wanted)
				return static_cast<T*>(pEntity);
		}
	}
	return nullptr;
}

template <typename T>
T* FindOrCreateEntityOfType(World& world)
{
	if (T* pFound = FindEntityOfTypeAll<T>(world))
		return pFound;
	T* pCreated = new T(&world);
	pCreated->GetTransform()->SetPosition(glm::vec3(0.0f), false);
	pCreated->GetTransform()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), false);
	pCreated->GetTransform()->SetScale(glm::vec3(1.0f), false);
	world.AddEntity(pCreated);
	return pCreated;
}
