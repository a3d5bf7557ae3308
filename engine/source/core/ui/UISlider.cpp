/*
 * Turns held direction keys and calls from other code into a value between 0 and 1, then into
 * handle positions and a cut bar. BindInput registers callbacks that run Step, Step limits the
 * rate and goes through SetValue, and SetValue broadcasts the change before UpdateLayout moves the
 * sprites. The callbacks capture this, so m_BindingIds has to keep their ids until they are
 * unbound. The selected, focusable and progress bar flags together decide which handle shows and
 * whether Step acts.
 */
#include "core/ui/UISlider.h"

#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/resources/TextureReference.h"
#include "core/ui/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const UI_MAP = "UIInput";

struct SliderAction
{
	const char* m_szAction;
	int m_Keys[3];
};

const SliderAction SLIDER_ACTIONS[] = {
	{"Slider_Horizontal_Increment_UI", {IC_RIGHT, IC_D, IC_PAD_DPAD_RIGHT}},
	{"Slider_Horizontal_Decrement_UI", {IC_LEFT, IC_A, IC_PAD_DPAD_LEFT}},
	{"Slider_Vertical_Increment_UI", {IC_UP, IC_W, IC_PAD_DPAD_UP}},
	{"Slider_Vertical_Decrement_UI", {IC_DOWN, IC_S, IC_PAD_DPAD_DOWN}},
};
} // namespace

UISlider::UISlider(Entity* pOwner) : UIComponent(pOwner)
{
}

UISlider::~UISlider()
{
	// The callbacks hold this, so they must go before the slider does. The lookup runs through the
	// owner, which therefore must still be valid here.
	if (!m_BindingIds.empty())
	{
		if (InputContextNew* pInput = FindInputContext())
			pInput->UnbindActions(m_BindingIds);
	}
}

InputContextNew* UISlider::FindInputContext() const
{
	World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
	return pWorld ? pWorld->GetInputContext() : nullptr;
}

bool UISlider::ReadFrameTime(float& fSeconds) const
{
	World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
	const GameTimer* pTimer = pWorld ? pWorld->GetFrameTimer() : nullptr;
	if (!pTimer)
		return false;
	fSeconds = static_cast<float>(pTimer->TicksToSeconds(pTimer->m_uiTotalTicks));
	return true;
}

void UISlider::Start()
{
	BindInput();
	UpdateLayout();
	SetFocusable(m_bFocusable);
}

// Null handles are skipped. Callers pass at most one true, and none for a progress bar.
void UISlider::ShowHandles(bool bHandle, bool bFocused, bool bDisabled)
{
	const std::pair<Entity*, bool> handles[] = {{m_pHandle, bHandle}, {m_pHandleFocused, bFocused}, {m_pHandleDisabled, bDisabled}};
	for (const auto& [pHandle, bOn] : handles)
	{
		if (pHandle)
			pHandle->SetEnabled(bOn);
	}
}

void UISlider::SetFocusable(bool bValue)
{
	UIComponent::SetFocusable(bValue);
	if (bValue)
		ShowHandles(!m_bIsProgressBar, false, false);
	else
		ShowHandles(false, false, !m_bIsProgressBar);
}

void UISlider::OnSelect()
{
	// Recorded even when the slider is not focusable; Step tests both flags.
	m_bSelected = true;
	if (!m_bFocusable)
		return;
	m_OnSelected.Broadcast(this);
	ShowHandles(false, !m_bIsProgressBar, false);
}

void UISlider::OnDeselect(UIComponent* pNext)
{
	m_bSelected = false;
	if (!m_bFocusable)
		return;
	m_OnDeselected.Broadcast(this);
	ShowHandles(!m_bIsProgressBar, false, false);
}

void UISlider::SetValue(float fValue)
{
	// NaN needs its own test because it equals nothing and std::clamp would let it through.
	if (fValue == m_fValue || std::isnan(fValue))
		return;
	m_fValue = std::clamp(fValue, 0.0f, 1.0f);
	m_OnValueChanged.Broadcast(this, m_fValue);
	UpdateLayout();
}

void UISlider::SetStepSize(float fValue)
{
	m_fStepSize = std::clamp(fValue, 0.0f, 1.0f);
}

void UISlider::SetIsProgressBar(bool bValue)
{
	// Set first, because SetFocusable reads the flag to choose the handles.
	m_bIsProgressBar = bValue;
	SetFocusable(m_bFocusable);
	if (bValue)
		SetFocusable(false);
}

void UISlider::SetOrientation(EOrientation eValue)
{
	if (eValue == m_eOrientation)
		return;
	m_eOrientation = eValue;
	if (m_pBackground)
		m_pBackground->m_eAlignment = eValue == Horizontal ? LeftCenter : BottomCenter;
	// Before Start the input maps are left alone (this may be a loader thread); Start binds.
	if (m_bStarted)
		BindInput();
	UpdateLayout();
}

void UISlider::SetInverted(bool bValue)
{
	if (bValue == m_bInverted)
		return;
	m_bInverted = bValue;
	if (m_bStarted)
		BindInput();
	UpdateLayout();
}

// Can run again at any time, since it unbinds its earlier callbacks first. For a progress bar it
// returns before that, and Step's own test keeps older callbacks without effect.
void UISlider::BindInput()
{
	if (m_bIsProgressBar)
		return;
	InputContextNew* pInput = FindInputContext();
	if (!m_BindingIds.empty())
	{
		if (pInput)
			pInput->UnbindActions(m_BindingIds);
		m_BindingIds.clear();
	}
	if (!pInput)
		return;
	for (PlayerController& player : pInput->m_PlayerControllers)
		player.m_BindingMaps.CreateMap(UI_MAP, false);
	// All four actions get their three keys on every player, whatever the orientation; the
	// callbacks bound below pick the pair that counts.
	for (const SliderAction& action : SLIDER_ACTIONS)
	{
		for (int iKey : action.m_Keys)
		{
			for (PlayerController& player : pInput->m_PlayerControllers)
			{
				if (InputBindingMapSet* pMaps = player.GetBindingMaps())
					pMaps->AddActionBinding(UI_MAP, action.m_szAction, BS_HELD, iKey);
			}
		}
	}
	const char* szIncrement = nullptr;
	const char* szDecrement = nullptr;
	if (m_eOrientation == Horizontal)
	{
		szIncrement = "Slider_Horizontal_Increment_UI";
		szDecrement = "Slider_Horizontal_Decrement_UI";
	}
	else if (m_eOrientation == Vertical)
	{
		szIncrement = "Slider_Vertical_Increment_UI";
		szDecrement = "Slider_Vertical_Decrement_UI";
	}
	if (!szIncrement)
		return;
	pInput->BindActionForAllPlayers(UI_MAP, szIncrement, BS_HELD, m_BindingIds, [this] { Step(true); });
	pInput->BindActionForAllPlayers(UI_MAP, szDecrement, BS_HELD, m_BindingIds, [this] { Step(false); });
}

void UISlider::Step(bool bIncrement)
{
	if (!m_bSelected || !m_bFocusable || m_bIsProgressBar)
		return;
	float fNow = 0.0f;
	if (!ReadFrameTime(fNow))
		return;
	// With the interval at 0.03 and the last step at 2.00 s, a call at 2.02 s is dropped and one
	// at 2.04 s steps; the next wait then runs from 2.04 s.
	if (!(fNow - m_fLastStepTime > m_fStepInterval))
		return;
	// Inversion swaps the sign: from 0.5 with step 0.005, an increment gives 0.505, or 0.495 when
	// inverted. UpdateLayout mirrors the handle too, so it still moves the way the key points.
	if (bIncrement != m_bInverted)
		SetValue(m_fValue + m_fStepSize);
	else
		SetValue(m_fValue - m_fStepSize);
	ReadFrameTime(m_fLastStepTime);
}

void UISlider::UpdateLayout()
{
	if (!m_bInitialized || !m_pBackground)
		return;
	const glm::vec3 worldScale = m_pBackground->GetOwner()->GetTransform()->GetScale();
	const glm::vec2 scale(worldScale.x, worldScale.y);
	const glm::vec2 screen = m_pBackground->GetScreenScale();
	const float fMin = std::min(screen.x, screen.y);
	// Without a texture yet the track has no length: the bar is still cut and the handles sit at the start.
	const TextureReference* pTexture = m_pBackground->m_pTextureReference;
	const float fTexWidth = pTexture ? static_cast<float>(pTexture->m_uiWidth) : 0.0f;
	const float fTexHeight = pTexture ? static_cast<float>(pTexture->m_uiHeight) : 0.0f;
	// The smaller screen factor serves both axes, which keeps the texture's proportions. A 200 x
	// 20 texture at screen scale (2, 1.5) gives 300 x 30; with owner scale 1 and value 0.25 the
	// fill is 75, and dividing by 2 below gives a handle offset of 37.5.
	glm::vec2 size(std::trunc(fTexWidth * fMin), std::trunc(fTexHeight * fMin));
	size *= scale;
	glm::vec2 fill = size * m_fValue;
	if (m_bInverted)
		fill = size - fill;

	glm::vec3 offset(0.0f);
	glm::vec2 cullStart(0.0f);
	glm::vec2 cullEnd(1.0f);
	if (m_eOrientation == Horizontal)
	{
		// A zero render size gives a zero screen scale; the handle then stays at the start instead of at infinity.
		offset = glm::vec3(screen.x != 0.0f ? fill.x / screen.x : 0.0f, 0.0f, 0.0f);
		(m_bInverted ? cullStart.x : cullEnd.x) = m_fValue;
	}
	else if (m_eOrientation == Vertical)
	{
		offset = glm::vec3(0.0f, screen.y != 0.0f ? fill.y / screen.y : 0.0f, 0.0f);
		(m_bInverted ? cullStart.y : cullEnd.y) = m_fValue;
	}
	if (m_pBar)
	{
		m_pBar->m_CullingStart = cullStart;
		m_pBar->m_CullingEnd = cullEnd;
	}
	if (!m_bIsProgressBar)
	{
		// Hidden handles move as well, so switching between them on focus causes no jump.
		for (Entity* pHandle : {m_pHandle, m_pHandleFocused, m_pHandleDisabled})
		{
			if (pHandle)
				pHandle->GetTransform()->SetPosition(offset, true);
		}
	}
}
