#pragma once
// LevelSelectWorld: one entry of the level select: a world file and the picture shown for it.
// LevelSelectCanvas: the level-select screen. It shows one world at a time; left and right (the canvas's own
// navigation actions and stick) step through the list, a release of confirm opens the shown world behind the
// loading screen once screen and music have faded out, and "Back_UI" fades out to the main menu.
//
// Contract:
// - Start marks the first world unlocked and reads the others from the player preferences: "Unlocked" + path
//   unlocks, "NewUnlocked" + path is turned into "Unlocked" + path (the key removed) and the lowest such world
//   becomes the current one; the preferences are then saved. Entries without a world path never read or write
//   preferences and cannot be opened.
// - A newly unlocked world is shown closed, waits 0.3 s and then plays its opening (the two lock halves slide
//   apart over "Transition Duration"); it plays once. Stepping re-shows the current world and cancels an opening.
// - A locked world is not opened while "Check If World Is Unlocked" is set. Once a world is being opened further
//   releases are ignored; "Back_UI" wins over a world being opened. Each leads to exactly one world switch.
// - After stopping the music for the level, its volume is set back to 1 (the audio context keeps it for the
//   next track).
// - An empty list shows and opens nothing. The canvas is always navigatable ("Is Navigatable" is ignored).
// - The sprites it moves are let go when they leave the world.
// - Main thread only.
#include "core/reflection/VClass.h"
#include "core/ui/Canvas.h"
#include "ui/ReferenceWatch.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

class SpriteRenderer;

class LevelSelectWorld : public VClass
{
	RTTR_ENABLE(VClass)
public:
	LevelSelectWorld() = default;

	std::string m_sWorld;
	std::string m_sWorldImage;
	bool m_bUnlocked = false;
	bool m_bNewUnlocked = false;
};

class LevelSelectCanvas : public Canvas
{
	RTTR_ENABLE(Canvas)
public:
	static constexpr const char* MAIN_MENU_WORLD = "Content/Worlds/Menus/Main_Menu.wld";
	// Seconds a newly unlocked world stays closed before its opening starts.
	static constexpr float OPENING_DELAY = 0.3f;

	explicit LevelSelectCanvas(World* pWorld);
	~LevelSelectCanvas() override = default;

	void Start() override;
	void Tick(float fDeltaTime) override;
	void SetNavigatable(bool bValue) override;
	void NavigateLeft() override;
	void NavigateRight() override;
	void OnPressed() override {}
	void OnPressedRepeat() override {}
	void OnReleased() override;

	std::vector<LevelSelectWorld> GetWorlds() const { return m_Worlds; }
	void SetWorlds(std::vector<LevelSelectWorld> worlds);

	void ShowCurrentWorld();
	void SetOpenProgress(float fProgress);
	void OnBack();

	bool m_bCheckIfWorldIsUnlocked = true;
	std::vector<LevelSelectWorld> m_Worlds;
	SpriteRenderer* m_pSpriteRenderer = nullptr;
	SpriteRenderer* m_pLeftUnlockWorld = nullptr;
	SpriteRenderer* m_pRightUnlockWorld = nullptr;
	glm::vec2 m_vMovementDirection{1.0f, 0.0f};
	float m_fOpenOffset = 0.0f;
	float m_fTransitionDuration = 3.0f;
	bool m_bLoopWorlds = true;

	int m_iCurrentWorld = 0;
	bool m_bOpening = false;
	float m_fOpenValue = 1.0f;
	bool m_bReturning = false;
	std::string m_sSelectedWorld;

private:
	void ReadUnlocks();
	void BindBack();
	void StartFadeOut();
	void TickSelectedWorld();
	void TickOpening(float fDeltaTime);

	bool m_bSwitchRequested = false;
	ReferenceWatch m_References;
};
