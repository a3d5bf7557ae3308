/*
 * Checks that a delegate calls its listeners in the order they subscribed and that changes made
 * while it broadcasts wait for the next broadcast. A subscriber is identified by an address, so
 * the tests use plain local ints as keys, and the listeners write to a Recorder whose list shows
 * who ran and in what order.
 */
#include "core/Delegate.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Recorder
{
	std::vector<std::string> calls;
};
} // namespace

TEST(Delegate, BroadcastWithoutListenersDoesNothing)
{
	Delegate<void(int)> event;
	event.Broadcast(3);
	EXPECT_EQ(event.GetListenerCount(), 0u);
}

TEST(Delegate, KeyIsFnv1aOfTheAddressBytes)
{
	// The hash of address 0 is the basis run through eight zero bytes.
	uint64_t h = 0xcbf29ce484222325ull;
	// XOR with a zero byte changes nothing, so only the multiplication of each round is left.
	for (int i = 0; i < 8; ++i)
		h *= 0x100000001b3ull;
	EXPECT_EQ(tes::detail::HashSubscriber(nullptr), h);
	int a = 0, b = 0;
	EXPECT_NE(tes::detail::HashSubscriber(&a), tes::detail::HashSubscriber(&b));
}

TEST(Delegate, OrderAndUnsubscribeRemoveFirstMatchOnly)
{
	Delegate<void(int)> event;
	Recorder rec;
	int a = 0, b = 0, c = 0;
	event.Subscribe(&a, [&](int v) { rec.calls.push_back("a1:" + std::to_string(v)); });
	event.Subscribe(&b, [&](int v) { rec.calls.push_back("b:" + std::to_string(v)); });
	event.Subscribe(&a, [&](int v) { rec.calls.push_back("a2:" + std::to_string(v)); });
	event.Subscribe(&c, [&](int v) { rec.calls.push_back("c:" + std::to_string(v)); });

	// One address may hold several subscriptions; each call removes just one, so a2 stays.
	event.Unsubscribe(&a); // the earlier subscription of a goes
	event.Unsubscribe(&rec); // never subscribed: nothing changes
	event.Broadcast(1);
	EXPECT_EQ(rec.calls, (std::vector<std::string>{"b:1", "a2:1", "c:1"}));

	rec.calls.clear();
	event.Unsubscribe(&b); // removal from the middle keeps the order
	event.Broadcast(2);
	EXPECT_EQ(rec.calls, (std::vector<std::string>{"a2:2", "c:2"}));
}

TEST(Delegate, ChangesDuringBroadcastTakeEffectNextTime)
{
	Delegate<void()> event;
	Recorder rec;
	int first = 0, second = 0, late = 0;
	event.Subscribe(&first, [&] {
		rec.calls.push_back("first");
		event.Unsubscribe(&second);
		event.Subscribe(&late, [&] { rec.calls.push_back("late"); });
	});
	event.Subscribe(&second, [&] { rec.calls.push_back("second"); });

	event.Broadcast();
	// "second" still runs although it was removed before its turn, and "late" has to wait.
	EXPECT_EQ(rec.calls, (std::vector<std::string>{"first", "second"}));

	rec.calls.clear();
	event.Unsubscribe(&first);
	event.Broadcast();
	EXPECT_EQ(rec.calls, (std::vector<std::string>{"late"}));
}
