/*
 * Maps the shared health to heart images: Start fills the linked hearts, then Tick redraws them
 * only when the value differs from m_dLastHealth.
 */
#include "ui/HealthComponent.h"

#include "core/ui/SpriteRenderer.h"
#include "general/managers/GameManager.h"

HealthComponent::HealthComponent(Entity* pOwner) : BehaviorScript(pOwner)
{
}

HealthComponent::~HealthComponent() = default;

HealthComponent::Hearts HealthComponent::GetHealthBars() const
{
	Hearts hearts{};
	for (size_t k = 0; k < HEART_COUNT; ++k)
		hearts[k] = m_Hearts[k].Get();
	return hearts;
}

void HealthComponent::SetHealthBars(Hearts hearts)
{
	for (size_t k = 0; k < HEART_COUNT; ++k)
		m_Hearts[k] = hearts[k];
}

void HealthComponent::Start()
{
	for (ComponentLink<SpriteRenderer>& heart : m_Hearts)
	{
		if (heart)
			heart->SetFile(m_sFullHeart);
	}
}

const std::string& HealthComponent::ImageFor(size_t k, double h) const
{
	const double dHeart = static_cast<double>(k);
	// Health 2.5 makes hearts 0 and 1 full, heart 2 half, and hearts 3 and 4 empty.
	if (h >= dHeart + 1.0)
		return m_sFullHeart;
	if (h >= dHeart + 0.5)
		return m_sHalfHeart;
	return m_sEmptyHeart;
}

void HealthComponent::Tick(float)
{
	if (!m_pGameManager)
		return;
	const double h = static_cast<double>(m_pGameManager->GetHealth());
	// The remembered health begins at 5, matching the full hearts set by Start.
	if (h == m_dLastHealth)
		return;
	for (size_t k = 0; k < HEART_COUNT; ++k)
	{
		if (m_Hearts[k])
			m_Hearts[k]->SetFile(ImageFor(k, h));
	}
	m_dLastHealth = h;
}
