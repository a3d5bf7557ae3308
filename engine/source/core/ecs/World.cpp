/*
 * Runs a world from loading to unloading. Its systems come either from PreLoad, which lists what a
 * file loader made, or from Initialize, which builds defaults; m_bSystemsCreated decides between
 * the two. Entities wait in queues that PreTick applies, and the later passes walk the active list
 * before the systems and the separately held render system. Opening another world builds it beside
 * this one and passes it to the world manager. Unload must delete entities before systems, because
 * components keep handlers that point at systems.
 */
#include "core/ecs/World.h"

#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/ComponentSystem.h"
#include "core/ecs/systems/ScriptSystem.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/input/InputContextNew.h"

#include <algorithm>

World::WorldFileLoader World::s_pfnWorldFileLoader = nullptr;

World::World(Application* pApplication) : m_pApplication(pApplication)
{
	ApplyConstructionEffects();
}

World::World(Application* pApplication, DeferConstructionEffects) : m_pApplication(pApplication)
{
}

// Does nothing without an application or an input context, so worlds can be built headless.
void World::ApplyConstructionEffects()
{
	if (!m_pApplication)
		return;
	if (InputContextNew* pInput = m_pApplication->GetPlatform().m_pInputContext)
		pInput->SetActiveMapForAllPlayers("Default");
}

bool World::LoadWorldFile(const std::string& sPath)
{
	// An installed loader has the final word: if it fails, the serializer is not tried.
	if (s_pfnWorldFileLoader)
		return s_pfnWorldFileLoader(this, sPath);
	return m_pApplication && m_pApplication->GetJsonSerializer().LoadWorld(this, sPath);
}

bool World::PreLoad(const std::string& sPath)
{
	if (!LoadWorldFile(sPath))
		return false;
	// Must follow the load, since it lists only the systems the loader has already stored in this
	// world.
	PreLoad();
	// Kept only after a successful load; OpenWorld compares it to recognise a world already on the
	// stack.
	m_sPath = sPath;
	return true;
}

void World::PreLoad()
{
	// Stops Initialize from adding its default systems on top of these.
	m_bSystemsCreated = true;
	m_Systems.push_back(new ScriptSystem(this));
	// The audio, physics and chunk systems that the loader made join here, in that order, each only if present;
	// then the render system is created for this world.
	if (m_pAudioSystem)
		m_Systems.push_back(m_pAudioSystem);
	if (m_pPhysicsSystem)
		m_Systems.push_back(m_pPhysicsSystem);
	if (m_pChunkSystem)
		m_Systems.push_back(m_pChunkSystem);
	// Held outside m_Systems so that each pass can call it last.
	m_pRenderSystem = new RenderSystem(this);
}

void World::Initialize()
{
	// Initialize needs an application: the pointer is used here unchecked.
	m_iJobGroupId = m_pApplication->GetJobManager().CreateJobGroup();

	if (!m_bSystemsCreated)
	{
		// Default systems in tick order: script, physics (grid 256 x 128 x 256, voxel size 1, 150000 particles),
		// audio, chunk (no chunks, chunk and world size 256 x 256); the physics, audio, chunk and render systems
		// are built here as they come.
		m_Systems.push_back(new ScriptSystem(this));
		m_pPhysicsSystem = new PhysicsSystem(this, glm::vec3(256.0f, 128.0f, 256.0f), 1, 150000, glm::uvec3(256, 128, 256));
		m_Systems.push_back(m_pPhysicsSystem);
		m_pAudioSystem = new AudioSystem(this);
		m_Systems.push_back(m_pAudioSystem);
		m_pChunkSystem = new ChunkSystem(this, {}, glm::uvec2(256, 256), glm::uvec2(256, 256));
		m_Systems.push_back(m_pChunkSystem);
		m_pRenderSystem = new RenderSystem(this);
	}

	// A main camera set before this point, for instance by a loader, is kept.
	if (!m_pMainCamera)
	{
		Camera* pCamera = new Camera(this);
		pCamera->SetName("Main Camera");
		// This only queues the camera; it becomes an active entity in the next PreTick.
		AddEntity(pCamera);
		m_pMainCamera = pCamera;
		pCamera->SetIsMainCamera(true);
	}

	// Systems are initialised once all of them exist and the main camera is set, with the render
	// system last.
	for (ComponentSystem* pSystem : m_Systems)
		pSystem->Initialize();
	if (m_pRenderSystem)
		m_pRenderSystem->Initialize();

	// A ground texture from the world file goes to the chunk system, then the render system.
	if (!m_sGroundTexture.empty())
	{
		if (m_pChunkSystem)
			m_pChunkSystem->ApplyGroundTexture(m_sGroundTexture);
		// The member has the base type, so the cast finds the real render system; a null pointer
		// simply stays null.
		if (RenderSystem* pRenderSystem = dynamic_cast<RenderSystem*>(m_pRenderSystem))
			pRenderSystem->ApplyGroundTexture(m_sGroundTexture);
	}
}

void World::Unload()
{
	// Uses the null-checked getter because a world without an application can be unloaded too.
	if (JobManager* pJobManager = GetJobManager())
		pJobManager->RemoveJobGroup(m_iJobGroupId);

	for (size_t i = 0; i < m_Entities.size(); ++i)
		m_Entities[i]->Destroy();
	for (size_t i = 0; i < m_EntitiesToAdd.size(); ++i)
		m_EntitiesToAdd[i]->Destroy();

	std::vector<Entity*> toDelete;
	// Only entities in this queue are freed. Swapping it out first lets a deletion handler queue
	// more removals without disturbing the loop.
	toDelete.swap(m_EntitiesToDelete);
	for (Entity* pEntity : toDelete)
		DeleteEntityFromLists(pEntity);
	m_pMainCamera = nullptr;

	// Systems a loader made for a world that never reached PreLoad are not in the list yet: they go too.
	ComponentSystem* loaderSystems[] = {m_pPhysicsSystem, m_pAudioSystem, m_pChunkSystem};
	// A system already in m_Systems is skipped here because the next loop deletes it; without the
	// search it would be deleted twice.
	for (ComponentSystem* pSystem : loaderSystems)
		if (pSystem && std::find(m_Systems.begin(), m_Systems.end(), pSystem) == m_Systems.end())
			delete pSystem;
	// Systems go after the entities, since destruction handlers on components hold raw pointers to
	// them.
	for (ComponentSystem* pSystem : m_Systems)
		delete pSystem;
	m_Systems.clear();
	delete m_pRenderSystem;
	m_pRenderSystem = nullptr;
	// These pointers are cleared so that later checks, such as the one in CreateExplosion, see no
	// system.
	m_pPhysicsSystem = nullptr;
	m_pAudioSystem = nullptr;
	m_pChunkSystem = nullptr;
}

void World::CreateExplosion(const glm::vec3& position, float fRadius, float fMinForce, float fMaxForce)
{
	if (m_pPhysicsSystem)
		m_pPhysicsSystem->CreateExplosion(position, fRadius, fMinForce, fMaxForce);
}

// Listeners are told before the jobs pause, and in Resume after the jobs restart, so in both cases
// they run while the job group is active.
void World::Pause()
{
	m_OnPaused.Broadcast(this);
	m_pApplication->GetJobManager().PauseJobGroup(m_iJobGroupId);
}

void World::Resume()
{
	m_pApplication->GetJobManager().ResumeJobGroup(m_iJobGroupId);
	m_OnResumed.Broadcast(this);
	if (RenderSystem* pRenderSystem = dynamic_cast<RenderSystem*>(m_pRenderSystem))
		pRenderSystem->m_bFadeOut = false;
	if (m_pMainCamera)
		m_pMainCamera->m_bProjectionChanged = true;
}

void World::Render(const GameTimer& timer)
{
	// Draws only when the render system really is a RenderSystem; otherwise the call does nothing.
	if (RenderSystem* pRenderSystem = dynamic_cast<RenderSystem*>(m_pRenderSystem))
		pRenderSystem->Render();
}

void World::AddEntity(Entity* pEntity)
{
	m_EntitiesToAdd.push_back(pEntity);
}

void World::RemoveEntity(Entity* pEntity)
{
	// Skipping an entity already marked destroyed keeps it from being queued again, which would
	// delete it twice.
	if (!pEntity || pEntity->m_bDestroyed)
		return;
	pEntity->DeInitialize();
	m_EntitiesToDelete.push_back(pEntity);
}

// Deletes at once and leaves m_EntitiesToDelete alone; PreTick and Unload empty that queue before
// calling it.
void World::DeleteEntityFromLists(Entity* pEntity)
{
	auto active = std::find(m_Entities.begin(), m_Entities.end(), pEntity);
	if (active != m_Entities.end())
		m_Entities.erase(active);
	auto queued = std::find(m_EntitiesToAdd.begin(), m_EntitiesToAdd.end(), pEntity);
	if (queued != m_EntitiesToAdd.end())
		m_EntitiesToAdd.erase(queued);
	// Cleared before the broadcast, so no handler finds a main camera that is about to be freed.
	if (pEntity == m_pMainCamera)
		m_pMainCamera = nullptr;
	// Handlers still receive a live object; the pointer is invalid once the next statement has
	// run.
	m_OnEntityDeleted.Broadcast(pEntity);
	delete pEntity;
}

Entity* World::SpawnEntity(const rttr::type& type, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
{
	if (!type.is_derived_from(rttr::type::get<Entity>()))
	{
		m_pApplication->GetLogger().Log(LL_WARNING, "World",
			"Failed to spawn entity because its not base of Entity, Type: " + type.get_name().to_string());
		return nullptr;
	}
	// Needs a registered constructor that accepts this argument. If creation or conversion fails,
	// the result is null and nothing is logged.
	rttr::variant instance = type.create({this});
	bool bConverted = false;
	Entity* pEntity = instance.is_valid() ? instance.convert<Entity*>(&bConverted) : nullptr;
	if (!bConverted || !pEntity)
		return nullptr;
	// Placed before it is queued, so handlers of m_OnEntityAdded see the final transform.
	pEntity->m_pTransform->SetPosition(position, false);
	pEntity->m_pTransform->SetRotation(rotation, false);
	pEntity->m_pTransform->SetScale(scale, false);
	// Until the next PreTick FindEntity misses the new entity, while FindEntityAll finds it by ID.
	AddEntity(pEntity);
	return pEntity;
}

void World::RegisterComponents(const std::vector<Component*>& components)
{
	// A component may be accepted by several systems, and each acceptance adds its own handler to
	// undo it.
	auto offer = [](ComponentSystem* pSystem, Component* pComponent) {
		if (!pSystem->CanProcess(pComponent))
			return;
		pSystem->Register(pComponent);
		// The handler captures the raw system pointer, so a system must outlive the components
		// registered with it.
		pComponent->m_OnDestroyed.Subscribe(pSystem, [pSystem](Component* pDestroyed) { pSystem->Unregister(pDestroyed); });
	};
	for (Component* pComponent : components)
	{
		for (size_t i = 0; i < m_Systems.size(); ++i)
			offer(m_Systems[i], pComponent);
		if (m_pRenderSystem)
			offer(m_pRenderSystem, pComponent);
	}
}

void World::PreTick()
{
	// Counted first, so that transforms rebuilt during this pass store the new number and keep
	// their changed flag.
	++m_uiPreTickCount;
	std::vector<Entity*> toDelete;
	// Removals come before additions: an entity queued for both is erased from the add queue here
	// and never becomes active.
	toDelete.swap(m_EntitiesToDelete);
	for (Entity* pEntity : toDelete)
		DeleteEntityFromLists(pEntity);

	std::vector<Entity*> toAdd;
	// Swapped out so that entities added by a handler of m_OnEntityAdded wait for the next pass.
	toAdd.swap(m_EntitiesToAdd);
	for (Entity* pEntity : toAdd)
	{
		if (pEntity->m_bDestroyed)
		{
			// Added and removed in the same frame: it waits in the delete list, which no longer finds it here.
			m_EntitiesToAdd.push_back(pEntity);
			continue;
		}
		m_Entities.push_back(pEntity);
		m_OnEntityAdded.Broadcast(pEntity);
	}

	// The count is taken once, so m_Entities must not shrink during the loop. RemoveEntity is fine
	// because it only queues; DeleteEntityFromLists erases immediately and must not be called from
	// an entity's PreTick.
	const size_t uiCount = m_Entities.size();
	for (size_t i = 0; i < uiCount; ++i)
		m_Entities[i]->PreTick();

	// Runs last, when entities added in this pass are already in the active list.
	if (m_pApplication)
		m_pApplication->GetJsonSerializer().ResolveReferences(this);
}

void World::Tick(float fDeltaTime)
{
	// As in PreTick, the entity count is fixed for the pass and the list must not shrink
	// meanwhile.
	const size_t uiCount = m_Entities.size();
	for (size_t i = 0; i < uiCount; ++i)
		m_Entities[i]->Tick(fDeltaTime);
	// Systems run after all entities and so see this frame's changes; the render system follows
	// them.
	for (size_t i = 0; i < m_Systems.size(); ++i)
		m_Systems[i]->Tick(fDeltaTime);
	if (m_pRenderSystem)
		m_pRenderSystem->Tick(fDeltaTime);
}

// Keeps the order of Tick: entities, systems, render system.
void World::FixedTick(const GameTimer& timer)
{
	const size_t uiCount = m_Entities.size();
	for (size_t i = 0; i < uiCount; ++i)
		m_Entities[i]->FixedTick(timer);
	for (size_t i = 0; i < m_Systems.size(); ++i)
		m_Systems[i]->FixedTick(timer);
	if (m_pRenderSystem)
		m_pRenderSystem->FixedTick(timer);
}

void World::PostFixedTick(const GameTimer& timer)
{
	const size_t uiCount = m_Entities.size();
	for (size_t i = 0; i < uiCount; ++i)
		m_Entities[i]->PostFixedTick(timer);
	for (size_t i = 0; i < m_Systems.size(); ++i)
		m_Systems[i]->PostFixedTick(timer);
	if (m_pRenderSystem)
		m_pRenderSystem->PostFixedTick(timer);
}

// The same order again, so systems see what entities did in their own PostTick.
void World::PostTick(float fDeltaTime)
{
	const size_t uiCount = m_Entities.size();
	for (size_t i = 0; i < uiCount; ++i)
		m_Entities[i]->PostTick(fDeltaTime);
	for (size_t i = 0; i < m_Systems.size(); ++i)
		m_Systems[i]->PostTick(fDeltaTime);
	if (m_pRenderSystem)
		m_pRenderSystem->PostTick(fDeltaTime);
}

// Names need not be unique: the match earliest in the active list wins. FindEntities returns them
// all.
Entity* World::FindEntity(const std::string& sName) const
{
	for (Entity* pEntity : m_Entities)
	{
		if (pEntity->m_sName == sName)
			return pEntity;
	}
	return nullptr;
}

Entity* World::FindEntity(uint64_t uiID) const
{
	for (Entity* pEntity : m_Entities)
	{
		if (pEntity->m_uiID == uiID)
			return pEntity;
	}
	return nullptr;
}

// Also searches both queues. While PreTick is adding entities, those still waiting in its local
// list are in none of the three.
Entity* World::FindEntityAll(uint64_t uiID) const
{
	for (const std::vector<Entity*>* pList : {&m_Entities, &m_EntitiesToAdd, &m_EntitiesToDelete})
	{
		for (Entity* pEntity : *pList)
		{
			if (pEntity->m_uiID == uiID)
				return pEntity;
		}
	}
	return nullptr;
}

std::vector<Entity*> World::FindEntities(const std::string& sName) const
{
	std::vector<Entity*> found;
	for (Entity* pEntity : m_Entities)
	{
		if (pEntity->m_sName == sName)
			found.push_back(pEntity);
	}
	return found;
}

std::vector<Entity*> World::FindEntitiesWithTag(const std::string& sTag) const
{
	std::vector<Entity*> found;
	for (Entity* pEntity : m_Entities)
	{
		if (pEntity->HasTag(sTag))
			found.push_back(pEntity);
	}
	return found;
}

// Returns 0 without an application or a frame timer, so time-scaled movement stands still.
float World::GetDeltaTime() const
{
	const GameTimer* pTimer = GetFrameTimer();
	return pTimer ? static_cast<float>(pTimer->GetElapsedSeconds()) : 0.0f;
}

void World::OpenWorld(const std::string& sPath, bool bReplace)
{
	WorldManager& worldManager = m_pApplication->GetWorldManager();
	const std::vector<World*>& stack = worldManager.m_Worlds;
	// With two worlds on the stack and the lower one loaded from path A, opening A pops back to it
	// instead of loading a copy. The size test comes first because size() - 2 would wrap around
	// for a single world.
	if (!bReplace && stack.size() >= 2 && stack[stack.size() - 2]->m_sPath == sPath)
	{
		worldManager.PopWorld();
		return;
	}

	World* pNewWorld = new World(m_pApplication);
	// The load finishes before the stack is touched, so a failure leaves the current world in
	// place.
	if (!pNewWorld->PreLoad(sPath))
	{
		m_pApplication->GetLogger().Log(LL_ERROR, "World", "Couldn't open world with path: " + sPath);
		delete pNewWorld;
		return;
	}
	if (bReplace)
		worldManager.ReplaceWorld(pNewWorld);
	else
		worldManager.PushWorld(pNewWorld);
}

void World::OpenWorldAsync(const std::string& sPath)
{
	JobGroup* pGroup = m_pApplication->GetJobManager().FindJobGroup(m_iJobGroupId);
	if (!pGroup)
		return;
	// The jobs capture the application and a copy of the path, not this world, which may be gone
	// before they run.
	Application* pApplication = m_pApplication;
	pGroup->AddJob<World*>([pApplication, sPath]() { return LoadWorldOffThread(pApplication, sPath); },
		[pApplication](World* pNewWorld) { AdoptLoadedWorld(pApplication, pNewWorld); });
}

World* World::LoadWorldOffThread(Application* pApplication, const std::string& sPath)
{
	// Only the new world and the logger (which serialises its entries) are touched here.
	World* pNewWorld = new World(pApplication, DeferConstructionEffects{});
	// This also constructs the script and render systems on the worker, so their constructors must
	// keep off main-thread state.
	if (!pNewWorld->PreLoad(sPath))
	{
		pApplication->GetLogger().Log(LL_ERROR, "World", "Couldn't open world with path: " + sPath);
		delete pNewWorld;
		return nullptr;
	}
	return pNewWorld;
}

void World::AdoptLoadedWorld(Application* pApplication, World* pWorld)
{
	// Null means the load failed and was already logged; the current world stays.
	if (!pWorld)
		return;
	pWorld->ApplyConstructionEffects();
	pApplication->GetWorldManager().ReplaceWorld(pWorld);
}

InputContextNew* World::GetInputContext() const
{
	return m_pApplication ? m_pApplication->GetPlatform().m_pInputContext : nullptr;
}

RenderContext* World::GetRenderContext() const
{
	return m_pApplication ? m_pApplication->GetPlatform().m_pRenderContext : nullptr;
}

AudioContext* World::GetAudioContext() const
{
	return m_pApplication ? m_pApplication->GetPlatform().m_pAudioContext : nullptr;
}

// The application holds the logger and job manager by reference, so these two are null only
// without an application, while the platform pointers can be null on their own.
Logger* World::GetLogger() const
{
	return m_pApplication ? &m_pApplication->GetLogger() : nullptr;
}

JobManager* World::GetJobManager() const
{
	return m_pApplication ? &m_pApplication->GetJobManager() : nullptr;
}

GameTimer* World::GetFrameTimer() const
{
	return m_pApplication ? m_pApplication->GetPlatform().m_pFrameTimer : nullptr;
}
