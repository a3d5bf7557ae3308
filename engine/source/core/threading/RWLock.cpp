/*
 * Wraps a pthread read-write lock set up to favour writers, asserting that creating and taking it
 * succeed.
 */
#include "core/threading/RWLock.h"

#include <cassert>

RWLock::RWLock()
{
	pthread_rwlockattr_t attr;
	pthread_rwlockattr_init(&attr);
	// In glibc the plain PREFER_WRITER kind still favours readers; the NONRECURSIVE one makes new
	// readers wait.
	pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
	[[maybe_unused]] const int iResult = pthread_rwlock_init(&m_Lock, &attr);
	assert(iResult == 0);
	pthread_rwlockattr_destroy(&attr);
}

RWLock::~RWLock()
{
	pthread_rwlock_destroy(&m_Lock);
}

void RWLock::lock()
{
	[[maybe_unused]] const int iResult = pthread_rwlock_wrlock(&m_Lock);
	assert(iResult == 0);
}

void RWLock::unlock()
{
	pthread_rwlock_unlock(&m_Lock);
}

void RWLock::lock_shared()
{
	[[maybe_unused]] const int iResult = pthread_rwlock_rdlock(&m_Lock);
	assert(iResult == 0);
}

void RWLock::unlock_shared()
{
	pthread_rwlock_unlock(&m_Lock);
}
