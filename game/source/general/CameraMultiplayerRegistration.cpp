/*
 * Makes the two-player camera known to RTTR, so that code holding only the type's name can create
 * one and read or write its settings as named properties. Most properties bind straight to public
 * fields, so a write takes effect without any call. The two players go through their getters and
 * setters instead, since a player slot must be linked when it changes.
 */
#include "general/CameraMultiplayer.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// RTTR runs this block during static initialization, so nothing here may depend on a world or
// other run-time set-up. The property strings are lookup keys: renaming one breaks whatever finds
// it by name, while renaming the C++ member does not. Working state such as m_fDistance is left
// unregistered.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<CameraMultiplayer>("CameraMultiplayer")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Target Rotation", &CameraMultiplayer::m_vTargetRotation)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Min Target Distance", &CameraMultiplayer::m_fMinTargetDistance)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Max Target Distance", &CameraMultiplayer::m_fMaxTargetDistance)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Player 1", &CameraMultiplayer::GetPlayer1, &CameraMultiplayer::SetPlayer1)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Player 2", &CameraMultiplayer::GetPlayer2, &CameraMultiplayer::SetPlayer2)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Zoom Out Bound", &CameraMultiplayer::m_fZoomOutBound)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Zoom In Bound", &CameraMultiplayer::m_fZoomInBound)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Movement Smoothing", &CameraMultiplayer::m_fMovementSmoothing)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Zoom Speed", &CameraMultiplayer::m_fZoomSpeed)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Player Movement Bound", &CameraMultiplayer::m_vPlayerMovementBound)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Player Movement Bound Offset", &CameraMultiplayer::m_vPlayerMovementBoundOffset)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("DEBUG Camera Shake", &CameraMultiplayer::m_fCameraShake)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Max Camera Shake Angle", &CameraMultiplayer::m_vMaxCameraShakeAngle)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Camera Shake Falloff", &CameraMultiplayer::m_fCameraShakeFalloff)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Chunk Load Offset", &CameraMultiplayer::m_vChunkLoadOffset)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
