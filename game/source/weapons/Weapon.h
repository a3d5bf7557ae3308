#pragma once
// Weapon: the component on a player that throws the disc. It counts the player's discs, knows where a disc
// leaves the player, grants the time-based combo bonus on every throw and links each new disc to the thrower and
// the thrower's partner.
//
// Contract:
// - Start links the owner as a Player (null for any other entity), the world's weapon manager (found or made,
//   shared with everyone else making one this frame) and the world's game manager (null when there is none).
// - Fire throws one disc; without a player, a weapon manager, a game manager, a current weapon type or a disc
//   in hand it does nothing.
// - SetAmmo caps the count at the current type's "Max ammo"; without types it changes nothing.
// - The manager links empty themselves when those entities go. Main thread only.
#include "core/ecs/Component.h"
#include "general/EntityLink.h"

#include <glm/glm.hpp>

#include <cstdint>

class GameManager;
class Player;
class WeaponManager;

class Weapon : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit Weapon(Entity* pOwner);
	~Weapon() override;

	void Start() override;
	virtual void Fire();

	void SetAmmo(uint32_t uiAmmo);
	bool HasDiscInHand() const { return m_uiAmmo > 0 || m_bUnlimitedAmmo; }

	EntityLink<GameManager> m_pGameManager;
	Player* m_pPlayer = nullptr;
	EntityLink<WeaponManager> m_pWeaponManager;
	uint32_t m_uiAmmo = 0;
	bool m_bUnlimitedAmmo = false;
	glm::vec3 m_vSpawnOffset{0.0f};

private:
	void GrantTimeBonus();
};
