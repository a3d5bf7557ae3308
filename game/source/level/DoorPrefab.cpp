/*
 * Shows a door model with a trigger around it and removes the door some time after the player
 * touches it. The collision handler only sets m_bWon; Tick does the countdown and the removal
 * while that flag is set.
 */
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
	// If adding yields nothing, the component the entity already has is used.
	if (!pRenderer)
		pRenderer = GetComponent<VoxRenderer>();
	BoxCollider* pCollider = AddComponent<BoxCollider>();
	if (!pCollider)
		pCollider = GetComponent<BoxCollider>();
	// The renderer adopts the model's reference and gives it back at once when it shows nothing of it (no frame):
	// read the frame before handing the model over.
	const bool bHasFrame = pModel && !pModel->m_Frames.empty();
	const glm::vec3 frameSize = bHasFrame ? pModel->m_Frames.front().m_Size : glm::vec3(0.0f);
	if (pRenderer && pModel)
		pRenderer->SetModel(pModel);
	else if (pModel)
		pModel->GiveBack();

	if (pCollider)
	{
		if (bHasFrame)
			pCollider->SetSize(frameSize);
		pCollider->m_bTrigger = true;
	}
}

void DoorPrefab::OnCollisionEnter(Collider* pOther, const Manifold&)
{
	// Once m_bWon is set further touches are ignored, so staying in contact does not disturb the
	// countdown.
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
		// Timer and flag are restored before Destroy, so later ticks do not trigger the removal
		// again.
		m_fDoorTimer = m_fDoorResetTimer;
		m_bWon = false;
		Destroy();
	}
}
