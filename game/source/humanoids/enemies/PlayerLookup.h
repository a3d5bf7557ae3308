#pragma once
// How enemies find the players; enemy code needs only the Humanoid interface of a player (its damage and place).
//
// Contract:
// - FindPlayers: the world's active entities whose exact reflected type is "Player", in the world's order.
// - IsPlayer: the entity is a "Player" or derives from it.
// - Main thread only.
#include <vector>

class Entity;
class Humanoid;
class World;

std::vector<Humanoid*> FindPlayers(const World& world);
bool IsPlayer(const Entity& entity);
