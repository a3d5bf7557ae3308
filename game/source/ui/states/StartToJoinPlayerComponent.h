#pragma once
// StartToJoinPlayerComponent: one character's join spot in the main menu. While its player has not joined it
// cycles the "press start" prompt entities and shows the character's disabled animation; the join key
// ("MainMenu_PressToJoin": game-pad Start or the left mouse button, in "UIInput") toggles the joined state, shown by
// the joined visuals and the default animation. ShowError plays the error sound and flashes the error animation.
//
// Contract:
// - Initialize adds the join keys to every player's "UIInput" map (creating it, not activating it). Start binds the
//   join action through the assigned character's InputHandler, so only the player that character follows joins
//   through it, and only while the character is enabled.
// - The error flash alternates the error and the disabled animation "Error Interval" apart, 2 x "Error Switch
//   Times" + 1 switches in all, ending on the disabled one; it pauses while the player is joined.
// - An animation index the character does not have clears its model. Null entries are skipped; the character,
//   its animator and the visuals are let go when they leave the world.
// - Main thread only.
#include "core/ecs/BehaviorScript.h"
#include "ui/ReferenceWatch.h"

#include <memory>
#include <vector>

class AudioSource;
class Player;
class VoxAnimator;

class StartToJoinPlayerComponent : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	static constexpr const char* ERROR_SOUND = "Content/SFX/Menu/ButtonError.ogg";

	explicit StartToJoinPlayerComponent(Entity* pOwner);
	~StartToJoinPlayerComponent() override = default;

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;

	void ToggleJoin();
	// index >= 0 shows that prompt entity only; index < 0 hides the prompts and shows the joined visuals.
	void ShowJoinVisual(int iIndex);
	void SetPlayerAnimation(int iIndex);
	void ShowError();

	std::vector<Entity*> m_PressStartToJoinVisuals;
	float m_fJoinVisualInterval = 0.4f;
	std::vector<Entity*> m_PlayerJoinedVisuals;
	Player* m_pAssignedPlayer = nullptr;
	float m_fErrorInterval = 0.1f;
	unsigned int m_uiErrorSwitchTimes = 4;
	int m_iDefaultAnimIndex = 0;
	int m_iDisabledAnimIndex = 1;
	int m_iErrorAnimIndex = 2;

	bool m_bJoined = false;
	float m_fVisualTimer = 0.0f;
	int m_iVisualIndex = 0;
	VoxAnimator* m_pPlayerAnimator = nullptr;
	AudioSource* m_pErrorSound = nullptr;
	bool m_bErrorFlashing = false;
	bool m_bErrorPhase = false;
	float m_fErrorTimer = 0.0f;
	int m_iErrorSwitches = 0;

private:
	void BindJoin();
	void TickErrorFlash(float fDeltaTime);

	// The join callback lives in the character's InputHandler, which may outlive this component: it holds this
	// token weakly and does nothing once the component is gone.
	std::shared_ptr<StartToJoinPlayerComponent*> m_pAliveToken;
	ReferenceWatch m_References;
};
