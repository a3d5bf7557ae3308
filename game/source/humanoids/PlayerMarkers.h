#pragma once
// The markers every player carries as children: the aim marker "Aim" (an AimPrefab) and the recall icon "Recall"
// (a RecallPrefab).
//
// Contract:
// - FindOrCreatePlayerMarkers walks the player's children in order: the first child named "Aim" that is an
//   AimPrefab and the first named "Recall" that is a RecallPrefab are taken (the walk stops once both are found).
// - A missing one is made: a new prefab for the player's world, added to it (active from the next PreTick) and made
//   a child of the player, at the local origin with an identity rotation and unit scale; its own Start then moves it
//   to its place beside the player.
// - Call it on the main thread, from the player's Initialize or Start (it adds entities).
class AimPrefab;
class Entity;
class RecallPrefab;

struct PlayerMarkers
{
	AimPrefab* m_pAim = nullptr;
	RecallPrefab* m_pRecall = nullptr;
};

PlayerMarkers FindOrCreatePlayerMarkers(Entity& player);
