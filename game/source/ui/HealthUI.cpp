/*
 * Names the entity on construction and, in Initialize, prepares the sprite that shows the heart
 * image, reusing one the entity already has.
 */
#include "ui/HealthUI.h"

#include "core/ui/SpriteRenderer.h"

HealthUI::HealthUI(World* pWorld) : Entity(pWorld)
{
	SetName("HealthUI");
}

void HealthUI::Initialize()
{
	m_pSprite = GetComponent<SpriteRenderer>();
	if (!m_pSprite)
		m_pSprite = AddComponent<SpriteRenderer>();
	m_pSprite->SetFile(m_sHeartImage);
	m_pSprite->m_eAlignment = Centered;
	m_pSprite->m_eScreenAlignment = Centered;
	m_pSprite->m_bUseScreenSpace = true;
	m_pSprite->m_bScaleWithScreen = true;
}
