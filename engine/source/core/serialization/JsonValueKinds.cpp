/*
 * Sorts reflected types into the kinds that decide a value's JSON form. Pointer kinds compare the
 * pointed-to class with a base class, value kinds look at the type itself. The kinds can overlap,
 * since a VClass value with properties is also a registered value class, so the order in which a
 * caller tests them matters.
 */
#include "core/serialization/JsonValueKinds.h"

#include "core/playerprefs/PlayerPrefs.h"
#include "core/reflection/VClass.h"

namespace tes::serialization
{
namespace
{
bool IsPointerTo(const rttr::type& type, const char* szBaseName)
{
	if (!type.is_valid() || !type.is_pointer())
		return false;
	// The base is looked up by its registered name, so this file needs no definition of it.
	return tes::reflection::IsSameOrDerived(type.get_raw_type(), rttr::type::get_by_name(szBaseName));
}
} // namespace

bool IsEntityPointer(const rttr::type& type)
{
	return IsPointerTo(type, "Entity");
}

bool IsComponentPointer(const rttr::type& type)
{
	return IsPointerTo(type, "Component");
}

bool IsReferenceType(const rttr::type& type)
{
	return IsEntityPointer(type) || IsComponentPointer(type);
}

bool IsPairPointer(const rttr::type& type)
{
	return type.is_valid() && type.is_pointer() &&
		tes::reflection::IsSameOrDerived(type.get_raw_type(), rttr::type::get<PlayerPrefs::Pair>());
}

bool IsVClassValue(const rttr::type& type)
{
	return type.is_valid() && type.is_class() && !type.is_pointer() && !type.is_wrapper() &&
		tes::reflection::IsSameOrDerived(type, rttr::type::get<VClass>());
}

bool IsContainer(const rttr::type& type)
{
	return type.is_sequential_container() || type.is_associative_container();
}

bool IsRegisteredValueClass(const rttr::type& type)
{
	if (!type.is_valid() || !type.is_class() || type.is_pointer() || type.is_wrapper() || IsContainer(type))
		return false;
	// One registered property or constructor is enough.
	return !type.get_properties().empty() || !type.get_constructors().empty();
}
} // namespace tes::serialization
