/*
 * Gives the two weapon pickups their effects on top of the GenericPickup contact path.
 * WeaponPickup changes the player's ammo and the manager's current type; TriWeaponPickup only
 * disappears.
 */
#include "pickups/WeaponPickups.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "general/FindOrCreate.h"
#include "humanoids/Player.h"
#include "weapons/Weapon.h"

#include <algorithm>

WeaponPickup::WeaponPickup(World* pWorld) : GenericPickup(pWorld)
{
	m_PickupCallback = [this](Collider* pOther) { OnPickup(pOther); };
	SetName("Weapon Pickup");
}

void WeaponPickup::Start()
{
	GenericPickup::Start();
	if (!m_pWeaponManager && m_pWorld)
		m_pWeaponManager = FindEntityOfTypeAll<WeaponManager>(*m_pWorld);
}

void WeaponPickup::OnPickup(Collider* pOther)
{
	// dynamic_cast passes a null taker through, so this one test also covers a refused contact.
	Player* pPlayer = dynamic_cast<Player*>(QualifyingTaker(pOther));
	if (!pPlayer)
		return;
	Weapon* pWeapon = pPlayer->m_pWeapon ? pPlayer->m_pWeapon : pPlayer->GetComponent<Weapon>();
	if (pWeapon)
		pWeapon->SetAmmo(pWeapon->m_uiAmmo + 1);
	if (m_pWeaponManager && !m_pWeaponManager->m_Types.empty())
	{
		// The empty check above keeps size() - 1 from wrapping round. With three types, an ID of 7
		// becomes 2.
		const uint64_t uiLast = m_pWeaponManager->m_Types.size() - 1;
		m_pWeaponManager->SetCurrentType(std::min(m_uiWeaponTypeID, uiLast));
	}
	RemovePickup();
}

TriWeaponPickup::TriWeaponPickup(World* pWorld) : GenericPickup(pWorld)
{
	m_PickupCallback = [this](Collider* pOther) { OnPickup(pOther); };
	SetName("Powerup");
}

void TriWeaponPickup::OnPickup(Collider* pOther)
{
	// The name test narrows the tag test: "Player1" qualifies as a taker but leaves this pickup in
	// place.
	if (Entity* pTaker = QualifyingTaker(pOther); pTaker && pTaker->GetName() == "Player")
		RemovePickup();
}
