/*
 * Builds small level entities from components at Initialize, taking those already present before
 * adding new ones. The box and the key show a fixed model and size their collider once from its
 * frame, while the portal subscribes to its renderer and refits the collider on each model change.
 * The key checks its box at Start and then waits for collisions, where a hook decides whether it
 * is used up.
 */
#include "level/LevelPrefabs.h"

#include "level/LevelComponents.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "general/FlashBehavior.h"
#include "spawners/Spawner.h"

#include <algorithm>
#include <cctype>

namespace
{
// Takes or adds the renderer and shows the model of the path (loaded through the resource manager).
VoxRenderer* ShowModel(Entity& entity, const char* pPath)
{
	VoxRenderer* pRenderer = TakeOrAdd<VoxRenderer>(entity);
	if (pRenderer)
		pRenderer->SetFile(pPath);
	return pRenderer;
}

bool IsDefaultEntityName(const std::string& sName)
{
	const std::string sPrefix = "Entity";
	// The name must be longer than the prefix, because all_of is true for an empty range: "Entity"
	// alone is no default name, "Entity12" is one and "Entity12b" is not.
	if (sName.size() <= sPrefix.size() || sName.compare(0, sPrefix.size(), sPrefix) != 0)
		return false;
	// The cast keeps characters with a negative char value out of isdigit, whose behaviour is
	// undefined for them.
	return std::all_of(sName.begin() + sPrefix.size(), sName.end(),
		[](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}
} // namespace

PortalPrefab::PortalPrefab(World* pWorld) : Entity(pWorld)
{
	SetName("Portal" + std::to_string(GetID()));
}

PortalPrefab::~PortalPrefab()
{
	// The subscribed callback captures this, so it must not outlive the portal.
	if (m_pWatchedRenderer)
		m_pWatchedRenderer->m_OnModelChanged.Unsubscribe(this);
}

void PortalPrefab::Initialize()
{
	// The world file's ID replaced the constructor's: name the portal after the ID it keeps.
	SetName("Portal" + std::to_string(GetID()));
	AddTag("Portal");
	VoxRenderer* pRenderer = TakeOrAdd<VoxRenderer>(*this);
	if (VoxAnimator* pAnimator = TakeOrAdd<VoxAnimator>(*this))
	{
		pAnimator->SetFile(PORTAL_ANIMATION);
		pAnimator->SetAnimations({PORTAL_ANIMATION});
	}
	m_pSpawner = TakeOrAdd<Spawner>(*this);
	TakeOrAdd<FlashBehavior>(*this);
	TakeTriggerBox(*this);
	// A repeated Initialize that finds the same renderer does not subscribe a second time.
	if (pRenderer && pRenderer != m_pWatchedRenderer)
	{
		m_pWatchedRenderer = pRenderer;
		pRenderer->m_OnModelChanged.Subscribe(this, [this](VoxRenderer*) { FitCollider(); });
	}
	// Covers a frame that is already shown; later ones arrive through the subscription.
	FitCollider();
	m_bPersistent = true;
}

void PortalPrefab::FitCollider()
{
	BoxCollider* pBox = GetComponent<BoxCollider>();
	// Without a frame there are no bounds to copy, so the box keeps the size it had.
	if (!pBox || !m_pWatchedRenderer || !m_pWatchedRenderer->GetFrame())
		return;
	const glm::vec3 vSize = m_pWatchedRenderer->GetWorldBounds().GetSize();
	// Both sizes are written together because the collider stores them separately: a 10 x 20 x 4
	// bound gives a half size of 5 x 10 x 2.
	pBox->m_vSize = vSize;
	pBox->m_vHalfSize = vSize * 0.5f;
}

void BoxPrefab::Initialize()
{
	VoxRenderer* pRenderer = ShowModel(*this, BOX_MODEL);
	BoxCollider* pBox = TakeOrAdd<BoxCollider>(*this);
	SetStatic(true);
	FitBoxToShownFrame(pBox, pRenderer);
	if (pBox)
		pBox->m_uiLayerMask = 32;
}

KeyPrefab::~KeyPrefab()
{
	m_OnPickUp = nullptr;
}

void KeyPrefab::Initialize()
{
	VoxRenderer* pRenderer = ShowModel(*this, KEY_MODEL);
	BoxCollider* pBox = TakeTriggerBox(*this);
	FitBoxToShownFrame(pBox, pRenderer);
}

void KeyPrefab::Start()
{
	Entity::Start();
	CheckTriggerBoxSized(*this, GetComponent<BoxCollider>());
}

void KeyPrefab::OnCollisionEnter(Collider* pOther, const Manifold&)
{
	Entity* pEntity = pOther ? pOther->GetOwner() : nullptr;
	// The IsDestroyed test keeps a key that was already accepted from calling the hook again on a
	// further contact.
	if (!pEntity || pEntity->GetName() != "Player" || !m_OnPickUp || IsDestroyed())
		return;
	// A hook that returns false leaves the key in place, so the next entry asks again.
	if (m_OnPickUp())
		Destroy();
}

void StaticRendererPrefab::Initialize()
{
	if (IsDefaultEntityName(GetName()))
		SetName(DEFAULT_NAME);
	SetStatic(true);
	TakeOrAdd<VoxRenderer>(*this);
	TakeOrAdd<BoxCollider>(*this);
}
