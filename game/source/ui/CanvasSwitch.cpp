/*
 * Connects a button click and the back action to one canvas swap. Start fills in the missing
 * references, has them watched, and registers both inputs; each handler then checks that the
 * source canvas is shown before SwitchCanvases runs. The destructor undoes the registrations
 * through m_pSubscribedButton and m_BindingIds.
 */
#include "ui/CanvasSwitch.h"

#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/ui/Canvas.h"
#include "core/ui/UIButton.h"

namespace
{
const char* const UI_MAP = "UIInput";
const char* const BACK_ACTION = "Back_UI";
} // namespace

CanvasSwitch::CanvasSwitch(Entity* pOwner) : BehaviorScript(pOwner)
{
}

CanvasSwitch::~CanvasSwitch()
{
	// The subscribed button is kept apart from m_pButton, which is public and may point elsewhere
	// by now.
	if (m_pSubscribedButton)
		m_pSubscribedButton->m_OnClicked.Unsubscribe(this);
	InputContextNew* pInput = m_pOwner && m_pOwner->GetWorld() ? m_pOwner->GetWorld()->GetInputContext() : nullptr;
	if (pInput)
		pInput->UnbindActions(m_BindingIds);
}

void CanvasSwitch::Start()
{
	if (!m_pButton)
		m_pButton = m_pOwner->GetComponent<UIButton>();
	if (m_pButton && !m_pFromCanvas)
		m_pFromCanvas = m_pButton->m_pCanvas;
	m_References.Watch(m_pButton);
	m_References.Watch(m_pFromCanvas);
	m_References.Watch(m_pToCanvas);

	if (m_pButton)
	{
		m_pSubscribedButton = m_pButton;
		m_References.Watch(m_pSubscribedButton);
		m_pButton->m_OnClicked.Subscribe(this, [this](UIButton* pButton) { OnClicked(pButton); });
	}

	InputContextNew* pInput = m_pOwner->GetWorld()->GetInputContext();
	if (!pInput || !m_bEnableBackButton)
		return;
	// The three keys feed one action, so the single callback bound below answers each of them.
	for (const int iKey : {IC_B, IC_ESCAPE, IC_PAD_B})
	{
		for (PlayerController& player : pInput->m_PlayerControllers)
		{
			if (InputBindingMapSet* pMaps = player.GetBindingMaps())
				pMaps->AddActionBinding(UI_MAP, BACK_ACTION, BS_RELEASED, iKey);
		}
	}
	pInput->BindActionForAllPlayers(UI_MAP, BACK_ACTION, BS_RELEASED, m_BindingIds, [this] { OnBack(); });
}

bool CanvasSwitch::IsFromCanvasShown() const
{
	if (!m_pFromCanvas)
		return false;
	const Entity* pParent = m_pFromCanvas->GetParent();
	// The parent is checked through its hierarchy, the canvas only for its own flag.
	return (!pParent || pParent->IsEnabled(true)) && m_pFromCanvas->IsEnabled();
}

void CanvasSwitch::OnClicked(UIButton*)
{
	if (!IsFromCanvasShown() || !m_pToCanvas)
		return;
	SwitchCanvases();
}

void CanvasSwitch::OnBack()
{
	// The flag is read again here, so clearing it after Start also stops the back action.
	if (!IsFromCanvasShown() || !m_bEnableBackButton || !m_pToCanvas)
		return;
	InvokeDelayed([this] { SwitchCanvases(); }, 0.0);
}

void CanvasSwitch::SwitchCanvases()
{
	if (m_pFromCanvas)
		m_pFromCanvas->SetEnabled(false);
	if (m_pToCanvas)
		m_pToCanvas->SetEnabled(true);
}
