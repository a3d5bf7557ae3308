#pragma once
// A small in-process profiler recorder: counts frames and scoped events and keeps the names of registered
// threads. Thread-safe; cheap enough to leave on in every build.
#include <cstdint>
#include <string>
#include <vector>

namespace prof
{
struct Counters
{
	uint64_t uiFrames = 0;
	uint64_t uiEvents = 0;
	uint64_t uiOpenEvents = 0;
};

void BeginFrame(const char* pThreadName);
void RegisterThread(const char* pName);
Counters GetCounters();
std::vector<std::string> GetRegisteredThreads();
// Events seen under a category ("Input", "Rendering", ...).
uint64_t GetCategoryEventCount(const std::string& sCategory);
void Reset();

class ScopedEvent
{
public:
	ScopedEvent(const char* pName, const char* pCategory);
	~ScopedEvent();
	ScopedEvent(const ScopedEvent&) = delete;
	ScopedEvent& operator=(const ScopedEvent&) = delete;
};
} // namespace prof

#define TES_PROFILE_CONCAT_INNER(a, b) a##b
#define TES_PROFILE_CONCAT(a, b) TES_PROFILE_CONCAT_INNER(a, b)
// One frame of the named thread.
#define TES_PROFILE_FRAME(name) ::prof::BeginFrame(name)
// A scoped event named after the enclosing function, under a category.
#define TES_PROFILE_EVENT(category) \
	::prof::ScopedEvent TES_PROFILE_CONCAT(tesProfileEvent, __LINE__)(__PRETTY_FUNCTION__, category)
#define TES_PROFILE_THREAD(name) ::prof::RegisterThread(name)
