#pragma once
// GridJobGate: how a navigation grid's jobs learn that the grid is gone, and how the grid's destructor waits for
// the jobs still working on it.
//
// Contract:
// - Shared (std::shared_ptr) by the grid and every job it queues, so it outlives both.
// - A job's work holds a GridJobScope while it touches the grid; entering fails once the gate is closed, and a
//   failed entry means: skip the work.
// - Close runs on the main thread (the grid's destructor) and returns only when no job is inside, so the grid
//   may be freed right after. Completions run on the main thread and check IsOpen before touching the grid.
#include <condition_variable>
#include <mutex>

namespace pathfinding
{
class GridJobGate
{
public:
	bool Enter()
	{
		std::lock_guard<std::mutex> lock(m_Mutex);
		if (m_bClosed)
			return false;
		++m_iInside;
		return true;
	}

	void Leave()
	{
		std::lock_guard<std::mutex> lock(m_Mutex);
		--m_iInside;
		m_Changed.notify_all();
	}

	// Every job not yet inside skips its work and its completion; the ones inside are waited for.
	void Close()
	{
		std::unique_lock<std::mutex> lock(m_Mutex);
		m_bClosed = true;
		m_Changed.wait(lock, [this] { return m_iInside == 0; });
	}

	bool IsOpen() const
	{
		std::lock_guard<std::mutex> lock(m_Mutex);
		return !m_bClosed;
	}

private:
	mutable std::mutex m_Mutex;
	std::condition_variable m_Changed;
	int m_iInside = 0;
	bool m_bClosed = false;
};

// Holds a job inside the gate for one scope.
class GridJobScope
{
public:
	explicit GridJobScope(GridJobGate& gate) : m_Gate(gate), m_bEntered(gate.Enter()) {}
	~GridJobScope()
	{
		if (m_bEntered)
			m_Gate.Leave();
	}
	GridJobScope(const GridJobScope&) = delete;
	GridJobScope& operator=(const GridJobScope&) = delete;

	bool Entered() const { return m_bEntered; }

private:
	GridJobGate& m_Gate;
	bool m_bEntered;
};
} // namespace pathfinding
