#pragma once
// Voxel: one cell of the world's voxel grid, the same record in the grid, in chunk storage and in every copy.
//
// Contract:
// - m_bActive 1 = solid, 0 = empty. A solid cell's m_uiOwnerID is the entity whose model claimed it (0 for
//   terrain, ground and settled debris); an empty cell's m_pDebris is the debris particle linked into it, or null.
// - The integrity job reads m_bActive on the physics worker while the world runs. Writers of m_bActive on a
//   running world's grid therefore go through SetActive, and readers off the main thread through IsActive:
//   both are relaxed atomic accesses, so a worker sees each cell either before or after a change, never torn.
// - m_uiColor holds red, green, blue, alpha in memory order (the byte order of VColor).
#include <atomic>
#include <cstdint>

struct DebrisParticle;

struct Voxel
{
	union
	{
		uint64_t m_uiOwnerID;
		DebrisParticle* m_pDebris;
	};
	uint8_t m_bActive;
	uint32_t m_uiColor;

	// The integrity worker reads the flag while the main thread writes it: relaxed atomic access through the
	// compiler's builtins (std::atomic_ref is C++20, and the fuzz build compiles as C++17).
	bool IsActive() const { return __atomic_load_n(&m_bActive, __ATOMIC_RELAXED) != 0; }
	void SetActive(bool bActive) { __atomic_store_n(&m_bActive, uint8_t(bActive ? 1 : 0), __ATOMIC_RELAXED); }
};
