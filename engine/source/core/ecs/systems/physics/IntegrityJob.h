#pragma once
// IntegrityJob: the long-running physics-worker job that finds pieces of terrain no longer resting on the ground.
//
// Contract:
// - The main thread pushes lists of start positions on m_InputQueue (one whole vector per message); the job
//   flood-fills from each start through solid cells (edges and corners count) and pushes every island that
//   reaches no solid cell at height 1 on m_OutputQueue, sorted by packed value. Single producer, single consumer
//   each way: only the main thread pushes input and pops output.
// - The grid is read without locks: a cell's solid flag through Voxel::IsActive, so each read is a snapshot of
//   that moment and islands may be stale; the consumer skips cells that are already empty.
// - Stop (any thread, any number of times, also before Execute began) ends Execute within one fill step or one
//   10 ms idle wait. A stopped fill reports nothing.
// - Each fill reads the grid inside a ReadScope of m_GridFence. The chunk system closes that fence before it
//   repoints or frees chunk cells: a fill in progress then gives up at its next step, its start is queued again
//   and filled afresh once the fence opens, so no fill ever spans a window change.
// - OnFinished runs on the main thread and broadcasts m_OnFinished. m_OnDeleted fires from the destructor
//   (on the main thread, also when the job manager deletes the job unrun), so its owner can forget it.
#include "core/Delegate.h"
#include "core/ecs/systems/chunk/GridFence.h"
#include "core/threading/Job.h"

#include <concurrentqueue.h>

// The reader-writer queue hands messages over with relaxed atomics and standalone fences, which
// ThreadSanitizer does not model. The queue annotates its fences for it, but only where the compiler has
// __has_feature (clang); with GCC's -fsanitize=thread the annotations are switched on here.
#if defined(__SANITIZE_THREAD__) && !defined(AE_TSAN_ANNOTATE_RELEASE)
namespace tes::detail
{
inline int g_iQueueFenceSync;
}
extern "C" void AnnotateHappensBefore(const char*, int, void*);
extern "C" void AnnotateHappensAfter(const char*, int, void*);
#define AE_TSAN_ANNOTATE_RELEASE() AnnotateHappensBefore(__FILE__, __LINE__, static_cast<void*>(&::tes::detail::g_iQueueFenceSync))
#define AE_TSAN_ANNOTATE_ACQUIRE() AnnotateHappensAfter(__FILE__, __LINE__, static_cast<void*>(&::tes::detail::g_iQueueFenceSync))
#endif
#include <readerwriterqueue.h>

#include <atomic>
#include <cstdint>
#include <unordered_set>
#include <vector>

class VoxelGrid;

struct IntegrityPosition
{
	uint16_t z;
	uint16_t y;
	uint16_t x;
	uint16_t w;

	uint64_t Packed() const { return z + (static_cast<uint64_t>(y) << 16) + (static_cast<uint64_t>(x) << 32); }
};
static_assert(sizeof(IntegrityPosition) == 8);

class IntegrityJob : public Job
{
public:
	explicit IntegrityJob(VoxelGrid* pGrid) : m_pGrid(pGrid) {}
	~IntegrityJob() override;

	void Execute() override;
	void OnFinished() override;
	void Stop() override;

	// One pass of Execute's loop: takes one input message, else fills from one queued start. False when
	// there was nothing to do. Tests drive it directly when no worker runs the job.
	bool RunOnce();
	void FloodFill(const IntegrityPosition& start);
	bool IsStopRequested() const { return m_bStop.load(); }
	// Progress counters, readable from any thread: input messages taken, start positions they queued (after
	// dedupe) and starts finished (filled or skipped). All starts are done when the last two agree.
	uint64_t GetMessageCount() const { return m_uiMessageCount.load(); }
	uint64_t GetQueuedCount() const { return m_uiQueuedCount.load(); }
	uint64_t GetFillCount() const { return m_uiFillCount.load(); }

	Delegate<void(IntegrityJob*)> m_OnFinished;
	Delegate<void(IntegrityJob*)> m_OnDeleted;
	std::atomic<bool> m_bStop{false};
	VoxelGrid* m_pGrid = nullptr;
	// Closed by the chunk system around every change of the grid's chunk slots.
	GridFence m_GridFence;
	moodycamel::ConcurrentQueue<IntegrityPosition> m_WorkQueue;
	moodycamel::BlockingReaderWriterQueue<std::vector<IntegrityPosition>> m_InputQueue;
	moodycamel::ReaderWriterQueue<std::vector<IntegrityPosition>> m_OutputQueue;

private:
	void TakeMessage(std::vector<IntegrityPosition>& message);

	std::atomic<uint64_t> m_uiMessageCount{0};
	std::atomic<uint64_t> m_uiQueuedCount{0};
	std::atomic<uint64_t> m_uiFillCount{0};
	// Per input message: cells already known to rest on the ground, and cells already reported as an island.
	// A later start of the same message that reaches either needs no fill of its own.
	std::unordered_set<uint64_t> m_Grounded;
	std::unordered_set<uint64_t> m_Reported;
	std::unordered_set<uint64_t> m_Visited;
	std::vector<IntegrityPosition> m_Stack;
	// Set by FloodFill when it gave up for a closing fence; its start was queued again.
	bool m_bYielded = false;
	uint64_t m_uiSeenCloseCount = 0;
};
