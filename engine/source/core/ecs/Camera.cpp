#include "core/ecs/Camera.h"

#include "core/ecs/Transform.h"
#include "core/Application.h"
#include "core/ecs/World.h"
#include "core/platform/rendering/RenderContext.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cfloat>
#include <cmath>

namespace
{
RenderContext* RenderContextOf(World* pWorld)
{
	return pWorld ? pWorld->GetRenderContext() : nullptr;
}
} // namespace

Camera::Camera(World* pWorld) : Entity(pWorld)
{
	// The projection follows the render size; the context is remembered so the destructor can leave the event.
	// The subscription itself waits for Initialize: cameras read from a world file may be built on a loader
	// thread, and the context's event list belongs to the main thread.
	m_pRenderContext = RenderContextOf(pWorld);
}

Camera::~Camera()
{
	if (m_pRenderContext)
		m_pRenderContext->m_OnResize.Unsubscribe(this);
}

void Camera::Initialize()
{
	if (m_pRenderContext)
	{
		m_pRenderContext->m_OnResize.Unsubscribe(this);
		m_pRenderContext->m_OnResize.Subscribe(
			this, [this](unsigned uiWidth, unsigned uiHeight, glm::ivec2 delta) { OnResize(float(uiWidth), float(uiHeight), glm::vec2(delta)); });
		const float fScale = m_pRenderContext->m_fRenderScale;
		OnResize(float(m_pRenderContext->m_uiRenderWidth) * fScale, float(m_pRenderContext->m_uiRenderHeight) * fScale, glm::vec2(0.0f));
	}
	else
	{
		// Without a render context the projection follows the stored aspect ratio.
		OnResize(m_fAspectRatio, 1.0f, glm::vec2(0.0f));
	}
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
	// A camera that does not move is never rebuilt by UpdateMatrices' change test after the render context
	// has cleared the flag, so the new projection goes into the view-projection now.
	m_ViewProjection = m_Projection * m_View;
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
