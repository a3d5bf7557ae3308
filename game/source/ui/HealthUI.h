#pragma once
// HealthUI: the health-bar entity. Its heart sprite is cropped by the players to the remaining shared health on
// every hit; the GameManager finds it by the name "HealthUI".
//
// Contract: Initialize takes the entity's SpriteRenderer (or adds one) and shows the heart image centred in screen
// space, scaled with the screen. Main thread only (Initialize).
#include "core/ecs/Entity.h"

#include <string>

class SpriteRenderer;

class HealthUI : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit HealthUI(World* pWorld);

	void Initialize() override;

	std::string m_sHeartImage = "Content/UI_Art/HUD_Sprites/Pixel_Heart.png";
	SpriteRenderer* m_pSprite = nullptr;
};
