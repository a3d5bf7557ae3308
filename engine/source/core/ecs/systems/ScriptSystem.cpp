/*
 * Runs a world's behaviour scripts and wires them to their entity's collider. The four tick
 * methods all go through ForEachActiveScript, which hands the enabled scripts to a small lambda;
 * Tick also advances the script's repeating and delayed calls. Register and Unregister mirror each
 * other around the collider's events. They share m_iPassDepth and m_bHasHoles with the pass, so
 * that a script removed from inside a callback does not shift the vector being walked.
 */
#include "core/ecs/systems/ScriptSystem.h"

#include "core/ecs/BehaviorScript.h"
#include "core/ecs/Entity.h"
#include "core/ecs/systems/physics/Collider.h"

#include <algorithm>

bool ScriptSystem::CanProcess(Component* pComponent)
{
	return dynamic_cast<BehaviorScript*>(pComponent) != nullptr;
}

void ScriptSystem::Register(Component* pComponent)
{
	// The cast is unchecked, so the component must have passed CanProcess first.
	BehaviorScript* pScript = static_cast<BehaviorScript*>(pComponent);
	m_Scripts.push_back(pScript);
	// The batch being registered is already active, so a collider activated in the same frame is found.
	if (Collider* pCollider = FindActiveCollider(*pScript))
	{
		// The script pointer doubles as the subscription key: Unregister takes off all four
		// listeners with it. The lambdas hold it raw, so they must not outlive the script.
		pCollider->m_OnCollisionEnter.Subscribe(pScript,
			[pScript](Collider* pOther, const Manifold& manifold) { pScript->OnCollisionEnter(pOther, manifold); });
		pCollider->m_OnCollisionStay.Subscribe(pScript,
			[pScript](Collider* pOther, const Manifold& manifold) { pScript->OnCollisionStay(pOther, manifold); });
		pCollider->m_OnCollisionExit.Subscribe(pScript,
			[pScript](Collider* pOther, const Manifold& manifold) { pScript->OnCollisionExit(pOther, manifold); });
		pCollider->m_OnVoxelCollision.Subscribe(pScript, [pScript](Voxel** ppVoxels, unsigned uiCount, bool& bHandled) {
			pScript->OnVoxelCollision(ppVoxels, uiCount, bHandled);
		});
	}
}

Collider* ScriptSystem::FindActiveCollider(const BehaviorScript& script)
{
	const Entity* pOwner = script.GetOwner();
	if (!pOwner)
		return nullptr;
	for (Component* pComponent : pOwner->m_Components)
	{
		if (Collider* pCollider = dynamic_cast<Collider*>(pComponent))
			return pCollider;
	}
	return nullptr;
}

void ScriptSystem::Unregister(Component* pComponent)
{
	BehaviorScript* pScript = static_cast<BehaviorScript*>(pComponent);
	auto it = std::find(m_Scripts.begin(), m_Scripts.end(), pScript);
	if (it == m_Scripts.end())
		return;
	// A script removed on its own leaves its collider behind: take its listeners off, or the collider would call
	// a deleted script. A collider removed earlier is no longer active and took its listeners with it.
	if (Collider* pCollider = FindActiveCollider(*pScript))
	{
		pCollider->m_OnCollisionEnter.Unsubscribe(pScript);
		pCollider->m_OnCollisionStay.Unsubscribe(pScript);
		pCollider->m_OnCollisionExit.Unsubscribe(pScript);
		pCollider->m_OnVoxelCollision.Unsubscribe(pScript);
	}
	// Erasing during a pass would move the later scripts down one index and the running loop would
	// miss one. A null keeps the indices still.
	if (m_iPassDepth > 0)
	{
		*it = nullptr;
		m_bHasHoles = true;
	}
	else
	{
		m_Scripts.erase(it);
	}
}

namespace
{
inline bool IsActive(const BehaviorScript& script)
{
	return script.m_bEnabled && script.GetOwner()->IsEnabled(true);
}
} // namespace

template <typename F>
void ScriptSystem::ForEachActiveScript(F&& visit)
{
	++m_iPassDepth;
	// The count is fixed here, so scripts registered during the pass wait for the next one.
	// Indexing instead of iterators survives a push_back that reallocates the vector.
	const size_t uiCount = m_Scripts.size();
	for (size_t i = 0; i < uiCount; ++i)
	{
		BehaviorScript* pScript = m_Scripts[i];
		if (pScript && IsActive(*pScript))
			visit(*pScript);
	}
	// Passes may nest; compacting in an inner one would shift the indices of the outer loop.
	if (--m_iPassDepth == 0 && m_bHasHoles)
	{
		m_Scripts.erase(std::remove(m_Scripts.begin(), m_Scripts.end(), nullptr), m_Scripts.end());
		m_bHasHoles = false;
	}
}

void ScriptSystem::RunRepeatingCalls(BehaviorScript& script, double dDeltaTime)
{
	std::vector<BehaviorScript::RepeatingCall*>& calls = script.m_RepeatingCalls;
	size_t uiCount = calls.size();
	for (size_t i = 0; i < uiCount;)
	{
		BehaviorScript::RepeatingCall* pCall = calls[i];
		pCall->m_dElapsed += dDeltaTime;
		if (pCall->m_dElapsed >= pCall->m_dInterval)
		{
			// The time resets to zero, so overshoot is dropped: with an interval of 0.5 and steps
			// of 0.3 the call fires at 0.6 and again at 1.2. The callback returns the next
			// interval, and exactly -1.0 ends the call.
			pCall->m_dElapsed = 0.0;
			pCall->m_dInterval = pCall->m_Callback();
			if (pCall->m_dInterval == -1.0)
			{
				calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(i));
				delete pCall;
				--uiCount;
				continue;
			}
		}
		++i;
	}
}

void ScriptSystem::RunDelayedCalls(BehaviorScript& script, double dDeltaTime)
{
	std::vector<BehaviorScript::DelayedCall*>& calls = script.m_DelayedCalls;
	size_t uiCount = calls.size();
	for (size_t i = 0; i < uiCount;)
	{
		BehaviorScript::DelayedCall* pCall = calls[i];
		pCall->m_dTimeLeft -= dDeltaTime;
		// Exactly zero fires too: 0.25 left and a step of 0.25 runs the call now.
		if (pCall->m_dTimeLeft > 0.0)
		{
			++i;
			continue;
		}
		pCall->m_Callback();
		// The callback may have appended records; the fired one is still at index i.
		calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(i));
		// Deleted only after the callback has returned, because the record holds the function
		// object being run.
		delete pCall;
		--uiCount;
	}
}

void ScriptSystem::Tick(float fDeltaTime)
{
	const double dDeltaTime = static_cast<double>(fDeltaTime);
	ForEachActiveScript([dDeltaTime](BehaviorScript& script) {
		script.Tick(static_cast<float>(dDeltaTime));
		if (!script.m_RepeatingCalls.empty())
			RunRepeatingCalls(script, dDeltaTime);
		if (!script.m_DelayedCalls.empty())
			RunDelayedCalls(script, dDeltaTime);
	});
}

void ScriptSystem::PostTick(float fDeltaTime)
{
	ForEachActiveScript([fDeltaTime](BehaviorScript& script) { script.PostTick(fDeltaTime); });
}

void ScriptSystem::FixedTick(const GameTimer& timer)
{
	ForEachActiveScript([&timer](BehaviorScript& script) { script.FixedTick(timer); });
}

void ScriptSystem::PostFixedTick(const GameTimer& timer)
{
	ForEachActiveScript([&timer](BehaviorScript& script) { script.PostFixedTick(timer); });
}
