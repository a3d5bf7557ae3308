#pragma once
// SplashScreenHandler: the script of the splash-screen world. It fades a group of sprites in, holds them, fades
// them out, and "Show Duration Seconds" after Start replaces the splash world by "Main Menu World". Releasing
// the "Skip_UI" keys (Enter, Escape, Space, game-pad Back, game-pad A) opens the main menu at once.
//
// Contract:
// - The skip keys go into the players' current "Default" map (the input context's m_sCurrentMapName), so a
//   canvas that switched the players to "UIInput" silences them. The destructor unbinds them, when there is an
//   input context.
// - The main menu is requested once, however many of the timer and the skip callbacks (several players, several
//   matching controllers) arrive, in one frame or in several.
// - Only the sprites' alpha is animated; all take the first sprite's red, green and blue. A fade of no length
//   ends at once. Sprites that leave their world are skipped.
// - An empty "Main Menu World" binds no skip and schedules no switch: the splash stays.
// - Main thread only.
#include "core/ecs/BehaviorScript.h"
#include "ui/ReferenceWatch.h"

#include <cstdint>
#include <string>
#include <vector>

class SpriteRenderer;

class SplashScreenHandler : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	explicit SplashScreenHandler(Entity* pOwner);
	~SplashScreenHandler() override;

	void Start() override;
	void Tick(float fDeltaTime) override;

	void OpenMainMenu();
	void StartFadeIn();
	void StartFadeOut();

	float m_fShowDurationSeconds = 4.0f;
	std::string m_sMainMenuWorld;
	std::vector<SpriteRenderer*> m_SplashScreenSprites;
	float m_fTimeToStartFade = 0.3f;
	float m_fFadeDuration = 0.9f;
	float m_fSplashScreenShowDurationSeconds = 2.0f;

	std::vector<uint64_t> m_BindingIds;
	float m_fFadeDirection = 0.0f;
	float m_fFadeTimer = 0.0f;
	bool m_bSwitchRequested = false;

private:
	void BindSkip();
	SpriteRenderer* FirstSprite() const;

	ReferenceWatch m_References;
};
