/*
 * Reads and writes the text size through the owner's Transform, so the component stores no scale
 * and needs an owner.
 */
#include "core/ui/TextRenderer.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"

#include <algorithm>

TextRenderer::TextRenderer(Entity* pOwner) : Component(pOwner)
{
}

float TextRenderer::GetScale() const
{
	const glm::vec3 scale = m_pOwner->GetTransform()->GetScale();
	// A scale of (2, 3, 0.5) reads as 0.5.
	return std::min({scale.x, scale.y, scale.z});
}

void TextRenderer::SetScale(float fScale)
{
	m_pOwner->GetTransform()->SetScale(glm::vec3(fScale), false);
}
