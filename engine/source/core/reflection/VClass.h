#pragma once
// VClass: a value holding a choice of reflected type, picked by registered name in world and class files.
// TSubclass<T>: a VClass restricted to T and its subclasses, able to keep one object it created.
//
// Contract:
// - A plain VClass only narrows: a new name must name m_Type or a class derived from it.
// - A TSubclass moves freely inside T's subtree; a name outside it (or not registered) resets m_Type to T
//   and keeps m_sTypeName.
// - Copies never share an instance: copying a TSubclass that holds one creates a fresh object for the copy,
//   and assignment releases the old instance first. A component instance is never deleted here: its
//   entity owns it.
// - Main thread only.
#include <rttr/registration_friend>
#include <rttr/type>

#include <string>

class Entity;

class VClass
{
public:
	VClass();
	VClass(const VClass& other) = default;
	VClass& operator=(const VClass& other) = default;
	virtual ~VClass() = default;

	virtual void SetInstantiateTypeName(std::string sName);
	virtual bool Instantiate();
	virtual bool InstantiateSelected();
	virtual void SetInstantiateType(rttr::type type);
	virtual bool IsSame();
	virtual rttr::type GetInstantiateType();
	virtual rttr::type GetInnerType();
	virtual rttr::array_range<rttr::type> GetDerivedTypes();

	bool IsSubClass() { return m_bIsSubClass; }
	std::string GetInstantiateTypeName() const { return m_sTypeName; }

	bool m_bIsSubClass = false;
	bool m_bShouldInstantiate = false;
	rttr::type m_Type;
	std::string m_sTypeName;
	Entity* m_pEntityRef = nullptr;

	RTTR_ENABLE()
};

namespace tes::reflection
{
// True when the registered class "Component" exists and type is it or derives from it.
bool IsComponentType(const rttr::type& type);
// True when candidate is base itself or a registered class derived from it (both valid).
bool IsSameOrDerived(const rttr::type& candidate, const rttr::type& base);
} // namespace tes::reflection

template <typename T>
class TSubclass : public VClass
{
public:
	TSubclass()
	{
		m_bIsSubClass = true;
		m_Type = rttr::type::get<T>();
		m_sTypeName = m_Type.get_name().to_string();
	}

	TSubclass(const TSubclass& other) : VClass(other) { CopyInstanceFrom(other); }

	TSubclass& operator=(const TSubclass& other)
	{
		if (this != &other)
		{
			ReleaseInstance();
			VClass::operator=(other);
			CopyInstanceFrom(other);
		}
		return *this;
	}

	~TSubclass() override { ReleaseInstance(); }

	void SetInstantiateTypeName(std::string sName) override
	{
		m_Type = rttr::type::get<T>();
		const rttr::type found = rttr::type::get_by_name(sName);
		if (tes::reflection::IsSameOrDerived(found, m_Type))
		{
			m_Type = found;
			m_sTypeName = std::move(sName);
		}
	}

	bool Instantiate() override { return CreateInstance(rttr::type::get<T>()); }
	bool InstantiateSelected() override { return CreateInstance(m_Type); }

	void SetInstantiateType(rttr::type type) override
	{
		if (tes::reflection::IsSameOrDerived(type, rttr::type::get<T>()))
		{
			m_Type = type;
			m_sTypeName = type.get_name().to_string();
		}
	}

	bool IsSame() override { return m_Type == rttr::type::get<T>(); }
	rttr::type GetInnerType() override { return rttr::type::get<T>(); }
	rttr::array_range<rttr::type> GetDerivedTypes() override { return rttr::type::get<T>().get_derived_classes(); }

	T* m_pInstance = nullptr;

private:
	// Creates an object of type through its argument-free constructor; only constructors that hand back a
	// pointer give an object that can be kept.
	bool CreateInstance(const rttr::type& type)
	{
		ReleaseInstance();
		rttr::variant created = type.create();
		if (!created.is_valid())
			return false;
		if (created.get_type().is_pointer() && created.can_convert<T*>())
		{
			bool bOk = false;
			T* pObject = created.convert<T*>(&bOk);
			if (bOk && pObject)
			{
				m_pInstance = pObject;
				return true;
			}
		}
		if (created.get_type().is_pointer())
			created.get_type().get_raw_type().destroy(created);
		return false;
	}

	void CopyInstanceFrom(const TSubclass& other)
	{
		m_pInstance = nullptr;
		if (!other.m_pInstance)
			return;
		const rttr::type type = rttr::type::get_by_name(m_sTypeName);
		if (type.is_valid() && type.is_class())
			CreateInstance(type);
	}

	void ReleaseInstance()
	{
		if (m_pInstance && !tes::reflection::IsComponentType(rttr::type::get<T>()))
			delete m_pInstance;
		m_pInstance = nullptr;
	}

	RTTR_ENABLE(VClass)
};
