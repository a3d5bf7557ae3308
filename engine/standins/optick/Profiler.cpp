/*
 * Counts frames and scoped events in atomics, and keeps thread names and per-category totals
 * behind one mutex. A scoped event raises its counts when constructed and lowers only the open
 * count when destroyed. Readers get copies, so they hold no lock afterwards.
 */
#include "optick/Profiler.h"

#include <atomic>
#include <map>
#include <mutex>

namespace prof
{
namespace
{
std::atomic<uint64_t> s_uiFrames{0};
std::atomic<uint64_t> s_uiEvents{0};
std::atomic<uint64_t> s_uiOpenEvents{0};

struct Names
{
	std::mutex mutex;
	std::vector<std::string> threads;
	std::map<std::string, uint64_t> categories;
};

Names& GetNames()
{
	static Names s_Names;
	return s_Names;
}
} // namespace

void BeginFrame(const char*) { s_uiFrames.fetch_add(1, std::memory_order_relaxed); }

void RegisterThread(const char* pName)
{
	Names& names = GetNames();
	std::lock_guard<std::mutex> lock(names.mutex);
	names.threads.emplace_back(pName ? pName : "");
}

Counters GetCounters()
{
	// The three loads are separate, so under load the values may come from slightly different
	// moments.
	Counters counters;
	counters.uiFrames = s_uiFrames.load();
	counters.uiEvents = s_uiEvents.load();
	counters.uiOpenEvents = s_uiOpenEvents.load();
	return counters;
}

std::vector<std::string> GetRegisteredThreads()
{
	Names& names = GetNames();
	std::lock_guard<std::mutex> lock(names.mutex);
	return names.threads;
}

uint64_t GetCategoryEventCount(const std::string& sCategory)
{
	Names& names = GetNames();
	std::lock_guard<std::mutex> lock(names.mutex);
	// A find, unlike operator[], adds no entry for an unknown category.
	const auto it = names.categories.find(sCategory);
	return it == names.categories.end() ? 0 : it->second;
}

void Reset()
{
	// The open-event count is left alone: scopes still running will decrement it later, and from
	// zero the unsigned value would wrap.
	s_uiFrames = 0;
	s_uiEvents = 0;
	Names& names = GetNames();
	std::lock_guard<std::mutex> lock(names.mutex);
	names.threads.clear();
	names.categories.clear();
}

ScopedEvent::ScopedEvent(const char*, const char* pCategory)
{
	s_uiEvents.fetch_add(1, std::memory_order_relaxed);
	s_uiOpenEvents.fetch_add(1, std::memory_order_relaxed);
	if (pCategory != nullptr)
	{
		Names& names = GetNames();
		std::lock_guard<std::mutex> lock(names.mutex);
		++names.categories[pCategory];
	}
}

ScopedEvent::~ScopedEvent() { s_uiOpenEvents.fetch_sub(1, std::memory_order_relaxed); }
} // namespace prof
