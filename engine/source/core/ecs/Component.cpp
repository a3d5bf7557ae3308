#include "core/ecs/Component.h"

#include "core/ecs/Entity.h"

Component::Component(Entity* pOwner)
	: m_pTransform(pOwner ? pOwner->m_pTransform : nullptr), m_pOwner(pOwner)
{
}

void Component::SetEnabled(bool bEnabled)
{
	if (bEnabled == m_bEnabled)
		return;
	if (bEnabled)
	{
		for (const rttr::type& required : m_RequiredComponents)
		{
			if (!HasRequiredComponent(required))
				return;
		}
		m_bEnabled = true;
		OnEnable();
	}
	else
	{
		m_bEnabled = false;
		OnDisable();
	}
}

bool Component::HasRequiredComponent(const rttr::type& t) const
{
	if (!m_pOwner)
		return false;
	const rttr::type ownType = rttr::type::get(*this);
	if (t == ownType)
		return false;
	// Components queued this frame count too: a requirement added alongside (or just after) this component
	// must not disable it.
	for (const std::vector<Component*>* pList : {&m_pOwner->m_Components, &m_pOwner->m_ComponentsToAdd})
	{
		for (const Component* pOther : *pList)
		{
			if (rttr::type::get(*pOther) == t)
				return true;
		}
	}
	return false;
}
