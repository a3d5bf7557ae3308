#pragma once
// DashCooldownComponent ("Dash Cooldown UI"): a slider that fills as a player's dash cool-down runs out: empty right
// after a dash, full once the dash is ready again.
//
// Contract: the player and slider links empty themselves when those go; without either nothing happens.
// Main thread only.
#include "core/ecs/BehaviorScript.h"
#include "general/EntityLink.h"

class Player;
class UISlider;

class DashCooldownComponent : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	explicit DashCooldownComponent(Entity* pOwner);
	~DashCooldownComponent() override;

	void Tick(float fDeltaTime) override;

	Player* GetPlayer() const { return m_pPlayer; }
	void SetPlayer(Player* pPlayer) { m_pPlayer = pPlayer; }
	UISlider* GetCooldownSlider() const { return m_pCooldownSlider; }
	void SetCooldownSlider(UISlider* pSlider) { m_pCooldownSlider = pSlider; }

private:
	EntityLink<Player> m_pPlayer;
	ComponentLink<UISlider> m_pCooldownSlider;
};
