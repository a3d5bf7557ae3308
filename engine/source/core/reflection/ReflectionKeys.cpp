/*
 * Builds the string keys for property metadata and registers the three enumerations under their
 * names, without value names, so RTTR can find the types by name.
 */
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>
#include <string>

rttr::variant MakeAccessModifierKey()
{
	return rttr::variant(std::string("RttrAccessModifier"));
}

rttr::variant MakeTooltipKey()
{
	return rttr::variant(std::string("Tooltip"));
}

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::enumeration<RttrAccessModifier>("RttrAccessModifier");
	registration::enumeration<MetaData_Transform_Mode>("MetaData_Transform_Mode");
	registration::enumeration<RttrPropertyType>("RttrPropertyType");
}
