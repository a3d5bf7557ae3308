/*
 * Runs a load-out menu in which weapon types are switched on and off against a limited power
 * value. Initialize looks up the weapon manager and the two category buttons; selecting a category
 * fills m_ListedTypes, Tick lays that list over the manager's buttons, and a click toggles the
 * type at the button's index. Click handlers are attached in Enter, so it has to run before clicks
 * count. Destroyed events clear the pointers held to components and to the weapon manager.
 */
#include "general/managers/GM_LoadOutState.h"

#include "general/managers/GameManager.h"

#include "core/Logger.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/UIButton.h"

#include <algorithm>
#include <cstdio>

namespace
{
void SetSpriteFile(Entity* pEntity, const std::string& sPath)
{
	if (!pEntity)
		return;
	if (SpriteRenderer* pSprite = pEntity->GetComponent<SpriteRenderer>())
		pSprite->SetFile(sPath);
}

// Gives null for a missing world, entity or button alike, so callers need a single test.
UIButton* FirstButtonOf(World* pWorld, const std::string& sName)
{
	Entity* pEntity = pWorld ? pWorld->FindEntity(sName) : nullptr;
	return pEntity ? pEntity->GetComponent<UIButton>() : nullptr;
}
} // namespace

// The handlers capture this, so each must be detached before the state goes. Destroyed components
// have already left m_Tracked through Forget.
GM_LoadOutState::~GM_LoadOutState()
{
	for (Component* pComponent : m_Tracked)
	{
		pComponent->m_OnDestroyed.Unsubscribe(this);
		if (UIButton* pButton = dynamic_cast<UIButton*>(pComponent))
		{
			pButton->m_OnSelected.Unsubscribe(this);
			pButton->m_OnClicked.Unsubscribe(this);
		}
	}
	m_Tracked.clear();
	ForgetWeaponManager();
}

void GM_LoadOutState::Initialize(GameManager* pManager)
{
	if (!pManager)
		return;
	m_pManager = pManager;
	World* pWorld = pManager->GetWorld();
	if (pWorld)
	{
		const std::vector<WeaponManager*> managers = pWorld->FindEntitiesOfType<WeaponManager>();
		if (!managers.empty())
		{
			m_pWeaponManager = managers.front();
			m_pWeaponManager->m_OnDestroyed.Subscribe(this, [this](Entity*) {
				// Cleared first so that ForgetWeaponManager skips its Unsubscribe while this same
				// event is being broadcast.
				m_pWeaponManager = nullptr;
				ForgetWeaponManager();
			});
			FileTypes();
		}
	}

	m_pMovementButton = FirstButtonOf(pWorld, "Movement Button");
	if (m_pMovementButton)
	{
		Track(m_pMovementButton);
		m_pMovementButton->m_OnSelected.Subscribe(this, [this](UIButton*) { ShowCategory(CATEGORY_MOVEMENT); });
		m_pMovementButton->SetFocusable(true);
	}
	m_pPassiveButton = FirstButtonOf(pWorld, "Passive Button");
	if (m_pPassiveButton)
	{
		Track(m_pPassiveButton);
		m_pPassiveButton->m_OnSelected.Subscribe(this, [this](UIButton*) { ShowCategory(CATEGORY_PASSIVE); });
	}
}

void GM_LoadOutState::FileTypes()
{
	// Filing happens once, and only after the weapon manager is initialized. Until then the call
	// does nothing, which is why Initialize, Enter and ShowCategory each try it.
	if (m_bTypesFiled || !m_pWeaponManager || !m_pWeaponManager->m_bInitialized)
		return;
	m_bTypesFiled = true;
	m_TypesByCategory.clear();
	// The map keeps pointers into m_Types, so that vector must not reallocate while they are in
	// use.
	for (WeaponManager::Type& type : m_pWeaponManager->m_Types)
	{
		if (!type.m_bUnlocked)
			continue;
		// Movement wins: a type with both values above 0 is filed under movement only, and one
		// with neither is not filed.
		if (type.m_eMovementType > 0)
			m_TypesByCategory.emplace(CATEGORY_MOVEMENT, &type);
		else if (type.m_eActivatedType > 0)
			m_TypesByCategory.emplace(CATEGORY_PASSIVE, &type);
	}
}

void GM_LoadOutState::ShowCategory(int iCategory)
{
	FileTypes();
	m_eCategory = iCategory;
	m_ListedTypes.clear();
	const auto [first, last] = m_TypesByCategory.equal_range(iCategory);
	for (auto it = first; it != last; ++it)
		m_ListedTypes.push_back(it->second);
	// Makes the next Tick write the icons for the new list.
	m_bIconsSet = false;
}

void GM_LoadOutState::Enter(GameManager* pManager)
{
	if (!pManager)
		return;
	m_pManager = pManager;
	FileTypes();
	World* pWorld = pManager->GetWorld();
	if (Entity* pPowerbar = pWorld ? pWorld->FindEntity("Powerbar") : nullptr)
	{
		m_pPowerbar = pPowerbar->GetComponent<SpriteRenderer>();
		if (m_pPowerbar)
			Track(m_pPowerbar);
	}

	// At most the first four buttons get a click handler; a manager with three gets three.
	const size_t uiButtons = std::min<size_t>(pManager->m_UIButtons.size(), 4);
	for (size_t i = 0; i < uiButtons; ++i)
	{
		UIButton* pButton = pManager->m_UIButtons[i];
		if (!pButton)
			continue;
		Track(pButton);
		// One listener per button, however often the load-out is entered.
		pButton->m_OnClicked.Unsubscribe(this);
		// The handler keeps the index, not the type, so a click acts on whatever is listed there
		// at that moment.
		const int iIndex = static_cast<int>(i);
		pButton->m_OnClicked.Subscribe(this,
			[this, pManager, iIndex](UIButton*) { OnTypeButtonClicked(pManager, iIndex); });
	}
}

void GM_LoadOutState::Tick(GameManager* pManager, float)
{
	if (!pManager)
		return;
	// Read once before the loop so that all the buttons get their icons in the same pass; later
	// ticks skip the file changes.
	const bool bWriteIcons = !m_bIconsSet;
	for (size_t i = 0; i < pManager->m_UIButtons.size(); ++i)
	{
		UIButton* pButton = pManager->m_UIButtons[i];
		Entity* pEntity = pButton ? pButton->GetOwner() : nullptr;
		if (!pEntity)
			continue;
		// Button and type pair up by index: with two listed types and four buttons, 0 and 1 are
		// enabled, 2 and 3 disabled.
		if (i < m_ListedTypes.size())
		{
			m_pSelectedType = m_ListedTypes[i];
			pEntity->SetEnabled(true);
			// Every button shows the icon of the type it stands for.
			if (bWriteIcons)
			{
				SetSpriteFile(pButton->m_pNormalObject, m_pSelectedType->m_sIcon);
				SetSpriteFile(pButton->m_pFocusedObject, m_pSelectedType->m_sIcon);
			}
		}
		else
			pEntity->SetEnabled(false);
	}
	m_bIconsSet = true;
}

void GM_LoadOutState::OnTypeButtonClicked(GameManager* pManager, int iIndex)
{
	// The button acts on the type it shows; a button with no listed type does nothing.
	if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_ListedTypes.size())
		return;
	if (m_eCategory != CATEGORY_MOVEMENT && m_eCategory != CATEGORY_PASSIVE)
		return;
	WeaponManager::Type* pType = m_ListedTypes[iIndex];
	m_pSelectedType = pType;
	const bool bLog = m_eCategory == CATEGORY_MOVEMENT;
	Logger* pLogger = pManager && pManager->GetWorld() ? pManager->GetWorld()->GetLogger() : nullptr;

	pType->m_bLoadOutChosen = !pType->m_bLoadOutChosen;
	// Stays 0 when the type is switched off or no entry matches, so the weapon manager then goes
	// back to its first type.
	uint64_t uiCurrent = 0;
	if (pType->m_bLoadOutChosen)
	{
		if (bLog && pLogger)
			pLogger->Log(LL_INFO, "Unknown", "Increasing");
		if (m_fPower < m_fMaxPower)
		{
			m_fPower += pType->m_fResourceAmount;
			UpdatePowerSprite();
		}
		// The weapon manager's entry of the same movement kind ("Sine" selects the Sine type, wherever it is filed).
		if (m_pWeaponManager)
		{
			// The first entry with the same movement kind wins, and its position becomes the
			// index: a match in the third entry gives 2.
			const std::vector<WeaponManager::Type>& types = m_pWeaponManager->m_Types;
			const auto found = std::find_if(types.begin(), types.end(),
				[pType](const WeaponManager::Type& entry) { return entry.m_eMovementType == pType->m_eMovementType; });
			if (found != types.end())
				uiCurrent = static_cast<uint64_t>(found - types.begin());
		}
	}
	else
	{
		if (bLog && pLogger)
			pLogger->Log(LL_INFO, "Unknown", "Decreasing");
		m_fPower -= pType->m_fResourceAmount;
		UpdatePowerSprite();
	}
	if (m_pWeaponManager)
		m_pWeaponManager->SetCurrentType(uiCurrent);
}

void GM_LoadOutState::UpdatePowerSprite()
{
	// Caps an overshoot from the last addition: with a maximum of 3, going from 2.5 by 1 gives
	// 3.5, stored as 3. This runs even without a power bar.
	m_fPower = std::min(m_fPower, m_fMaxPower);
	if (!m_pPowerbar)
		return;
	char szPower[64];
	// "%f" prints six decimals, so a power of 2 asks for "Power 2.000000.png"; the sprite files
	// must be named that way.
	std::snprintf(szPower, sizeof(szPower), "%f", static_cast<double>(m_fPower));
	m_pPowerbar->SetFile(std::string("Content/UI/Loadout/Power ") + szPower + ".png");
}

void GM_LoadOutState::Exit(GameManager*)
{
	if (m_pMovementButton)
		m_pMovementButton->m_OnSelected.Unsubscribe(this);
}

void GM_LoadOutState::Track(Component* pComponent)
{
	// Entering again tracks the same buttons again, so duplicates are dropped to keep one
	// destroyed subscription per component.
	if (!pComponent || std::find(m_Tracked.begin(), m_Tracked.end(), pComponent) != m_Tracked.end())
		return;
	m_Tracked.push_back(pComponent);
	pComponent->m_OnDestroyed.Subscribe(this, [this](Component* pGone) { Forget(pGone); });
}

void GM_LoadOutState::Forget(Component* pComponent)
{
	m_Tracked.erase(std::remove(m_Tracked.begin(), m_Tracked.end(), pComponent), m_Tracked.end());
	if (pComponent == m_pMovementButton)
		m_pMovementButton = nullptr;
	if (pComponent == m_pPassiveButton)
		m_pPassiveButton = nullptr;
	if (pComponent == m_pPowerbar)
		m_pPowerbar = nullptr;
	// Empties the button's slot instead of erasing it, since the other buttons' handlers rely on
	// their indices. A component that is no button casts to null, and the replace changes nothing.
	if (m_pManager)
		std::replace(m_pManager->m_UIButtons.begin(), m_pManager->m_UIButtons.end(),
			static_cast<UIButton*>(dynamic_cast<UIButton*>(pComponent)), static_cast<UIButton*>(nullptr));
}

// The filed, listed and selected types all point into the weapon manager's own list, so they are
// dropped with it. Clearing m_bTypesFiled lets FileTypes run again for another manager.
void GM_LoadOutState::ForgetWeaponManager()
{
	if (m_pWeaponManager)
		m_pWeaponManager->m_OnDestroyed.Unsubscribe(this);
	m_pWeaponManager = nullptr;
	m_TypesByCategory.clear();
	m_ListedTypes.clear();
	m_pSelectedType = nullptr;
	m_bTypesFiled = false;
}
