#pragma once
// CameraMultiplayer: drives a level's main camera for two players. It keeps the camera at "Target Rotation"
// above the players' midpoint, zooms between "Min Target Distance" and "Max Target Distance" as the players near
// the screen edges, fences the players inside the screen while fully zoomed out, shakes while "DEBUG Camera Shake"
// is above 0 (the disc raises it) and keeps the chunk window around the players.
//
// Contract:
// - The entity is named "CameraMultiplayerController". The player slots and the camera link follow their
//   entities' destroyed events and empty themselves; the subscriptions go with this entity.
// - Start forces "Player Movement Bound", "Max Camera Shake Angle" and "Camera Shake Falloff" to fixed values.
// - The screen is the window's client size (1280 x 720 without a window context).
// - The shake draws three rand() values per moved step, each mapped to [-1, 1] through RAND_MAX.
// - Main thread only.
#include "core/ecs/Entity.h"

#include <glm/glm.hpp>

class Camera;

class CameraMultiplayer : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit CameraMultiplayer(World* pWorld);
	~CameraMultiplayer() override;

	void Initialize() override;
	void Start() override;
	void PreTick() override;
	void PostFixedTick(const GameTimer& timer) override;

	Entity* GetPlayer1() const { return m_pPlayer1; }
	void SetPlayer1(Entity* pPlayer);
	Entity* GetPlayer2() const { return m_pPlayer2; }
	void SetPlayer2(Entity* pPlayer);
	Camera* GetCamera() const { return m_pCamera; }

	// The screen size used for the zoom and fence margins.
	glm::vec2 GetScreenSize() const;
	// A player's window position, or the screen centre for a missing player or without a camera.
	glm::vec2 ScreenPosition(const Entity* pPlayer) const;
	// The zoom rule: the next distance from the two screen positions and the current distance.
	float ZoomDistance(const glm::vec2& s1, const glm::vec2& s2) const;
	// Where the camera should stand for the midpoint and distance.
	glm::vec3 PlacementFor(const glm::vec3& midpoint, float fDistance) const;

	glm::vec3 m_vTargetRotation{45.0f, 0.0f, 0.0f};
	float m_fMinTargetDistance = 175.0f;
	float m_fMaxTargetDistance = 175.0f;
	float m_fZoomOutBound = 0.1f;
	float m_fZoomInBound = 0.2f;
	float m_fMovementSmoothing = 0.1f;
	float m_fZoomSpeed = 1.5f;
	glm::vec2 m_vPlayerMovementBound{0.05f, 0.2f};
	glm::vec2 m_vPlayerMovementBoundOffset{0.0f};
	float m_fCameraShake = 0.0f;
	glm::vec3 m_vMaxCameraShakeAngle{10.0f, 10.0f, 10.0f};
	float m_fCameraShakeFalloff = 1.0f;
	glm::vec3 m_vChunkLoadOffset{0.0f, 0.0f, 64.0f};

	bool m_bNeedsUpdate = true;
	glm::vec3 m_vTargetPosition{0.0f};
	float m_fDistance = 175.0f;
	glm::vec3 m_vPlayer1LastInside{-1.0f};
	glm::vec3 m_vPlayer2LastInside{-1.0f};

private:
	void LinkPlayer(Entity*& pSlot, Entity* pPlayer);
	void UnlinkPlayer(Entity*& pSlot);
	glm::vec3 Midpoint() const;
	void RecordInside(const Entity* pPlayer, glm::vec3& lastInside) const;
	void FencePlayer(Entity* pPlayer, const glm::vec3& lastInside) const;

	Entity* m_pPlayer1 = nullptr;
	Entity* m_pPlayer2 = nullptr;
	Camera* m_pCamera = nullptr;
};
