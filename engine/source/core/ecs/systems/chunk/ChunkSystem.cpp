/*
 * Keeps a window of up to three by three chunks loaded around the main camera. FixedTick turns a
 * changed window origin into a ChunkUpdateGroup, and ProcessUpdateGroup takes the front group
 * through its states: start the loads, wait, repaint and apply, wait for the unloads, pop.
 * Applying re-points the physics grid's slots behind closed fences, then flips the render halves
 * and moves the camera's grid origin. Chunks are marked m_bInWindow when a change is planned, not
 * when it is finished, so dropped or failed changes must hand their marks back.
 */
#include "core/ecs/systems/chunk/ChunkSystem.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/Chunk.h"
#include "core/ecs/systems/chunk/RenderGridHalves.h"
#include "core/ecs/systems/physics/IntegrityJob.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/managers/TextureManager.h"
#include "core/threading/JobGroup.h"
#include "core/threading/JobManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace
{
// Queued window changes kept in reserve (the queue may still grow past it).
constexpr size_t s_uiGroupReserve = 16;

Logger* LoggerOf(World* pWorld)
{
	return pWorld ? pWorld->GetLogger() : nullptr;
}

RenderContext* RenderContextOf(World* pWorld)
{
	return pWorld ? pWorld->GetRenderContext() : nullptr;
}
}

// Takes ownership of the chunks in the map; the destructor deletes them.
ChunkSystem::ChunkSystem(World* pWorld, ChunkMap chunks, const glm::uvec2& chunkSize, const glm::uvec2& worldSize)
	: ComponentSystem(pWorld), m_Chunks(std::move(chunks)), m_WorldSize(worldSize), m_ChunkSize(chunkSize)
{
	assert(pWorld && pWorld->m_pPhysicsSystem && "the chunk system needs the world's physics system");
	assert(chunkSize.x > 0 && chunkSize.y > 0);
	m_pVoxelGrid = &pWorld->m_pPhysicsSystem->m_VoxelGrid;
	// Integer division drops a partial chunk at the far edge: a world of 1000 with chunks of 256
	// has 3 columns.
	m_uiChunkColumns = worldSize.x / chunkSize.x;
	m_uiChunkRows = worldSize.y / chunkSize.y;
	m_UpdateGroups.reserve(std::min<size_t>(size_t(m_uiChunkColumns) * m_uiChunkRows, s_uiGroupReserve));
	if (m_Chunks.empty())
		m_Chunks[0] = new Chunk(pWorld->GetApplication(), pWorld, glm::ivec2(0), glm::uvec3(256, 128, 256),
		                        rapidjson::Value(rapidjson::kArrayType));
	pWorld->m_pPhysicsSystem->SetWorldSize(glm::vec2(worldSize) * float(m_pVoxelGrid->m_uiVoxelSize));

	const VoxelGrid& grid = *m_pVoxelGrid;
	// A world narrower than the window needs fewer slots: with 2 columns the grid must offer only
	// 2 along x.
	const bool bFits = grid.m_ChunkSize.x == chunkSize.x && grid.m_ChunkSize.z == chunkSize.y &&
	                   grid.m_uiChunksX >= std::min(m_uiChunkColumns, 3u) && grid.m_uiChunksZ >= std::min(m_uiChunkRows, 3u);
	if (!bFits)
		if (Logger* pLogger = LoggerOf(pWorld))
			pLogger->Log(LL_WARNING, "ChunkSystem", "Physics grid does not span the chunk window; cells outside it stay empty");
}

ChunkSystem::~ChunkSystem()
{
	for (auto& [iKey, pChunk] : m_Chunks)
		delete pChunk;
	m_Chunks.clear();
	// Withdraws the repaint flag from the render context, which would otherwise keep it after this
	// system is gone.
	SetRepainting(false);
	if (m_pWorld)
	{
		m_pWorld->m_OnResumed.Unsubscribe(this);
		m_pWorld->m_OnPaused.Unsubscribe(this);
	}
	m_UpdateGroups.clear();
}

// Positions before the world, and NaN, give 0; positions past the far edge give uiCount, one more
// than the last valid index, which FixedTick uses to detect a camera outside. With size 256 and
// count 4, 300 gives 1, 1100 gives 4 and -5 gives 0.
int ChunkSystem::ClampChunkCoordinate(float fPosition, uint32_t uiSize, uint32_t uiCount)
{
	const float fChunk = std::floor(fPosition / float(uiSize));
	// Compared as floats first, so that positions far outside the world never overflow the conversion.
	if (!(fChunk > 0.0f))
		return 0;
	if (fChunk >= float(uiCount))
		return int(uiCount);
	return int(fChunk);
}

glm::vec3 ChunkSystem::GetCameraPosition() const
{
	const Camera* pCamera = m_pWorld ? m_pWorld->m_pMainCamera : nullptr;
	const glm::vec3 position = pCamera ? pCamera->GetTransform()->GetPosition() : glm::vec3(0.0f);
	return position + m_vCameraOffset;
}

glm::vec3 ChunkSystem::ComputeWindowOrigin(const glm::vec3& position) const
{
	auto axis = [](float fPosition, uint32_t uiSize, uint32_t uiCount) {
		// Fewer than three chunks: the window spans the whole axis, wherever the camera is (even outside the
		// world), so that every chunk of that axis has its slot.
		if (uiCount < 3)
			return 0.0f;
		// Puts the camera's chunk in the middle and clamps at both edges. With 8 chunks of 256,
		// position 1000 lies in chunk 3 and gives 512, so the window is chunks 2 to 4. Position
		// 2000 lies in chunk 7 and is held at 1280, chunks 5 to 7; position 100 would give -256
		// and becomes 0.
		const double dChunk = std::floor(double(fPosition) / double(uiSize));
		const double dOrigin = std::min((dChunk - 1.0) * double(uiSize), double(uiCount - 3) * double(uiSize));
		return float(std::max(dOrigin, 0.0));
	};
	return glm::vec3(axis(position.x, m_ChunkSize.x, m_uiChunkColumns), 0.0f, axis(position.z, m_ChunkSize.y, m_uiChunkRows));
}

glm::ivec2 ChunkSystem::ComputeCameraChunk(const glm::vec3& position) const
{
	return glm::ivec2(ClampChunkCoordinate(position.x, m_ChunkSize.x, m_uiChunkColumns),
	                  ClampChunkCoordinate(position.z, m_ChunkSize.y, m_uiChunkRows));
}

Chunk* ChunkSystem::GetChunk(int x, int z) const
{
	// The key alone cannot reject a bad coordinate: with 4 columns, (4, 0) would have the same key
	// as (0, 1).
	if (x < 0 || z < 0 || uint32_t(x) >= m_uiChunkColumns || uint32_t(z) >= m_uiChunkRows)
		return nullptr;
	auto found = m_Chunks.find(x + int(m_uiChunkColumns) * z);
	return found != m_Chunks.end() ? found->second : nullptr;
}

void ChunkSystem::SetRenderGridHalves(RenderGridHalves* pHalves)
{
	m_pHalves = pHalves;
}

void ChunkSystem::SetRepainting(bool bRepainting)
{
	m_bRepainting = bRepainting;
	PublishRepaintState(bRepainting);
}

void ChunkSystem::PublishRepaintState(bool bRepainting)
{
	if (RenderContext* pContext = RenderContextOf(m_pWorld))
		pContext->SetVoxelRepaintInFlight(bRepainting);
}

RenderGridHalves& ChunkSystem::GetHalves()
{
	// Halves set from outside win; otherwise a set backed by the render context is created on
	// first use and kept.
	if (m_pHalves)
		return *m_pHalves;
	if (!m_pContextHalves)
		m_pContextHalves = std::make_unique<ContextRenderGridHalves>(RenderContextOf(m_pWorld));
	return *m_pContextHalves;
}

void ChunkSystem::Initialize()
{
	// Unsubscribing first keeps a repeated Initialize from leaving two listeners.
	m_pWorld->m_OnResumed.Unsubscribe(this);
	m_pWorld->m_OnResumed.Subscribe(this, [this](World* pWorld) { OnWorldResumed(pWorld); });
	// A paused world's repaint jobs wait with its job group: the world on top must be free to publish.
	m_pWorld->m_OnPaused.Unsubscribe(this);
	m_pWorld->m_OnPaused.Subscribe(this, [this](World*) { PublishRepaintState(false); });

	const glm::vec3 position = GetCameraPosition();
	const glm::vec3 origin = ComputeWindowOrigin(position);
	m_pVoxelGrid->m_vOrigin = origin;
	if (m_pWorld->m_pMainCamera)
		m_pWorld->m_pMainCamera->m_vGridOrigin = origin;
	m_CameraChunk = ComputeCameraChunk(position);

	ChunkUpdateGroup group;
	const glm::ivec2 window(int(origin.x) / int(m_ChunkSize.x), int(origin.z) / int(m_ChunkSize.y));
	group.m_iWindowIndex = window.x + int(m_uiChunkColumns) * window.y;
	group.m_vWindowOrigin = origin;
	// Plans synchronously: chunks missing from the window are loaded below on this thread, and
	// chunks already marked in-window become relocations or unloads.
	UpdateChunks(window, group, false);

	for (ChunkUpdateGroup::Item& item : group.m_Items)
	{
		Chunk* pChunk = item.m_pChunk;
		if (item.m_eAction == CA_LOAD)
		{
			pChunk->m_vWindowSlot = item.m_vSlot;
			pChunk->LoadNow();
		}
	}
	// The slots are pointed only after the loads, because PointSlots accepts nothing but complete
	// cell vectors.
	CloseFences();
	PointSlots(group, false);
	OpenFences();
	RenderGridHalves& halves = GetHalves();
	// The group is local and gone when an unload job completes, which is why the unload completion
	// given here ignores its item pointer.
	for (ChunkUpdateGroup::Item& item : group.m_Items)
	{
		Chunk* pChunk = item.m_pChunk;
		if (item.m_eAction == CA_RELOCATE)
		{
			if (!pChunk->m_bFirstLoad)
				WriteChunkColours(item, halves.GetWriteHalf());
			pChunk->m_vWindowSlot = item.m_vSlot;
		}
		else if (item.m_eAction == CA_UNLOAD && pChunk->m_bLoaded)
		{
			// Loaded by the world loader but outside the camera's window: taken out properly, so that its
			// entities are saved and it is not loaded a second time when the window reaches it.
			pChunk->Unload(&item, [](ChunkUpdateGroup::Item*) {});
		}
	}
	ApplyGroundTexture(m_pWorld->m_sGroundTexture);
}

// Compares the window with each chunk's m_bInWindow mark and appends the action that closes the
// gap: unload for a marked chunk now outside, relocate for a marked one inside, load for an
// unmarked one inside. The marks change right here, so the next group is planned as if this one
// were already finished.
void ChunkSystem::UpdateChunks(const glm::ivec2& window, ChunkUpdateGroup& group, bool bAsync)
{
	for (uint32_t x = 0; x < m_uiChunkColumns; ++x)
	{
		for (uint32_t z = 0; z < m_uiChunkRows; ++z)
		{
			auto found = m_Chunks.find(int(x + m_uiChunkColumns * z));
			if (found == m_Chunks.end() || !found->second)
				continue;
			Chunk* pChunk = found->second;
			const bool bAlready = std::any_of(group.m_Items.begin(), group.m_Items.end(),
			                                  [pChunk](const ChunkUpdateGroup::Item& item) { return item.m_pChunk == pChunk; });
			if (bAlready)
				continue;
			// The window is three chunks wide on both axes: (2, 1) covers x 2 to 4 and z 1 to 3.
			const bool bInside = int(x) >= window.x && int(x) < window.x + 3 && int(z) >= window.y && int(z) < window.y + 3;
			ChunkUpdateGroup::Item item;
			item.m_pChunk = pChunk;
			if (!bInside)
			{
				if (!pChunk->m_bInWindow)
					continue;
				pChunk->m_bInWindow = false;
				item.m_eAction = CA_UNLOAD;
				// A leaving chunk has no place in the new window, so the item carries its old
				// slot.
				item.m_vSlot = pChunk->m_vWindowSlot;
			}
			else
			{
				// Slots are relative to the window: chunk (4, 2) in window (2, 1) gets slot (2,
				// 1).
				item.m_vSlot = glm::ivec2(int(x) - window.x, int(z) - window.y);
				if (pChunk->m_bInWindow)
				{
					item.m_eAction = CA_RELOCATE;
				}
				else
				{
					pChunk->m_bInWindow = true;
					item.m_eAction = bAsync ? CA_LOAD_ASYNC : CA_LOAD;
					// A synchronous load counts as done at once; an asynchronous one is finished
					// by its completion.
					item.m_bDone = !bAsync;
				}
			}
			group.m_Items.push_back(item);
		}
	}
}

// Undoes the marks UpdateChunks made; relocations changed none. Groups must be reverted newest
// first: if one group loads a chunk and a later one unloads it, the mark has to go back to true
// and then to false.
void ChunkSystem::RevertPlanning(const ChunkUpdateGroup& group)
{
	for (const ChunkUpdateGroup::Item& item : group.m_Items)
	{
		if (item.m_eAction == CA_LOAD_ASYNC || item.m_eAction == CA_LOAD)
			item.m_pChunk->m_bInWindow = false;
		else if (item.m_eAction == CA_UNLOAD)
			item.m_pChunk->m_bInWindow = true;
	}
}

void ChunkSystem::FixedTick(const GameTimer&)
{
	const glm::vec3 position = GetCameraPosition();
	const glm::ivec2 cameraChunk = ComputeCameraChunk(position);
	m_CameraChunk = cameraChunk;
	const glm::vec3 origin = ComputeWindowOrigin(position);
	// The comparison is with the applied origin, so it stays unequal while a group is pending, and
	// the lookup by window index below prevents planning the same window again. A camera past the
	// far edge plans nothing.
	if (origin != m_pVoxelGrid->m_vOrigin && uint32_t(cameraChunk.x) < m_uiChunkColumns && uint32_t(cameraChunk.y) < m_uiChunkRows)
	{
		const glm::ivec2 window(int(origin.x) / int(m_ChunkSize.x), int(origin.z) / int(m_ChunkSize.y));
		const int iIndex = window.x + int(m_uiChunkColumns) * window.y;
		auto first = std::find_if(m_UpdateGroups.begin(), m_UpdateGroups.end(),
		                          [iIndex](const ChunkUpdateGroup& group) { return group.m_iWindowIndex == iIndex; });
		if (first == m_UpdateGroups.end())
		{
			ChunkUpdateGroup group;
			group.m_iWindowIndex = iIndex;
			group.m_vWindowOrigin = origin;
			UpdateChunks(window, group, true);
			m_UpdateGroups.push_back(std::move(group));
		}
		else if (m_UpdateGroups.back().m_iWindowIndex != iIndex)
		{
			// The camera came back to a window that is already pending: the windows planned after it are
			// dropped, newest first, each handing its in-window marks back so later planning sees the truth.
			const size_t uiKeep = size_t(first - m_UpdateGroups.begin()) + 1;
			// At least one group is kept, so the front one, whose jobs may be running with
			// pointers to its items, is not dropped. The others have not started yet.
			while (m_UpdateGroups.size() > uiKeep)
			{
				RevertPlanning(m_UpdateGroups.back());
				m_UpdateGroups.pop_back();
			}
		}
	}
	// Runs even when the camera stands still, since pending groups advance only from here.
	if (!m_UpdateGroups.empty())
		ProcessUpdateGroup();
}

// Advances only the front group, one state per call. Later groups were planned on top of its
// result and have to wait until it is popped.
void ChunkSystem::ProcessUpdateGroup()
{
	ChunkUpdateGroup& group = m_UpdateGroups.front();
	switch (group.m_iState)
	{
	case 0:
		for (ChunkUpdateGroup::Item& item : group.m_Items)
		{
			if (item.m_eAction != CA_LOAD_ASYNC || item.m_pChunk->m_bJobBusy)
				continue;
			// The job gets the address of the item, so the group's item list must not be resized
			// until the completions have run.
			item.m_pChunk->Load(&item, [this](ChunkUpdateGroup::Item* pItem) { OnChunkLoaded(pItem); });
			if (!item.m_pChunk->m_bJobBusy)
				// No job could be started: the item is over, and the apply leaves the chunk out.
				item.m_bDone = true;
		}
		group.m_iState = 1;
		break;
	case 1:
		if (group.AllDone())
			group.m_iState = 2;
		break;
	case 2:
	{
		// The state stays at 2 while repaint jobs run over several ticks; this flag stops later
		// ticks from queueing them again.
		if (group.m_bApplyStarted)
			break;
		group.m_bApplyStarted = true;
		uint32_t* pTarget = GetHalves().GetNextHalf();
		const int iIndex = group.m_iWindowIndex;
		// The group is looked up again by its index instead of captured by reference, because
		// planning may reallocate m_UpdateGroups before the last job ends.
		auto apply = [this, iIndex]() {
			if (!m_UpdateGroups.empty() && m_UpdateGroups.front().m_iWindowIndex == iIndex && m_UpdateGroups.front().m_bApplyStarted)
				ApplyUpdateGroup(m_UpdateGroups.front());
		};
		JobManager* pJobManager = m_pWorld->GetJobManager();
		JobGroup* pJobs = pJobManager ? pJobManager->FindJobGroup(m_pWorld->m_iJobGroupId) : nullptr;
		std::vector<ChunkUpdateGroup::Item> repaints;
		for (const ChunkUpdateGroup::Item& item : group.m_Items)
		{
			if (item.m_eAction != CA_UNLOAD)
				repaints.push_back(item);
		}
		// The buffer is checked here, on the main thread; the workers only copy cells.
		if (GetHalves().GetCellCount() != m_pVoxelGrid->m_uiVoxelCount)
			pTarget = nullptr;
		if (pJobs && pTarget && !repaints.empty())
		{
			// One repaint job per chunk, so that workers share the copy; the last completion applies the group.
			// Completions run on the main thread, so the count needs no atomics.
			auto pRemaining = std::make_shared<size_t>(repaints.size());
			SetRepainting(true);
			for (const ChunkUpdateGroup::Item& item : repaints)
			{
				pJobs->AddJob<bool>(
					[this, item, pTarget]() {
						PaintChunk(item, pTarget);
						return true;
					},
					[this, pRemaining, apply](bool) {
						// With nine chunks the count goes from 9 to 0, and only the ninth
						// completion applies the group.
						if (--*pRemaining != 0)
							return;
						SetRepainting(false);
						apply();
					});
			}
		}
		else
		{
			// A single-buffered grid is repainted by the apply itself, on this thread.
			apply();
		}
		break;
	}
	case 3:
		// Unload completions write through the item pointers, so the group may go only when they
		// have all run.
		if (group.AllDone())
			PopUpdateGroup();
		break;
	default:
		break;
	}
}

void ChunkSystem::ApplyUpdateGroup(ChunkUpdateGroup& group)
{
	RenderGridHalves& halves = GetHalves();
	// No next half means a single buffer: the colours are then written below, in the same call
	// that moves the window.
	const bool bRepaintHere = halves.GetNextHalf() == nullptr;

	SetRepainting(false);
	CloseFences();
	// Clears the slots this group does not name, which takes the leaving chunks' cells out of the
	// grid before their encode jobs free them.
	PointSlots(group, true);
	m_pVoxelGrid->m_vOrigin = group.m_vWindowOrigin;
	OpenFences();

	for (ChunkUpdateGroup::Item& item : group.m_Items)
	{
		Chunk* pChunk = item.m_pChunk;
		if (item.m_eAction == CA_LOAD_ASYNC)
		{
			// A load that never started left no complete cells. The chunk stays unloaded, and
			// PopUpdateGroup gives its mark back.
			if (pChunk->m_Voxels.size() != pChunk->GetCellCount())
				continue;
			pChunk->LoadEntities();
			pChunk->m_bLoaded = true;
			pChunk->m_bFirstLoad = false;
		}
		else if (item.m_eAction == CA_RELOCATE)
		{
			pChunk->UpdateEntities();
			pChunk->m_vWindowSlot = item.m_vSlot;
		}
		if (bRepaintHere && item.m_eAction != CA_UNLOAD)
			WriteChunkColours(item, halves.GetWriteHalf());
	}

	// The flip comes after the colours are in place and together with the camera's new origin, so
	// that colours and origin describe the same window.
	halves.Flip();
	MoveCameraGridOrigin(group.m_vWindowOrigin);

	for (ChunkUpdateGroup::Item& item : group.m_Items)
	{
		if (item.m_eAction != CA_UNLOAD)
			continue;
		// The same flag that tracked loading now tracks unloading. If no job could start, the item
		// is closed at once, or state 3 would wait forever.
		item.m_bDone = false;
		item.m_pChunk->Unload(&item, [this](ChunkUpdateGroup::Item* pItem) { OnChunkUnloaded(pItem); });
		if (!item.m_pChunk->m_bUnloading)
			item.m_bDone = true;
	}
	group.m_iState = 3;
	group.m_bApplyStarted = false;
}

// Corrects the marks made at planning before the group goes: a chunk that did not load loses its
// mark and can be planned again, and one that is still loaded after its unload gets it back.
void ChunkSystem::PopUpdateGroup()
{
	ChunkUpdateGroup& group = m_UpdateGroups.front();
	for (const ChunkUpdateGroup::Item& item : group.m_Items)
	{
		Chunk* pChunk = item.m_pChunk;
		if (item.m_eAction == CA_LOAD_ASYNC && (!pChunk->m_bLoaded || pChunk->m_bUnloading))
			pChunk->m_bInWindow = false;
		else if (item.m_eAction == CA_UNLOAD && (pChunk->m_bLoaded || pChunk->m_bJobBusy))
			pChunk->m_bInWindow = true;
	}
	m_UpdateGroups.erase(m_UpdateGroups.begin());
}

bool ChunkSystem::IsSlotUsable(const glm::ivec2& slot) const
{
	// The signs are tested first, since a negative value cast to unsigned would turn into a huge
	// index.
	return slot.x >= 0 && slot.y >= 0 && uint32_t(slot.x) < m_pVoxelGrid->m_uiChunksX && uint32_t(slot.y) < m_pVoxelGrid->m_uiChunksZ;
}

// Builds the whole table first, then writes it to the grid. A named slot whose chunk lacks
// complete cells is set to null; unnamed slots are touched only when bClearOthers is set.
void ChunkSystem::PointSlots(const ChunkUpdateGroup& group, bool bClearOthers)
{
	const size_t uiSlots = m_pVoxelGrid->GetChunkSlotCount();
	const size_t uiCells = m_pVoxelGrid->GetChunkCellCount();
	std::vector<std::vector<Voxel>*> table(uiSlots, nullptr);
	std::vector<bool> named(uiSlots, false);
	for (const ChunkUpdateGroup::Item& item : group.m_Items)
	{
		if (item.m_eAction == CA_UNLOAD || !IsSlotUsable(item.m_vSlot))
			continue;
		// With three slots along x, slot (2, 1) is index 5.
		const size_t uiIndex = size_t(item.m_vSlot.y) * m_pVoxelGrid->m_uiChunksX + size_t(item.m_vSlot.x);
		named[uiIndex] = true;
		// Only a whole chunk of the grid's own chunk size may back a slot.
		std::vector<Voxel>* pCells = &item.m_pChunk->m_Voxels;
		if (pCells->size() == uiCells && item.m_pChunk->m_Voxels.size() == item.m_pChunk->GetCellCount())
			table[uiIndex] = pCells;
	}
	for (size_t i = 0; i < uiSlots; ++i)
	{
		if (named[i] || bClearOthers)
			m_pVoxelGrid->SetChunkSlot(i, table[i]);
	}
}

void ChunkSystem::CloseFences()
{
	m_GridFence.Close();
	PhysicsSystem* pPhysics = m_pWorld->m_pPhysicsSystem;
	IntegrityJob* pJob = pPhysics ? pPhysics->GetIntegrityJob() : nullptr;
	// Remembered so that OpenFences opens exactly the fence closed here; null when there is no
	// integrity job.
	m_pClosedIntegrityFence = pJob ? &pJob->m_GridFence : nullptr;
	if (m_pClosedIntegrityFence)
	{
		m_pClosedIntegrityFence->Close();
		// Islands found over the old window are applied while its cells are still where they were found.
		pPhysics->SyncIntegrityJob();
	}
}

void ChunkSystem::OpenFences()
{
	// Opened in the reverse order of closing.
	if (m_pClosedIntegrityFence)
		m_pClosedIntegrityFence->Open();
	m_pClosedIntegrityFence = nullptr;
	m_GridFence.Open();
}

void ChunkSystem::MoveCameraGridOrigin(const glm::vec3& origin)
{
	Camera* pCamera = m_pWorld->m_pMainCamera;
	if (!pCamera)
		return;
	// The origin is stored before the matrices are updated. The camera itself does not move: its
	// transform is given its own world matrix again.
	pCamera->m_vGridOrigin = origin;
	Transform* pTransform = pCamera->GetTransform();
	pTransform->SetMatrix(pTransform->m_WorldMatrix, false);
	pCamera->UpdateMatrices();
	pCamera->m_bProjectionChanged = true;
}

void ChunkSystem::WriteChunkColours(const ChunkUpdateGroup::Item& item, uint32_t* pTarget)
{
	// PaintChunk computes offsets from the physics grid's size, so a buffer with another cell
	// count is left untouched.
	if (GetHalves().GetCellCount() != m_pVoxelGrid->m_uiVoxelCount)
		return;
	PaintChunk(item, pTarget);
}

// Runs on worker threads as well as the main one, so it only reads the chunk and the grid size.
// Jobs of one group write to different slots and therefore do not overlap.
void ChunkSystem::PaintChunk(const ChunkUpdateGroup::Item& item, uint32_t* pTarget) const
{
	const Chunk* pChunk = item.m_pChunk;
	if (!pTarget || !pChunk || pChunk->m_Voxels.empty() || pChunk->m_Voxels.size() != pChunk->GetCellCount())
		return;
	if (item.m_vSlot.x < 0 || item.m_vSlot.y < 0)
		return;
	const glm::uvec3 grid = m_pVoxelGrid->m_Size;
	const glm::uvec3 size = pChunk->m_Size;
	const uint64_t uiStartX = uint64_t(item.m_vSlot.x) * size.x;
	const uint64_t uiStartZ = uint64_t(item.m_vSlot.y) * size.z;
	if (uiStartX >= grid.x || uiStartZ >= grid.z)
		return;
	// Bounded by both grids: a chunk taller or wider than the render grid writes only what fits.
	const uint32_t uiWidth = uint32_t(std::min<uint64_t>(size.x, grid.x - uiStartX));
	const uint32_t uiHeight = std::min(size.y, grid.y);
	const uint32_t uiDepth = uint32_t(std::min<uint64_t>(size.z, grid.z - uiStartZ));
	const Voxel* pCells = pChunk->m_Voxels.data();
	for (uint32_t z = 0; z < uiDepth; ++z)
	{
		for (uint32_t y = 0; y < uiHeight; ++y)
		{
			// The source steps by the chunk's dimensions and the target by the grid's; the two
			// differ whenever the grid holds more than one chunk.
			const Voxel* pRow = pCells + size_t(size.x) * (y + size_t(size.y) * z);
			uint32_t* pOut = pTarget + uiStartX + size_t(grid.x) * (y + size_t(grid.y) * (uiStartZ + z));
			for (uint32_t x = 0; x < uiWidth; ++x)
				pOut[x] = pRow[x].m_uiColor;
		}
	}
}

void ChunkSystem::OnChunkLoaded(ChunkUpdateGroup::Item* pItem)
{
	// Done means the job has ended, not that decoding worked: Load calls this after a corrupt
	// stream too.
	pItem->m_bDone = true;
	if (Logger* pLogger = LoggerOf(m_pWorld))
		pLogger->Log(LL_INFO, "ChunkSystem", "Chunk loaded at X: " + std::to_string(pItem->m_pChunk->m_vCoordinates.x) +
		                                          " Y: " + std::to_string(pItem->m_pChunk->m_vCoordinates.y));
}

void ChunkSystem::OnChunkUnloaded(ChunkUpdateGroup::Item* pItem)
{
	// The chunk still counts as loaded at this moment; Unload clears its flags right after this
	// call.
	pItem->m_bDone = true;
	if (Logger* pLogger = LoggerOf(m_pWorld))
		pLogger->Log(LL_INFO, "ChunkSystem", "Chunk unloaded at X: " + std::to_string(pItem->m_pChunk->m_vCoordinates.x) +
		                                            " Y: " + std::to_string(pItem->m_pChunk->m_vCoordinates.y));
}

void ChunkSystem::OnWorldResumed(World*)
{
	// Publishes the true state again, because pausing reported no repaint even if jobs were still
	// outstanding.
	PublishRepaintState(m_bRepainting);
	uint32_t* pTarget = GetHalves().GetWriteHalf();
	for (auto& [iKey, pChunk] : m_Chunks)
	{
		if (!pChunk->m_bLoaded)
			continue;
		// A throwaway item is enough, as PaintChunk reads only the chunk and the slot.
		ChunkUpdateGroup::Item item;
		item.m_pChunk = pChunk;
		item.m_vSlot = pChunk->m_vWindowSlot;
		WriteChunkColours(item, pTarget);
		pChunk->UpdateEntities();
	}
}

void ChunkSystem::ApplyGroundTexture(const std::string& sPath)
{
	if (sPath.empty())
		return;
	// Stays empty when the file cannot be loaded. It is still handed to the chunks, and
	// FillGroundLayer then falls back to its plain colour.
	ChunkGroundImage image;
	if (RenderContext* pContext = RenderContextOf(m_pWorld))
	{
		if (TextureData* pData = pContext->LoadImageFile(sPath))
		{
			if (pData->m_pPixels && pData->m_uiWidth > 0 && pData->m_uiHeight > 0)
			{
				image.m_uiWidth = pData->m_uiWidth;
				image.m_uiHeight = pData->m_uiHeight;
				image.m_Pixels.resize(size_t(image.m_uiWidth) * image.m_uiHeight);
				std::memcpy(image.m_Pixels.data(), pData->m_pPixels, image.m_Pixels.size() * sizeof(uint32_t));
			}
			// The pixels are released separately, after they have been copied, and before the
			// structure that points to them.
			if (pData->m_pPixels)
				TextureData::FreePixels(pData->m_pPixels);
			delete pData;
		}
	}
	for (auto& [iKey, pChunk] : m_Chunks)
	{
		pChunk->SetGroundImage(image);
		// Chunks without their cells keep the pending flag and are painted on their next load.
		if (pChunk->m_Voxels.size() == pChunk->GetCellCount())
			pChunk->FillGroundLayer();
	}
}
