/*
 * Carries a bomb model along a fixed direction at a falling speed while gravity acts on its body.
 * Initialize readies body, collider and renderer, Start records the player and the direction, and
 * Tick moves it and ages it until it destroys itself.
 */
#include "weapons/Projectile.h"

#include "core/Application.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/resources/ResourceManager.h"
#include "humanoids/enemies/PlayerLookup.h"

Projectile::Projectile(World* pWorld) : Entity(pWorld)
{
	SetName("Projectile");
}

void Projectile::Initialize()
{
	// On the main thread: a world file may already have given the projectile its components.
	m_pBody = GetComponent<PhysicsBody>();
	if (!m_pBody)
		m_pBody = AddComponent<PhysicsBody>();
	BoxCollider* pCollider = GetComponent<BoxCollider>();
	if (!pCollider)
		pCollider = AddComponent<BoxCollider>();
	VoxRenderer* pRenderer = GetComponent<VoxRenderer>();
	if (!pRenderer)
		pRenderer = AddComponent<VoxRenderer>();
	Application* pApplication = GetWorld() ? GetWorld()->GetApplication() : nullptr;
	if (pRenderer && pApplication)
		if (VoxModel* pModel = pApplication->GetResourceManager().GetVoxModel("Content/Models/Projectiles/Bomb.vox"))
			pRenderer->SetModel(pModel);
	if (m_pBody)
		m_pBody->m_bGravityEnabled = true;
	if (pCollider)
	{
		// Follows the model change because the box is sized from the renderer's frame.
		pCollider->FitToFrame(pRenderer ? pRenderer->GetFrame() : nullptr);
		pCollider->m_bTrigger = true;
	}
}

void Projectile::Start()
{
	Entity::Start();
	World* pWorld = GetWorld();
	Entity* pPlayer = pWorld ? pWorld->FindEntity(std::string("Player")) : nullptr;
	// An entity named Player that fails the check is stored as null.
	m_pPlayer = pPlayer && IsPlayer(*pPlayer) ? pPlayer : nullptr;
	// Fixed at start, so turning the projectile later does not bend its path.
	m_vDirection = GetTransform()->m_Forward;
}

void Projectile::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	if (!IsEnabled(true) || !GetWorld())
		return;
	// The step length comes from the world, not from the argument.
	const float fSeconds = GetWorld()->GetDeltaTime();
	// With the defaults the speed drops from 200 to about 125 over the one second it lives.
	if (m_fSpeed > 0.0f)
		m_fSpeed -= 75.0f * fSeconds;
	GetTransform()->Translate(m_vDirection * m_fSpeed * fSeconds);
	m_fLife += fSeconds;
	if (m_fLife > m_fDestroyTimer)
		Destroy();
}
