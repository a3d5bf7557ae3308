#pragma once
// ComponentPool<T>: storage for the components of one type that systems walk every step over many entities
// (crowd agents, bodies, colliders, transforms). Objects of exactly sizeof(T) bytes come from large blocks, so
// components made one after another lie next to each other and a walk over them reads memory in order; any
// other size (a subclass) goes to the global heap.
//
// Contract:
// - A class opts in with TES_POOLED_COMPONENT(Class) in its public section: its operator new and delete then
//   route here. Entity::AddComponent allocates through the class's operator new, so both ways of building a
//   component (AddComponent and plain new, as reflection does) meet the matching delete.
// - Freed slots are reused (last freed first); blocks are kept until the process ends and never shrink, so the
//   pool holds at most the largest number of live objects seen at once.
// - Thread-safe: components are built on loader threads too.
// - Sanitizer builds use the global heap for every object, so that use-after-free and leaks stay visible.
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TES_COMPONENT_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TES_COMPONENT_POOL_DISABLED 1
#endif
#endif

namespace tes
{
template <typename T>
class ComponentPool
{
public:
	static void* Allocate(std::size_t uiSize)
	{
#ifdef TES_COMPONENT_POOL_DISABLED
		return ::operator new(uiSize);
#else
		if (uiSize != sizeof(T))
			return ::operator new(uiSize);
		return Instance().Take();
#endif
	}

	static void Free(void* pStorage, std::size_t uiSize)
	{
		if (!pStorage)
			return;
#ifdef TES_COMPONENT_POOL_DISABLED
		::operator delete(pStorage);
#else
		if (uiSize != sizeof(T))
			::operator delete(pStorage);
		else
			Instance().Give(pStorage);
#endif
	}

private:
	static constexpr std::size_t kSlotSize =
		(sizeof(T) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
	static constexpr std::size_t kSlotsPerBlock = 1024;
	static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned components need their own allocation");

	struct FreeSlot
	{
		FreeSlot* m_pNext;
	};

	// Never destroyed: components may be deleted during static destruction.
	static ComponentPool& Instance()
	{
		static ComponentPool* s_pPool = new ComponentPool();
		return *s_pPool;
	}

	void* Take()
	{
		std::lock_guard<std::mutex> lock(m_Mutex);
		if (m_pFree)
		{
			FreeSlot* pSlot = m_pFree;
			m_pFree = pSlot->m_pNext;
			return pSlot;
		}
		if (m_pNext == m_pEnd)
		{
			m_Blocks.push_back(
				std::make_unique<std::max_align_t[]>(kSlotSize * kSlotsPerBlock / sizeof(std::max_align_t)));
			m_pNext = reinterpret_cast<std::byte*>(m_Blocks.back().get());
			m_pEnd = m_pNext + kSlotSize * kSlotsPerBlock;
		}
		void* pSlot = m_pNext;
		m_pNext += kSlotSize;
		return pSlot;
	}

	void Give(void* pStorage)
	{
		std::lock_guard<std::mutex> lock(m_Mutex);
		FreeSlot* pSlot = static_cast<FreeSlot*>(pStorage);
		pSlot->m_pNext = m_pFree;
		m_pFree = pSlot;
	}

	std::mutex m_Mutex;
	std::vector<std::unique_ptr<std::max_align_t[]>> m_Blocks;
	std::byte* m_pNext = nullptr;
	std::byte* m_pEnd = nullptr;
	FreeSlot* m_pFree = nullptr;
};
} // namespace tes

// Routes the class's allocations through its pool (see the contract above).
#define TES_POOLED_COMPONENT(Class)                                                                                    \
	static void* operator new(std::size_t uiSize)                                                                      \
	{                                                                                                                  \
		return ::tes::ComponentPool<Class>::Allocate(uiSize);                                                          \
	}                                                                                                                  \
	static void operator delete(void* pStorage, std::size_t uiSize)                                                    \
	{                                                                                                                  \
		::tes::ComponentPool<Class>::Free(pStorage, uiSize);                                                           \
	}
