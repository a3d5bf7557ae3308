#include "core/ecs/Entity.h"

#include "core/ecs/Component.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"

#include <algorithm>
#include <cassert>

std::atomic<uint64_t> Entity::s_uiNextID{1};

namespace
{
bool EraseFirst(std::vector<Component*>& list, Component* pComponent)
{
	auto it = std::find(list.begin(), list.end(), pComponent);
	if (it == list.end())
		return false;
	list.erase(it);
	return true;
}
} // namespace

Entity::Entity(World* pWorld)
	: m_pWorld(pWorld), m_uiID(s_uiNextID.fetch_add(1, std::memory_order_relaxed))
{
	m_sName = "Entity" + std::to_string(m_uiID);
	// The transform is built before m_pTransform is set, so its own cached transform pointer stays null.
	Transform* pTransform = new Transform(this);
	m_Components.push_back(pTransform);
	m_pTransform = pTransform;
}

Entity::~Entity()
{
	for (Component* pComponent : m_Components)
		delete pComponent;
	for (Component* pComponent : m_ComponentsToAdd)
		delete pComponent;
}

void Entity::Destroy()
{
	if (!m_bDestroyed && m_pWorld)
		m_pWorld->RemoveEntity(this);
}

void Entity::DeInitialize()
{
	m_bDestroyed = true;
	m_OnDestroyed.Broadcast(this);
	if (m_pParent)
	{
		m_pParent->RemoveChild(this);
		m_pParent = nullptr;
	}
	for (size_t i = 0; i < m_Components.size(); ++i)
		m_Components[i]->m_OnDestroyed.Broadcast(m_Components[i]);
	while (!m_Children.empty())
	{
		Entity* pChild = m_Children.front();
		if (pChild->m_bDestroyed)
		{
			m_Children.erase(m_Children.begin());
			continue;
		}
		pChild->Destroy();
		// A child without a world cannot detach itself through RemoveEntity; drop it here so the loop ends.
		if (!m_Children.empty() && m_Children.front() == pChild)
			m_Children.erase(m_Children.begin());
	}
}

Component* Entity::AddComponent(Component* pComponent)
{
	assert(pComponent && pComponent->GetOwner() == this);
	const rttr::type newType = rttr::type::get(*pComponent);
	for (const std::vector<Component*>* pList : {&m_Components, &m_ComponentsToAdd})
	{
		for (const Component* pExisting : *pList)
		{
			if (pExisting == pComponent)
				return pComponent;
			if (rttr::type::get(*pExisting) == newType)
			{
				delete pComponent;
				return nullptr;
			}
		}
	}
	m_ComponentsToAdd.push_back(pComponent);
	++m_uiComponentListVersion;
	return pComponent;
}

void Entity::RemoveComponent(Component* pComponent)
{
	if (!pComponent || pComponent == m_pTransform)
		return;
	if (std::find(m_Components.begin(), m_Components.end(), pComponent) == m_Components.end())
		return;
	if (std::find(m_ComponentsToRemove.begin(), m_ComponentsToRemove.end(), pComponent) == m_ComponentsToRemove.end())
	{
		m_ComponentsToRemove.push_back(pComponent);
		++m_uiComponentListVersion;
	}
}

void Entity::UpdateComponents()
{
	if (m_ComponentsToRemove.empty() && m_ComponentsToAdd.empty())
	{
		m_NewComponents.clear();
		return;
	}
	// Removals. The component announces its destruction first so that systems holding it let go of it.
	for (Component* pRemoved : m_ComponentsToRemove)
	{
		if (std::find(m_Components.begin(), m_Components.end(), pRemoved) == m_Components.end())
			continue;
		const rttr::type removedType = rttr::type::get(*pRemoved);
		for (Component* pOther : m_Components)
		{
			if (pOther == pRemoved)
				continue;
			const auto& required = pOther->m_RequiredComponents;
			if (std::find(required.begin(), required.end(), removedType) != required.end() && pOther->m_bEnabled)
			{
				pOther->m_bEnabled = false;
				pOther->OnDisable();
			}
		}
		EraseFirst(m_Components, pRemoved);
		++m_uiComponentListVersion;
		pRemoved->m_OnDestroyed.Broadcast(pRemoved);
		delete pRemoved;
	}
	m_ComponentsToRemove.clear();
	++m_uiComponentListVersion;
	m_NewComponents.clear();

	if (m_ComponentsToAdd.empty())
		return;

	// Take the batch out of the queue first: a component's Initialize may queue further components, which then
	// wait for the next PreTick instead of growing the list being walked.
	std::vector<Component*> batch;
	batch.swap(m_ComponentsToAdd);
	m_Components.insert(m_Components.end(), batch.begin(), batch.end());
	++m_uiComponentListVersion;
	for (Component* pAdded : batch)
	{
		for (const rttr::type& required : pAdded->m_RequiredComponents)
		{
			if (!pAdded->HasRequiredComponent(required))
			{
				if (pAdded->m_bEnabled)
				{
					pAdded->m_bEnabled = false;
					pAdded->OnDisable();
				}
				break;
			}
		}
		pAdded->Initialize();
	}
	m_NewComponents = std::move(batch);
}

void Entity::PreTick()
{
	m_pTransform->ClearChangedForNewFrame(m_pWorld ? m_pWorld->m_uiPreTickCount : 0);
	m_pTransform->UpdateMatrices();
	UpdateComponents();
	if (m_pWorld && !m_NewComponents.empty())
		m_pWorld->RegisterComponents(m_NewComponents);
	if (!m_bInitialized)
	{
		Initialize();
		m_bInitialized = true;
	}
}

void Entity::Tick(float fDeltaTime)
{
	if (!m_bStarted)
		Start();
	for (size_t i = 0; i < m_NewComponents.size(); ++i)
	{
		Component* pComponent = m_NewComponents[i];
		if (!pComponent->m_bStarted)
		{
			pComponent->m_bStarted = true;
			pComponent->Start();
		}
	}
}

void Entity::Start()
{
	m_bStarted = true;
	for (size_t i = 0; i < m_Components.size(); ++i)
	{
		Component* pComponent = m_Components[i];
		if (!pComponent->m_bStarted)
		{
			pComponent->m_bStarted = true;
			pComponent->Start();
		}
	}
	m_OnStarted.Broadcast(this);
}

void Entity::SetParent(Entity* pParent)
{
	// Keep the hierarchy a tree: when the new parent lies below this entity, the child of this entity on that
	// path moves up to this entity's own parent before the attach.
	for (Entity* pWalk = pParent, *pBelow = nullptr; pWalk; pBelow = pWalk, pWalk = pWalk->m_pParent)
	{
		if (pWalk == this)
		{
			if (pBelow)
				pBelow->SetParent(m_pParent);
			else
				return; // parenting to itself
			break;
		}
	}

	if (m_pParent)
		m_pParent->RemoveChild(this);
	m_pParent = pParent;
	if (m_pParent)
		m_pParent->m_Children.push_back(this);
	m_pTransform->SetMatrix(m_pTransform->m_WorldMatrix, false);
}

void Entity::RemoveChild(Entity* pChild)
{
	auto it = std::find(m_Children.begin(), m_Children.end(), pChild);
	if (it != m_Children.end())
		m_Children.erase(it);
}

void Entity::SetEnabled(bool bEnabled)
{
	// The handler runs before the flag changes, so it still sees the old value.
	if (bEnabled && !m_bEnabled)
		OnEnable();
	else if (!bEnabled && m_bEnabled)
		OnDisable();
	m_bEnabled = bEnabled;
}

void Entity::SetStatic(bool bStatic)
{
	if (bStatic == m_bStatic)
		return;
	m_bStatic = bStatic;
	m_OnStaticChanged.Broadcast(this, bStatic);
}

void Entity::SetDestructible(bool bDestructible)
{
	m_bDestructible = bDestructible;
	// Voxels that explosions may break need the collider to resolve against the cells, not the whole box.
	if (bDestructible)
	{
		if (Collider* pCollider = GetComponent<Collider>())
			pCollider->SetVoxelPreciseCollision(true);
	}
}

bool Entity::HasTag(const std::string& sTag) const
{
	return std::find(m_Tags.begin(), m_Tags.end(), sTag) != m_Tags.end();
}

void Entity::AddTag(const std::string& sTag)
{
	if (!HasTag(sTag))
		m_Tags.push_back(sTag);
}
