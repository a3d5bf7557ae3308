#pragma once
// ScriptSystem: ticks the world's behaviour scripts and runs their delayed and repeating calls.
//
// Contract:
// - Accepts every BehaviorScript (or subclass). Scripts are visited in registration order.
// - A pass visits the scripts registered when it starts, each at most once; a script unregistered during
//   the pass is not visited afterwards, and no other script is skipped or repeated because of it.
// - Inactive scripts (own flag off, or entity disabled in its hierarchy) are skipped entirely; their calls wait.
// - Tick pass per script: Tick, then repeating calls, then delayed calls. Calls added by the script's Tick take
//   part in the same pass; calls added by the callbacks while a list is walked wait for the next pass.
// - Register connects the script's collision callbacks (enter, stay, exit, voxel collisions) to the first
//   collider among its entity's active components; Unregister disconnects them from that collider if it is
//   still active. A collider activated after the script is not connected.
// - Main thread only.
#include "core/ecs/systems/ComponentSystem.h"

#include <vector>

class BehaviorScript;
class Collider;

class ScriptSystem : public ComponentSystem
{
public:
	explicit ScriptSystem(World* pWorld) : ComponentSystem(pWorld) {}

	bool CanProcess(Component* pComponent) override;
	void Register(Component* pComponent) override;
	void Unregister(Component* pComponent) override;

	void Tick(float fDeltaTime) override;
	void PostTick(float fDeltaTime) override;
	void FixedTick(const GameTimer& timer) override;
	void PostFixedTick(const GameTimer& timer) override;

	std::vector<BehaviorScript*> m_Scripts;

private:
	template <typename F>
	void ForEachActiveScript(F&& visit);
	static void RunRepeatingCalls(BehaviorScript& script, double dDeltaTime);
	static void RunDelayedCalls(BehaviorScript& script, double dDeltaTime);
	// The first collider among the script entity's active components, or null.
	static Collider* FindActiveCollider(const BehaviorScript& script);

	// While a pass runs, unregistered scripts leave a null behind, compacted when the outermost pass ends.
	int m_iPassDepth = 0;
	bool m_bHasHoles = false;
};
