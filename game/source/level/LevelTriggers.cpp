/*
 * Runs three kinds of trigger box that share one pattern: Initialize takes or adds the components,
 * Start checks the box size, and OnCollisionEnter filters the other entity before acting. The
 * explosion trigger spreads its work over time: the collision sets a flag and starts the sound,
 * and Tick destroys the entity once that sound has ended. The kill and music triggers do all their
 * work in the collision callback and keep no state between entries.
 */
#include "level/LevelTriggers.h"

#include "level/LevelComponents.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/resources/SoundReference.h"
#include "humanoids/enemies/Monster.h"

#include <glm/gtc/random.hpp>

namespace
{
Entity* OwnerOf(const Collider* pOther)
{
	return pOther ? pOther->GetOwner() : nullptr;
}

void PlaySource(AudioSource* pSource)
{
	if (pSource)
		pSource->Play();
}
} // namespace

ExplosionTrigger::ExplosionTrigger(World* pWorld) : Entity(pWorld)
{
	SetName("ExplosionTrigger");
}

void ExplosionTrigger::Initialize()
{
	m_pAudioSource = TakeOrAdd<AudioSource>(*this);
	TakeTriggerBox(*this);
}

void ExplosionTrigger::Start()
{
	Entity::Start();
	CheckTriggerBoxSized(*this, GetComponent<BoxCollider>());
}

void ExplosionTrigger::OnCollisionEnter(Collider* pOther, const Manifold&)
{
	Entity* pEntity = OwnerOf(pOther);
	if (m_bTriggered || !pEntity || !pEntity->HasTag("Player"))
		return;
	// Set before the blast, so any further contact is turned away above, and Tick may now remove
	// the trigger.
	m_bTriggered = true;
	// The source, its sound reference and the sound inside that must all exist before playing; the
	// explosion below does not depend on them.
	if (m_pAudioSource && m_pAudioSource->m_pSound && m_pAudioSource->m_pSound->m_pSound)
		PlaySource(m_pAudioSource);
	if (m_pWorld)
		m_pWorld->CreateExplosion(GetTransform()->GetPosition(), m_fExplosionRange, m_fExplosionForceMin,
			m_fExplosionForceMax);
}

void ExplosionTrigger::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	// Without a source, or with one that never started playing, the trigger goes on the first tick
	// after the blast.
	if (m_bTriggered && !IsDestroyed() && (!m_pAudioSource || m_pAudioSource->m_ePlayState != AS_PLAYING))
		Destroy();
}

void KillTrigger::Initialize()
{
	// Named here and not in the constructor, so this replaces a name given before Initialize.
	SetName("KillTrigger");
	TakeTriggerBox(*this);
}

void KillTrigger::Start()
{
	Entity::Start();
	CheckTriggerBoxSized(*this, GetComponent<BoxCollider>());
}

glm::vec3 KillTrigger::RandomKnockDirection()
{
	// linearRand draws each component on its own, so x and z fall between 0 and 1 and y stays 0. A
	// draw of (0.3, 0, 0.4) has length 0.5 and normalizes to (0.6, 0, 0.8).
	const glm::vec3 vDirection = glm::linearRand(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
	// Both draws may come out at their zero ends together: fall back to +x rather than normalize nothing.
	if (glm::dot(vDirection, vDirection) < 1e-12f)
		return glm::vec3(1.0f, 0.0f, 0.0f);
	return glm::normalize(vDirection);
}

void KillTrigger::OnCollisionEnter(Collider* pOther, const Manifold&)
{
	// The cast gives null for a null owner as well as for another type, so one test covers a
	// missing collider, a missing owner and anything that is not a Monster.
	Monster* pMonster = dynamic_cast<Monster*>(OwnerOf(pOther));
	if (!pMonster || pMonster->IsDestroyed())
		return;
	// The damage is the maximum health and not the current one, so it does not depend on earlier
	// wounds.
	pMonster->TakeDamage(pMonster->GetMaxHealth(), RandomKnockDirection(), 1.0f);
}

BGMTrigger::BGMTrigger(World* pWorld) : Entity(pWorld)
{
	SetName("BGMTrigger");
	m_bPersistent = true;
}

void BGMTrigger::Initialize()
{
	m_bPersistent = true;
	m_pAudioSource = TakeOrAdd<AudioSource>(*this);
	if (m_pAudioSource)
	{
		m_pAudioSource->m_bLooping = true;
		m_pAudioSource->SetIsBGM(true);
	}
	TakeTriggerBox(*this);
}

void BGMTrigger::Start()
{
	// The entity's own start first, so its components start and its started event is raised like any other's.
	Entity::Start();
	if (m_pAudioSource && m_pAudioSource->Get3DAudio())
		m_pAudioSource->Set3DAudio(false);
	m_bPersistent = true;
	CheckTriggerBoxSized(*this, GetComponent<BoxCollider>());
}

void BGMTrigger::OnCollisionEnter(Collider* pOther, const Manifold&)
{
	Entity* pEntity = OwnerOf(pOther);
	// The match is on the name, not on the "Player" tag that the explosion trigger uses; a player
	// entity with another name starts no music.
	if (pEntity && pEntity->GetName() == "Player")
		PlaySource(m_pAudioSource);
}
