#include "core/ui/TextRenderer.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

#include <algorithm>

TextRenderer::TextRenderer(Entity* pOwner) : Component(pOwner)
{
}

float TextRenderer::GetScale() const
{
	const glm::vec3 scale = m_pOwner->GetTransform()->GetScale();
	return std::min({scale.x, scale.y, scale.z});
}

void TextRenderer::SetScale(float fScale)
{
	m_pOwner->GetTransform()->SetScale(glm::vec3(fScale), false);
}

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<TextRenderer>("TextRenderer")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Text", &TextRenderer::m_sText)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Color", &TextRenderer::m_Color)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Wrap", &TextRenderer::m_bWrap)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Alignment", &TextRenderer::m_eAlignment)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Screen Alignment", &TextRenderer::m_eScreenAlignment)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Scale with Screen", &TextRenderer::m_bScaleWithScreen)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Scale", &TextRenderer::GetScale, &TextRenderer::SetScale)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
