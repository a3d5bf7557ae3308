/*
 * Steers the world's main camera so that up to two players stay in view. Start adopts and places
 * the camera, PreTick remembers where each player last stood inside the screen margins, and
 * PostFixedTick uses that to hold players back at full zoom before it updates distance, shake and
 * position. The zoom distance carries over from tick to tick and moves in steps. Players and
 * camera may be destroyed at any time; listeners then null the pointers, so each use checks them.
 */
#include "general/CameraMultiplayer.h"

#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/platform/window/WindowContext.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// rand() mapped to [-1, 1]; glibc's RAND_MAX is 2^31 - 1.
float RandomUnit()
{
	return 2.0f * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX) - 1.0f;
}

bool Outside(const glm::vec2& s, float fMarginX, float fMarginY, const glm::vec2& screen)
{
	// Leaving the margin on one side is enough here, while StrictlyInside needs both axes. A point
	// exactly on a margin satisfies neither.
	return s.x < fMarginX || s.y < fMarginY || s.x > screen.x - fMarginX || s.y > screen.y - fMarginY;
}

bool StrictlyInside(const glm::vec2& s, float fMarginX, float fMarginY, const glm::vec2& screen)
{
	return fMarginX < s.x && s.x < screen.x - fMarginX && fMarginY < s.y && s.y < screen.y - fMarginY;
}
} // namespace

CameraMultiplayer::CameraMultiplayer(World* pWorld) : Entity(pWorld)
{
	SetName("CameraMultiplayerController");
}

CameraMultiplayer::~CameraMultiplayer()
{
	// The listeners hold addresses inside this object, so they must be removed before it goes, as
	// players and camera can outlive it.
	UnlinkPlayer(m_pPlayer1);
	UnlinkPlayer(m_pPlayer2);
	if (m_pCamera)
		m_pCamera->m_OnDestroyed.Unsubscribe(&m_pCamera);
}

// Each slot subscribes under its own address, so one entity in both slots keeps two separate listeners.
void CameraMultiplayer::LinkPlayer(Entity*& pSlot, Entity* pPlayer)
{
	// Null is ignored rather than clearing the slot: the earlier player stays linked.
	if (!pPlayer || pPlayer == pSlot)
		return;
	// Must run before the slot is overwritten, since it finds the old entity through it.
	UnlinkPlayer(pSlot);
	pSlot = pPlayer;
	Entity** ppSlot = &pSlot;
	pPlayer->m_OnDestroyed.Subscribe(ppSlot, [ppSlot](Entity*) { *ppSlot = nullptr; });
}

// Takes the slot by reference because its address is the subscription key; a copy would have
// another address and remove nothing.
void CameraMultiplayer::UnlinkPlayer(Entity*& pSlot)
{
	if (pSlot)
		pSlot->m_OnDestroyed.Unsubscribe(&pSlot);
	pSlot = nullptr;
}

void CameraMultiplayer::SetPlayer1(Entity* pPlayer)
{
	LinkPlayer(m_pPlayer1, pPlayer);
}

void CameraMultiplayer::SetPlayer2(Entity* pPlayer)
{
	LinkPlayer(m_pPlayer2, pPlayer);
}

void CameraMultiplayer::Initialize()
{
	SetName("CameraMultiplayerController");
	// Both bounds are margins measured from the screen edge. With zoom-out at 0.3 and zoom-in at
	// 0.2, a player a quarter in from the edge would trigger both in one tick; after the clamp,
	// the space between the margins is a zone without zoom.
	m_fZoomOutBound = std::min(m_fZoomOutBound, m_fZoomInBound);
}

void CameraMultiplayer::Start()
{
	Entity::Start();
	// Fractions of the screen, per side: at 1280 x 720 the margins are 64 and 144 pixels. Start
	// overwrites values set earlier.
	m_vPlayerMovementBound = glm::vec2(0.05f, 0.2f);
	m_vMaxCameraShakeAngle = glm::vec3(0.9f);
	m_fCameraShakeFalloff = 0.8f;

	// Gives the fence a real position to fall back on before PreTick has recorded one.
	if (m_pPlayer1)
		m_vPlayer1LastInside = m_pPlayer1->GetTransform()->GetPosition();
	if (m_pPlayer2)
		m_vPlayer2LastInside = m_pPlayer2->GetTransform()->GetPosition();

	// Start may find a camera from an earlier run; its listener has to go before the pointer is
	// replaced.
	if (m_pCamera)
		m_pCamera->m_OnDestroyed.Unsubscribe(&m_pCamera);
	m_pCamera = m_pWorld ? m_pWorld->m_pMainCamera : nullptr;
	if (!m_pCamera)
		return;
	m_pCamera->m_OnDestroyed.Subscribe(&m_pCamera, [this](Entity*) { m_pCamera = nullptr; });

	m_fDistance = ZoomDistance(ScreenPosition(m_pPlayer1), ScreenPosition(m_pPlayer2));
	m_vTargetPosition = PlacementFor(Midpoint(), m_fDistance);
	// Placed at once, without the gradual approach of PostFixedTick.
	m_pCamera->GetTransform()->SetPosition(m_vTargetPosition, false);
}

glm::vec2 CameraMultiplayer::GetScreenSize() const
{
	Application* pApplication = m_pWorld ? m_pWorld->GetApplication() : nullptr;
	WindowContext* pWindow = pApplication ? pApplication->GetPlatform().m_pWindowContext : nullptr;
	if (!pWindow)
		return glm::vec2(1280.0f, 720.0f);
	return glm::vec2(pWindow->GetClientSize());
}

glm::vec2 CameraMultiplayer::ScreenPosition(const Entity* pPlayer) const
{
	const glm::vec2 screen = GetScreenSize();
	// A missing player counts as standing at the screen centre, so it neither forces a zoom out
	// nor blocks a zoom in while the margins are below half the screen.
	if (!pPlayer || !m_pCamera)
		return screen * 0.5f;
	return m_pCamera->WorldToScreen(pPlayer->GetTransform()->GetPosition(), screen);
}

float CameraMultiplayer::ZoomDistance(const glm::vec2& s1, const glm::vec2& s2) const
{
	const glm::vec2 screen = GetScreenSize();
	float fDistance = m_fDistance;
	const float ox = screen.x * m_fZoomOutBound;
	const float oy = screen.y * m_fZoomOutBound;
	// One player near the edge is enough to zoom out, by a fixed step per call. The std::min
	// yields exactly m_fMaxTargetDistance at the limit, which the equality test in PostFixedTick
	// depends on.
	if (Outside(s1, ox, oy, screen) || Outside(s2, ox, oy, screen))
		fDistance = std::min(m_fDistance + m_fZoomSpeed, m_fMaxTargetDistance);
	const float ix = screen.x * m_fZoomInBound;
	const float iy = screen.y * m_fZoomInBound;
	// Zooming in needs both players well inside, so the one further out decides.
	if (StrictlyInside(s1, ix, iy, screen) && StrictlyInside(s2, ix, iy, screen))
		fDistance = std::max(fDistance - m_fZoomSpeed, m_fMinTargetDistance);
	return fDistance;
}

glm::vec3 CameraMultiplayer::PlacementFor(const glm::vec3& midpoint, float fDistance) const
{
	const float rx = m_vTargetRotation.x * kDegreesToRadians;
	const float ry = m_vTargetRotation.y * kDegreesToRadians;
	// Steps back from the midpoint against the view direction. With a pitch of 30, a yaw of 0 and
	// a distance of 20, the camera sits at height 10 and about 17.3 behind in z. The height
	// ignores the midpoint's y, so jumping players do not lift the camera.
	return glm::vec3(midpoint.x - std::sin(ry) * std::cos(rx) * fDistance, std::sin(rx) * fDistance,
		midpoint.z - std::cos(ry) * std::cos(rx) * fDistance);
}

glm::vec3 CameraMultiplayer::Midpoint() const
{
	if (m_pPlayer1 && m_pPlayer2)
		return (m_pPlayer1->GetTransform()->GetPosition() + m_pPlayer2->GetTransform()->GetPosition()) * 0.5f;
	if (m_pPlayer1)
		return m_pPlayer1->GetTransform()->GetPosition();
	if (m_pPlayer2)
		return m_pPlayer2->GetTransform()->GetPosition();
	return glm::vec3(0.0f);
}

void CameraMultiplayer::RecordInside(const Entity* pPlayer, glm::vec3& lastInside) const
{
	if (!pPlayer)
	{
		lastInside.x = -1.0f;
		lastInside.z = -1.0f;
		return;
	}
	const glm::vec2 screen = GetScreenSize();
	const float bx = screen.x * m_vPlayerMovementBound.x;
	const float by = screen.y * m_vPlayerMovementBound.y;
	const glm::vec2 s = ScreenPosition(pPlayer) + m_vPlayerMovementBoundOffset;
	const glm::vec3 position = pPlayer->GetTransform()->GetPosition();
	// Each axis is recorded on its own: a player beyond a side edge still updates z. The inclusive
	// limits complement the strict ones in FencePlayer.
	if (bx <= s.x && s.x <= screen.x - bx)
		lastInside.x = position.x;
	if (by <= s.y && s.y <= screen.y - by)
		lastInside.z = position.z;
}

void CameraMultiplayer::PreTick()
{
	Entity::PreTick();
	RecordInside(m_pPlayer1, m_vPlayer1LastInside);
	RecordInside(m_pPlayer2, m_vPlayer2LastInside);
}

void CameraMultiplayer::FencePlayer(Entity* pPlayer, const glm::vec3& lastInside) const
{
	if (!pPlayer)
		return;
	const glm::vec2 screen = GetScreenSize();
	const float bx = screen.x * m_vPlayerMovementBound.x;
	const float by = screen.y * m_vPlayerMovementBound.y;
	const glm::vec2 s = ScreenPosition(pPlayer) + m_vPlayerMovementBoundOffset;
	glm::vec3 position = pPlayer->GetTransform()->GetPosition();
	// Only movement further outward is undone. Past the right edge with a last inside x of 10, a
	// player at 12 goes back to 10, while one at 9 is left alone.
	if (s.x < bx && position.x < lastInside.x)
		position.x = lastInside.x;
	if (s.x > screen.x - bx && position.x > lastInside.x)
		position.x = lastInside.x;
	// The comparison is reversed against x because a smaller screen y goes with a larger world z.
	if (s.y < by && position.z > lastInside.z)
		position.z = lastInside.z;
	if (s.y > screen.y - by && position.z < lastInside.z)
		position.z = lastInside.z;
	pPlayer->GetTransform()->SetPosition(position, false);
}

void CameraMultiplayer::PostFixedTick(const GameTimer& timer)
{
	if (!m_pCamera)
		return;
	const float t = static_cast<float>(timer.GetElapsedSeconds());
	Transform* pCameraTransform = m_pCamera->GetTransform();

	// 1. Chunks load around the players, not around the camera.
	const glm::vec3 ground = Midpoint();
	if (m_pWorld->m_pChunkSystem)
	{
		const glm::vec3 camera = pCameraTransform->GetPosition();
		// Camera position plus this offset equals the players' midpoint plus m_vChunkLoadOffset in
		// x and z.
		m_pWorld->m_pChunkSystem->m_vCameraOffset =
			glm::vec3(ground.x - camera.x + m_vChunkLoadOffset.x, 0.0f, ground.z - camera.z + m_vChunkLoadOffset.z);
	}

	// 2. Shake decay.
	if (m_fCameraShake > 0.0f)
		m_fCameraShake = std::max(0.0f, m_fCameraShake - t * m_fCameraShakeFalloff);

	// 3. and 4. Fully zoomed out, the players may not leave the screen.
	if (m_fDistance == m_fMaxTargetDistance)
	{
		// Fencing comes before the zoom and midpoint below, so they work with the corrected
		// positions.
		FencePlayer(m_pPlayer1, m_vPlayer1LastInside);
		FencePlayer(m_pPlayer2, m_vPlayer2LastInside);
	}

	// 5. Zoom and placement.
	m_fDistance = ZoomDistance(ScreenPosition(m_pPlayer1), ScreenPosition(m_pPlayer2));
	m_vTargetPosition = PlacementFor(Midpoint(), m_fDistance);

	// 6. Change test.
	const glm::vec3 toTarget = m_vTargetPosition - pCameraTransform->GetPosition();
	// Drift of up to 5 units alone does not move the camera. When a shake ends, the leftover
	// angles differ from the target rotation, which triggers the pass that straightens the view.
	if (glm::length(toTarget) > 5.0f || pCameraTransform->GetEulerAngles() != m_vTargetRotation ||
		m_fCameraShake != 0.0f)
		m_bNeedsUpdate = true;
	if (!m_bNeedsUpdate)
		return;

	// 7. Shake: k * k scales the per-axis angle, so small shakes stay subtle.
	const float k2 = m_fCameraShake * m_fCameraShake;
	// Drawn in separate statements because the evaluation order of call arguments is unspecified;
	// this fixes which draw goes to which axis.
	const float u1 = RandomUnit();
	const float u2 = RandomUnit();
	const float u3 = RandomUnit();
	// A shake of 0.5 scales the angle by 0.25, so a limit of 0.9 degrees allows at most 0.225 per
	// axis.
	pCameraTransform->SetEulerAngles(m_vTargetRotation + k2 * m_vMaxCameraShakeAngle * glm::vec3(u1, u2, u3), false);

	// 8. Approach: the step grows with the distance; never past the target, so a far camera cannot overshoot.
	const float fFactor = std::min(std::max(glm::length(toTarget) * m_fMovementSmoothing, 0.0f) * t, 1.0f);
	// With a distance of 10, a smoothing of 0.5 and a tick of 0.02 s, the factor is 0.1 and the
	// camera moves 1 unit.
	pCameraTransform->SetPosition(pCameraTransform->GetPosition() + toTarget * fFactor, false);

	// 9.
	m_pCamera->UpdateMatrices();
	m_bNeedsUpdate = false;
}
