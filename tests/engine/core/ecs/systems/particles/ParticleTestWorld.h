#pragma once
// A physics test world with helpers to add particle systems and step them.
#include "../physics/PhysicsTestWorld.h"

#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/physics/RenderGridLink.h"

#include <cmath>
#include <vector>

namespace tes::test
{
// A render grid held in a plain array, x fastest.
class ArrayRenderGrid : public RenderGridLink
{
public:
	explicit ArrayRenderGrid(glm::uvec3 size) : m_Size(size), m_Cells(static_cast<size_t>(size.x) * size.y * size.z, 0u) {}
	uint32_t Index(uint32_t x, uint32_t y, uint32_t z) const { return x + m_Size.x * (y + m_Size.y * z); }
	uint32_t GetCell(uint32_t x, uint32_t y, uint32_t z) const override { return m_Cells[Index(x, y, z)]; }
	void SetCell(uint32_t x, uint32_t y, uint32_t z, uint32_t uiValue) override { m_Cells[Index(x, y, z)] = uiValue; }
	void MarkDirty() override { ++m_iDirtyMarks; }

	glm::uvec3 m_Size;
	std::vector<uint32_t> m_Cells;
	int m_iDirtyMarks = 0;
};

// An entity at a position carrying a particle system, added to the world (registered and started by Frame or
// StartEntities).
inline ParticleSystem* AddParticleSystem(PhysicsTestWorld& w, glm::vec3 position, bool bSkipDefaultSetup = false,
                                         uint32_t uiMaxParticles = 5000)
{
	Entity* pEntity = new Entity(w.m_pWorld.get());
	pEntity->GetTransform()->SetPosition(position, false);
	ParticleSystem* pSystem = pEntity->AddComponent<ParticleSystem>();
	pSystem->m_bSkipDefaultSetup = bSkipDefaultSetup;
	pSystem->m_uiMaxParticles = uiMaxParticles;
	w.m_pWorld->AddEntity(pEntity);
	return pSystem;
}

// Activates, registers and starts what was added, without a fixed step.
inline void StartEntities(PhysicsTestWorld& w)
{
	w.m_pWorld->PreTick();
	w.m_pWorld->Tick(1.0f / 60.0f);
}

inline bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every live particle's position and velocity is finite.
inline bool AllFinite(const ParticleData& data)
{
	for (uint32_t i = 0; i < data.m_uiAliveCount; ++i)
	{
		if (!IsFinite(data.m_pPositions[i]) || !IsFinite(data.m_pVelocities[i]) || !IsFinite(data.m_pLastCells[i]))
			return false;
	}
	return true;
}
}
