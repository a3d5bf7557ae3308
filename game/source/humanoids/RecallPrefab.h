#pragma once
// RecallPrefab: the recall icon "Recall", a sprite above its player (a child of the player) that shows while a disc
// can be recalled. Sets itself up in code; registered with no properties.
//
// Contract:
// - The constructor names the entity "Recall" (it may run on a loader thread: it sets only its own members).
// - Initialize takes the entity's SpriteRenderer or adds one; an added one shows ICON_PATH in ICON_COLOR.
// - Start gives it the local scale (0.02, 0.02, 1) and the local position (1, 10, 0) and turns the sprite's
//   "Enable Billboard" on, so the icon always faces the camera.
// - Main thread (but the constructor).
#include "core/ecs/Entity.h"

#include <cstdint>

class SpriteRenderer;

class RecallPrefab : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* ENTITY_NAME = "Recall";
	static constexpr const char* ICON_PATH = "Content/UI_Art/Recall_Sprites/Recall_Icon.png";
	// The "Color" value of the sprite, in that property's packing (r in the lowest byte).
	static constexpr uint32_t ICON_COLOR = 0xff1a00ffu;

	explicit RecallPrefab(World* pWorld);

	void Initialize() override;
	void Start() override;

	SpriteRenderer* m_pSpriteRenderer = nullptr;
};
