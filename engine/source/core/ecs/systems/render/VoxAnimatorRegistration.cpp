// Reflection of the voxel animator, kept apart from its code like the renderer's.
#include "core/ecs/systems/render/VoxAnimator.h"

#include "core/ecs/Entity.h"

#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Makes the animator known to RTTR, so that it can be created and edited by name. File, the
// animation index and the animation list go through their getters and setters, so a write has the
// effects of those methods. Current Frame and Frames per Second are bound straight to their
// fields: writing them runs no animator code.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<VoxAnimator>("VoxAnimator")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("File", &VoxAnimator::GetFile, &VoxAnimator::SetFile)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(RPT_FILE_EXTENSION, std::string("anim.vox")))
		.property("Current Frame", &VoxAnimator::m_uiCurrentFrame)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Frames per Second", &VoxAnimator::m_uiFramesPerSecond)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Current Animation Index", &VoxAnimator::GetAnimationIndex, &VoxAnimator::SetAnimationIndex)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Test animations", &VoxAnimator::GetAnimations, &VoxAnimator::SetAnimations)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(RPT_FILE_EXTENSION, std::string("anim.vox")));
}
