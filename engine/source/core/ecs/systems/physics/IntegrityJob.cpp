/*
 * Turns input messages into single start cells on a work queue and flood-fills from each until it
 * proves grounded or ends as an island. Execute loops over RunOnce, which handles at most one
 * message and one start per pass. m_Grounded and m_Reported carry results between fills and are
 * dropped when a new message arrives or the grid window has moved.
 */
#include "core/ecs/systems/physics/IntegrityJob.h"

#include "core/ecs/systems/physics/VoxelGrid.h"

#include <algorithm>
#include <chrono>

IntegrityJob::~IntegrityJob()
{
	m_OnDeleted.Broadcast(this);
}

void IntegrityJob::Stop()
{
	m_bStop.exchange(true);
}

void IntegrityJob::OnFinished()
{
	m_OnFinished.Broadcast(this);
}

void IntegrityJob::Execute()
{
	while (m_pGrid && !m_bStop.load())
	{
		if (RunOnce())
			continue;
		// Idle: wait up to 10 ms for the next message instead of sleeping blind, so a blast is seen at once.
		std::vector<IntegrityPosition> message;
		if (m_InputQueue.wait_dequeue_timed(message, std::chrono::milliseconds(10)))
			TakeMessage(message);
	}
}

void IntegrityJob::TakeMessage(std::vector<IntegrityPosition>& message)
{
	// std::unique drops only adjacent duplicates, so the sort must come first.
	std::sort(message.begin(), message.end(),
	          [](const IntegrityPosition& a, const IntegrityPosition& b) { return a.Packed() < b.Packed(); });
	message.erase(std::unique(message.begin(), message.end(),
	                          [](const IntegrityPosition& a, const IntegrityPosition& b) { return a.Packed() == b.Packed(); }),
	              message.end());
	// The terrain may have changed since the last message, so a cell once known as grounded may
	// have lost its support.
	m_Grounded.clear();
	m_Reported.clear();
	m_WorkQueue.enqueue_bulk(message.data(), message.size());
	// Raised before the message count, so a thread that sees the message counted also sees its
	// starts counted.
	m_uiQueuedCount.fetch_add(message.size());
	m_uiMessageCount.fetch_add(1);
}

bool IntegrityJob::RunOnce()
{
	if (!m_pGrid || m_bStop.load())
		return false;
	bool bWorked = false;
	std::vector<IntegrityPosition> message;
	if (m_InputQueue.try_dequeue(message))
	{
		TakeMessage(message);
		bWorked = true;
	}
	IntegrityPosition position;
	if (m_WorkQueue.try_dequeue(position))
	{
		{
			GridFence::ReadScope scope(m_GridFence);
			const uint64_t uiCloseCount = m_GridFence.GetCloseCount();
			if (uiCloseCount != m_uiSeenCloseCount)
			{
				// Cells known from before the window moved name other cells now.
				m_Grounded.clear();
				m_Reported.clear();
				m_uiSeenCloseCount = uiCloseCount;
			}
			FloodFill(position);
		}
		// A yielded start is not counted as finished, which keeps the fill count behind the queued
		// count until it has been redone.
		if (m_bYielded)
			// The window is moving: the same start is filled again over the new slots.
			m_WorkQueue.enqueue(position);
		else
			m_uiFillCount.fetch_add(1);
		bWorked = true;
	}
	return bWorked;
}

void IntegrityJob::FloodFill(const IntegrityPosition& start)
{
	// Reset before the early return below, or a skipped start would inherit the flag of an earlier
	// fill and be queued again.
	m_bYielded = false;
	const uint64_t uiStartKey = start.Packed();
	if (m_Grounded.count(uiStartKey) || m_Reported.count(uiStartKey))
		return;

	m_Visited.clear();
	m_Stack.clear();
	m_Stack.push_back(start);
	bool bGrounded = false;
	while (!m_Stack.empty() && !m_bStop.load(std::memory_order_relaxed))
	{
		if (m_GridFence.ShouldYield())
		{
			m_bYielded = true;
			return;
		}
		const IntegrityPosition pos = m_Stack.back();
		m_Stack.pop_back();
		const uint64_t uiKey = pos.Packed();
		// Cells are marked when popped, not when pushed, so several neighbours may have pushed the
		// same one.
		if (m_Visited.count(uiKey))
			continue;
		const Voxel* pVoxel = m_pGrid->GetVoxel(pos.x, pos.y, pos.z);
		const bool bSolid = pVoxel && pVoxel->IsActive();
		if (!bSolid)
			continue;
		if (pos.y == 1 || m_Grounded.count(uiKey))
		{
			bGrounded = true;
			break;
		}
		if (m_Reported.count(uiKey))
			// Touches an island this message already reported: the same island, reported once.
			return;
		m_Visited.insert(uiKey);
		// The stack pops the last push first, so pushing the layer below last makes the fill dive
		// downwards and find the ground early.
		for (int dy = 1; dy >= -1; --dy)
		{
			for (int dx = -1; dx <= 1; ++dx)
			{
				for (int dz = -1; dz <= 1; ++dz)
				{
					if (dx == 0 && dy == 0 && dz == 0)
						continue;
					// Positions wrap at 0 and 65535; the wrapped ones lie outside every grid and read as missing.
					IntegrityPosition next{static_cast<uint16_t>(pos.z + dz), static_cast<uint16_t>(pos.y + dy),
					                       static_cast<uint16_t>(pos.x + dx), 0};
					const Voxel* pNext = m_pGrid->GetVoxel(next.x, next.y, next.z);
					if (pNext && pNext->IsActive())
						m_Stack.push_back(next);
				}
			}
		}
	}
	// A stop leaves the fill half done, and its partial set must not pass for an island.
	if (m_bStop.load())
		return;
	if (bGrounded)
	{
		// Everything visited is connected to the grounded cell, so later starts that touch any of
		// it can end at once.
		m_Grounded.insert(m_Visited.begin(), m_Visited.end());
		return;
	}
	if (m_Visited.empty())
		return;
	std::vector<IntegrityPosition> island;
	island.reserve(m_Visited.size());
	// Undoes Packed: z sits in bits 0 to 15, y in 16 to 31 and x in 32 to 47, so z 5, y 2, x 1 is
	// 5 + 131072 + 4294967296.
	for (uint64_t uiKey : m_Visited)
		island.push_back(IntegrityPosition{static_cast<uint16_t>(uiKey & 0xffff), static_cast<uint16_t>((uiKey >> 16) & 0xffff),
		                                   static_cast<uint16_t>((uiKey >> 32) & 0xffff), 0});
	std::sort(island.begin(), island.end(),
	          [](const IntegrityPosition& a, const IntegrityPosition& b) { return a.Packed() < b.Packed(); });
	m_Reported.insert(m_Visited.begin(), m_Visited.end());
	m_OutputQueue.enqueue(std::move(island));
}
