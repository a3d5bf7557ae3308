#pragma once
// MainMenuManagerComponent: the main menu's script. It counts the joined players every frame into the join state
// (g_bPlayer1Joined for the first join spot, g_bPlayer2Joined for any later one), hides some entities while anyone
// has joined, and on the level-selection button either fades out and opens the level select (someone joined;
// g_iJoinedPlayers becomes the count) or makes every unjoined spot flash its error (nobody joined).
//
// Contract:
// - Initialize resets the process-wide game state (ResetGameState), before any character's Start reads it.
// - While leaving, every player is on the empty "Disabled" map (no joins, no clicks) and the join state stays as it
//   was counted last; once the screen is black the level select is opened exactly once.
// - Without a "Level Selection World" a click is logged and nothing leaves. Null entries are skipped; the join
//   spots, the entities and the button are let go when they leave the world.
// - Main thread only.
#include "core/ecs/BehaviorScript.h"
#include "ui/ReferenceWatch.h"

#include <string>
#include <vector>

class StartToJoinPlayerComponent;
class UIButton;

class MainMenuManagerComponent : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	explicit MainMenuManagerComponent(Entity* pOwner);
	~MainMenuManagerComponent() override;

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;

	void OnLevelSelectionClicked(UIButton* pButton);

	std::vector<StartToJoinPlayerComponent*> m_StartToJoinObjects;
	std::vector<Entity*> m_EntitiesToDeActivateOnPlayersJoined;
	UIButton* m_pLevelSelectionButton = nullptr;
	std::string m_sLevelSelectionWorld;

	int m_iJoinedCount = 0;
	bool m_bLeaving = false;

private:
	void CountJoinedPlayers();

	bool m_bSwitchRequested = false;
	UIButton* m_pSubscribedButton = nullptr;
	ReferenceWatch m_References;
};
