#pragma once
// LevelBot: plays a character through a shipped level with scripted input, as a player would. Each Step (once
// per frame, before the harness runs it) looks at the level and scripts that frame's input: walk within throwing
// range of the nearest monster or gauntlet portal, aim the right stick at it, throw the disc, recall it and catch
// it on its way back, and dash now and then. WalkTo heads for a point instead (the exit).
//
// The disc goes between the two characters: the one without it recalls and catches it with its Fire. With one
// player joined the other character follows it unseen on the same controls, so that player's Fire alternately
// throws and recalls. With two players the thrown disc flies on to the partner, so one bot flanks: it keeps
// across the target from the other.
// Player 0 is scripted on the keyboard's action keys and pad 1's sticks, player 1 on pad 0.
#include "game/GameHarness.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "general/GameState.h"
#include "humanoids/Player.h"
#include "humanoids/enemies/Monster.h"
#include "spawners/Spawner.h"

#include <glm/glm.hpp>

#include <string>

namespace endtoend
{
class LevelBot
{
public:
	LevelBot(tes::test::GameHarness& game, const char* szCharacter, int iPlayer)
		: m_Game(game), m_sCharacter(szCharacter), m_iPlayer(iPlayer)
	{
	}

	// With two players: keep across the target from the partner instead of closing in on it.
	bool m_bFlank = false;

	// Counters of what the bot did, for the scenario's checks.
	int m_iThrows = 0;
	int m_iRecalls = 0;
	int m_iDashes = 0;

	Player* Character() const
	{
		World* pWorld = m_Game.GetWorld();
		return pWorld ? dynamic_cast<Player*>(pWorld->FindEntity(m_sCharacter)) : nullptr;
	}

	// The nearest live monster or standing gauntlet portal, or null.
	Entity* NearestTarget() const
	{
		Player* pPlayer = Character();
		if (!pPlayer)
			return nullptr;
		const glm::vec3 here = pPlayer->GetTransform()->GetPosition();
		Entity* pBest = nullptr;
		float fBest = 1e30f;
		for (Entity* pEntity : m_Game.GetWorld()->m_Entities)
		{
			if (!IsTarget(pEntity))
				continue;
			const float fDistance = glm::distance(here, pEntity->GetTransform()->GetPosition());
			if (fDistance < fBest)
			{
				fBest = fDistance;
				pBest = pEntity;
			}
		}
		return pBest;
	}

	void Step()
	{
		Player* pPlayer = Character();
		if (!pPlayer)
			return;
		const int iFrame = m_Game.GetFrame();
		Entity* pTarget = NearestTarget();
		if (!pTarget)
		{
			Stick(IC_PAD_LEFT_X, IC_PAD_LEFT_Y, glm::vec2(0.0f));
			RecallIfOut(pPlayer, iFrame);
			return;
		}
		const glm::vec3 here = pPlayer->GetTransform()->GetPosition();
		const glm::vec3 there = pTarget->GetTransform()->GetPosition();
		glm::vec2 toward(there.x - here.x, there.z - here.z);
		const float fDistance = glm::length(toward);
		toward = fDistance > 0.001f ? toward / fDistance : glm::vec2(0.0f, 1.0f);

		glm::vec2 move(0.0f);
		const Player* pPartner = Partner();
		if (m_bFlank && !Solo() && pPartner)
		{
			// Across the target from the partner, so the disc passed between them crosses it.
			const glm::vec3 partner = pPartner->GetTransform()->GetPosition();
			glm::vec2 away(there.x - partner.x, there.z - partner.z);
			away = glm::length(away) > 0.001f ? glm::normalize(away) : glm::vec2(0.0f, 1.0f);
			const glm::vec2 spot = glm::vec2(there.x, there.z) + away * 25.0f;
			const glm::vec2 toSpot = spot - glm::vec2(here.x, here.z);
			if (glm::length(toSpot) > 4.0f)
				move = glm::normalize(toSpot);
		}
		else if (fDistance > 40.0f)
			move = toward;
		else if (fDistance < 18.0f)
			move = -toward;
		Stick(IC_PAD_LEFT_X, IC_PAD_LEFT_Y, move);
		Stick(IC_PAD_RIGHT_X, IC_PAD_RIGHT_Y, toward);

		if (HoldsDisc(pPlayer) && fDistance < 55.0f && iFrame - m_iLastThrow > 12)
		{
			Fire();
			m_iLastThrow = iFrame;
			++m_iThrows;
		}
		else
			RecallIfOut(pPlayer, iFrame);
		if (glm::length(move) > 0.5f && fDistance > 70.0f && iFrame - m_iLastDash > 180)
		{
			Button(m_iPlayer == 0 ? IC_O : IC_PAD_X);
			m_iLastDash = iFrame;
			++m_iDashes;
		}
	}

	// Walks toward the point (x and z); true once within fRadius of it.
	bool WalkTo(const glm::vec3& point, float fRadius = 4.0f)
	{
		Player* pPlayer = Character();
		if (!pPlayer)
			return false;
		const glm::vec3 here = pPlayer->GetTransform()->GetPosition();
		glm::vec2 toward(point.x - here.x, point.z - here.z);
		const float fDistance = glm::length(toward);
		if (fDistance <= fRadius)
		{
			Stick(IC_PAD_LEFT_X, IC_PAD_LEFT_Y, glm::vec2(0.0f));
			return true;
		}
		Stick(IC_PAD_LEFT_X, IC_PAD_LEFT_Y, toward / fDistance);
		RecallIfOut(pPlayer, m_Game.GetFrame());
		return false;
	}

	// Lets go of both sticks (a stick value holds until the script changes it, also in the menus).
	void Release()
	{
		Stick(IC_PAD_LEFT_X, IC_PAD_LEFT_Y, glm::vec2(0.0f));
		Stick(IC_PAD_RIGHT_X, IC_PAD_RIGHT_Y, glm::vec2(0.0f));
	}

private:
	// One player joined: the other character follows this one unseen and answers the same controls.
	static bool Solo() { return g_iJoinedPlayers == 1; }

	Player* Partner() const
	{
		World* pWorld = m_Game.GetWorld();
		return pWorld ? dynamic_cast<Player*>(pWorld->FindEntity(m_sCharacter == "Player" ? "Player1" : "Player"))
					  : nullptr;
	}

	bool HoldsDisc(const Player* pPlayer) const
	{
		const Player* pPartner = Partner();
		return pPlayer->HasDiscInHand() || (Solo() && pPartner && pPartner->HasDiscInHand());
	}

	static bool IsTarget(Entity* pEntity)
	{
		if (!pEntity || pEntity->IsDestroyed() || !pEntity->IsEnabled())
			return false;
		if (const Monster* pMonster = dynamic_cast<Monster*>(pEntity))
			return pMonster->IsAlive();
		const Spawner* pSpawner = pEntity->GetComponent<Spawner>();
		return pSpawner && pSpawner->m_eSpawnerType == SpawnerType::Gauntlet && pSpawner->m_bActive &&
			   !pSpawner->m_bNotVisible;
	}

	// The Fire of a character without the disc, while the disc is out, recalls it.
	void RecallIfOut(const Player* pPlayer, int iFrame)
	{
		const Player* pPartner = Partner();
		if (HoldsDisc(pPlayer) || (pPartner && pPartner->HasDiscInHand()))
			return;
		if (!pPlayer->m_bCanCatch && !(Solo() && pPartner && pPartner->m_bCanCatch))
			return;
		if (iFrame - m_iLastThrow > 30 && iFrame - m_iLastRecall > 45)
		{
			Fire();
			m_iLastRecall = iFrame;
			++m_iRecalls;
		}
	}

	void Stick(int iCodeX, int iCodeY, const glm::vec2& value)
	{
		const int iFrame = m_Game.GetFrame();
		m_Game.m_Input.Axis(iFrame, m_iPlayer, iCodeX, value.x).Axis(iFrame, m_iPlayer, iCodeY, value.y);
	}

	void Fire() { Button(m_iPlayer == 0 ? IC_P : IC_PAD_RIGHT_TRIGGER); }

	void Button(int iCode) { m_Game.m_Input.Press(m_Game.GetFrame(), m_iPlayer, iCode); }

	tes::test::GameHarness& m_Game;
	std::string m_sCharacter;
	int m_iPlayer = 0;
	int m_iLastThrow = -1000;
	int m_iLastRecall = -1000;
	int m_iLastDash = -1000;
};
} // namespace endtoend
