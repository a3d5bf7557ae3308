/*
 * Throws discs for the player that owns the component. Start looks up the player and both managers
 * once, and Fire relies on those links. A throw first settles the combo from the game's timer,
 * then spawns a Bullet at the offset turned towards the aim, with its speed from the manager and
 * its shake and damage from the current type. The ammo count drops last.
 */
#include "weapons/Weapon.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "general/FindOrCreate.h"
#include "general/managers/GameManager.h"
#include "humanoids/AimPrefab.h"
#include "humanoids/Player.h"
#include "weapons/Bullet.h"
#include "weapons/WeaponManager.h"

#include <algorithm>
#include <cmath>

namespace
{
const WeaponManager::Type* CurrentTypeOf(const WeaponManager& manager)
{
	return manager.GetCurrentTypeEntry();
}

// The rotation about the up axis that turns +z towards the aim.
glm::quat AimRotation(const glm::vec3& aim)
{
	// Height is ignored, and the quaternion takes half the angle, w first. Aim (1, 0, 0) gives 90
	// degrees and about (0.707, 0, 0.707, 0), which turns +z to +x.
	const float fAngle = std::atan2(aim.x, aim.z);
	return glm::quat(std::cos(fAngle / 2.0f), 0.0f, std::sin(fAngle / 2.0f), 0.0f);
}
} // namespace

Weapon::Weapon(Entity* pOwner) : Component(pOwner)
{
}

Weapon::~Weapon() = default;

void Weapon::Start()
{
	m_pPlayer = dynamic_cast<Player*>(m_pOwner);
	World& world = *m_pOwner->GetWorld();
	const std::vector<Entity*> tagged = world.FindEntitiesWithTag("WeaponManager");
	WeaponManager* pManager = tagged.empty() ? nullptr : dynamic_cast<WeaponManager*>(tagged.front());
	// Covers both no tagged entity and a first tagged entity of another type.
	m_pWeaponManager = pManager ? pManager : FindOrCreateEntityOfType<WeaponManager>(world);
	const std::vector<GameManager*> games = world.FindEntitiesOfType<GameManager>();
	m_pGameManager = games.empty() ? nullptr : games.front();
}

void Weapon::SetAmmo(uint32_t uiAmmo)
{
	if (!m_pWeaponManager)
		return;
	const WeaponManager::Type* pType = CurrentTypeOf(*m_pWeaponManager);
	if (!pType)
		return;
	m_uiAmmo = std::min(uiAmmo, pType->m_uiMaxAmmo);
}

void Weapon::GrantTimeBonus()
{
	// Dereferenced without a test, because Fire has already checked the link.
	GameManager& game = *m_pGameManager;
	const float t = game.m_fComboTimer;
	const float S = game.m_fComboTimerStartingTime;
	const float H1 = game.m_fBonus1TimeHeld;
	const float H2 = game.m_fBonus2TimeHeld;
	// A product of two differences is zero or negative when t lies between the two bounds. With S
	// = 5, H1 = 1 and H2 = 2, t = 4.5 earns bonus 1, 3.5 earns bonus 2, 2 changes nothing and 0
	// resets the combo.
	if ((t - S) * (t - (S - H1)) <= 0.0f)
		game.AddCombo(game.m_iTimeBasedBonus1);
	else if ((t - (S - H2)) * (t - (S - H1)) <= 0.0f)
		game.AddCombo(game.m_iTimeBasedBonus2);
	else if (t <= 0.0f)
		game.ResetCombo();
}

void Weapon::Fire()
{
	if (!m_pPlayer || !m_pWeaponManager || !HasDiscInHand() || !m_pGameManager)
		return;
	const WeaponManager::Type* pType = CurrentTypeOf(*m_pWeaponManager);
	if (!pType)
		return;

	GrantTimeBonus();

	const glm::quat rotation = AimRotation(m_pPlayer->m_vFacing);
	const glm::vec3 spawn = m_pPlayer->GetTransform()->GetPosition() + rotation * m_vSpawnOffset;

	World* pWorld = m_pOwner->GetWorld();
	Bullet* pBullet = new Bullet(pWorld);
	pBullet->GetTransform()->SetPosition(spawn, false);
	pBullet->GetTransform()->SetRotation(rotation, false);
	pBullet->GetTransform()->SetScale(glm::vec3(1.0f), false);
	pWorld->AddEntity(pBullet);

	// The disc's own start sets its speeds again from the manager and the combo stage.
	const bool bDashing = m_pPlayer->GetCurrentState() == m_pPlayer->FindState("Dashing");
	// With the manager's default values a dashing throw gets 200 * 1.75 = 350.
	const float fSpeed =
		m_pWeaponManager->m_fBulletSpeed * (bDashing ? m_pWeaponManager->m_fBulletSpeedDashMultiplier : 1.0f);
	pBullet->m_fMaxSpeed = fSpeed;
	pBullet->m_fCurrentSpeed = fSpeed;

	pBullet->m_fCameraShake = pType->m_fCameraShake;
	pBullet->m_fMaxCameraShake = pType->m_fMaxCameraShake;
	pBullet->m_bPersistent = true;
	pBullet->m_pOwnerPlayer = m_pPlayer;
	Player* pPartner = m_pPlayer->m_pPartner;
	pBullet->m_pPartner = pPartner;

	m_pPlayer->m_ThrownBullets.push_back(pBullet);
	if (pPartner)
		pPartner->m_CatchableBullets.push_back(pBullet);

	pBullet->m_fDamage = pType->m_fDamage;

	if (pPartner)
	{
		const glm::vec3 partner = pPartner->GetTransform()->GetPosition();
		const float d = glm::length(spawn - partner);
		const float m = pBullet->m_fPartnerMargin;
		// A disc that spawns already within reach of the partner starts uncatchable, otherwise the
		// throw could count as a catch at once.
		if (d < m + pBullet->m_fAutoCatchRange || d < m + pBullet->m_fCatchRange)
		{
			pBullet->m_bCatchable = false;
			pBullet->m_vPartnerStart = partner;
		}
	}

	// The count is unsigned, so taking one from zero under unlimited ammo would wrap to a huge
	// number.
	if (m_uiAmmo > 0)
		--m_uiAmmo;
	if (!m_bUnlimitedAmmo && m_uiAmmo == 0 && m_pPlayer->m_pAim)
		m_pPlayer->m_pAim->SetEnabled(false);
}
