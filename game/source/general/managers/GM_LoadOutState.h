#pragma once
// GM_LoadOutState: the weapon load-out screen, the GameManager's state "LoadOutCustomization". The unlocked types of
// the world's weapon manager are filed by category (0 movement, 2 passive); focusing "Movement Button" or "Passive
// Button" lists a category on the manager's "UI buttons", and clicking a type button toggles the type it shows,
// spends or returns its power and makes it the weapon manager's current type.
//
// Contract:
// - Initialize files the types and subscribes to the two category buttons' selection; Enter finds "Powerbar" and
//   subscribes to the first four type buttons' clicks; Exit leaves the movement button. Listeners are keyed by this
//   state; every button link clears itself when its entity leaves the world, and the destructor unsubscribes from
//   the buttons still there.
// - A type button acts on the listed type it shows (button i shows listed type i); the weapon manager's entry is
//   the one that type is (matched in the list, never a kind value used as an index).
// - The listed types point into the weapon manager's list, which is not changed while the load-out runs.
// - Main thread only.
#include "ai/FSMState.h"
#include "weapons/WeaponManager.h"

#include <map>
#include <string>
#include <vector>

class Component;
class GameManager;
class SpriteRenderer;
class UIButton;

class GM_LoadOutState : public FSMState<GameManager>
{
public:
	static constexpr int CATEGORY_MOVEMENT = 0;
	static constexpr int CATEGORY_PASSIVE = 2;

	GM_LoadOutState() = default;
	~GM_LoadOutState() override;

	void Initialize(GameManager* pManager) override;
	void Enter(GameManager* pManager) override;
	void Tick(GameManager* pManager, float fSeconds) override;
	void Exit(GameManager* pManager) override;

	void ShowCategory(int iCategory);
	void OnTypeButtonClicked(GameManager* pManager, int iIndex);
	void UpdatePowerSprite();

	WeaponManager* m_pWeaponManager = nullptr;
	float m_fPower = 0.0f;
	float m_fMaxPower = 10.0f;
	int m_eCategory = CATEGORY_MOVEMENT;
	WeaponManager::Type* m_pSelectedType = nullptr;
	UIButton* m_pMovementButton = nullptr;
	UIButton* m_pPassiveButton = nullptr;
	SpriteRenderer* m_pPowerbar = nullptr;
	std::vector<WeaponManager::Type*> m_ListedTypes;
	std::multimap<int, WeaponManager::Type*> m_TypesByCategory;
	bool m_bIconsSet = false;

private:
	// Files the unlocked types of the weapon manager (once it has initialized: its Initialize rereads the flags).
	void FileTypes();
	// Links to other entities' components: forgotten (and their entries in the manager's "UI buttons" cleared) when
	// the component goes; the destructor unsubscribes from those still there.
	void Track(Component* pComponent);
	void Forget(Component* pComponent);
	void ForgetWeaponManager();

	GameManager* m_pManager = nullptr;
	bool m_bTypesFiled = false;
	std::vector<Component*> m_Tracked;
};
