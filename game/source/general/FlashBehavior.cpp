#include "general/FlashBehavior.h"

#include "core/ecs/Entity.h"
#include "core/ecs/systems/render/VoxRenderer.h"

#include <cmath>

FlashBehavior::FlashBehavior(Entity* pOwner) : BehaviorScript(pOwner)
{
}

FlashBehavior::~FlashBehavior()
{
	// The repeating call still listed is deleted by the BehaviorScript destructor.
	m_pFlashRenderer = nullptr;
}

void FlashBehavior::Initialize()
{
	m_pFlashRenderer = m_pOwner ? m_pOwner->GetComponent<VoxRenderer>() : nullptr;
	if (m_pFlashRenderer)
		m_CurrentColor = VColor::Unpack(m_pFlashRenderer->m_uiColorOverride);
}

void FlashBehavior::Flash()
{
	if (m_bIsFlashing)
		return;
	m_bIsFlashing = true;
	m_RepeatingCalls.push_back(new RepeatingCall([this] { return FlashStep(); }, REPEATING_CALL_NAME));
}

double FlashBehavior::FlashStep()
{
	if (m_iTimesToFlash < m_iFlashStep)
	{
		ShowColor(m_CurrentColor);
		m_bFlashColorShown = false;
		m_bIsFlashing = false;
		m_iFlashStep = 0;
		return -1.0;
	}

	ShowColor(m_bFlashColorShown ? m_CurrentColor : m_FlashingColor);
	++m_iFlashStep;
	m_bFlashColorShown = !m_bFlashColorShown;
	// A negative interval would end the repeating call (-1) with the flashing colour left on.
	return std::isfinite(m_dFlashDelay) && m_dFlashDelay > 0.0 ? m_dFlashDelay : 0.0;
}

void FlashBehavior::ShowColor(const VColor& color)
{
	// The renderer found at initialization, unless it has been removed from the entity since.
	if (!m_pFlashRenderer || !m_pOwner || m_pOwner->GetComponent<VoxRenderer>() != m_pFlashRenderer)
		return;
	m_pFlashRenderer->m_uiColorOverride = color.Pack();
	m_pFlashRenderer->m_bModelChanged = true;
}
