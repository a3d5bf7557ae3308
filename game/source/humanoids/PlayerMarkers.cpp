/*
 * Gives a player its aim and recall markers: a child with the right name and type is reused, and a
 * new one is made in the player's world only when there is none. Without a world a marker not
 * found stays null.
 */
#include "humanoids/PlayerMarkers.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "humanoids/AimPrefab.h"
#include "humanoids/RecallPrefab.h"

namespace
{
template <typename T>
T* FindChild(const Entity& player, const char* pName)
{
	for (Entity* pChild : player.m_Children)
	{
		if (pChild && pChild->GetName() == pName)
		{
			// A child with the right name but another type is passed over, and the search goes on.
			if (T* pFound = dynamic_cast<T*>(pChild))
				return pFound;
		}
	}
	return nullptr;
}

template <typename T>
T* CreateChild(Entity& player)
{
	World* pWorld = player.GetWorld();
	if (!pWorld)
		return nullptr;
	T* pMarker = new T(pWorld);
	pWorld->AddEntity(pMarker);
	pMarker->SetParent(&player);
	// Local origin, identity rotation, unit scale in one go; the world placement follows from the player's.
	pMarker->GetTransform()->SetMatrix(glm::mat4(1.0f), true);
	return pMarker;
}
} // namespace

PlayerMarkers FindOrCreatePlayerMarkers(Entity& player)
{
	PlayerMarkers markers;
	markers.m_pAim = FindChild<AimPrefab>(player, AimPrefab::ENTITY_NAME);
	markers.m_pRecall = FindChild<RecallPrefab>(player, RecallPrefab::ENTITY_NAME);
	if (!markers.m_pAim)
		markers.m_pAim = CreateChild<AimPrefab>(player);
	if (!markers.m_pRecall)
		markers.m_pRecall = CreateChild<RecallPrefab>(player);
	return markers;
}
