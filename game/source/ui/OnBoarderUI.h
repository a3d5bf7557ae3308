#pragma once
// OnBoarderUI: a group of hint sprites in a level that fade from "Start Color" to "End Color", stay for
// "Showing Duration", fade back and can then remove their entity. The fade starts by itself after "Start Time",
// or, with "Start On Trigger", "Start Time" after a player (tag "Player") enters the entity's box collider.
//
// Contract:
// - Start paints every sprite "Start Color". With "Start On Trigger" it takes the entity's BoxCollider, or adds
//   one, and makes it a trigger that ignores voxels; a collider it adds is connected to this script itself (the
//   script system only connects colliders that were active before the script). A box without size never
//   reports a contact: that is logged.
// - Each fade lasts "Transition Duration" (eased); 0 or less finishes a fade in its first Tick. Every entry of a
//   player restarts the fade-in from "Start Color".
// - Sprites that leave their world are skipped from then on.
// - Main thread only.
#include "core/ecs/BehaviorScript.h"
#include "core/serialization/VColor.h"
#include "ui/ReferenceWatch.h"

#include <vector>

class BoxCollider;
class SpriteRenderer;

class OnBoarderUI : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	explicit OnBoarderUI(Entity* pOwner);
	~OnBoarderUI() override;

	void Start() override;
	void Tick(float fDeltaTime) override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;

	// After fDelaySeconds the fade restarts in fDirection (+1 towards "End Color", -1 back).
	void BeginFade(float fDirection, float fDelaySeconds);

	std::vector<SpriteRenderer*> m_Sprites;
	VColor m_StartColor{255, 255, 255, 255};
	VColor m_EndColor{255, 255, 255, 255};
	float m_fStartTime = 0.0f;
	bool m_bStartOnTrigger = false;
	float m_fShowingDuration = 5.0f;
	float m_fTransitionDuration = 0.5f;
	bool m_bRemoveEntityWhenCompleted = false;

	float m_fTimer = 0.0f;
	float m_fDirection = 0.0f;
	BoxCollider* m_pTrigger = nullptr;

private:
	void SetTrigger();
	void PaintSprites(const VColor& from, const VColor& to, float fEase);

	// The collider this script connected to itself (one it added), while it lives.
	BoxCollider* m_pConnectedTrigger = nullptr;
	ReferenceWatch m_References;
};
