#pragma once
// GridFence: keeps worker readers of the voxel grid out of it while the main thread repoints its chunk slots.
//
// The chunk system swaps the grid's slots and frees the cells of chunks that leave the window. A worker that
// reads cells (the physics integrity fill, navigation chunk builds, line-of-sight tests) holds a ReadScope for
// the whole of one consistent read; the chunk system closes the fence around every slot change.
//
// Contract:
// - ReadScope (worker): waits while the fence is closed, then holds the fence open until it is destroyed.
//   Every cell pointer taken inside a scope is dead once the scope ends; keep none across scopes.
// - ShouldYield (worker, inside a scope): true while the main thread waits to close. Long reads check it and
//   leave their scope early (and retry later) so that a window change never waits for a whole fill.
// - Close (main thread): blocks new scopes, waits until every open scope has ended, and returns. Open ends it.
//   Close and Open pair up on one thread; a closed fence is never closed again.
// - Safe with any number of readers; scopes do not nest on one thread while the fence may close.
#include <condition_variable>
#include <cstdint>
#include <mutex>

class GridFence
{
public:
	class ReadScope
	{
	public:
		explicit ReadScope(GridFence& fence) : m_Fence(fence) { m_Fence.EnterRead(); }
		~ReadScope() { m_Fence.LeaveRead(); }
		ReadScope(const ReadScope&) = delete;
		ReadScope& operator=(const ReadScope&) = delete;

	private:
		GridFence& m_Fence;
	};

	bool ShouldYield() const { return __atomic_load_n(&m_bClosing, __ATOMIC_ACQUIRE); }

	void Close();
	void Open();
	bool IsClosed() const;
	// Times Close has returned; lets readers see that the grid moved under a scope they left.
	uint64_t GetCloseCount() const;

private:
	void EnterRead();
	void LeaveRead();

	mutable std::mutex m_Mutex;
	std::condition_variable m_Changed;
	uint32_t m_uiReaders = 0;
	uint64_t m_uiCloseCount = 0;
	bool m_bClosed = false;
	bool m_bClosing = false;
};
