#include "humanoids/enemies/PlayerLookup.h"

#include "core/ecs/World.h"
#include "humanoids/Humanoid.h"

#include <rttr/type>

namespace
{
rttr::type PlayerType() { return rttr::type::get_by_name("Player"); }
} // namespace

std::vector<Humanoid*> FindPlayers(const World& world)
{
	std::vector<Humanoid*> players;
	const rttr::type player = PlayerType();
	if (!player.is_valid())
		return players;
	for (Entity* pEntity : world.m_Entities)
	{
		if (rttr::type::get(*pEntity) == player)
			if (Humanoid* pHumanoid = dynamic_cast<Humanoid*>(pEntity))
				players.push_back(pHumanoid);
	}
	return players;
}

bool IsPlayer(const Entity& entity)
{
	const rttr::type player = PlayerType();
	return player.is_valid() && rttr::type::get(entity).is_derived_from(player);
}
