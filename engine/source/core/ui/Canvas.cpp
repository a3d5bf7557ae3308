/*
 * Turns keys, pad buttons and sticks into focus moves and clicks on UI components. Initialize
 * fills the players' input maps from one action table and then binds callbacks to this Canvas's
 * operations, while Tick polls the sticks and calls the same navigation operations. Both routes
 * meet in Navigate and SetFocus, which change m_pFocused and send the select and deselect events.
 * m_pPressed records where a press began, so that OnReleased can decide on a click. OnEnable takes
 * its default focus from m_Focusables, so components have to be registered before it runs.
 */
#include "core/ui/Canvas.h"

#include "core/Application.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/ui/UIComponent.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

#include <algorithm>
#include <unordered_set>

namespace
{
const char* const UI_MAP = "UIInput";

struct CanvasAction
{
	const char* m_szAction;
	int m_iSlot;
	std::vector<int> m_Keys;
	void (Canvas::*m_pfnOperation)();
};

// Built on the first call; Initialize reads it once for the bindings and once for the callbacks.
// The confirm keys stand under three names because pressing, holding and releasing run different
// operations.
const std::vector<CanvasAction>& CanvasActions()
{
	static const std::vector<CanvasAction> s_Actions = {
		{"Previous_UI", BS_RELEASED, {IC_BACK}, &Canvas::NavigatePrevious},
		{"Next_UI", BS_RELEASED, {IC_TAB}, &Canvas::NavigateNext},
		{"Up_UI", BS_RELEASED, {IC_UP, IC_W, IC_PAD_DPAD_UP}, &Canvas::NavigateUp},
		{"Down_UI", BS_RELEASED, {IC_DOWN, IC_S, IC_PAD_DPAD_DOWN}, &Canvas::NavigateDown},
		{"Left_UI", BS_RELEASED, {IC_LEFT, IC_A, IC_PAD_DPAD_LEFT}, &Canvas::NavigateLeft},
		{"Right_UI", BS_RELEASED, {IC_RIGHT, IC_D, IC_PAD_DPAD_RIGHT}, &Canvas::NavigateRight},
		{"Pressed_UI", BS_PRESSED, {IC_ENTER, IC_SPACE, IC_PAD_BACK, IC_PAD_A}, &Canvas::OnPressed},
		{"Pressed_Repeat_UI", BS_HELD, {IC_ENTER, IC_SPACE, IC_PAD_BACK, IC_PAD_A}, &Canvas::OnPressedRepeat},
		{"Released_UI", BS_RELEASED, {IC_ENTER, IC_SPACE, IC_PAD_BACK, IC_PAD_A}, &Canvas::OnReleased},
	};
	return s_Actions;
}

struct CanvasAxis
{
	const char* m_szAxis;
	int m_iKey;
};

const CanvasAxis CANVAS_AXES[] = {
	{"Up_Down_UI", IC_PAD_RIGHT_Y},
	{"Up_Down_UI", IC_PAD_LEFT_Y},
	{"Left_Right_UI", IC_PAD_RIGHT_X},
	{"Left_Right_UI", IC_PAD_LEFT_X},
};

bool IsInsideDeadZone(float fValue)
{
	return fValue > -0.5f && fValue < 0.5f;
}
} // namespace

Canvas::Canvas(World* pWorld) : Entity(pWorld)
{
	SetName("Canvas");
	UIComponent::TrackCanvas(this);
}

Canvas::~Canvas()
{
	// ForgetCanvas asks this Canvas for its world, so it has to run while the Entity base still
	// exists.
	UIComponent::ForgetCanvas(this);
	GiveBackPreviousMap();
	if (!m_pInputContext)
		m_pInputContext = FindInputContext();
	if (m_pInputContext)
		m_pInputContext->UnbindActions(m_BindingIds);
	m_BindingIds.clear();
	m_Focusables.clear();
}

InputContextNew* Canvas::FindInputContext() const
{
	return m_pWorld ? m_pWorld->GetInputContext() : nullptr;
}

void Canvas::GiveBackPreviousMap()
{
	// An empty name means that no map is remembered. Clearing it below keeps the destructor from
	// giving the map back again after OnDisable has done so.
	if (!m_bNavigatable || m_sPreviousMapName.empty())
		return;
	if (!m_pInputContext)
		m_pInputContext = FindInputContext();
	if (m_pInputContext)
		m_pInputContext->SetActiveMapForAllPlayers(m_sPreviousMapName);
	m_sPreviousMapName.clear();
}

void Canvas::Initialize()
{
	m_pInputContext = FindInputContext();
	if (!m_pInputContext)
		return;
	for (PlayerController& player : m_pInputContext->m_PlayerControllers)
		player.m_BindingMaps.CreateMap(UI_MAP, false);
	for (const CanvasAction& action : CanvasActions())
	{
		for (int iKey : action.m_Keys)
		{
			for (PlayerController& player : m_pInputContext->m_PlayerControllers)
			{
				if (InputBindingMapSet* pMaps = player.GetBindingMaps())
					pMaps->AddActionBinding(UI_MAP, action.m_szAction, action.m_iSlot, iKey);
			}
		}
	}
	for (const CanvasAxis& axis : CANVAS_AXES)
	{
		for (PlayerController& player : m_pInputContext->m_PlayerControllers)
		{
			if (InputBindingMapSet* pMaps = player.GetBindingMaps())
				pMaps->AddAxisBinding(UI_MAP, axis.m_szAxis, axis.m_iKey, 1.0f);
		}
	}
	for (const CanvasAction& action : CanvasActions())
	{
		// The callback keeps its own copy of the member pointer. Calling through it still
		// dispatches virtually, so an override in a derived class runs.
		void (Canvas::*pfnOperation)() = action.m_pfnOperation;
		m_pInputContext->BindActionForAllPlayers(UI_MAP, action.m_szAction, action.m_iSlot, m_BindingIds,
			[this, pfnOperation] { (this->*pfnOperation)(); });
	}
}

void Canvas::Start()
{
	Entity::Start();
	if (IsActive())
		OnEnable();
}

bool Canvas::IsActive() const
{
	return m_bNavigatable && IsEnabled(true);
}

UIComponent* Canvas::GetDefaultFocus() const
{
	for (UIComponent* pComponent : m_Focusables)
	{
		if (pComponent->m_bDefaultFocus)
			return pComponent;
	}
	return m_Focusables.empty() ? nullptr : m_Focusables.front();
}

void Canvas::OnEnable()
{
	if (!m_bNavigatable)
		return;
	// Dropped before the focus is set, otherwise SetFocus would send OnPress to the default
	// component.
	m_pPressed = nullptr;
	SetFocus(GetDefaultFocus());
	if (!m_pInputContext)
		return;
	// The first player's map stands for all players, and its name must be read before the loop
	// below activates UI_MAP. With no active map the name stays empty and nothing is given back
	// later.
	const InputBindingMap* pActive = m_pInputContext->m_PlayerControllers.empty()
		? m_pInputContext->m_BindingMaps.GetActiveMap()
		: m_pInputContext->m_PlayerControllers.front().m_BindingMaps.GetActiveMap();
	m_sPreviousMapName = pActive ? pActive->m_sName : std::string();
	for (PlayerController& player : m_pInputContext->m_PlayerControllers)
		player.m_BindingMaps.SetActiveMap(UI_MAP);
}

void Canvas::OnDisable()
{
	GiveBackPreviousMap();
}

void Canvas::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	if (!m_pInputContext)
		return;
	const float fX = m_pInputContext->GetAxisValue(UI_MAP, "Left_Right_UI").second;
	const float fY = m_pInputContext->GetAxisValue(UI_MAP, "Up_Down_UI").second;
	// One push makes one move, because the previous value must lie in the dead zone. With fX at
	// 0.2, 0.7 and 0.9 in three ticks, only the second calls NavigateRight; the third follows 0.7,
	// which is outside.
	if (IsInsideDeadZone(m_PreviousAxis.x))
	{
		if (fX < -0.5f)
			NavigateLeft();
		else if (fX > 0.5f)
			NavigateRight();
	}
	if (IsInsideDeadZone(m_PreviousAxis.y))
	{
		if (fY < -0.5f)
			NavigateDown();
		else if (fY > 0.5f)
			NavigateUp();
	}
	m_PreviousAxis = glm::vec2(fX, fY);
}

void Canvas::SetNavigatable(bool bValue)
{
	m_bNavigatable = bValue;
	// Keeping the present focus still sends that component OnDeselect and then OnSelect. Turning
	// navigation off keeps the focus but drops the press, so a later release makes no click.
	if (bValue)
		SetFocus(m_pFocused ? m_pFocused : GetDefaultFocus());
	else
		m_pPressed = nullptr;
}

void Canvas::Navigate(UIComponent* UIComponent::*pLink)
{
	if (!IsActive() || !m_pFocused)
		return;
	// Links may loop through components that cannot take focus; a component seen twice ends the search.
	std::unordered_set<UIComponent*> visited;
	// Example: A is focused, the links run A, B, C, B, and neither B nor C is focusable. The
	// second insert of B fails, the candidate becomes null and SetFocus leaves the focus on A.
	UIComponent* pCandidate = m_pFocused->*pLink;
	while (pCandidate && !pCandidate->m_bFocusable)
	{
		if (!visited.insert(pCandidate).second)
		{
			pCandidate = nullptr;
			break;
		}
		pCandidate = pCandidate->*pLink;
	}
	SetFocus(pCandidate);
}

void Canvas::NavigatePrevious() { Navigate(&UIComponent::m_pNavigationPrevious); }
void Canvas::NavigateNext() { Navigate(&UIComponent::m_pNavigationNext); }
void Canvas::NavigateUp() { Navigate(&UIComponent::m_pNavigationUp); }
void Canvas::NavigateDown() { Navigate(&UIComponent::m_pNavigationDown); }
void Canvas::NavigateLeft() { Navigate(&UIComponent::m_pNavigationLeft); }
void Canvas::NavigateRight() { Navigate(&UIComponent::m_pNavigationRight); }

void Canvas::SetFocus(UIComponent* pTarget)
{
	if (!pTarget)
	{
		m_pPressed = nullptr;
		return;
	}
	if (m_pFocused)
		m_pFocused->OnDeselect(pTarget);
	m_pFocused = pTarget;
	pTarget->OnSelect();
	// A held press carries over to the new component, but m_pPressed still names the one where it
	// began. Press on A, move to B and release: B gets OnRelease without a click. Moving back to A
	// before the release gives A its click.
	if (m_pPressed)
		pTarget->OnPress();
}

void Canvas::OnPressed()
{
	if (!IsActive() || !m_pFocused)
		return;
	m_pFocused->OnPress();
	m_pPressed = m_pFocused;
}

void Canvas::OnPressedRepeat()
{
	if (!IsActive() || !m_pFocused)
		return;
	m_pFocused->OnPressRepeat();
}

void Canvas::OnReleased()
{
	if (!IsActive())
		return;
	if (m_pFocused)
		m_pFocused->OnRelease();
	// Compared after OnRelease has run, so a release handler that moves the focus elsewhere
	// cancels the click.
	if (m_pPressed && m_pPressed == m_pFocused)
		m_pFocused->OnClick();
	m_pPressed = nullptr;
}

// Runs inside the component's destructor, so the pointer is only compared and no OnDeselect is
// sent through it.
void Canvas::ForgetComponent(UIComponent* pComponent)
{
	m_Focusables.erase(std::remove(m_Focusables.begin(), m_Focusables.end(), pComponent), m_Focusables.end());
	if (m_pFocused == pComponent)
		m_pFocused = nullptr;
	if (m_pPressed == pComponent)
		m_pPressed = nullptr;
}

// The property uses SetNavigatable, so a write through reflection also updates the focus or the
// press.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Canvas>("Canvas")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Is Navigatable", &Canvas::IsNavigatable, &Canvas::SetNavigatable)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
