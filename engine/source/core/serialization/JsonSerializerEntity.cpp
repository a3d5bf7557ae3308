// Entity and component objects: reading and writing entity trees, the ID scan and queuing a tree in its world.
#include "core/serialization/JsonSerializer.h"

#include "core/ecs/Camera.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/reflection/VClass.h"

#include <algorithm>

namespace
{
// The class a type member names, when it is a string naming base or a class derived from it.
rttr::type FindClass(const rapidjson::Value& json, const char* szMember, const rttr::type& base)
{
	const auto itType = json.FindMember(szMember);
	// void stands for "no usable class"; callers test for it before creating anything.
	if (itType == json.MemberEnd() || !itType->value.IsString())
		return rttr::type::get<void>();
	const rttr::type type =
		rttr::type::get_by_name(rttr::string_view(itType->value.GetString(), itType->value.GetStringLength()));
	return tes::reflection::IsSameOrDerived(type, base) ? type : rttr::type::get<void>();
}

const rapidjson::Value* FindArray(const rapidjson::Value& json, const char* szMember)
{
	// A missing member and one of the wrong kind both give null, so callers treat either as an
	// empty list. json must be an object.
	const auto it = json.FindMember(szMember);
	return it != json.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

void SetName(rapidjson::Value& json, rttr::string_view name, JsonSerializer::Allocator& allocator)
{
	// An empty view may hold a null pointer, which SetString does not accept. The text is copied
	// into the allocator, so the JSON does not depend on the view.
	json.SetString(name.empty() ? "" : name.data(), rapidjson::SizeType(name.size()), allocator);
}
} // namespace

void JsonSerializer::ReadObjectProperties(World* pWorld, rttr::instance object, const rttr::type& type,
	const rapidjson::Value& json)
{
	// Properties are applied in reflection order, whatever the order of keys in the file. Keys
	// that match no property, such as a type name, are passed over.
	for (const rttr::property& property : type.get_properties())
	{
		const rttr::string_view name = property.get_name();
		const auto itMember = json.FindMember(rapidjson::StringRef(name.data(), name.size()));
		if (itMember != json.MemberEnd())
			ReadProperty(pWorld, itMember->value, property, object);
	}
}

Entity* JsonSerializer::ReadEntity(const rapidjson::Value& json, World* pWorld, Entity* pParent)
{
	return ReadEntityAt(json, pWorld, pParent, 0);
}

// Creates the entity, then sets its parent, its own properties, its components and its children,
// in that order. A null result for a child skips that child's whole subtree, while its siblings
// are still read.
Entity* JsonSerializer::ReadEntityAt(const rapidjson::Value& json, World* pWorld, Entity* pParent, unsigned uiDepth)
{
	if (!json.IsObject())
		return nullptr;
	const rttr::type type = FindClass(json, "EntityType", rttr::type::get<Entity>());
	if (!type.is_valid() || type == rttr::type::get<void>())
		return nullptr;
	// Needs a registered constructor that takes the world and yields a raw pointer. A result held
	// by value or in a smart pointer fails the is_pointer test and is released with the variant.
	rttr::variant created = type.create({pWorld});
	if (!created.is_valid() || !created.get_type().is_pointer())
		return nullptr;
	bool bConverted = false;
	Entity* pEntity = created.convert<Entity*>(&bConverted);
	if (!bConverted || !pEntity)
		return nullptr;

	if (pParent)
		pEntity->SetParent(pParent);

	// "ID" is among the first properties, so the file's ID replaces the constructor's before anything that
	// records a reference names this entity as its holder.
	ReadObjectProperties(pWorld, rttr::instance(pEntity), type, json);

	if (const rapidjson::Value* pComponents = FindArray(json, "Components"))
	{
		for (const rapidjson::Value& element : pComponents->GetArray())
		{
			if (!element.IsObject())
				continue;
			const auto itType = element.FindMember("ComponentType");
			// A "Transform" element fills the transform the entity already has instead of creating
			// a second one, so it never reaches AddComponent.
			if (itType != element.MemberEnd() && itType->value.IsString() &&
				std::string_view(itType->value.GetString(), itType->value.GetStringLength()) == "Transform")
			{
				if (pEntity->m_pTransform)
					ReadObjectProperties(pWorld, rttr::instance(pEntity->m_pTransform),
						rttr::type::get<Transform>(), element);
				continue;
			}
			// A component the entity refuses is deleted there, and the references it recorded go with it:
			// they are exactly the records added while it was read.
			const size_t uiPendingBefore = pWorld ? pWorld->m_PendingReferences.size() : 0;
			Component* pComponent = ReadComponent(pWorld, element, pEntity);
			// ReadComponent returns null only before it reads any property, so a null leaves no
			// records to remove. With 5 records before and 8 after a refused component, the last
			// three are popped.
			if (pComponent && !pEntity->AddComponent(pComponent) && pWorld)
			{
				while (pWorld->m_PendingReferences.size() > uiPendingBefore)
					pWorld->m_PendingReferences.pop_back();
			}
		}
	}

	if (const rapidjson::Value* pChildren = FindArray(json, "Children"))
	{
		// The root is at depth 0, so with a limit of 64 an entity at depth 62 still gets its
		// children, at depth 63, and those get none.
		if (uiDepth + 1 >= s_uiMaxEntityDepth)
		{
			// An empty array loses nothing, so it is not logged.
			if (!pChildren->Empty())
				LogError("Entity tree is nested too deeply; its deepest children were not read");
		}
		else
		{
			// The result is not needed: the call sets pEntity as the child's parent itself.
			for (const rapidjson::Value& element : pChildren->GetArray())
				ReadEntityAt(element, pWorld, pEntity, uiDepth + 1);
		}
	}
	return pEntity;
}

Component* JsonSerializer::ReadComponent(World* pWorld, const rapidjson::Value& json, Entity* pOwner)
{
	if (!json.IsObject() || !pOwner)
		return nullptr;
	const rttr::type type = FindClass(json, "ComponentType", rttr::type::get<Component>());
	if (!type.is_valid() || type == rttr::type::get<void>())
		return nullptr;
	rttr::variant created = type.create({pOwner});
	if (!created.is_valid() || !created.get_type().is_pointer())
		return nullptr;
	bool bConverted = false;
	Component* pComponent = created.convert<Component*>(&bConverted);
	if (!bConverted || !pComponent)
		return nullptr;
	// This check comes before any property is read, so the deleted component cannot have left
	// pending references naming it as their holder.
	if (pComponent->GetOwner() != pOwner)
	{
		// Not built for this owner (a class whose constructor ignores its argument): it cannot join it.
		delete pComponent;
		return nullptr;
	}
	ReadObjectProperties(pWorld, rttr::instance(pComponent), type, json);
	return pComponent;
}

void JsonSerializer::WriteEntity(Entity* pEntity, rapidjson::Value& json, Allocator& allocator)
{
	// Members already in an object are kept, and AddMember does not look for duplicates, so pass a
	// fresh value.
	if (!json.IsObject())
		json.SetObject();
	// A null entity leaves the object without "EntityType", which ReadEntity turns back into null.
	if (!pEntity)
		return;
	const rttr::instance object(pEntity);
	const rttr::type type = object.get_derived_type();
	rapidjson::Value name;
	SetName(name, type.get_name(), allocator);
	// AddMember moves the value out of name, leaving it null; the same holds for the arrays and
	// elements added below.
	json.AddMember("EntityType", name, allocator);
	for (const rttr::property& property : type.get_properties())
		WriteProperty(json, property, object, allocator);

	rapidjson::Value components(rapidjson::kArrayType);
	for (Component* pComponent : pEntity->m_Components)
	{
		rapidjson::Value element(rapidjson::kObjectType);
		WriteComponent(pComponent, element, allocator);
		components.PushBack(element, allocator);
	}
	json.AddMember("Components", components, allocator);

	rapidjson::Value children(rapidjson::kArrayType);
	for (Entity* pChild : pEntity->m_Children)
	{
		rapidjson::Value element(rapidjson::kObjectType);
		WriteEntity(pChild, element, allocator);
		children.PushBack(element, allocator);
	}
	json.AddMember("Children", children, allocator);
}

void JsonSerializer::WriteComponent(Component* pComponent, rapidjson::Value& json, Allocator& allocator)
{
	if (!json.IsObject())
		json.SetObject();
	if (!pComponent)
		return;
	const rttr::instance object(pComponent);
	const rttr::type type = object.get_derived_type();
	rapidjson::Value name;
	SetName(name, type.get_name(), allocator);
	json.AddMember("ComponentType", name, allocator);
	for (const rttr::property& property : type.get_properties())
		WriteProperty(json, property, object, allocator);
}

uint64_t JsonSerializer::GetMaxEntityId(const rapidjson::Value& entities) const
{
	return GetMaxEntityIdAt(entities, 0);
}

uint64_t JsonSerializer::GetMaxEntityIdAt(const rapidjson::Value& entities, unsigned uiDepth) const
{
	uint64_t uiMax = 0;
	// The same depth limit as ReadEntityAt, so the scan reaches every level that reading would
	// build.
	if (!entities.IsArray() || uiDepth >= s_uiMaxEntityDepth)
		return uiMax;
	for (const rapidjson::Value& element : entities.GetArray())
	{
		if (!element.IsObject())
			continue;
		// An "ID" that is missing, negative or not a whole number is skipped, but the element's
		// children are still searched. An entity with ID 4 and a child with ID 9 gives 9. The type
		// is not checked, so entities that reading would skip count as well.
		const auto itId = element.FindMember("ID");
		if (itId != element.MemberEnd() && itId->value.IsUint64())
			uiMax = std::max(uiMax, itId->value.GetUint64());
		if (const rapidjson::Value* pChildren = FindArray(element, "Children"))
			uiMax = std::max(uiMax, GetMaxEntityIdAt(*pChildren, uiDepth + 1));
	}
	return uiMax;
}

void JsonSerializer::RegisterEntityTree(World* pWorld, Entity* pRoot)
{
	if (!pWorld || !pRoot)
		return;
	if (Camera* pCamera = dynamic_cast<Camera*>(pRoot))
	{
		// A parent is visited before its children, so with two main cameras in one tree the one
		// nearer the start of the walk wins. A main camera the world already has is kept.
		if (pCamera->GetIsMainCamera() && !pWorld->m_pMainCamera)
			pWorld->m_pMainCamera = pCamera;
	}
	// The parent is queued before the recursion, so it enters the world's queue ahead of its
	// children.
	pWorld->AddEntity(pRoot);
	for (Entity* pChild : pRoot->m_Children)
		RegisterEntityTree(pWorld, pChild);
}
