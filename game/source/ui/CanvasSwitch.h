#pragma once
// CanvasSwitch: a menu button's script that swaps two canvases. A click on the button, or a release of the
// "Back_UI" action while the button's canvas is shown, hides "From Canvas" and shows "To Canvas".
//
// Contract:
// - Start takes the entity's own UIButton when "Button" is not set, and that button's canvas when "From Canvas"
//   is not set. It binds "Back_UI" (B, Escape, game-pad B; on release) into every player's "UIInput" map when
//   "Enable Back Button" is set; the destructor unbinds it.
// - A click switches at once; "Back_UI" switches in this script's next script-system tick (later in the same
//   frame), so every back callback of one release sees the canvases as they were: a switch never chains.
// - A null "To Canvas" makes both do nothing. The button and the canvases are let go when they leave the world.
// - Main thread only.
#include "core/ecs/BehaviorScript.h"
#include "ui/ReferenceWatch.h"

#include <cstdint>
#include <vector>

class Canvas;
class UIButton;

class CanvasSwitch : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	explicit CanvasSwitch(Entity* pOwner);
	~CanvasSwitch() override;

	void Start() override;

	void OnClicked(UIButton* pButton);
	void OnBack();
	void SwitchCanvases();

	UIButton* m_pButton = nullptr;
	bool m_bEnableBackButton = true;
	Canvas* m_pFromCanvas = nullptr;
	Canvas* m_pToCanvas = nullptr;
	std::vector<uint64_t> m_BindingIds;

private:
	// "From Canvas" is shown: its parent (if any) is enabled in its hierarchy and it is enabled itself.
	bool IsFromCanvasShown() const;

	UIButton* m_pSubscribedButton = nullptr;
	ReferenceWatch m_References;
};
