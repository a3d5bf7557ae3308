// Reflection of the voxel model renderer, kept apart from its code: the code needs core/ecs/Transform.h, which
// declares MetaData_Transform_Mode again beside core/reflection/ReflectionKeys.h.
#include "core/ecs/systems/render/VoxRenderer.h"

#include "core/ecs/Entity.h"

#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<VoxRenderer>("VoxRenderer")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("File", &VoxRenderer::GetFile, &VoxRenderer::SetFile)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(RPT_FILE_EXTENSION, std::string("vox")))
		.property("Round on Axis", &VoxRenderer::m_bRoundOnAxis)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Limit Rotation Angle", &VoxRenderer::GetLimitRotationAngle, &VoxRenderer::SetLimitRotationAngle)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
