#pragma once
// Type tests shared by the JSON writer and reader: which row of the value rules a type falls in.
#include <rttr/type>

namespace tes::serialization
{
bool IsEntityPointer(const rttr::type& type);
bool IsComponentPointer(const rttr::type& type);
bool IsReferenceType(const rttr::type& type);
bool IsPairPointer(const rttr::type& type);
bool IsVClassValue(const rttr::type& type);
bool IsContainer(const rttr::type& type);
// A class held by value that was registered (has properties or constructors), other than the rows above.
bool IsRegisteredValueClass(const rttr::type& type);
} // namespace tes::serialization
