/*
 * Runs the sprite fade as a small state machine held in m_fDirection: zero is idle, positive fades
 * in, negative fades back. BeginFade only schedules a change; once its delay is over, Tick does
 * the painting. The end of the fade-in goes idle and schedules the fade back, whose end may
 * destroy the owner. The first fade is scheduled by Start or, in trigger mode, by
 * OnCollisionEnter.
 */
#include "ui/OnBoarderUI.h"

#include "core/Logger.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ui/SpriteRenderer.h"

#include <algorithm>

namespace
{
float SmoothStep(float x)
{
	return x * x * (3.0f - 2.0f * x);
}

// Works for rising and falling channels and drops the fraction: from 200 to 100 at 0.25 gives 175.
uint8_t Blend(uint8_t uiFrom, uint8_t uiTo, float fEase)
{
	const float fValue = float(uiFrom) + (float(uiTo) - float(uiFrom)) * fEase;
	return uint8_t(std::clamp(fValue, 0.0f, 255.0f));
}

// Whether the subscriber already listens to the event (the script system connected it).
template <typename Event>
bool IsListening(const Event& event, const void* pSubscriber)
{
	const uint64_t uiKey = tes::detail::HashSubscriber(pSubscriber);
	return std::any_of(event.m_Listeners.begin(), event.m_Listeners.end(),
		[uiKey](const auto& listener) { return listener.m_uiKey == uiKey; });
}
} // namespace

OnBoarderUI::OnBoarderUI(Entity* pOwner) : BehaviorScript(pOwner)
{
}

OnBoarderUI::~OnBoarderUI()
{
	// Null when this script made no connection of its own, or when m_References cleared it because
	// the collider went away, so a destroyed collider is not touched here.
	if (m_pConnectedTrigger)
		m_pConnectedTrigger->m_OnCollisionEnter.Unsubscribe(&m_pConnectedTrigger);
}

void OnBoarderUI::Start()
{
	m_References.Watch(m_Sprites);
	PaintSprites(m_StartColor, m_StartColor, 0.0f);
	if (!m_bStartOnTrigger)
	{
		BeginFade(1.0f, m_fStartTime);
		return;
	}
	SetTrigger();
}

void OnBoarderUI::SetTrigger()
{
	m_pTrigger = m_pOwner->GetComponent<BoxCollider>();
	if (!m_pTrigger)
		m_pTrigger = m_pOwner->AddComponent<BoxCollider>();
	if (!m_pTrigger)
		return;
	m_pTrigger->m_bTrigger = true;
	m_pTrigger->m_bIgnoreVoxels = true;
	m_References.Watch(m_pTrigger);

	if (!IsListening(m_pTrigger->m_OnCollisionEnter, this))
	{
		m_pConnectedTrigger = m_pTrigger;
		m_References.Watch(m_pConnectedTrigger);
		// Subscribing under the member's address instead of this gives the connection a key of its
		// own, the one the destructor unsubscribes with.
		m_pTrigger->m_OnCollisionEnter.Subscribe(&m_pConnectedTrigger,
			[this](Collider* pOther, const Manifold& manifold) { OnCollisionEnter(pOther, manifold); });
	}

	// One flat axis is enough for the warning. A box still waiting for its auto-fit is left out,
	// since its size is not final yet.
	const glm::vec3 size = m_pTrigger->GetSize();
	if ((size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) && !m_pTrigger->IsAutoFitPending())
	{
		if (Logger* pLogger = m_pOwner->GetWorld()->GetLogger())
			pLogger->Log(LL_WARNING, "UI",
				"OnBoarder UI on entity " + m_pOwner->GetName() +
					" starts on a trigger whose box collider has no size: no player can enter it");
	}
}

void OnBoarderUI::OnCollisionEnter(Collider* pOther, const Manifold&)
{
	if (!m_bStartOnTrigger || !pOther || !pOther->GetOwner() || !pOther->GetOwner()->HasTag("Player"))
		return;
	BeginFade(1.0f, m_fStartTime);
}

void OnBoarderUI::BeginFade(float fDirection, float fDelaySeconds)
{
	// Timer and direction change only when the delay ends, so a fade already running goes on until
	// then.
	InvokeDelayed(
		[this, fDirection] {
			m_fTimer = 0.0f;
			m_fDirection = fDirection;
		},
		fDelaySeconds);
}

void OnBoarderUI::Tick(float fDeltaTime)
{
	if (m_fDirection == 0.0f)
		return;
	m_fTimer += fDeltaTime;
	// A fade of no length is over at once (and never divides by zero).
	const float x = m_fTransitionDuration > 0.0f ? std::clamp(m_fTimer / m_fTransitionDuration, 0.0f, 1.0f) : 1.0f;
	const float fEase = SmoothStep(x);
	const bool bFadingIn = m_fDirection > 0.0f;
	if (bFadingIn)
		PaintSprites(m_StartColor, m_EndColor, fEase);
	else
		PaintSprites(m_EndColor, m_StartColor, fEase);
	if (x < 1.0f)
		return;
	if (bFadingIn)
	{
		// Going idle keeps Tick from scheduling another fade back in each frame of the showing
		// time.
		m_fDirection = 0.0f;
		BeginFade(-1.0f, m_fShowingDuration);
	}
	else if (m_bRemoveEntityWhenCompleted && !m_pOwner->IsDestroyed())
		m_pOwner->Destroy();
}

void OnBoarderUI::PaintSprites(const VColor& from, const VColor& to, float fEase)
{
	const VColor color{Blend(from.r, to.r, fEase), Blend(from.g, to.g, fEase), Blend(from.b, to.b, fEase),
		Blend(from.a, to.a, fEase)};
	for (SpriteRenderer* pSprite : m_Sprites)
	{
		if (pSprite)
			pSprite->m_Color = color;
	}
}
