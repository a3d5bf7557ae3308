#pragma once
// WeaponManager: the level's weapon types (WeaponManager::Type), the index of the one in use and the four values
// every disc shares. One per level, found by the name "Weapon Manager", the tag "WeaponManager" or its exact type;
// persistent, so it survives with the players.
//
// Contract:
// - Initialize (main thread) gives an empty list one default type, links every type to this manager, applies the
//   unlocks a world file asked for (player preferences written and saved here, never on a loader thread), rereads
//   the unlock flags from the player preferences (a locked "Sine" type flies straight), fixes the first type's
//   combo models, then tags the entity and marks it persistent. Start fixes the combo models again.
// - Property setters only set members, so a world file may be read on a loader thread. The limits that compare two
//   catch fields (perfect <= catch <= auto) are applied once the list is handed over (SetTypes) and at Initialize,
//   so valid file values load as written; the public Set*Range setters apply them at once, for code callers.
// - SetCurrentType clamps to the list and moves "Is Current"; GetCurrentTypeEntry is the entry in use or null.
// - Type::SetUnlocked writes the unlock flag under the registered name of the type's movement and activated kinds
//   ("Sine", "ActiveTest") and saves the preferences; main thread only.
#include "core/ecs/Entity.h"
#include "core/reflection/VClass.h"

#include <cstdint>
#include <string>
#include <vector>

class WeaponManager : public Entity
{
	RTTR_ENABLE(Entity)
public:
	class Type : public VClass
	{
		RTTR_ENABLE(VClass)
	public:
		enum MovementType : int32_t
		{
			Straight = 0,
			Sine = 1,
		};
		// 0 is "no activated kind" and has no registered name.
		enum ActivatedType : int32_t
		{
			NoActivation = 0,
			ActiveTest = 1,
		};

		Type() = default;
		Type(const Type&) = default;
		Type(Type&&) = default;
		Type& operator=(const Type&) = default;
		Type& operator=(Type&&) = default;
		~Type() override = default;

		// Code callers: the two-field limits apply at once.
		void SetCatchRange(float fValue);
		void SetAutoCatchRange(float fValue);
		void SetPerfectCatchRange(float fValue);
		void SetMinimumPerfectCatchSpeed(float fValue);
		float GetCatchRange() const { return m_fCatchRange; }
		float GetAutoCatchRange() const { return m_fAutoCatchRange; }
		float GetPerfectCatchRange() const { return m_fPerfectCatchRange; }
		float GetMinimumPerfectCatchSpeed() const { return m_fMinimumPerfectCatchSpeed; }
		// Reflection (world files): stored as written within the one-field bounds; see ApplyCatchLimits.
		void StoreCatchRange(float fValue);
		void StoreAutoCatchRange(float fValue);
		void StorePerfectCatchRange(float fValue);
		// perfect <= catch <= auto, each at least the smallest positive normal float.
		void ApplyCatchLimits();

		// Main thread: writes the flag into the player preferences and saves them when it changes.
		void SetUnlocked(bool bValue);
		bool GetUnlocked() const { return m_bUnlocked; }
		// Reflection: stores the flag; a change is written to the preferences at the manager's Initialize.
		void StoreUnlocked(bool bValue);
		void ApplyPendingUnlock();

		// The preference keys: registered names of the movement kind and of the activated kind (empty for none).
		std::string MovementKindName() const;
		std::string ActivatedKindName() const;

		float m_fCameraShake = 0.1f;
		float m_fMaxCameraShake = 0.6f;
		uint32_t m_uiMaxAmmo = 0;
		float m_fDamage = 0.0f;
		float m_fShootingDelay = 0.0f;
		float m_fExplosionRange = 18.0f;
		bool m_bIsCurrent = false;
		MovementType m_eMovementType = Straight;
		ActivatedType m_eActivatedType = NoActivation;
		float m_fTravelTime = 1.0f;
		float m_fDecayTime = 1.4f;
		float m_fRotationSpeed = 6.0f;
		float m_fAnimationTime = 1.0f;
		float m_fAnimationAmplitude = 1.0f;
		uint32_t m_uiAnimationLoopMax = 1;
		std::string m_sCombo0Model = "Content/Models/Projectiles/Weapon_Blue_Version_1.vox";
		std::string m_sCombo1Model = "Content/Models/Projectiles/Weapon_Blue_Version_2.vox";
		std::string m_sCombo2Model = "Content/Models/Projectiles/Weapon_Blue_Version_3.vox";
		std::string m_sCombo3Model = "Content/Models/Projectiles/Weapon_Blue_Version_4.vox";
		std::string m_sModel;
		std::string m_sIcon;
		bool m_bLoadOutChosen = false;
		bool m_bUnlocked = false;
		bool m_bActivated = false;
		float m_fResourceAmount = 1.0f;
		float m_fCatchRange = 20.0f;
		float m_fAutoCatchRange = 20.0f;
		float m_fPerfectCatchRange = 20.0f;
		float m_fMinimumPerfectCatchSpeed = 10.0f;
		// A world file changed "Unlocked": the preferences are written at the manager's Initialize.
		bool m_bUnlockPending = false;
	};

	static constexpr const char* COMBO_MODELS[4] = {
		"Content/Models/Projectiles/Weapon_Blue_Version_1.vox",
		"Content/Models/Projectiles/Weapon_Blue_Version_2.vox",
		"Content/Models/Projectiles/Weapon_Blue_Version_3.vox",
		"Content/Models/Projectiles/Weapon_Blue_Version_4.vox",
	};

	explicit WeaponManager(World* pWorld);

	void Initialize() override;
	void Start() override;

	uint64_t GetCurrentType() const { return m_uiCurrentType; }
	void SetCurrentType(uint64_t uiIndex);
	std::vector<Type> GetTypes() const { return m_Types; }
	void SetTypes(std::vector<Type> types);
	// The type in use, or null while the list is empty.
	Type* GetCurrentTypeEntry();
	const Type* GetCurrentTypeEntry() const;

	std::vector<Type> m_Types;
	float m_fBulletSpeed = 200.0f;
	float m_fBulletSpeedDashMultiplier = 1.75f;
	float m_fSpeedThreshold = 0.1f;
	float m_fMinimalBulletBoxHeight = 1.0f;
	uint64_t m_uiCurrentType = 0;

private:
	void FixFirstTypeComboModels();
};
