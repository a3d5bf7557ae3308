#pragma once
// Weapon pickups, on the GenericPickup base:
// - WeaponPickup ("WeaponPickup", entity "Weapon Pickup"): a Player tagged "Player" (either character) gets one
//   more disc (up to the current type's "Max ammo") and the weapon manager switches to "Weapon Type ID"; then the
//   pickup goes.
// - TriWeaponPickup ("TriWeaponPickup", entity "Powerup"): goes when the entity named exactly "Player" touches it.
//
// Contract:
// - "Weapon Type ID" is stored as the world file gives it (whatever order the serializer writes the manager and
//   the ID in) and clamped to the manager's types when the pickup is taken.
// - "Weapon Manager" is an entity link: a manager that leaves the world is not followed. Start takes the world's
//   first entity of exactly the type WeaponManager when none is set; without one the pickup still adds a disc.
// - Constructors only set members; components and the model come at Initialize (GenericPickup). Main thread only.
#include "general/EntityLink.h"
#include "pickups/GenericPickup.h"
#include "weapons/WeaponManager.h"

#include <cstdint>

class WeaponPickup : public GenericPickup
{
	RTTR_ENABLE(GenericPickup)
public:
	static constexpr const char* MODEL = "Content/Models/Projectiles/Main_Character_Weapon_Male.vox";

	explicit WeaponPickup(World* pWorld);
	~WeaponPickup() override = default;

	void Initialize() override { SetUpPickup(MODEL); }
	void Start() override;
	void OnPickup(Collider* pOther);

	WeaponManager* GetWeaponManager() const { return m_pWeaponManager; }
	void SetWeaponManager(WeaponManager* pManager) { m_pWeaponManager = pManager; }
	uint64_t GetWeaponTypeID() const { return m_uiWeaponTypeID; }
	void SetWeaponTypeID(uint64_t uiID) { m_uiWeaponTypeID = uiID; }

	EntityLink<WeaponManager> m_pWeaponManager;
	uint64_t m_uiWeaponTypeID = 0;
};

class TriWeaponPickup : public GenericPickup
{
	RTTR_ENABLE(GenericPickup)
public:
	static constexpr const char* MODEL = "Content/powerup.vox";

	explicit TriWeaponPickup(World* pWorld);

	void Initialize() override { SetUpPickup(MODEL); }
	void OnPickup(Collider* pOther);
};
