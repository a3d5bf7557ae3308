#pragma once
// BehaviorScript: the component most game behaviours derive from, ticked by the world's ScriptSystem.
//
// Contract:
// - Tick, PostTick, FixedTick and PostFixedTick are called by the script system while the script is active
//   (its own flag set and its entity enabled in its hierarchy).
// - InvokeDelayed queues a one-off call; subclasses append RepeatingCall records themselves. Both advance only
//   while the script is active, run right after the script's Tick, and are owned (and deleted) by the script.
// - Collision callbacks (enter, stay, exit and voxel collisions) arrive through the entity's collider when it is
//   active when the script registers with the script system; a collider activated later is not connected.
#include "core/ecs/Component.h"

#include <functional>
#include <string>
#include <vector>

class Collider;
class GameTimer;
struct Manifold;
struct Voxel;

class BehaviorScript : public Component
{
	RTTR_ENABLE(Component)
public:
	struct DelayedCall
	{
		DelayedCall(std::function<void()> callback, double dTimeLeft) : m_Callback(std::move(callback)), m_dTimeLeft(dTimeLeft) {}

		std::function<void()> m_Callback;
		double m_dTimeLeft = 0.0;
	};

	struct RepeatingCall
	{
		// The callable returns the seconds until its next call, or -1 to end the repetition.
		RepeatingCall(std::function<double()> callback, std::string sName)
			: m_Callback(std::move(callback)), m_sName(std::move(sName))
		{
		}

		double m_dElapsed = 0.0;
		double m_dInterval = 0.0;
		std::function<double()> m_Callback;
		std::string m_sName;
	};

	explicit BehaviorScript(Entity* pOwner) : Component(pOwner) {}
	~BehaviorScript() override;

	virtual void Tick(float fDeltaTime) {}
	virtual void PostTick(float fDeltaTime) {}
	virtual void FixedTick(const GameTimer& timer) {}
	virtual void PostFixedTick(const GameTimer& timer) {}
	virtual void OnCollisionEnter(Collider* pOther, const Manifold& manifold) {}
	virtual void OnCollisionStay(Collider* pOther, const Manifold& manifold) {}
	virtual void OnCollisionExit(Collider* pOther, const Manifold& manifold) {}
	// The cells of a voxel-precise collider that the entity's collider touches; setting bHandled stops the
	// push-out, as for the entity's own callback.
	virtual void OnVoxelCollision(Voxel** ppVoxels, unsigned uiCount, bool& bHandled) {}

	void InvokeDelayed(std::function<void()> callback, double dDelaySeconds);

	std::vector<DelayedCall*> m_DelayedCalls;
	std::vector<RepeatingCall*> m_RepeatingCalls;
};
