/*
 * Turns voxel frames into cells of the render grid and takes them back out. UpdateRenderers picks
 * the renderers that are hidden or due and runs Unbake, the state update and Bake in that order,
 * because Unbake still needs the origin and position of the old bake. Bake lists the written
 * indices and values in the VoxBakeState, and Unbake walks that list; with no list, UnbakeByBounds
 * searches the entity's box instead. For static entities the physics grid changes along with the
 * render grid, and its owner IDs decide which voxels may be claimed or freed.
 */
#include "core/ecs/systems/render/VoxelBaker.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/resources/VoxModel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// A bake stamps every voxel ceil(|scale|)^3 times; past this many stamps (a scale no model needs) the bake is
// refused instead of running for minutes.
constexpr uint64_t kMinStampLimit = uint64_t(1) << 24;

bool InsideGrid(const glm::vec3& cell, const glm::uvec3& size)
{
	// Written so that NaN fails as well.
	return cell.x >= 0.0f && cell.y >= 0.0f && cell.z >= 0.0f && cell.x < float(size.x) && cell.y < float(size.y) &&
	       cell.z < float(size.z);
}

// Rounds half away from zero into whole cells; false for values no grid reaches (and NaN).
bool RoundToCell(const glm::vec3& v, glm::ivec3& cell)
{
	// Keeps the conversions below inside the range of int, where a larger float would be undefined
	// behaviour.
	constexpr float kFar = 1e8f;
	if (!(v.x > -kFar && v.x < kFar && v.y > -kFar && v.y < kFar && v.z > -kFar && v.z < kFar))
		return false;
	// In double the half added is exact, so the truncation rounds exactly as std::round does.
	cell = glm::ivec3(int(double(v.x) + std::copysign(0.5, double(v.x))), int(double(v.y) + std::copysign(0.5, double(v.y))),
	                  int(double(v.z) + std::copysign(0.5, double(v.z))));
	return true;
}

glm::vec3 RoundHalfAway(const glm::vec3& v)
{
	return glm::vec3(std::round(v.x), std::round(v.y), std::round(v.z));
}

// Restores exactly the state Bake tests for a free voxel: inactive and without an owner.
void ReleaseVoxel(Voxel& voxel)
{
	voxel.SetActive(false);
	voxel.m_uiOwnerID = 0;
	voxel.m_uiColor = 0;
}
} // namespace

// The three pointers are borrowed, and the methods cope with each of them being null.
VoxelBaker::VoxelBaker(RenderContext* pRenderContext, RenderSystem* pRenderSystem, PhysicsSystem* pPhysicsSystem)
	: m_pRenderContext(pRenderContext), m_pRenderSystem(pRenderSystem), m_pPhysicsSystem(pPhysicsSystem)
{
}

glm::uvec3 VoxelBaker::GetGridSize() const
{
	if (m_pRenderSystem && m_pRenderSystem->m_GridSize != glm::uvec3(0u))
		return m_pRenderSystem->m_GridSize;
	if (m_pPhysicsSystem)
		return m_pPhysicsSystem->m_VoxelGrid.m_Size;
	return glm::uvec3(0u);
}

// Fills in size even when it returns null: Unbake still needs it to free physics voxels when there
// is no buffer to clear.
uint32_t* VoxelBaker::GetGrid(glm::uvec3& size) const
{
	size = GetGridSize();
	if (!m_pRenderContext || !m_pRenderContext->m_pVoxelData || size.x == 0 || size.y == 0 || size.z == 0)
		return nullptr;
	// A voxel buffer sized for another grid would be indexed out of range: write nothing then.
	const glm::uvec3 bufferSize = m_pRenderContext->m_GridSize;
	// A buffer size of zero skips the comparison.
	if (bufferSize != glm::uvec3(0u) && bufferSize != size)
		return nullptr;
	return m_pRenderContext->m_pVoxelData;
}

// A renderer without an owner, world or application counts as not quitting, so baking works
// without them.
bool VoxelBaker::IsQuitting(const VoxRenderer* pRenderer) const
{
	const Entity* pOwner = pRenderer->GetOwner();
	const World* pWorld = pOwner ? pOwner->GetWorld() : nullptr;
	const Application* pApplication = pWorld ? pWorld->GetApplication() : nullptr;
	return pApplication && pApplication->IsQuitRequested();
}

glm::vec3 VoxelBaker::GetFrameShift(const VoxFrame& frame)
{
	const VoxModel* pModel = frame.m_pModel;
	if (!pModel || pModel->m_Frames.size() < 2)
		return glm::vec3(0.0f);
	const VoxFrame& first = pModel->m_Frames.front();
	// Half the sum of the min corner and max corner differences is the distance between the box
	// centres. A first frame spanning 0 to 4 and this one 2 to 8 give (2 + 4) * 0.5 = 3, which is
	// 5 - 2.
	glm::vec3 vShift = ((frame.m_MinCorner - first.m_MinCorner) +
	                    ((frame.m_MinCorner + frame.m_Size) - (first.m_MinCorner + first.m_Size))) *
	                   0.5f;
	vShift.y = -vShift.y;
	return vShift;
}

void VoxelBaker::Update()
{
	if (m_pRenderSystem)
		UpdateRenderers(m_pRenderSystem->m_VoxRenderers, m_pRenderSystem->m_bDirty);
}

void VoxelBaker::UpdateRenderers(const std::vector<VoxRenderer*>& renderers, bool bAllDirty)
{
	for (VoxRenderer* pRenderer : renderers)
	{
		if (!pRenderer || !pRenderer->m_pTransform)
			continue;
		VoxBakeState& state = pRenderer->m_BakeState;
		const bool bVisible = IsRenderVisible(pRenderer);
		// A chunk's static scenery does not follow moves of its entity.
		const bool bLocked = pRenderer->m_bChunkOwned && pRenderer->GetOwner()->m_bStatic;
		// Hidden renderers pass this test on every call and are unbaked below. For a visible one,
		// only bAllDirty or a flag leads to a bake; m_bForceRebake works even for locked scenery,
		// m_bNeedsRebake does not.
		if (!bAllDirty && bVisible && !pRenderer->m_bForceRebake && !(state.m_bNeedsRebake && !bLocked))
			continue;

		// Must run before the state is overwritten: it shifts the recorded cells by the old
		// m_vGridOrigin, or searches around the old m_vPosition.
		Unbake(pRenderer, &state);
		if (!bVisible)
			continue;

		const Transform* pTransform = pRenderer->m_pTransform;
		state.m_vPosition = glm::floor(pTransform->m_Position);
		state.m_qRotation = pTransform->m_Rotation;
		state.m_vScale = pTransform->m_Scale;
		state.m_vGridOrigin = m_pPhysicsSystem ? m_pPhysicsSystem->m_VoxelGrid.m_vOrigin : glm::vec3(0.0f);
		// Both flags are cleared before the bake, so one that returns null is not repeated until a
		// flag is set again or everything is dirty.
		state.m_bNeedsRebake = false;
		pRenderer->m_bForceRebake = false;
		Bake(pRenderer, &state);
	}
}

uint32_t* VoxelBaker::Bake(VoxRenderer* pRenderer, VoxBakeState* pState)
{
	if (!pRenderer)
		return nullptr;
	VoxBakeState& state = pState ? *pState : pRenderer->m_BakeState;
	const VoxFrame* pFrame = pRenderer->m_pFrame;
	const Transform* pTransform = pRenderer->m_pTransform;
	Entity* pEntity = pRenderer->GetOwner();
	if (!pFrame || !pTransform || !pEntity || IsQuitting(pRenderer))
		return nullptr;
	glm::uvec3 size;
	uint32_t* pGrid = GetGrid(size);
	if (!pGrid)
		return nullptr;
	// A frame without colours or positions counts as zero voxels: the bake still goes through and
	// records an empty list.
	const uint32_t uiCount = pFrame->m_pColors && pFrame->m_pPositions ? pFrame->m_uiVisibleCount : 0;

	// Stamps per voxel: the cells one model voxel covers along each axis.
	const glm::vec3 s = pTransform->m_Scale;
	// A scale of 1.5 gives 2 stamps, 0.2 gives 1 and 0 gives none. The negated test after it also
	// turns away NaN.
	const glm::vec3 vStamps = glm::ceil(glm::abs(s));
	if (!(vStamps.x >= 0.0f && vStamps.y >= 0.0f && vStamps.z >= 0.0f))
		return nullptr;
	const uint64_t uiCellCount = uint64_t(size.x) * size.y * size.z;
	// Computed in double so that a huge scale cannot overflow. In a 256 x 256 x 256 grid the limit
	// is 4 * 16777216 = 67108864 stamps; 100000 voxels at scale 10 need 100000000 and are refused.
	const double dStamps = double(uiCount) * vStamps.x * vStamps.y * vStamps.z;
	if (dStamps > double(std::max(kMinStampLimit, uiCellCount * 4)))
	{
		if (World* pWorld = pEntity->GetWorld(); pWorld && pWorld->GetApplication())
			pWorld->GetApplication()->GetLogger().Log(LL_ERROR, "VoxRenderer",
			                                          "Model not baked, its scale is too large: " + pRenderer->m_sFile);
		return nullptr;
	}
	const glm::uvec3 n(vStamps);

	// What this renderer shows now goes away first, so a moved or changed model leaves no cells behind.
	if (state.m_pCells)
		Unbake(pRenderer, &state);

	VoxelGrid* pVoxels = m_pPhysicsSystem ? &m_pPhysicsSystem->m_VoxelGrid : nullptr;
	const bool bStatic = pEntity->m_bStatic && pVoxels;

	// Rotation snapping: the baked rotation is the Euler angles rounded to the step.
	glm::quat R = pTransform->m_Rotation;
	// Whole cells taken off the model origin when a snapped angle is past the threshold; the x
	// angle moves z and the z angle moves x.
	glm::vec3 c(0.0f);
	float fStep = 0.0f;
	float fThreshold = 0.0f;
	if (pRenderer->m_bRoundOnAxis)
	{
		fStep = 45.0f;
		fThreshold = 112.5f;
	}
	else if (pRenderer->m_uiLimitRotationAngle != 0)
	{
		fStep = float(pRenderer->m_uiLimitRotationAngle);
		// Half a step past 90 degrees, as the fixed 112.5 is for 45. With a step of 90 it is 135,
		// so 140 degrees snaps to 180 and shifts the origin by one cell.
		fThreshold = fStep * 0.5f + 90.0f;
	}
	if (fStep > 0.0f)
	{
		const glm::vec3 e = pTransform->m_EulerAngles;
		// Brings negative angles into the positive turn, for instance -90 to 270; below -360 they
		// stay negative, hence the fabs in the tests.
		const glm::vec3 a(std::fmod(e.x + 360.0f, 360.0f), std::fmod(e.y + 360.0f, 360.0f), std::fmod(e.z + 360.0f, 360.0f));
		if (std::fabs(a.x) > fThreshold)
			c.z += 1.0f;
		if (std::fabs(a.z) > fThreshold)
			c.x += 1.0f;
		R = glm::quat(glm::radians(RoundHalfAway(a / fStep) * fStep));
	}

	// Origin of the model in grid coordinates.
	const glm::vec3 O = pVoxels ? pVoxels->m_vOrigin : glm::vec3(0.0f);
	const float k = pVoxels ? pVoxels->m_fInvVoxelSize : 1.0f;
	const glm::vec3 p = pTransform->m_Position;
	// From the centre of the frame's box to its low corner, since the Transform's position is the
	// centre of the model.
	const glm::vec3 h = -pFrame->m_Size * 0.5f;
	glm::vec3 o;
	// A single frame gets a whole-cell origin: at position 10 with size 5, scale 1, no rotation
	// and a grid at 0 with unit cells, floor(-2.5) = -3 gives 7. With several frames only the
	// position is floored and the offset stays fractional, 7.5 for the first frame, so that the
	// frames keep their places relative to each other.
	if (!pFrame->m_pModel || pFrame->m_pModel->m_Frames.size() < 2)
		o = glm::floor((p + s * glm::floor(R * h) - O) * k);
	else
		o = glm::floor((p - O) * k) + s * (R * (h - GetFrameShift(*pFrame)));
	o -= c;

	// The default layer 2 gives 0x03000000. Layer 255 wraps to a top byte of 0.
	const uint32_t uiTop = ((pRenderer->m_uiLayer + 1u) & 0xffu) << 24;
	const uint32_t uiOverride = pRenderer->m_uiColorOverride;
	const bool bOverride = (uiOverride >> 24) != 0;
	const uint64_t uiOwnerID = pEntity->m_uiID;

	// Clearing keeps the capacity, so later bakes can reuse the memory.
	m_Scratch.clear();
	m_ScratchValues.clear();
	bool bWritten = false;
	bool bHaveLast = false;
	glm::ivec3 last(0);
	const glm::ivec3 gridSize(size);
	// Writes one stamp; bValid false for a stamp no grid reaches.
	auto emit = [&](const glm::ivec3& cell, bool bValid, uint32_t uiValue) {
		if (!bValid)
		{
			bHaveLast = false;
			return;
		}
		// Consecutive stamps that land in the same cell are written once.
		if (bHaveLast && cell == last)
			return;
		// Remembered before the range check, so repeated stamps outside the grid are dropped early
		// too.
		last = cell;
		bHaveLast = true;
		if (cell.x < 0 || cell.y < 0 || cell.z < 0 || cell.x >= gridSize.x || cell.y >= gridSize.y || cell.z >= gridSize.z)
			return;
		const uint32_t x = uint32_t(cell.x), y = uint32_t(cell.y), z = uint32_t(cell.z);
		const uint32_t uiIndex = x + size.x * (y + size.y * z);
		if (bStatic)
		{
			Voxel* pVoxel = pVoxels->GetVoxel(x, y, z);
			if (!pVoxel)
				return;
			// A claimed voxel's render cell is written whatever it showed before. A voxel someone
			// else holds falls through to the test below, which writes only into an empty cell.
			const bool bFree = pVoxel->m_uiOwnerID == 0 && !pVoxel->IsActive();
			if (bFree || pVoxel->m_uiOwnerID == uiOwnerID)
			{
				pVoxel->SetActive(true);
				pVoxel->m_uiColor = uiValue;
				pVoxel->m_uiOwnerID = uiOwnerID;
				pGrid[uiIndex] = uiValue;
				bWritten = true;
				// A static model can record one index twice when two stamps share a cell. The
				// later value is the one in the grid, so its entry is the one that clears the cell
				// on unbake.
				m_Scratch.push_back(uiIndex);
				m_ScratchValues.push_back(uiValue);
				return;
			}
		}
		// A value of 0 would mean an empty cell, so it is neither written nor recorded. Of several
		// stamps in one cell, the first stays.
		if (pGrid[uiIndex] == 0 && uiValue != 0)
		{
			pGrid[uiIndex] = uiValue;
			bWritten = true;
			m_Scratch.push_back(uiIndex);
			m_ScratchValues.push_back(uiValue);
		}
	};

	// The rotation as a matrix: each stamp is the voxel's rotated base plus whole columns.
	const glm::mat3 M = glm::mat3_cast(R);
	glm::ivec3 Mi[3];
	// The limits keep the integer sums in range: a coordinate of 255 at scale 65536 stays below 17
	// million per axis, and the origin adds less than 100 million.
	bool bWholeCells = glm::all(glm::lessThanEqual(glm::abs(s), glm::vec3(65536.0f))) && s == glm::round(s) &&
	                   o == glm::floor(o) && glm::all(glm::lessThan(glm::abs(o), glm::vec3(1e8f)));
	for (int c = 0; c < 3 && bWholeCells; ++c)
	{
		for (int r = 0; r < 3; ++r)
		{
			const float fEntry = std::round(M[c][r]);
			// The tolerance absorbs the rounding error of a quarter turn. At 45 degrees an entry
			// of 0.707 is 0.293 away from 1, which selects the float loop.
			bWholeCells = bWholeCells && std::fabs(M[c][r] - fEntry) < 1e-4f;
			Mi[c][r] = int(fEntry);
		}
	}
	if (bWholeCells)
	{
		// A quarter-turn rotation, whole scale and a whole-cell origin (the usual case): every stamp is an
		// exact whole cell, so it is computed in integers.
		const glm::ivec3 oi(o);
		const glm::ivec3 si(s);
		for (uint32_t i = 0; i < uiCount; ++i)
		{
			// One byte per axis, x lowest: 0x00030201 is the voxel (1, 2, 3). The top byte is not
			// read.
			const uint32_t uiPacked = pFrame->m_pPositions[i];
			const glm::ivec3 v(int(uiPacked & 0xffu), int((uiPacked >> 8) & 0xffu), int((uiPacked >> 16) & 0xffu));
			const uint32_t uiValue = uiTop | (bOverride ? uiOverride : pFrame->m_pColors[i]);
			// At scale 2 a voxel at x = 3 starts at 6, and its two stamps fill 6 and 7.
			const glm::ivec3 l0 = v * si;
			for (uint32_t sx = 0; sx < n.x; ++sx)
				for (uint32_t sy = 0; sy < n.y; ++sy)
					for (uint32_t sz = 0; sz < n.z; ++sz)
						emit(oi + Mi[0] * (l0.x + int(sx)) + Mi[1] * (l0.y + int(sy)) + Mi[2] * (l0.z + int(sz)), true, uiValue);
		}
	}
	else
	{
		// Any other rotation, scale or origin is rounded stamp by stamp. Unrotated at scale 1.5
		// from origin 0, voxel 1 starts at 1.5 and its stamps 1.5 and 2.5 land in cells 2 and 3;
		// voxel 2 starts at 3, so no gap opens between them.
		for (uint32_t i = 0; i < uiCount; ++i)
		{
			const uint32_t uiPacked = pFrame->m_pPositions[i];
			const glm::vec3 v(float(uiPacked & 0xffu), float((uiPacked >> 8) & 0xffu), float((uiPacked >> 16) & 0xffu));
			const uint32_t uiValue = uiTop | (bOverride ? uiOverride : pFrame->m_pColors[i]);
			const glm::vec3 base = o + M * (v * s);
			for (uint32_t sx = 0; sx < n.x; ++sx)
				for (uint32_t sy = 0; sy < n.y; ++sy)
					for (uint32_t sz = 0; sz < n.z; ++sz)
					{
						glm::ivec3 cell;
						const bool bValid = RoundToCell(base + M[0] * float(sx) + M[1] * float(sy) + M[2] * float(sz), cell);
						emit(cell, bValid, uiValue);
					}
		}
	}
	if (bWritten)
		m_pRenderContext->MarkVoxelDataDirty();

	const size_t uiWritten = m_Scratch.size();
	delete[] state.m_pCells;
	// The list is non-null even when no cell was written, because null means not baked and would
	// send Unbake to the search by bounds.
	state.m_pCells = new uint32_t[uiWritten > 0 ? uiWritten : 1];
	state.m_pValues = std::make_unique<uint32_t[]>(uiWritten);
	std::copy(m_Scratch.begin(), m_Scratch.end(), state.m_pCells);
	std::copy(m_ScratchValues.begin(), m_ScratchValues.end(), state.m_pValues.get());
	state.m_uiCellCount = uint32_t(uiWritten);
	state.m_uiValueCount = uint32_t(uiWritten);
	state.m_bStatic = bStatic;
	return state.m_pCells;
}

void VoxelBaker::Unbake(VoxRenderer* pRenderer, VoxBakeState* pState)
{
	if (!pRenderer)
		return;
	VoxBakeState& state = pState ? *pState : pRenderer->m_BakeState;
	if (IsQuitting(pRenderer))
		return;
	glm::uvec3 size;
	uint32_t* pGrid = GetGrid(size);
	if (!state.m_pCells)
	{
		UnbakeByBounds(pRenderer, state, pGrid, size);
		return;
	}

	VoxelGrid* pVoxels = m_pPhysicsSystem ? &m_pPhysicsSystem->m_VoxelGrid : nullptr;
	const Entity* pEntity = pRenderer->GetOwner();
	const uint64_t uiOwnerID = pEntity ? pEntity->m_uiID : 0;
	// How far (in cells) the grid moved with the chunk window since the bake.
	const glm::vec3 O = pVoxels ? pVoxels->m_vOrigin : glm::vec3(0.0f);
	const float k = pVoxels ? pVoxels->m_fInvVoxelSize : 1.0f;
	// If the origin moved from 0 to 32 with unit cells, d is -32 and what was baked at x = 40 is
	// now at x = 8. Rounding removes float noise from the shift.
	const glm::vec3 d = RoundHalfAway((state.m_vGridOrigin - O) * k);
	const uint64_t uiCellCount = uint64_t(size.x) * size.y * size.z;
	const bool bMoved = d != glm::vec3(0.0f);
	// Only a bake that claimed physics voxels has any to give back.
	const bool bStatic = state.m_bStatic && pVoxels && uiOwnerID != 0;
	bool bWritten = false;
	// An empty grid ends the loop at once, which also keeps the divisions by size below from
	// dividing by zero.
	for (uint32_t i = 0; i < state.m_uiCellCount && uiCellCount > 0; ++i)
	{
		const uint32_t uiIndex = state.m_pCells[i];
		if (uiIndex == 0xFFFFFFFFu || uiIndex >= uiCellCount)
			continue;
		uint32_t j = uiIndex;
		if (bMoved || bStatic)
		{
			const glm::vec3 q = glm::vec3(float(uiIndex % size.x), float((uiIndex / size.x) % size.y),
			                              float(uiIndex / (uint64_t(size.x) * size.y))) +
			                    d;
			// Cells that the shift carried out of the grid have nothing left to clear.
			if (!InsideGrid(q, size))
				continue;
			const uint32_t x = uint32_t(q.x), y = uint32_t(q.y), z = uint32_t(q.z);
			j = x + size.x * (y + size.y * z);
			if (Voxel* pVoxel = bStatic ? pVoxels->GetVoxel(x, y, z) : nullptr;
			    pVoxel && pVoxel->IsActive() && pVoxel->m_uiOwnerID == uiOwnerID)
				ReleaseVoxel(*pVoxel);
		}
		// Only a cell that still shows what this bake wrote is cleared.
		if (pGrid && pGrid[j] != 0 && i < state.m_uiValueCount && pGrid[j] == state.m_pValues[i])
		{
			pGrid[j] = 0;
			bWritten = true;
		}
	}
	if (bWritten)
		m_pRenderContext->MarkVoxelDataDirty();
	// The record goes even when there was no buffer to clear. A null m_pCells alone says not
	// baked, so m_uiCellCount can keep its old value.
	delete[] state.m_pCells;
	state.m_pCells = nullptr;
	state.m_pValues.reset();
	state.m_uiValueCount = 0;
	state.m_bStatic = false;
}

void VoxelBaker::UnbakeByBounds(VoxRenderer* pRenderer, VoxBakeState& state, uint32_t* pGrid, const glm::uvec3& size)
{
	// Without a record only a static entity's own voxels can be told apart from everything else.
	const Entity* pEntity = pRenderer->GetOwner();
	VoxelGrid* pVoxels = m_pPhysicsSystem ? &m_pPhysicsSystem->m_VoxelGrid : nullptr;
	if (!pEntity || !pEntity->m_bStatic || !pVoxels || pEntity->m_uiID == 0)
		return;
	// The extent comes from the current frame and matrix, but the search is centred on the
	// position stored at the last bake, where the voxels were claimed.
	const AABB bounds = pRenderer->GetWorldBounds();
	const glm::vec3 e = glm::trunc(bounds.m_Max - bounds.m_Min);
	// With position 10, extent 4, origin 0 and unit cells the search starts at cell 8 and covers 8
	// to 11.
	const glm::vec3 start = glm::floor((state.m_vPosition - e * 0.5f - pVoxels->m_vOrigin) * pVoxels->m_fInvVoxelSize);
	if (!(e.x >= 0.0f && e.y >= 0.0f && e.z >= 0.0f))
		return;
	// The box clipped to the grid; no cell outside it exists.
	const glm::vec3 lo = glm::max(start, glm::vec3(0.0f));
	const glm::vec3 hi = glm::min(start + e, glm::vec3(size));
	// Also ends the search for a renderer without a frame, whose zero box covers no cell.
	if (!(lo.x < hi.x && lo.y < hi.y && lo.z < hi.z))
		return;
	bool bWritten = false;
	for (uint32_t z = uint32_t(lo.z); z < uint32_t(hi.z); ++z)
	{
		for (uint32_t y = uint32_t(lo.y); y < uint32_t(hi.y); ++y)
		{
			for (uint32_t x = uint32_t(lo.x); x < uint32_t(hi.x); ++x)
			{
				Voxel* pVoxel = pVoxels->GetVoxel(x, y, z);
				if (!pVoxel || pVoxel->m_uiOwnerID != pEntity->m_uiID)
					continue;
				ReleaseVoxel(*pVoxel);
				if (pGrid)
				{
					// With no recorded value to compare, ownership of the physics voxel alone
					// decides that the render cell is cleared.
					pGrid[x + size.x * (y + size.y * z)] = 0;
					bWritten = true;
				}
			}
		}
	}
	if (bWritten)
		m_pRenderContext->MarkVoxelDataDirty();
}
