#pragma once
// RangeMonster: a Monster that stands still (its Pathfinder's "Find Path" off) while it sees one of its crowd
// group's goals within "Range", and walks on when none is in sight. Sight is a voxel line walk, one job per goal
// in range on the job system's general workers; a batch's answer steers the pathfinder from the fixed step after
// its last job completed.
//
// Contract:
// - Start links the monster to the world's "GameManager"; without a playing game manager, or once dead, the
//   monster disables its entity at its next fixed step.
// - Jobs copy what they need (the two cells, the grid and its fence) on the main thread. They read cells only
//   through Voxel::IsActive and inside the chunk system's grid fence (when the world has one), so no job reads
//   a cell the chunk system is releasing; they never touch the monster.
// - Completions (main thread) find the monster by its entity id: a monster removed from its world meanwhile
//   is not written to, and its result is dropped.
// - At most one batch per monster is in flight.
#include "humanoids/enemies/Monster.h"

#include <cstdint>

class RangeMonster : public Monster
{
	RTTR_ENABLE(Monster)
public:
	explicit RangeMonster(World* pWorld);
	~RangeMonster() override;

	void Initialize() override;
	void Start() override;
	void FixedTick(const GameTimer& timer) override;

	float m_fRange = 50.0f;
	bool m_bHasLineOfSight = false;
	bool m_bLineOfSightFound = false;
	int m_iPendingJobs = 0;

private:
	void StepLineOfSight();
	bool IsGamePlaying() const;
	// Runs on the main thread when a test of this monster's batch completed.
	static void OnTestFinished(World* pWorld, uint64_t uiMonsterId, bool bVisible);
};
