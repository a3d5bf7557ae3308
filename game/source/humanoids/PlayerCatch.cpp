// The Player's side of passing the disc: the throw and recall actions, the catch, the recall pull and the rumble.
#include "humanoids/Player.h"

#include "core/Logger.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/platform/input/InputHandler.h"
#include "general/MoveTowards.h"
#include "general/managers/GameManager.h"
#include "humanoids/AimPrefab.h"
#include "humanoids/RecallPrefab.h"
#include "weapons/Bullet.h"
#include "weapons/Weapon.h"

namespace
{
void PlayOnce(AudioSource* pAudio, const char* pFile)
{
	if (!pAudio)
		return;
	pAudio->m_bLooping = false;
	pAudio->SetFile(pFile);
	pAudio->Play();
}

void LogInfo(World* pWorld, const char* pMessage)
{
	if (Logger* pLogger = pWorld->GetLogger())
		pLogger->Log(LL_INFO, "Unknown", pMessage);
}
} // namespace

// Marks the disc catchable and starts the pull. The link holds one disc: after several calls in a
// row the last one is the disc that PullRecalledDisc moves.
void Player::Recall(Bullet* pBullet)
{
	m_pRecalledBullet = pBullet;
	pBullet->m_bRecalled = true;
	pBullet->m_bCatchable = true;
	m_bRecalling = true;
	PlayOnce(m_pAudioSource, "Content/SFX/PlayerRecallSound.ogg");
}

// Refilling the timer here gives the next catch its full rumble, whether this one ran out or was
// cut short by a throw.
void Player::StopRumble()
{
	if (m_pInputHandler)
		m_pInputHandler->SetVibration(0.0f, 0.0f);
	m_bRumble = false;
	m_bRumbleStarted = false;
	m_fRumbleTimer = m_fRumbleDuration;
}

// One button, two uses: with no ammo and leave to catch it recalls, otherwise it throws. The throw
// changes to "Throw" and swaps the catching roles at once, without asking HasDiscInHand.
void Player::OnFire()
{
	if (m_bCanCatch && m_pWeapon && m_pWeapon->m_uiAmmo == 0)
	{
		if (m_bRecalling)
			return;
		if (m_pAnimator)
			m_pAnimator->m_uiFramesPerSecond = 10;
		for (Bullet* pBullet : std::vector<Bullet*>(m_CatchableBullets))
		{
			if (!pBullet->m_bDecaying)
				Recall(pBullet);
		}
		if (HasDiscInHand())
			SetMarkerEnabled(m_pAim, true);
		m_CatchableBullets.clear();
		if (m_pPartner)
			m_pPartner->m_CatchableBullets.clear();
		return;
	}
	if (!m_pWeapon)
		return;

	ChangeState("Throw", true);
	for (Bullet* pBullet : m_ThrownBullets)
	{
		if (!pBullet->m_bDecaying)
			pBullet->m_bWeaving = true;
	}
	m_bCanCatch = false;
	SetMarkerEnabled(m_pRecall, false);
	if (m_pPartner)
	{
		SetMarkerEnabled(m_pPartner->m_pRecall, true);
		m_pPartner->m_bCanCatch = true;
	}
	StopRumble();
}

void Player::OnSpecial()
{
	for (Bullet* pBullet : std::vector<Bullet*>(m_CatchableBullets))
	{
		if (pBullet->m_bDecaying)
			continue;
		Recall(pBullet);
		// Each press flips the block, and Catch skips blocked discs: a press on an unblocked disc
		// pulls it in without a catch, and the next one lets it be caught. The list is not cleared
		// here, unlike in OnFire.
		pBullet->m_bCatchBlocked = !pBullet->m_bCatchBlocked;
	}
}

void Player::Catch()
{
	const bool bDashing = IsInState("Dashing") || m_fPerfectCatchTimer > 0.0f;
	const glm::vec3 position = GetTransform()->GetPosition();
	bool bCaught = false;
	for (Entity* pEntity : m_pWorld->FindEntitiesWithTag("Bullet"))
	{
		Bullet* pBullet = dynamic_cast<Bullet*>(pEntity);
		if (!pBullet || pBullet->m_pOwnerPlayer == this || pBullet->m_fTravelTimer < 0.33f || pBullet->m_bDecaying)
			continue;
		const float d = glm::length(pBullet->GetTransform()->GetPosition() - position);
		const bool bInRange = d < pBullet->m_fAutoCatchRange || d < pBullet->m_fCatchRange;
		if (!bInRange || !pBullet->m_bCatchable || pBullet->m_bCatchBlocked)
			continue;

		if (m_pGameManager)
		{
			GameManager& game = *m_pGameManager;
			// Must be read before m_bRecalling is cleared further down.
			if (m_bRecalling)
				game.m_fComboTimer = game.m_fComboTimerStartingTime;
			// A throw keeps the combo only when it scored more than the one before it.
			if (game.m_iPreviousComboPoints < game.m_iComboPoints)
				game.m_iPreviousComboPoints = game.m_iComboPoints;
			else
			{
				game.ResetCombo();
				game.m_iPreviousComboPoints = 0;
			}
			// With 2 points before and 3 now the combo lives on and 3 becomes the mark to beat;
			// another 3 would then reset it, as equal is not enough. The count restarts at 0 for
			// the next throw.
			game.m_iComboPoints = 0;
		}
		m_bRumble = true;
		if (pBullet == m_pRecalledBullet && m_bRecalling)
		{
			m_pRecalledBullet = nullptr;
			if (m_pPartner)
				m_pPartner->m_pRecalledBullet = nullptr;
			m_bRecalling = false;
		}
		pBullet->StartDecay();
		bCaught = true;

		if (m_pWeapon && m_pWeapon->m_uiAmmo == 0)
			m_pWeapon->SetAmmo(1);
		if (bDashing && d < pBullet->m_fPerfectCatchRange &&
			pBullet->m_fCurrentSpeed >= pBullet->m_fMinimumPerfectCatchSpeed)
		{
			// Ends the wait for the next dash, however much of the cooldown was left.
			m_fDashCooldownTimer = 0.0f;
			LogInfo(m_pWorld, "Perfect Catch");
		}
		else
		{
			PlayOnce(m_pAudioSource, "Content/SFX/PlayerCatch.ogg");
			LogInfo(m_pWorld, "Catch");
		}
	}
	// Tick calls this only with empty hands, so a tick without a catch hides the aim marker.
	SetMarkerEnabled(m_pAim, bCaught);
}

void Player::PullRecalledDisc(float dt)
{
	if (!m_bRecalling || !m_pRecalledBullet || !m_bCanCatch)
		return;
	Transform* pDisc = m_pRecalledBullet->GetTransform();
	// The step is the frame time times the speed: 0.02 s at the default 300 moves the disc up to 6
	// units.
	pDisc->SetPosition(MoveTowards(pDisc->GetPosition(), GetTransform()->GetPosition(), dt * m_fBulletReturnSpeed),
		false);
}

void Player::TickRumble(float s)
{
	if (!m_bRumble)
		return;
	if (!m_bRumbleStarted)
	{
		if (m_pInputHandler)
			m_pInputHandler->SetVibration(1.0f, 1.0f);
		m_bRumbleStarted = true;
	}
	// Only a value below 0 ends the rumble: 0.25 at steps of 0.1 gives 0.15, 0.05, -0.05, so it
	// stops on the third step.
	m_fRumbleTimer -= s;
	if (m_fRumbleTimer < 0.0f)
		StopRumble();
}
