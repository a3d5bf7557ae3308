#pragma once
// Level prefabs: small entities that set themselves up in code, so a world file only names the class.
// - PortalPrefab ("PortalPrefab"): an animated portal tagged "Portal" that carries a Spawner (a Gauntlet the disc
//   shoots down), a FlashBehavior and a trigger box fitted to its model.
// - BoxPrefab ("BoxPrefab"): a static 15 x 15 x 15 voxel box with a collider of its size on layer 32.
// - KeyPrefab ("KeyPrefab"): a key model with a trigger box; the entity named exactly "Player" picks it up when
//   the hook m_OnPickUp is set and accepts (returns true). Nothing sets the hook by default.
// - StaticRendererPrefab ("Static Renderer"): a static entity with a VoxRenderer and a BoxCollider; a default
//   name ("Entity" and digits) becomes "Static Renderer", a name from the world file stays.
//
// Contract:
// - Constructors only set members (a world opened behind the loading screen builds them on a loader thread);
//   components are taken or added, and models loaded, at Initialize on the main thread. Components from the world
//   file are kept, never duplicated.
// - The portal's collider follows its model: it is refitted to the renderer's world bounds whenever the shown frame
//   changes (the animator sets the first frame only after Initialize), so the disc can hit it. The subscription
//   on the renderer is dropped in the destructor.
// - Main thread only.
#include "core/ecs/Entity.h"

#include <functional>

class BoxCollider;
class Spawner;
class VoxRenderer;

class PortalPrefab : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* PORTAL_ANIMATION = "Content/Models/Portals/Portal.anim.vox";

	explicit PortalPrefab(World* pWorld);
	~PortalPrefab() override;

	void Initialize() override;

	Spawner* m_pSpawner = nullptr;

private:
	void FitCollider();

	VoxRenderer* m_pWatchedRenderer = nullptr;
};

class BoxPrefab : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* BOX_MODEL = "Content/Models/Props/15x15x15.vox";

	explicit BoxPrefab(World* pWorld) : Entity(pWorld) {}

	void Initialize() override;
	void Start() override { Entity::Start(); }
};

class KeyPrefab : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* KEY_MODEL = "Content/Models/Props/key.vox";

	explicit KeyPrefab(World* pWorld) : Entity(pWorld) {}
	~KeyPrefab() override;

	void Initialize() override;
	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;

	std::function<bool()> m_OnPickUp;
};

class StaticRendererPrefab : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* DEFAULT_NAME = "Static Renderer";

	explicit StaticRendererPrefab(World* pWorld) : Entity(pWorld) {}

	void Initialize() override;
};
