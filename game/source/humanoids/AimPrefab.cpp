/*
 * Names the aim marker on construction, gives it a renderer and model in Initialize, and places it
 * in front of its parent in Start.
 */
#include "humanoids/AimPrefab.h"

#include "core/Application.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/VoxRenderer.h"

AimPrefab::AimPrefab(World* pWorld) : Entity(pWorld)
{
	SetName(ENTITY_NAME);
}

void AimPrefab::Initialize()
{
	m_pVoxRenderer = GetComponent<VoxRenderer>();
	if (!m_pVoxRenderer)
	{
		m_pVoxRenderer = AddComponent<VoxRenderer>();
		if (!m_pVoxRenderer)
			return;
		m_pVoxRenderer->SetLimitRotationAngle(0);
	}
	Application* pApplication = m_pWorld ? m_pWorld->GetApplication() : nullptr;
	// A frame already present is kept; without a world or application the renderer stays without a
	// model.
	if (!m_pVoxRenderer->GetFrame() && pApplication)
		m_pVoxRenderer->SetModel(pApplication->GetResourceManager().GetVoxModel(MODEL_PATH));
}

void AimPrefab::Start()
{
	Entity::Start();
	m_pTransform->SetPosition(glm::vec3(0.0f, 0.0f, 20.0f), true);
}
