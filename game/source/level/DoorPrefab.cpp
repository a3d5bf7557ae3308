#include "level/DoorPrefab.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/VoxModel.h"

void DoorPrefab::Start()
{
	Entity::Start();
	VoxModel* pModel = m_pWorld && m_pWorld->m_pApplication
						   ? m_pWorld->m_pApplication->GetResourceManager().GetVoxModel(DOOR_MODEL)
						   : nullptr;

	VoxRenderer* pRenderer = AddComponent<VoxRenderer>();
	if (!pRenderer)
		pRenderer = GetComponent<VoxRenderer>();
	BoxCollider* pCollider = AddComponent<BoxCollider>();
	if (!pCollider)
		pCollider = GetComponent<BoxCollider>();
	if (pRenderer && pModel)
		pRenderer->SetModel(pModel);

	if (pCollider)
	{
		if (pModel && !pModel->m_Frames.empty())
			pCollider->SetSize(pModel->m_Frames.front().m_Size);
		pCollider->m_bTrigger = true;
	}
}

void DoorPrefab::OnCollisionEnter(Collider* pOther, const Manifold&)
{
	if (m_bWon || !pOther || !pOther->GetOwner() || pOther->GetOwner()->GetName() != "Player")
		return;
	if (!m_sLevelName.empty())
	{
		m_bWon = true;
		return;
	}
	if (Logger* pLogger = m_pWorld ? m_pWorld->GetLogger() : nullptr)
		pLogger->Log(LL_WARNING, "AI", "Door(33): Level name is not set!");
}

void DoorPrefab::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	if (!m_bWon)
		return;
	m_fDoorTimer -= m_pWorld ? m_pWorld->GetDeltaTime() : fDeltaTime;
	if (m_fDoorTimer <= 0.0f)
	{
		m_fDoorTimer = m_fDoorResetTimer;
		m_bWon = false;
		Destroy();
	}
}
