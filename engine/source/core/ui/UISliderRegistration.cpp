// Reflection of the class, kept apart from its code: the code needs core/ecs/Transform.h, which declares
// MetaData_Transform_Mode again beside core/reflection/ReflectionKeys.h.
#include "core/ui/UISlider.h"

#include "core/ecs/Entity.h"
#include "core/ui/SpriteRenderer.h"

#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Runs during static initialization and makes the slider creatable and editable by name. The two
// constructors differ in what they return: a raw pointer or a std::shared_ptr. Value properties go
// through their setters, so a written value gets the same clamping, rebinding and layout as a call
// from code; "Step Interval MS" also converts, storing 30 as 0.03 seconds. The sprite and handle
// properties write the member pointers directly, so assigning one starts no layout by itself. The
// property names are the lookup keys, so renaming one breaks whatever refers to it by the old
// name.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::enumeration<EOrientation>("Orientation")(value("Horizontal", Horizontal), value("Vertical", Vertical));
	registration::class_<UISlider>("UISlider")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Is ProgressBar", &UISlider::GetIsProgressBar, &UISlider::SetIsProgressBar)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Value", &UISlider::GetValue, &UISlider::SetValue)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("StepSize", &UISlider::GetStepSize, &UISlider::SetStepSize)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Step Interval MS", &UISlider::GetStepIntervalMS, &UISlider::SetStepIntervalMS)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Orientation", &UISlider::GetOrientation, &UISlider::SetOrientation)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Inverted", &UISlider::GetInverted, &UISlider::SetInverted)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Slider Background", &UISlider::m_pBackground)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Slider Bar", &UISlider::m_pBar)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Slider Handle", &UISlider::m_pHandle)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Slider Handle Focused", &UISlider::m_pHandleFocused)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Slider Handle Disabled", &UISlider::m_pHandleDisabled)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
