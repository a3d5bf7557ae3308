/*
 * Writes a range of slots in three passes: all are parked, then those with a usable baked cell get
 * its position and colour, and finally all get a life time and a velocity. The whole range then
 * goes to MakeAlive, so parked slots become live particles too.
 */
#include "core/ecs/systems/particles/VoxFrameEmitter.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/particles/ParticleData.h"
#include "core/ecs/systems/particles/ParticleRandom.h"
#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/RenderGridLink.h"
#include "core/ecs/systems/render/VoxRenderer.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// The unit vector of v, or zero for a zero (or non-finite) vector instead of NaN.
glm::vec3 SafeNormalize(const glm::vec3& v)
{
	const float fLength = glm::length(v);
	return fLength > 0.0f && std::isfinite(fLength) ? v / fLength : glm::vec3(0.0f);
}
}

void VoxFrameEmitter::Emit(float, ParticleData& data, uint32_t uiFirst, uint32_t uiLast)
{
	if (!m_pRenderer || !m_pRenderer->m_BakeState.m_pCells)
		return;
	const World* pWorld = m_pSystem->GetOwner()->GetWorld();
	PhysicsSystem* pPhysics = pWorld ? pWorld->m_pPhysicsSystem : nullptr;

	// Parking the whole range first lets the cell loop skip an entry without any clean-up.
	const glm::vec3 parked(kParked);
	for (uint32_t i = uiFirst; i < uiLast; ++i)
	{
		data.m_pPositions[i] = parked;
		data.m_pColors[i] = 0;
		data.m_pLastCells[i] = parked;
	}

	if (pPhysics)
	{
		const VoxelGrid& grid = pPhysics->m_VoxelGrid;
		const uint64_t uiSizeX = grid.m_Size.x;
		const uint64_t uiSizeXY = uiSizeX * grid.m_Size.y;
		const uint64_t uiCellCount = uiSizeXY * grid.m_Size.z;
		const VoxBakeState& bake = m_pRenderer->m_BakeState;
		// Cell k belongs to slot uiFirst + k, so a skipped cell leaves its own slot parked and the
		// later ones do not move up.
		for (uint32_t k = 0; k < bake.m_uiCellCount && uint64_t(uiFirst) + k < uiLast; ++k)
		{
			const uint32_t c = bake.m_pCells[k];
			// The range test also covers a grid with a zero dimension: its cell count is 0, so the
			// divisions below never see a zero divisor.
			if (c == 0xFFFFFFFFu || c >= uiCellCount)
				continue;
			// Undoes c = x + y * sizeX + z * sizeX * sizeY. In a grid 10 wide and 20 high, 1234
			// gives x = 4, y = 3, z = 6.
			const uint32_t x = static_cast<uint32_t>(c % uiSizeX);
			const uint32_t y = static_cast<uint32_t>((c / uiSizeX) % grid.m_Size.y);
			const uint32_t z = static_cast<uint32_t>(c / uiSizeXY);
			const uint32_t i = uiFirst + k;
			data.m_pPositions[i] = glm::vec3(x, y, z) + grid.m_vOrigin;
			if (pPhysics->m_pRenderGrid)
				data.m_pColors[i] = pPhysics->m_pRenderGrid->GetCell(x, y, z);
			else if (const Voxel* pVoxel = grid.GetVoxel(x, y, z))
				data.m_pColors[i] = pVoxel->m_uiColor;
			data.m_pLastCells[i] = data.m_pPositions[i];
		}
	}

	const float a = glm::length(m_vForceA);
	const float b = glm::length(m_vForceB);
	const glm::vec3 unitA = SafeNormalize(m_vForceA);
	const glm::vec3 unitB = SafeNormalize(m_vForceB);
	// Only the horizontal part of the direction counts; a zero direction gives heading 0, which is
	// +z.
	const float fHeading = std::atan2(m_vDirection.x, m_vDirection.z);
	const float fCosHeading = std::cos(fHeading);
	const float fSinHeading = std::sin(fHeading);
	const float fCosSpread = std::cos(m_fSpread);
	const float fLife = m_pSystem->m_fParticleLifeTime;
	const float fSpeed = m_pSystem->m_fParticleStartSpeed;
	for (uint32_t i = uiFirst; i < uiLast; ++i)
	{
		data.m_pLifeTimes[i] = fLife;
		// Half a turn keeps sin(fPhi) from going negative, hence the upward half of the cone.
		const float fPhi = particles::RandomBetween(0.0f, glm::pi<float>());
		// Drawing the cosine evenly, rather than the angle, spreads directions evenly over the
		// cone's cap instead of crowding them at its axis.
		const float fCosTheta = particles::RandomBetween(1.0f, fCosSpread);
		const float fSinTheta = std::sqrt(std::max(0.0f, 1.0f - fCosTheta * fCosTheta));
		const glm::vec3 local(std::cos(fPhi) * fSinTheta, std::sin(fPhi) * fSinTheta, fCosTheta);
		// Turned by the heading about the y axis (z towards x), so local +z becomes the heading.
		const glm::vec3 turned(local.x * fCosHeading + local.z * fSinHeading, local.y, -local.x * fSinHeading + local.z * fCosHeading);
		const glm::vec3 d = SafeNormalize(turned);
		// Each force's length scales its whole bound, so with both forces zero the particles get
		// no velocity at all.
		data.m_pVelocities[i] = particles::RandomBetween((unitA + d) * a, (unitB + d) * b) * fSpeed;
	}

	MakeAlive(data, uiFirst, uiLast);
}
