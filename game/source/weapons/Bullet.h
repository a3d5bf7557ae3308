#pragma once
// Bullet: the disc the players throw. It flies out along a straight or a weaving path, slows down after its travel
// time, may be caught by its thrower's partner or pulled back by a recall, and once caught shrinks into the catcher
// and leaves the world when its sound has ended.
//
// Contract:
// - Start takes the current weapon type's values and the weapon manager's speeds, picks its model and speed
//   multiplier by the game manager's combo and makes its box collider a continuous trigger. A missing game or
//   weapon manager is logged as an error and made (shared with anyone else making one this frame).
// - FixedTick moves the disc by writing its transform; the players read and write the catch fields directly.
// - The thrower, partner and manager links empty themselves when those entities go; a destroyed disc leaves the
//   lists of the players it is linked to.
// - The collision callbacks live in BulletHits.cpp.
// - Main thread only.
#include "core/ecs/Entity.h"
#include "general/EntityLink.h"
#include "weapons/WeaponManager.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>

class AudioSource;
class BoxCollider;
class GameManager;
class Player;
class VoxRenderer;

class Bullet : public Entity
{
	RTTR_ENABLE(Entity)
public:
	using MovementType = WeaponManager::Type::MovementType;

	explicit Bullet(World* pWorld);
	~Bullet() override;

	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;
	void OnVoxelCollision(Voxel** ppVoxels, unsigned uiCount, bool& bHandled) override;
	void FixedTick(const GameTimer& timer) override;

	// Begins the shrink into the partner and takes the disc off every player's lists.
	void StartDecay();
	// Raises the shake of every two-player camera by "Camera Shake", capped at "Max Camera Shake".
	void AddCameraShake();
	// Plays a hit sound through the disc's audio source.
	void PlayHitSound(const std::string& sFile);
	// Whether the disc's sound still plays; without an audio context or a live channel it has ended.
	bool IsSoundPlaying() const;

	uint64_t m_uiLastVoxelOwnerID = UINT64_MAX;
	bool m_bRecalled = false;
	float m_fCameraShake = 0.1f;
	float m_fMaxCameraShake = 0.6f;
	float m_fSpeedThreshold = 0.1f;
	float m_fBoxHeight = 1.0f;
	bool m_bCatchBlocked = false;
	bool m_bDecaying = false;
	glm::vec3 m_vDecayStartScale{1.0f};
	glm::vec3 m_vDecayStartPosition{0.0f};
	float m_fDecayDuration = 0.3f;
	float m_fDecayTimeLeft = 0.3f;
	float m_fCatchRange = 20.0f;
	float m_fPerfectCatchRange = 20.0f;
	float m_fAutoCatchRange = 20.0f;
	float m_fMinimumPerfectCatchSpeed = 10.0f;
	glm::vec3 m_vPartnerStart{0.0f};
	float m_fPartnerMargin = 10.0f;
	bool m_bCatchable = true;
	float m_fTravelTimer = 0.0f;
	float m_fTravelTime = 1.0f;
	float m_fDecayTime = 1.4f;
	MovementType m_eMovementType{};
	float m_fSineTimer = 0.0f;
	float m_fAnimationTime = 1.0f;
	float m_fAnimationAmplitude = 1.0f;
	bool m_bWeaving = false;
	uint32_t m_uiAnimationLoopMax = 0;
	uint32_t m_uiLoopsDone = 0;
	glm::vec3 m_vBasePosition{0.0f};
	glm::vec3 m_vSineOffset{0.0f};
	bool m_bBuildBlock = false;
	float m_fMaxSpeed = 300.0f;
	float m_fCurrentSpeed = 250.0f;
	float m_fRotationSpeed = 6.0f;
	float m_fLifeTime = 0.0f;
	bool m_bAgeOut = false;
	float m_fAgeLimit = 4.0f;
	float m_fDamage = 25.0f;
	float m_fExplosionRange = 18.0f;
	glm::vec3 m_vStepVelocity{0.0f};
	glm::vec3 m_vForward{0.0f, 0.0f, 1.0f};
	glm::vec3 m_vRight{1.0f, 0.0f, 0.0f};
	EntityLink<Player> m_pOwnerPlayer;
	EntityLink<Player> m_pPartner;
	VoxRenderer* m_pRenderer = nullptr;
	EntityLink<GameManager> m_pGameManager;
	EntityLink<WeaponManager> m_pWeaponManager;
	AudioSource* m_pAudioSource = nullptr;
	BoxCollider* m_pCollider = nullptr;

private:
	void FindManagers();
	void TakeTypeValues();
	void SetUpComponents();
	void ApplyComboStage();
	void FitCollider();
	bool StepDecay(float dt);
	void StepFlight(float dt);
	void LogError(const std::string& sMessage) const;
};
