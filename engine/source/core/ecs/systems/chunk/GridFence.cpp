/*
 * Counts readers under one mutex and condition variable; a close first raises the closing flag to
 * hold back new readers, then waits for the count to reach zero.
 */
#include "core/ecs/systems/chunk/GridFence.h"

#include <cassert>

void GridFence::EnterRead()
{
	std::unique_lock<std::mutex> lock(m_Mutex);
	m_Changed.wait(lock, [this] { return !m_bClosed && !m_bClosing; });
	++m_uiReaders;
}

void GridFence::LeaveRead()
{
	std::lock_guard<std::mutex> lock(m_Mutex);
	assert(m_uiReaders > 0);
	if (--m_uiReaders == 0)
		m_Changed.notify_all();
}

void GridFence::Close()
{
	std::unique_lock<std::mutex> lock(m_Mutex);
	assert(!m_bClosed && !m_bClosing);
	// Written atomically because ShouldYield reads it without the mutex; raised before the wait so
	// that newly arriving readers cannot keep the count above zero.
	__atomic_store_n(&m_bClosing, true, __ATOMIC_RELEASE);
	m_Changed.wait(lock, [this] { return m_uiReaders == 0; });
	m_bClosed = true;
	__atomic_store_n(&m_bClosing, false, __ATOMIC_RELEASE);
	++m_uiCloseCount;
}

void GridFence::Open()
{
	{
		std::lock_guard<std::mutex> lock(m_Mutex);
		assert(m_bClosed);
		m_bClosed = false;
	}
	m_Changed.notify_all();
}

bool GridFence::IsClosed() const
{
	std::lock_guard<std::mutex> lock(m_Mutex);
	return m_bClosed;
}

uint64_t GridFence::GetCloseCount() const
{
	std::lock_guard<std::mutex> lock(m_Mutex);
	return m_uiCloseCount;
}
