/*
 * Finds and recognises players for enemy code, which gets them as Humanoid and so needs no Player
 * header.
 */
#include "humanoids/enemies/PlayerLookup.h"

#include "core/ecs/World.h"
#include "humanoids/Player.h"

std::vector<Humanoid*> FindPlayers(const World& world)
{
	const std::vector<Player*> players = world.FindEntitiesOfType<Player>();
	return std::vector<Humanoid*>(players.begin(), players.end());
}

bool IsPlayer(const Entity& entity)
{
	return dynamic_cast<const Player*>(&entity) != nullptr;
}
