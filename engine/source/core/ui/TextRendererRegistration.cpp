// Reflection of the class, kept apart from its code: the code needs core/ecs/Transform.h, which declares
// MetaData_Transform_Mode again beside core/reflection/ReflectionKeys.h.
#include "core/ui/TextRenderer.h"

#include "core/ecs/Entity.h"

#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// "Scale" has no field behind it and goes through the accessors, so reading and writing it back is
// not neutral: a Transform scaled (2, 3, 4) reads as 2, and writing 2 makes it (2, 2, 2). The
// owner must exist when it is used. The other properties write their fields directly, without any
// further effect.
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
