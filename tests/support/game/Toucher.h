#pragma once
// Toucher: an entity outside any world's lists that touches level objects as a player or a monster would. The
// collision callbacks of triggers, pickups and prefabs look only at the other collider's owner, so a test calls
// them with the toucher's collider and manifold.
//
//   tes::test::Toucher player(pWorld, "Player", "Player");
//   pTrigger->OnCollisionEnter(&player.m_Collider, player.m_Manifold);
//
// Main thread only; it lives on the test's stack and is never added to the world.
#include "core/ecs/Entity.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/Manifold.h"

#include <string>

namespace tes::test
{
struct Toucher
{
	Toucher(World* pWorld, const std::string& sName, const std::string& sTag) : m_Entity(pWorld), m_Collider(&m_Entity)
	{
		m_Entity.SetName(sName);
		if (!sTag.empty())
			m_Entity.AddTag(sTag);
	}
	void Touch(Entity& object) { object.OnCollisionEnter(&m_Collider, m_Manifold); }

	Entity m_Entity;
	BoxCollider m_Collider;
	Manifold m_Manifold{};
};
} // namespace tes::test
