/*
 * Gives a character its components, takes damage for it and replaces it with a particle corpse
 * when it dies. TakeDamage starts two separate guards, m_fDamageTimer and the cool-down, which
 * Tick runs down; a hit that leaves no health leads on to Die.
 */
#include "humanoids/Humanoid.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioPlaylist.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "general/FlashBehavior.h"
#include "general/ParticleCorpse.h"

#include <cmath>

namespace
{
template <typename T>
T* TakeOrAdd(Entity& entity)
{
	if (T* pFound = entity.GetComponent<T>())
		return pFound;
	return entity.AddComponent<T>();
}

// The unit vector of v, or zero when v has no direction (zero, or not finite).
glm::vec3 DirectionOf(const glm::vec3& v)
{
	const float fLength = glm::length(v);
	// The finite test keeps a NaN or infinite direction from reaching the physics body as a force.
	return fLength > 0.0f && std::isfinite(fLength) ? v / fLength : glm::vec3(0.0f);
}
} // namespace

Humanoid::Humanoid(World* pWorld) : Entity(pWorld)
{
}

Humanoid::~Humanoid() = default;

void Humanoid::Initialize()
{
	m_pPhysicsBody = TakeOrAdd<PhysicsBody>(*this);
	m_pCollider = TakeOrAdd<BoxCollider>(*this);
	m_pRenderer = TakeOrAdd<VoxRenderer>(*this);
	m_pAnimator = TakeOrAdd<VoxAnimator>(*this);
	m_pAudioSource = TakeOrAdd<AudioSource>(*this);
	m_pAudioPlaylist = TakeOrAdd<AudioPlaylist>(*this);
	m_pFlash = TakeOrAdd<FlashBehavior>(*this);
}

void Humanoid::Start()
{
	Entity::Start();
}

void Humanoid::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	if (m_fDamageTimer > 0.0f)
		m_fDamageTimer -= fDeltaTime;
	if (m_bCoolDown)
	{
		// The timer is refilled on expiry rather than on a hit, so TakeDamage only has to set the
		// flag.
		m_fCoolDownTimer -= m_pWorld ? m_pWorld->GetDeltaTime() : fDeltaTime;
		if (m_fCoolDownTimer <= 0.0f)
		{
			m_fCoolDownTimer = m_fCoolDownResetTimer;
			m_bCoolDown = false;
		}
	}
}

// Returns true only when the hit lands. The cool-down rejects a hit silently, while the damage
// timer rejects it after the flash. An immortal humanoid loses no health but is still pushed, and
// the hit counts.
bool Humanoid::TakeDamage(float fDamage, const glm::vec3& vDirection, float fForce)
{
	if (m_bCoolDown)
		return false;
	if (m_pFlash)
		m_pFlash->Flash();
	if (m_fDamageTimer > 0.0f)
		return false;

	if (!m_bImmortal)
	{
		m_fHealth -= fDamage;
		if (m_fHealth < 0.0f)
			m_fHealth = 0.0f;
	}

	// The lift is the full force whatever the direction; only the sideways push needs one.
	const glm::vec3 d = DirectionOf(vDirection);
	// The y of the direction is dropped after normalizing, so a steep hit pushes less sideways:
	// force 10 along (3, 4, 0) gives (6, 10, 0).
	m_vDamageOffset = fForce * glm::vec3(d.x, 1.0f, d.z);
	m_fDamageTimer = m_fInvincibilityTime;
	m_bCoolDown = true;
	if (m_pPhysicsBody)
		m_pPhysicsBody->AddForce(m_vDamageOffset);

	// Comes last because Die takes this entity out of the world.
	if (!IsAlive())
		Die();
	return true;
}

void Humanoid::Die()
{
	if (m_bIsDead)
		return;
	// Set before the removal, so a repeated call leaves no second corpse.
	m_bIsDead = true;

	if (m_pWorld)
	{
		ParticleCorpse* pCorpse = new ParticleCorpse(m_pWorld);
		Transform* pCorpseTransform = pCorpse->GetTransform();
		pCorpseTransform->SetPosition(m_pTransform->m_Position, false);
		pCorpseTransform->SetRotation(m_pTransform->m_Rotation, false);
		pCorpseTransform->SetScale(m_pTransform->m_Scale, false);
		pCorpse->m_sVoxModelFile = ShownModelPath();
		// TakeDamage does not write m_vHitDirection, so it must be set before the killing hit. The
		// burst goes against it: (0, 0, 1) bursts along (0, 0, -1).
		const glm::vec3 h = m_vHitDirection;
		pCorpse->m_vMinParticleVelocity = -(h * m_vMinimalParticleForce);
		pCorpse->m_vMaxParticleVelocity = -(h * m_vMaximalParticleForce);
		pCorpse->m_vBurstDirection = -h;
		pCorpse->m_fSpreadAngle = 45.0f;
		m_pWorld->AddEntity(pCorpse);
	}

	if (!m_bDestroyed && m_pWorld)
		m_pWorld->RemoveEntity(this);
}

bool Humanoid::IsAlive() const
{
	return m_fHealth > 0.0f;
}

std::string Humanoid::ShownModelPath() const
{
	if (!m_pRenderer)
		return {};
	// The renderer's own file name wins; a model set directly has none there, so its path serves
	// instead.
	if (!m_pRenderer->GetFile().empty())
		return m_pRenderer->GetFile();
	const VoxModel* pModel = m_pRenderer->GetModel();
	return pModel ? pModel->m_sPath : std::string();
}
