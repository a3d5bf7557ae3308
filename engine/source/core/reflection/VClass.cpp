/*
 * Implements the unrestricted type choice and the two type checks that TSubclass also relies on.
 * The type and its name are changed together, and only after a check accepts the candidate; a
 * refused one leaves both untouched.
 */
#include "core/reflection/VClass.h"

#include "core/ecs/Entity.h"

#include <rttr/registration>

namespace tes::reflection
{
bool IsComponentType(const rttr::type& type)
{
	// Looked up by name, so an unregistered "Component" gives an invalid type and the answer
	// false.
	const rttr::type component = rttr::type::get_by_name("Component");
	return component.is_valid() && IsSameOrDerived(type, component);
}

bool IsSameOrDerived(const rttr::type& candidate, const rttr::type& base)
{
	// Two invalid types compare equal, so without the validity checks an unknown name could pass
	// as a match.
	return candidate.is_valid() && base.is_valid() && (candidate == base || candidate.is_derived_from(base));
}
} // namespace tes::reflection

// m_sTypeName is initialized from m_Type, so m_Type must stay declared before it.
VClass::VClass() : m_Type(rttr::type::get<VClass>()), m_sTypeName(m_Type.get_name().to_string())
{
}

void VClass::SetInstantiateTypeName(std::string sName)
{
	const rttr::type found = rttr::type::get_by_name(sName);
	// Checked against the current choice, so each accepted name narrows what the next may be.
	// SetInstantiateType checks against VClass itself and can widen it again.
	if (m_Type.is_valid() && tes::reflection::IsSameOrDerived(found, m_Type))
	{
		m_Type = found;
		m_sTypeName = std::move(sName);
	}
}

bool VClass::Instantiate()
{
	// A plain VClass creates nothing; TSubclass overrides this.
	return false;
}

bool VClass::InstantiateSelected()
{
	return false;
}

void VClass::SetInstantiateType(rttr::type type)
{
	if (tes::reflection::IsSameOrDerived(type, rttr::type::get<VClass>()))
	{
		m_Type = type;
		m_sTypeName = type.get_name().to_string();
	}
}

bool VClass::IsSame()
{
	return false;
}

rttr::type VClass::GetInstantiateType()
{
	return m_Type;
}

rttr::type VClass::GetInnerType()
{
	return m_Type;
}

rttr::array_range<rttr::type> VClass::GetDerivedTypes()
{
	return m_Type.get_derived_classes();
}

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<VClass>("VClass")
		.constructor<>()(policy::ctor::as_object)
		.constructor<>()(policy::ctor::as_std_shared_ptr)
		.property("EntityRef", &VClass::m_pEntityRef)
		.property("ShouldInstantiate", &VClass::m_bShouldInstantiate)
		.property("InstantiateType", &VClass::GetInstantiateTypeName, &VClass::SetInstantiateTypeName)
		.method("Instantiate", &VClass::Instantiate)
		.method("SetInstantiateType", &VClass::SetInstantiateType)
		.method("IsSubClass", &VClass::IsSubClass)
		.method("IsSame", &VClass::IsSame)
		.method("GetInnerType", &VClass::GetInnerType)
		.method("GetDerivedTypes", &VClass::GetDerivedTypes);
}
