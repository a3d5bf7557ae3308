#pragma once
// Camera: the entity a world renders from. Every world has one main camera.
//
// Contract:
// - Initialize builds the projection (from the render size once a render context is linked, else from the
//   stored aspect ratio) and then the view matrices.
// - OnResize stores the new aspect ratio, rebuilds the perspective projection (left-handed, depth -1..1; the
//   vertical field of view doubles for portrait sizes) and the view-projection, and sets m_bProjectionChanged.
// - A camera of a world whose platform has a render context follows its resize event from Initialize until
//   destroyed (not from construction: a world file may build it on a loader thread).
// - UpdateMatrices rebuilds orientation, view and view-projection only when the projection or the transform
//   changed; it clears neither flag (the render context clears the first, the entity's PreTick the second).
// - Main thread only, except construction.
#include "core/ecs/Entity.h"

#include <glm/glm.hpp>

class RenderContext;

class Camera : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit Camera(World* pWorld);
	// Subscribes OnResize to the render context's resize event (when the world's platform has one).
	~Camera() override;

	void Initialize() override;
	void PreTick() override { Entity::PreTick(); }

	void OnResize(float fWidth, float fHeight, const glm::vec2& delta);
	void UpdateMatrices();
	// Maps a world point to window pixels for a window of the given client size; points behind the camera
	// map to the smallest normal float in both components.
	glm::vec2 WorldToScreen(const glm::vec3& point, const glm::vec2& windowSize) const;

	float GetAspectRatio() const { return m_fAspectRatio; }
	void SetAspectRatio(float fAspectRatio) { m_fAspectRatio = fAspectRatio; }
	bool GetOrthographic() const { return m_bOrthographic; }
	// Only the perspective projection exists, so the flag is never switched on.
	void SetOrthographic(bool bOrthographic) {}
	bool GetIsMainCamera() const { return m_bIsMainCamera; }
	void SetIsMainCamera(bool bIsMainCamera) { m_bIsMainCamera = bIsMainCamera; }

	float m_fInvTanHalfFov = 0.0f;
	glm::vec3 m_vGridOrigin{0.0f};
	glm::mat4 m_Projection{1.0f};
	glm::mat4 m_Orientation{1.0f};
	glm::mat4 m_View{1.0f};
	glm::mat4 m_ViewProjection{1.0f};
	bool m_bProjectionChanged = false;
	bool m_bIsMainCamera = false;
	bool m_bOrthographic = false;
	float m_fFieldOfView = 60.0f;
	float m_fNearPlane = 0.1f;
	float m_fFarPlane = 10000.0f;
	float m_fAspectRatio = 1.7777778f;

private:
	RenderContext* m_pRenderContext = nullptr;
};
