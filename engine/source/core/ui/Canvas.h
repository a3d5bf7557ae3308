#pragma once
// Canvas: an entity that owns the keyboard and game-pad focus of the UI components below it.
//
// Contract:
// - Initialize (first PreTick) creates the "UIInput" map on every player, adds the navigation, confirm and
//   axis bindings to it and binds this Canvas's callbacks; the destructor unbinds them.
// - While enabled and navigatable, every player's active map is "UIInput"; disabling gives back the map that
//   player 1 had when the Canvas was enabled. Destroying a Canvas that remembers a map gives it back too
//   (one never enabled remembers "Default").
// - Navigation follows the focused component's links, skipping components that cannot take focus; a search
//   that finds none, or runs into a loop, keeps the focus and cancels a press in progress.
// - A press and a release on the same focused component make one click.
// - The navigation and confirm operations do nothing while the Canvas is not active (disabled in its
//   hierarchy, or not navigatable).
// - Main thread only.
#include "core/ecs/Entity.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

class InputContextNew;
class UIComponent;

class Canvas : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit Canvas(World* pWorld);
	~Canvas() override;

	void Initialize() override;
	void Start() override;
	void OnEnable() override;
	void OnDisable() override;
	void Tick(float fDeltaTime) override;

	virtual void SetNavigatable(bool bValue);
	virtual void NavigatePrevious();
	virtual void NavigateNext();
	virtual void NavigateUp();
	virtual void NavigateDown();
	virtual void NavigateLeft();
	virtual void NavigateRight();
	virtual void OnPressed();
	virtual void OnPressedRepeat();
	virtual void OnReleased();

	void SetFocus(UIComponent* pTarget);
	bool IsNavigatable() const { return m_bNavigatable; }
	// Enabled in its hierarchy and navigatable.
	bool IsActive() const;

	// Run by a dying component: it leaves the list, the focus and the press.
	void ForgetComponent(UIComponent* pComponent);

	std::vector<uint64_t> m_BindingIds;
	std::vector<UIComponent*> m_Focusables;
	bool m_bNavigatable = true;
	UIComponent* m_pFocused = nullptr;
	UIComponent* m_pPressed = nullptr;
	std::string m_sPreviousMapName = "Default";
	InputContextNew* m_pInputContext = nullptr;
	glm::vec2 m_PreviousAxis = glm::vec2(0.0f);

protected:
	// The first registered component with "Default Focus", else the first registered, else null.
	UIComponent* GetDefaultFocus() const;
	// Follows the link chosen by pfnLink from the focused component to the first focusable one.
	void Navigate(UIComponent* UIComponent::*pLink);

private:
	InputContextNew* FindInputContext() const;
	void GiveBackPreviousMap();
};
