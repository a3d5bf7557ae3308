/*
 * Builds the recall icon in code: the constructor names it, Initialize provides the sprite, and
 * Start scales and places it.
 */
#include "humanoids/RecallPrefab.h"

#include "core/ecs/Transform.h"
#include "core/ui/SpriteRenderer.h"

RecallPrefab::RecallPrefab(World* pWorld) : Entity(pWorld)
{
	SetName(ENTITY_NAME);
}

void RecallPrefab::Initialize()
{
	m_pSpriteRenderer = GetComponent<SpriteRenderer>();
	// A renderer the entity already has keeps its own file and colour.
	if (m_pSpriteRenderer)
		return;
	m_pSpriteRenderer = AddComponent<SpriteRenderer>();
	if (!m_pSpriteRenderer)
		return;
	m_pSpriteRenderer->SetFile(ICON_PATH);
	m_pSpriteRenderer->m_Color = VColor::Unpack(ICON_COLOR);
}

void RecallPrefab::Start()
{
	Entity::Start();
	m_pTransform->SetScale(glm::vec3(0.02f, 0.02f, 1.0f), true);
	m_pTransform->SetPosition(glm::vec3(1.0f, 10.0f, 0.0f), true);
	if (m_pSpriteRenderer)
		m_pSpriteRenderer->m_bEnableBillboard = true;
}
