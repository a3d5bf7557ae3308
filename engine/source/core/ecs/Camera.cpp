#include "core/ecs/Camera.h"

#include "core/ecs/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cfloat>
#include <cmath>

Camera::Camera(World* pWorld) : Entity(pWorld)
{
	// Subscribing OnResize to the render context's resize event comes with the render context.
}

void Camera::Initialize()
{
	// Without a render context the projection follows the stored aspect ratio.
	OnResize(m_fAspectRatio, 1.0f, glm::vec2(0.0f));
	UpdateMatrices();
}

void Camera::OnResize(float fWidth, float fHeight, const glm::vec2& delta)
{
	const float fAspect = fWidth / fHeight;
	m_fAspectRatio = fAspect;
	float fFov = m_fFieldOfView * glm::pi<float>() / 180.0f;
	if (fAspect < 1.0f)
		fFov *= 2.0f;
	m_fInvTanHalfFov = 1.0f / std::tan(fFov / 2.0f);
	if (!m_bOrthographic)
		m_Projection = glm::perspectiveLH_NO(fFov, fAspect, m_fNearPlane, m_fFarPlane);
	m_bProjectionChanged = true;
}

void Camera::UpdateMatrices()
{
	m_pTransform->UpdateMatrices();
	if (!m_bProjectionChanged && !m_pTransform->m_bChanged)
		return;
	m_Orientation = m_pTransform->m_WorldMatrix;
	const glm::vec3 position = m_pTransform->m_Position;
	m_View = glm::lookAtLH(position, position + m_pTransform->m_Forward, m_pTransform->m_Up);
	m_ViewProjection = m_Projection * m_View;
}

glm::vec2 Camera::WorldToScreen(const glm::vec3& point, const glm::vec2& windowSize) const
{
	const glm::vec4 clip = m_ViewProjection * glm::vec4(point, 1.0f);
	if (clip.z < 0.0f)
		return glm::vec2(FLT_MIN, FLT_MIN);
	const glm::vec4 ndc = clip / clip.w;
	const float fX = std::round((ndc.x + 1.0f) * 0.5f * windowSize.x);
	const float fY = std::round((1.0f - ndc.y) * 0.5f * windowSize.y);
	return glm::vec2(fX, fY);
}
