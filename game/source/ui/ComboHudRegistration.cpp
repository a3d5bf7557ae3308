/*
 * Registers the three combo entities with RTTR so that they can be created by name; only ComboIcon
 * has properties, its four image paths.
 */
#include "ui/ComboHud.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// The small lambdas build fresh metadata for each property. The "png" entry marks the file
// extension for the path, but the setter does not check it, because the properties write straight
// to the strings.
RTTR_REGISTRATION
{
	using namespace rttr;
	const auto png = [] { return metadata(RPT_FILE_EXTENSION, std::string("png")); };
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };

	registration::class_<ComboUI>("ComboUI")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<ComboSliderUI>("ComboSliderUI")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<ComboIcon>("ComboIcon")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Combo 0 Image", &ComboIcon::m_sCombo0Image)(png(), pub())
		.property("Combo 1 Image", &ComboIcon::m_sCombo1Image)(png(), pub())
		.property("Combo 2 Image", &ComboIcon::m_sCombo2Image)(png(), pub())
		.property("Combo 3 Image", &ComboIcon::m_sCombo3Image)(png(), pub());
}
