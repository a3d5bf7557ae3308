#pragma once
// The combo HUD: three entities that show the GameManager's combo system, found by the manager under their names.
// - ComboUI: the text "Combo: " and the combo counter.
// - ComboSliderUI: a bar that fills with the combo points of the current combo level.
// - ComboIcon: a picture of the current combo level (one of four PNG paths; an empty path is never applied).
//
// Contract: each constructor names its entity after its class; Initialize (main thread) takes the entity's
// component of the needed kind or adds one and sets it up. They change only when the GameManager or the disc call
// them. Property setters only set members.
#include "core/ecs/Entity.h"

#include <string>

class SpriteRenderer;
class TextRenderer;
class UISlider;

class ComboUI : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit ComboUI(World* pWorld);
	~ComboUI() override = default;

	void Initialize() override;
	// The text becomes "Combo: " + sValue.
	void SetComboText(std::string sValue);

	TextRenderer* m_pText = nullptr;
};

class ComboSliderUI : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit ComboSliderUI(World* pWorld);
	~ComboSliderUI() override = default;

	void Initialize() override;
	// value / max (the slider clamps it to [0, 1]); with max 0: empty for value 0, else full.
	void SetProgress(int iValue, int iMax);

	UISlider* m_pSlider = nullptr;
};

class ComboIcon : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit ComboIcon(World* pWorld);
	~ComboIcon() override = default;

	void Initialize() override;
	// Shows the image of combo level 0..3 unless its path is empty.
	void ShowLevel(int iLevel);
	const std::string& GetImage(int iLevel) const;

	SpriteRenderer* m_pSprite = nullptr;
	std::string m_sCombo0Image;
	std::string m_sCombo1Image;
	std::string m_sCombo2Image;
	std::string m_sCombo3Image;
};
