#pragma once
// RWLock: a reader-writer lock that prefers writers.
//
// Contract:
// - While a writer waits, new readers wait too, so a writer is never starved by readers that take the lock
//   back to back (the default glibc rwlock prefers readers and can keep a writer out indefinitely).
// - Not recursive: a thread must not take it shared twice, nor exclusively while holding it.
// - Method names follow the standard Lockable and SharedLockable forms, so std::unique_lock and
//   std::shared_lock work with it.
#include <pthread.h>

class RWLock
{
public:
	RWLock();
	~RWLock();

	RWLock(const RWLock&) = delete;
	RWLock& operator=(const RWLock&) = delete;

	void lock();
	void unlock();
	void lock_shared();
	void unlock_shared();

private:
	pthread_rwlock_t m_Lock;
};
