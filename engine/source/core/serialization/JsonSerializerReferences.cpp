// The second pass of reading: entity and component references recorded while trees were read are connected
// once every entity of the load is active (World::PreTick).
#include "core/serialization/JsonSerializer.h"

#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/reflection/VClass.h"
#include "core/serialization/JsonValueKinds.h"

#include <limits>
#include <unordered_map>

using namespace tes::serialization;

namespace
{
constexpr uint64_t s_uiNoReference = std::numeric_limits<uint64_t>::max();

// The first component of the entity, active ones first in their order, whose class is or derives from wanted.
Component* FindComponentOfClass(const Entity* pEntity, const rttr::type& wanted)
{
	for (const std::vector<Component*>* pList : {&pEntity->m_Components, &pEntity->m_ComponentsToAdd})
	{
		for (Component* pComponent : *pList)
		{
			if (tes::reflection::IsSameOrDerived(rttr::type::get(*pComponent), wanted))
				return pComponent;
		}
	}
	return nullptr;
}

// The world's active entities by ID, the first of each ID as World::FindEntity finds it; one scan serves
// every record, where a search per record would make resolving a large load quadratic.
class ActiveEntities
{
public:
	explicit ActiveEntities(const World& world)
	{
		m_ById.reserve(world.m_Entities.size());
		for (Entity* pEntity : world.m_Entities)
			m_ById.emplace(pEntity->m_uiID, pEntity);
	}
	Entity* Find(uint64_t uiID) const
	{
		const auto it = m_ById.find(uiID);
		return it != m_ById.end() ? it->second : nullptr;
	}

private:
	std::unordered_map<uint64_t, Entity*> m_ById;
};

// The holder found again among the world's active entities; invalid when it is gone or of another class.
rttr::instance FindHolder(const ActiveEntities& active, const PendingReference& reference)
{
	const rttr::type& holderType = reference.m_HolderType;
	Entity* pEntity = active.Find(reference.m_uiHolderId);
	if (!pEntity)
		return rttr::instance();
	if (tes::reflection::IsSameOrDerived(holderType, rttr::type::get<Component>()))
	{
		Component* pComponent = FindComponentOfClass(pEntity, holderType);
		return pComponent ? rttr::instance(pComponent) : rttr::instance();
	}
	if (tes::reflection::IsSameOrDerived(holderType, rttr::type::get<Entity>()) &&
		tes::reflection::IsSameOrDerived(rttr::type::get(*pEntity), holderType))
		return rttr::instance(pEntity);
	return rttr::instance();
}

enum class E_ReferenceValue
{
	RV_SET,      // the value is in the variant
	RV_UNCHANGED, // the reference is to be cleared and already is null
	RV_REFUSED,  // the target is not of the pointer's class, or the type is not a reference
};

bool IsNullComponent(const rttr::variant& current)
{
	bool bOk = false;
	const Component* pComponent = current.convert<Component*>(&bOk);
	return bOk && !pComponent;
}

// The value a reference of the given pointer type takes for the target entity. A component reference to an
// entity without such a component is cleared; a null pointer converts to no other pointer type, so a
// reference that already is null is left as it is.
E_ReferenceValue ReferenceValue(Entity* pTarget, const rttr::type& type, const rttr::variant& current,
	rttr::variant& value)
{
	if (IsEntityPointer(type))
	{
		value = pTarget;
		return value.convert(type) ? E_ReferenceValue::RV_SET : E_ReferenceValue::RV_REFUSED;
	}
	if (IsComponentPointer(type))
	{
		Component* pComponent = FindComponentOfClass(pTarget, type.get_raw_type());
		if (!pComponent && IsNullComponent(current))
			return E_ReferenceValue::RV_UNCHANGED;
		value = pComponent;
		return value.convert(type) ? E_ReferenceValue::RV_SET : E_ReferenceValue::RV_REFUSED;
	}
	return E_ReferenceValue::RV_REFUSED;
}
} // namespace

bool JsonSerializer::ConnectReference(rttr::instance holder, const PendingReference& reference, Entity* pTarget)
{
	rttr::variant value;
	switch (ReferenceValue(pTarget, reference.m_Property.get_type(), reference.m_Property.get_value(holder), value))
	{
	case E_ReferenceValue::RV_SET:
		return reference.m_Property.set_value(holder, value);
	case E_ReferenceValue::RV_UNCHANGED:
		return true;
	case E_ReferenceValue::RV_REFUSED:
		break;
	}
	return false;
}

bool JsonSerializer::InsertReference(rttr::instance holder, const PendingReference& reference, Entity* pTarget)
{
	rttr::variant container = reference.m_Property.get_value(holder);
	if (!container.is_valid() || !container.get_type().is_sequential_container())
		return false;
	rttr::variant_sequential_view view = container.create_sequential_view();
	if (view.get_size() == 0 || reference.m_iIndex < 0 || size_t(reference.m_iIndex) >= view.get_size())
		return false;
	const size_t uiIndex = size_t(reference.m_iIndex);
	const rttr::type elementType = view.get_value_type();
	rttr::variant value;
	const E_ReferenceValue eValue =
		ReferenceValue(pTarget, elementType, view.get_value(uiIndex).extract_wrapped_value(), value);
	if (eValue == E_ReferenceValue::RV_REFUSED || (eValue == E_ReferenceValue::RV_SET && !view.set_value(uiIndex, value)))
		LogError("Failed to set sequential container item. See type: " + elementType.get_name().to_string());
	return reference.m_Property.set_value(holder, container);
}

void JsonSerializer::ResolveReferences(World* pWorld)
{
	if (!pWorld || pWorld->m_PendingReferences.empty())
		return;
	// Taken out first: setting a property may run code that reads more references into the world.
	std::vector<PendingReference> pending;
	pending.swap(pWorld->m_PendingReferences);
	const ActiveEntities active(*pWorld);
	for (const PendingReference& reference : pending)
	{
		if (reference.m_uiEntityId == s_uiNoReference)
			continue;
		Entity* pTarget = active.Find(reference.m_uiEntityId);
		if (!pTarget)
			continue;
		const rttr::instance holder = FindHolder(active, reference);
		if (!holder.is_valid() || !reference.m_Property.is_valid())
			continue;
		if (reference.m_Property.get_type().is_sequential_container())
		{
			if (!InsertReference(holder, reference, pTarget))
				LogError("Could not insert entity or component");
		}
		else if (!ConnectReference(holder, reference, pTarget))
			LogError("Could not connect entity or component");
	}
}
