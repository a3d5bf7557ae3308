#pragma once
// The run statistics on screen: g_iKillCount, g_fPlayTime and g_iDeathCount (general/GameState.h) are counted for
// the whole process, across worlds.
// - HighScoreUI: the running line "Kill Count : <kills> | Time: <hh:mm:ss>" in a level. The first one of a world to
//   start counts the play time (each frame adds the frame time); with "Reset on Start" it clears kills and time.
// - HighScoreShowUI: the summary line of an end screen, with " | Deaths: <deaths>" added; it can count a death
//   ("Increment DeathCount", at Initialize) and clear all three ("Reset on Start", at Start, after it has shown them).
//
// Contract: the text is the entity's TextRenderer (found or added at Initialize and Start). Property setters only
// set members. Main thread only.
#include "core/ecs/Entity.h"

#include <string>

class TextRenderer;

// hh:mm:ss from seconds: each part truncated, at least two digits; hours of three or more digits in full.
std::string FormatPlayTime(float fSeconds);

class HighScoreUI : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit HighScoreUI(World* pWorld) : Entity(pWorld) {}
	~HighScoreUI() override = default;

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;

	bool m_bCountsTime = false;
	TextRenderer* m_pText = nullptr;
	bool m_bResetOnStart = true;
};

class HighScoreShowUI : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit HighScoreShowUI(World* pWorld) : Entity(pWorld) {}
	~HighScoreShowUI() override = default;

	void Initialize() override;
	void Start() override;

	TextRenderer* m_pText = nullptr;
	float m_fPlayTime = 0.0f;
	int m_iKills = 0;
	int m_iDeaths = 0;
	bool m_bIncrementDeathCount = false;
	bool m_bResetOnStart = false;
};
