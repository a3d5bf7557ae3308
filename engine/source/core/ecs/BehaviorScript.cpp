/*
 * Queues heap-allocated one-off calls and, on destruction, deletes every record still held in
 * either list without invoking it.
 */
#include "core/ecs/BehaviorScript.h"

BehaviorScript::~BehaviorScript()
{
	for (DelayedCall* pCall : m_DelayedCalls)
		delete pCall;
	for (RepeatingCall* pCall : m_RepeatingCalls)
		delete pCall;
}

void BehaviorScript::InvokeDelayed(std::function<void()> callback, double dDelaySeconds)
{
	m_DelayedCalls.push_back(new DelayedCall(std::move(callback), dDelaySeconds));
}
