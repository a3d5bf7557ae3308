/*
 * Turns the global kill, time and death counters into one line of text. The running display
 * rewrites its line in every Tick, while the summary display writes its line once, in Initialize.
 * That order matters: the summary copies the globals before its own Start may set them to zero.
 */
#include "ui/HighScore.h"

#include "general/GameState.h"

#include "core/ecs/World.h"
#include "core/ui/TextRenderer.h"

#include <cmath>

namespace
{
TextRenderer* TakeOrAddText(Entity* pEntity)
{
	if (TextRenderer* pFound = pEntity->GetComponent<TextRenderer>())
		return pFound;
	return pEntity->AddComponent<TextRenderer>();
}

// Pads a single character only: 7 gives "07", while 123 stays "123".
std::string TwoDigits(int iValue)
{
	const std::string sValue = std::to_string(iValue);
	return sValue.size() == 1 ? "0" + sValue : sValue;
}
} // namespace

std::string FormatPlayTime(float fSeconds)
{
	// For 3725.5 seconds this gives 1 hour, fmod(62.09, 60) = 2 minutes and fmod(3725.5, 60) = 5
	// seconds, so "01:02:05".
	const int iHours = static_cast<int>(fSeconds / 3600.0f);
	const int iMinutes = static_cast<int>(std::fmod(fSeconds / 60.0f, 60.0f));
	const int iSeconds = static_cast<int>(std::fmod(fSeconds, 60.0f));
	return TwoDigits(iHours) + ":" + TwoDigits(iMinutes) + ":" + TwoDigits(iSeconds);
}

void HighScoreUI::Initialize()
{
	m_pText = TakeOrAddText(this);
	m_bCountsTime = false;
	if (m_bResetOnStart)
	{
		g_iKillCount = 0;
		g_fPlayTime = 0.0f;
	}
}

void HighScoreUI::Start()
{
	Entity::Start();
	m_pText = TakeOrAddText(this);
	// Time is counted only if no other display in this world has claimed it; two counters would
	// add each frame's time twice.
	bool bSomeoneCounts = false;
	if (m_pWorld)
	{
		for (HighScoreUI* pOther : m_pWorld->FindEntitiesOfType<HighScoreUI>())
			bSomeoneCounts = bSomeoneCounts || (pOther != this && pOther->m_bCountsTime);
	}
	m_bCountsTime = !bSomeoneCounts;
	m_bPersistent = true;
	if (m_bResetOnStart)
	{
		g_iKillCount = 0;
		g_fPlayTime = 0.0f;
	}
}

void HighScoreUI::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	// Formatted before the frame time is added, so the line shows the time up to the previous
	// frame.
	const std::string sTime = FormatPlayTime(g_fPlayTime);
	if (m_bCountsTime)
		g_fPlayTime += fDeltaTime;
	if (m_pText)
		m_pText->m_sText = "Kill Count : " + std::to_string(g_iKillCount) + " | Time: " + sTime;
}

void HighScoreShowUI::Initialize()
{
	m_pText = TakeOrAddText(this);
	if (m_bIncrementDeathCount)
		++g_iDeathCount;
	// A play time of zero is taken as no run to report: the copied members keep their values and a
	// fixed zero line is shown.
	if (g_fPlayTime > 0.0f)
	{
		m_iKills = g_iKillCount;
		m_fPlayTime = g_fPlayTime;
		m_iDeaths = g_iDeathCount;
		if (m_pText)
			m_pText->m_sText = "Kill Count : " + std::to_string(m_iKills) + " | Time: " + FormatPlayTime(m_fPlayTime) +
							   " | Deaths: " + std::to_string(m_iDeaths);
	}
	else if (m_pText)
		m_pText->m_sText = "Kill Count : 0 | Time: 00:00:00 | Deaths: 0";
}

void HighScoreShowUI::Start()
{
	Entity::Start();
	m_pText = TakeOrAddText(this);
	if (m_bResetOnStart)
	{
		g_fPlayTime = 0.0f;
		g_iKillCount = 0;
		g_iDeathCount = 0;
	}
}
