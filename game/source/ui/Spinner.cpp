/*
 * Turns one sprite by a step scaled with the frame time, so its speed does not depend on the frame
 * rate.
 */
#include "ui/Spinner.h"

#include "core/ecs/Transform.h"
#include "core/ui/SpriteRenderer.h"

Spinner::Spinner(Entity* pOwner) : BehaviorScript(pOwner)
{
}

void Spinner::Start()
{
	m_References.Watch(m_pSpinnerSprite);
}

void Spinner::Tick(float fDeltaTime)
{
	if (!m_pSpinnerSprite || !m_pSpinnerSprite->m_pTransform)
		return;
	// With the default values, a frame of 0.5 seconds turns the sprite 90 degrees about z.
	m_pSpinnerSprite->m_pTransform->Rotate(m_fDegreePerSec * m_vRotationAxises * fDeltaTime, true);
}
