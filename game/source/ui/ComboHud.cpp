/*
 * Builds the three combo displays and updates them on request. Each Initialize finds or adds its
 * drawing component and keeps the pointer, which the update methods test, so a call before
 * Initialize changes nothing.
 */
#include "ui/ComboHud.h"

#include "core/ui/RenderAlignment.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/TextRenderer.h"
#include "core/ui/UISlider.h"

namespace
{
// The entity's component of type T, or a new one.
template <typename T>
T* TakeOrAdd(Entity* pEntity)
{
	if (T* pFound = pEntity->GetComponent<T>())
		return pFound;
	return pEntity->AddComponent<T>();
}
} // namespace

ComboUI::ComboUI(World* pWorld) : Entity(pWorld)
{
	SetName("ComboUI");
}

void ComboUI::Initialize()
{
	m_pText = TakeOrAdd<TextRenderer>(this);
	if (!m_pText)
		return;
	m_pText->m_sText = "Combo: 0";
	m_pText->m_eAlignment = Centered;
	m_pText->m_eScreenAlignment = Centered;
	m_pText->m_bScaleWithScreen = true;
}

void ComboUI::SetComboText(std::string sValue)
{
	if (m_pText)
		m_pText->m_sText = "Combo: " + sValue;
}

ComboSliderUI::ComboSliderUI(World* pWorld) : Entity(pWorld)
{
	SetName("ComboSliderUI");
}

void ComboSliderUI::Initialize()
{
	m_pSlider = TakeOrAdd<UISlider>(this);
	if (m_pSlider)
		m_pSlider->SetValue(0.0f);
}

void ComboSliderUI::SetProgress(int iValue, int iMax)
{
	if (!m_pSlider)
		return;
	// The casts keep the fraction: 3 of 12 gives 0.25, where integer division would give 0. The
	// zero test avoids dividing by zero, so 4 of 0 shows a full bar.
	if (iMax != 0)
		m_pSlider->SetValue(static_cast<float>(iValue) / static_cast<float>(iMax));
	else
		m_pSlider->SetValue(iValue == 0 ? 0.0f : 1.0f);
}

ComboIcon::ComboIcon(World* pWorld) : Entity(pWorld)
{
	SetName("ComboIcon");
}

void ComboIcon::Initialize()
{
	m_pSprite = TakeOrAdd<SpriteRenderer>(this);
	if (!m_pSprite)
		return;
	m_pSprite->m_eAlignment = Centered;
	m_pSprite->m_eScreenAlignment = Centered;
	m_pSprite->m_bUseScreenSpace = true;
	m_pSprite->m_bScaleWithScreen = true;
}

const std::string& ComboIcon::GetImage(int iLevel) const
{
	switch (iLevel)
	{
	case 1:
		return m_sCombo1Image;
	case 2:
		return m_sCombo2Image;
	case 3:
		return m_sCombo3Image;
	// Levels outside 1 to 3 share the first image, so -1 and 7 both act like level 0.
	default:
		return m_sCombo0Image;
	}
}

void ComboIcon::ShowLevel(int iLevel)
{
	const std::string& sImage = GetImage(iLevel);
	// With an empty path the sprite keeps the picture it had.
	if (m_pSprite && !sImage.empty())
		m_pSprite->SetFile(sImage);
}
