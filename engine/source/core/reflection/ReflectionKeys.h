#pragma once
// Registration conventions shared by every reflected engine and game class.
//
// Contract:
// - Each source file that defines reflected classes holds one RTTR_REGISTRATION block for them.
// - Constructors are registered twice, the plain form first (raw pointer or object), then the shared pointer:
//   type::create picks the first one whose parameters match.
// - Metadata keys are built with MakeAccessModifierKey / MakeTooltipKey. Nothing reads metadata while the
//   program runs; serialization never looks at it.
#include <rttr/type>
#include <rttr/variant.h>

// Access level shown by editors for a property. Registered without value names.
enum RttrAccessModifier : int
{
	RAM_PUBLIC = 0,
	RAM_PROTECTED = 1,
	RAM_PRIVATE = 2,
};

// Metadata key marking the six transform properties as world (0) or local (1) values.
enum MetaData_Transform_Mode : int
{
	MTM_WORLD = 0,
	MTM_LOCAL = 1,
};

// Metadata key whose value names the file extension a path property expects ("png").
enum RttrPropertyType : int
{
	RPT_FILE_EXTENSION = 0,
};

// A variant holding std::string("RttrAccessModifier").
rttr::variant MakeAccessModifierKey();
// A variant holding std::string("Tooltip").
rttr::variant MakeTooltipKey();
