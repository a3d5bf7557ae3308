#pragma once
// Delegate: the engine's one event type.
//
// Contract:
// - Listeners are kept in subscription order; the same subscriber may subscribe several times.
// - A subscriber is identified by the 64-bit FNV-1a hash of its address (the address itself is not kept).
// - Unsubscribe(address) removes the first listener whose key matches, and only that one.
// - Broadcast calls a copy of the listener list, so callbacks may subscribe or unsubscribe freely:
//   a listener removed during a broadcast is still called in it, one added is first called by the next.
// - Main thread only; no locking.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tes::detail
{
// FNV-1a over the 8 bytes of the address, least significant byte first.
inline uint64_t HashSubscriber(const void* pSubscriber)
{
	uint64_t uiAddress = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pSubscriber));
	uint64_t uiHash = 0xcbf29ce484222325ull;
	for (int i = 0; i < 8; ++i)
	{
		uiHash ^= (uiAddress >> (8 * i)) & 0xffu;
		uiHash *= 0x100000001b3ull;
	}
	return uiHash;
}
} // namespace tes::detail

template <typename Signature>
class Delegate;

template <typename... Args>
class Delegate<void(Args...)>
{
public:
	using Callback = std::function<void(Args...)>;

	struct Listener
	{
		Listener(Callback&& callback, const void* pSubscriber)
			: m_Callback(std::move(callback)), m_uiKey(tes::detail::HashSubscriber(pSubscriber))
		{
		}
		template <typename F>
		Listener(F&& callable, const void* pSubscriber)
			: m_Callback(std::forward<F>(callable)), m_uiKey(tes::detail::HashSubscriber(pSubscriber))
		{
		}

		Callback m_Callback;
		uint64_t m_uiKey;
	};

	void Subscribe(Listener&& listener) { m_Listeners.push_back(std::move(listener)); }

	// Convenience: subscribe a callable under the subscriber's address.
	template <typename F>
	void Subscribe(const void* pSubscriber, F&& callable)
	{
		m_Listeners.emplace_back(Callback(std::forward<F>(callable)), pSubscriber);
	}

	void Unsubscribe(const void* pSubscriber)
	{
		const uint64_t uiKey = tes::detail::HashSubscriber(pSubscriber);
		for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it)
		{
			if (it->m_uiKey == uiKey)
			{
				m_Listeners.erase(it);
				return;
			}
		}
	}

	void Broadcast(Args... args) const
	{
		if (m_Listeners.empty())
			return;
		const std::vector<Listener> listeners = m_Listeners;
		for (const Listener& listener : listeners)
		{
			if (listener.m_Callback)
				listener.m_Callback(args...);
		}
	}

	size_t GetListenerCount() const { return m_Listeners.size(); }

	std::vector<Listener> m_Listeners;
};
