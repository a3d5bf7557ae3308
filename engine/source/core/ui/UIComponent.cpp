/*
 * Keeps components, their navigation links and the Canvases consistent as they come and go.
 * Constructors enter the objects in two process-wide lists under one mutex, and destructors walk
 * those lists to clear pointers that would otherwise dangle. Joining a Canvas is a separate step:
 * Initialize or SetFocusable climbs the parents to find it and adds the component to its
 * m_Focusables, which this mutex does not guard there.
 */
#include "core/ui/UIComponent.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ui/Canvas.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
// Every live UI component, so that a dying one can clear the links that name it. Guarded because world
// files (and so components) may be built on a loader thread.
std::mutex& LiveMutex()
{
	// A function-local static is built on first use, so the order in which source files are
	// initialized does not matter.
	static std::mutex s_Mutex;
	return s_Mutex;
}

std::vector<UIComponent*>& LiveComponents()
{
	static std::vector<UIComponent*> s_Live;
	return s_Live;
}

// Every live Canvas: a component may hold a Canvas's focus through a link without being registered with it.
std::vector<Canvas*>& LiveCanvases()
{
	static std::vector<Canvas*> s_Live;
	return s_Live;
}

// Links and focus never cross worlds, and a world being read on a loader thread must not be touched from here.
World* WorldOf(const Entity* pEntity)
{
	return pEntity ? pEntity->GetWorld() : nullptr;
}
} // namespace

UIComponent::UIComponent(Entity* pOwner) : Component(pOwner)
{
	std::lock_guard<std::mutex> lock(LiveMutex());
	LiveComponents().push_back(this);
}

UIComponent::~UIComponent()
{
	// Held to the end, because both lists are walked. The mutex is not recursive, so
	// ForgetComponent must not create or destroy a component or a Canvas.
	std::lock_guard<std::mutex> lock(LiveMutex());
	World* pWorld = WorldOf(m_pOwner);
	for (Canvas* pCanvas : LiveCanvases())
	{
		if (WorldOf(pCanvas) == pWorld)
			pCanvas->ForgetComponent(this);
	}
	std::vector<UIComponent*>& live = LiveComponents();
	// Removed before the links are searched, so the loop below visits only the others.
	live.erase(std::remove(live.begin(), live.end(), this), live.end());
	for (UIComponent* pOther : live)
	{
		if (WorldOf(pOther->m_pOwner) != pWorld)
			continue;
		for (UIComponent** ppLink : {&pOther->m_pNavigationPrevious, &pOther->m_pNavigationNext,
				 &pOther->m_pNavigationUp, &pOther->m_pNavigationDown, &pOther->m_pNavigationLeft,
				 &pOther->m_pNavigationRight})
		{
			if (*ppLink == this)
				*ppLink = nullptr;
		}
	}
}

void UIComponent::TrackCanvas(Canvas* pCanvas)
{
	std::lock_guard<std::mutex> lock(LiveMutex());
	LiveCanvases().push_back(pCanvas);
}

void UIComponent::ForgetCanvas(Canvas* pCanvas)
{
	std::lock_guard<std::mutex> lock(LiveMutex());
	auto& canvases = LiveCanvases();
	canvases.erase(std::remove(canvases.begin(), canvases.end(), pCanvas), canvases.end());
	for (UIComponent* pComponent : LiveComponents())
	{
		// The world is compared first, so m_pCanvas is not read on a component that belongs to
		// another world.
		if (WorldOf(pComponent->m_pOwner) == WorldOf(pCanvas) && pComponent->m_pCanvas == pCanvas)
			pComponent->m_pCanvas = nullptr;
	}
}

void UIComponent::Initialize()
{
	if (m_bFocusable)
		RegisterWithCanvas();
	m_bInitialized = true;
}

void UIComponent::RegisterWithCanvas()
{
	Canvas* pCanvas = nullptr;
	// The search starts at the owner itself, so a component placed directly on a Canvas entity
	// finds that one. The nearest Canvas wins when they are nested.
	for (Entity* pEntity = m_pOwner; pEntity && !pCanvas; pEntity = pEntity->GetParent())
		pCanvas = dynamic_cast<Canvas*>(pEntity);
	if (!pCanvas)
		return;
	std::vector<UIComponent*>& focusables = pCanvas->m_Focusables;
	// Repeated calls leave a single entry, and the order of first registration decides the
	// fallback default focus.
	if (std::find(focusables.begin(), focusables.end(), this) == focusables.end())
		focusables.push_back(this);
	m_pCanvas = pCanvas;
}

void UIComponent::SetFocusable(bool bValue)
{
	if (bValue == m_bFocusable)
		return;
	m_bFocusable = bValue;
	// Before the start only the flag changes; Initialize reads it when it runs.
	if (!m_bStarted)
		return;
	if (bValue)
	{
		RegisterWithCanvas();
	}
	else if (m_pCanvas)
	{
		// Only the list entry goes: m_pCanvas and the Canvas's focus stay as they are. Turning the
		// flag on again appends at the end, so in a list A, B switching A off and on gives B, A,
		// and B becomes the fallback default focus.
		std::vector<UIComponent*>& focusables = m_pCanvas->m_Focusables;
		auto it = std::find(focusables.begin(), focusables.end(), this);
		if (it != focusables.end())
			focusables.erase(it);
	}
}

void UIComponent::OnSelect()
{
	m_bSelected = true;
}

void UIComponent::OnDeselect(UIComponent* pNext)
{
	m_bSelected = false;
}

// "Is Focusable" goes through the virtual SetFocusable, so on a UIButton it also switches the
// state entities. The links are written directly and may name any component, or none.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<UIComponent>("UIComponent")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Is Focusable", &UIComponent::IsFocusable, &UIComponent::SetFocusable)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Default Focus", &UIComponent::m_bDefaultFocus)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Navigation Next", &UIComponent::m_pNavigationNext)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Navigation Previous", &UIComponent::m_pNavigationPrevious)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Navigation Up", &UIComponent::m_pNavigationUp)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Navigation Down", &UIComponent::m_pNavigationDown)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Navigation Left", &UIComponent::m_pNavigationLeft)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Navigation Right", &UIComponent::m_pNavigationRight)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
