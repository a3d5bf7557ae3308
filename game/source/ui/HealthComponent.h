#pragma once
// HealthComponent: a row of five heart sprites that shows the players' shared health ("Health" of the linked
// GameManager). Heart k is full while the health is above k, half at k + 0.5 and empty otherwise; every heart is
// set again whenever the health changes, so a heal refills them and a health below 0 empties them all.
//
// Contract: the manager and heart links empty themselves when those go; missing links skip their step.
// Main thread only.
#include "core/ecs/BehaviorScript.h"
#include "general/EntityLink.h"

#include <array>
#include <string>

class GameManager;
class SpriteRenderer;

class HealthComponent : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	static constexpr size_t HEART_COUNT = 5;
	using Hearts = std::array<SpriteRenderer*, HEART_COUNT>;

	explicit HealthComponent(Entity* pOwner);
	~HealthComponent() override;

	void Start() override;
	void Tick(float fDeltaTime) override;

	GameManager* GetGameManager() const { return m_pGameManager; }
	void SetGameManager(GameManager* pGameManager) { m_pGameManager = pGameManager; }
	Hearts GetHealthBars() const;
	void SetHealthBars(Hearts hearts);

	// The image heart k shows at health h.
	const std::string& ImageFor(size_t k, double h) const;

	std::string m_sFullHeart = "Content/UI_Art/HUD_Sprites/Health_Full.png";
	std::string m_sHalfHeart = "Content/UI_Art/HUD_Sprites/Half Hearth.png";
	std::string m_sEmptyHeart = "Content/UI_Art/HUD_Sprites/Health_Empty.png";
	double m_dLastHealth = 5.0;

private:
	EntityLink<GameManager> m_pGameManager;
	std::array<ComponentLink<SpriteRenderer>, HEART_COUNT> m_Hearts;
};
