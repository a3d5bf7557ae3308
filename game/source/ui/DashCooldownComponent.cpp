/*
 * Turns the player's remaining dash cool-down into a slider value each tick.
 */
#include "ui/DashCooldownComponent.h"

#include "core/ui/UISlider.h"
#include "humanoids/Player.h"

DashCooldownComponent::DashCooldownComponent(Entity* pOwner) : BehaviorScript(pOwner)
{
}

DashCooldownComponent::~DashCooldownComponent() = default;

void DashCooldownComponent::Tick(float)
{
	if (!m_pPlayer || !m_pCooldownSlider)
		return;
	// A timer of 0.5 with a cool-down of 2 gives 0.75.
	m_pCooldownSlider->SetValue(1.0f - m_pPlayer->m_fDashCooldownTimer / m_pPlayer->m_fDashCooldown);
}
