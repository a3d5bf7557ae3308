#pragma once
// PauseScreenHandler: the script of the pause world, which a player pushes over the running level. It shows the
// pause canvas; a resume button or the pause key fades the screen out with every player on the empty "Disabled"
// map, then pops the pause world so the level below resumes (and gets its players' map back from the canvas).
//
// Contract:
// - Initialize binds "Paused_UI" (Pause, Escape, game-pad Start, game-pad Back; on press) into every player's
//   "UIInput" map; the destructor unbinds it. Start subscribes to every resume button and enables the canvas.
// - Resume may come any number of times; once the screen is black exactly one pop is queued, and none again
//   while it waits for the world swap.
// - The buttons and the canvas are let go when they leave the world.
// - Main thread only.
#include "core/ecs/BehaviorScript.h"
#include "ui/ReferenceWatch.h"

#include <cstdint>
#include <vector>

class Canvas;
class UIButton;

class PauseScreenHandler : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	explicit PauseScreenHandler(Entity* pOwner);
	~PauseScreenHandler() override;

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;

	void Resume();

	Canvas* m_pPausedScreenCanvas = nullptr;
	std::vector<UIButton*> m_ResumeButtons;
	bool m_bResuming = false;
	std::vector<uint64_t> m_BindingIds;

private:
	bool m_bPopQueued = false;
	// The buttons this handler listens to, each cleared when its button leaves the world.
	std::vector<UIButton*> m_SubscribedButtons;
	ReferenceWatch m_References;
};
