#pragma once
// World: one loaded level: its entities, its component systems, its main camera and its own job group.
//
// Contract:
// - Adding and removing entities only queues; both queues are applied at the start of the next PreTick.
//   A removed entity keeps being ticked and found until then; an added one is first ticked the frame after.
// - Each pass (PreTick, Tick, FixedTick, PostFixedTick, PostTick) calls every active entity, then every system
//   in m_Systems, then the render system.
// - Initialize runs once, when the world manager first puts the world on its stack: job group, default systems
//   (unless a loaded file made them), main camera, system initialization. Unload deletes entities and systems,
//   also those of a world that was only loaded and never initialized, with or without an application (tools,
//   benchmarks, fuzz targets); the destructor frees only the world's own lists.
// - Main thread only, except OpenWorldAsync's loader job, which builds a separate, not yet shared world and
//   leaves every main-thread side effect to its completion.
#include "core/Delegate.h"
#include "core/serialization/PendingReference.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <rttr/type>

#include <string>
#include <vector>

class Application;
class Camera;
class Component;
class ComponentSystem;
class Entity;
class GameTimer;
class PhysicsSystem;
class AudioSystem;
class ChunkSystem;
class InputContextNew;
class RenderContext;
class AudioContext;
class Logger;
class JobManager;

class World
{
public:
	explicit World(Application* pApplication);
	virtual ~World() = default;

	World(const World&) = delete;
	World& operator=(const World&) = delete;

	// Loads a world file into this world (not yet initialised); on success builds the system list and keeps the path.
	bool PreLoad(const std::string& sPath);
	// Marks the systems as created and builds the system list from what the loader made.
	void PreLoad();

	virtual void Initialize();
	virtual void Unload();
	virtual void PreTick();
	virtual void Tick(float fDeltaTime);
	virtual void FixedTick(const GameTimer& timer);
	virtual void PostFixedTick(const GameTimer& timer);
	virtual void PostTick(float fDeltaTime);

	void Pause();
	void Resume();
	virtual void Render(const GameTimer& timer);
	virtual void OnDrawGizmos(float fDeltaTime) {}

	void AddEntity(Entity* pEntity);
	void RemoveEntity(Entity* pEntity);
	void DeleteEntityFromLists(Entity* pEntity);
	// Creates an entity of a reflected entity type and places it; null (with a warning) for other types.
	Entity* SpawnEntity(const rttr::type& type, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
	// Offers newly activated components to every system, then the render system.
	void RegisterComponents(const std::vector<Component*>& components);

	Entity* FindEntity(const std::string& sName) const;
	Entity* FindEntity(uint64_t uiID) const;
	Entity* FindEntityAll(uint64_t uiID) const;
	std::vector<Entity*> FindEntities(const std::string& sName) const;
	std::vector<Entity*> FindEntitiesWithTag(const std::string& sTag) const;

	// Entities whose exact reflected type is T (subclasses do not count).
	template <typename T>
	std::vector<T*> FindEntitiesOfType() const
	{
		std::vector<T*> found;
		const rttr::type wanted = rttr::type::get<T>();
		for (Entity* pEntity : m_Entities)
		{
			if (rttr::type::get(*pEntity) == wanted)
				found.push_back(static_cast<T*>(pEntity));
		}
		return found;
	}

	// The first system that is a T or derives from it; never the render system.
	template <typename T>
	T* GetSystem() const
	{
		for (ComponentSystem* pSystem : m_Systems)
		{
			if (T* pFound = dynamic_cast<T*>(pSystem))
				return pFound;
		}
		return nullptr;
	}

	float GetDeltaTime() const;

	// Forwards to the physics system's explosion; nothing happens in a world without one.
	void CreateExplosion(const glm::vec3& position, float fRadius, float fMinForce, float fMaxForce);

	// Opens another world on the application's stack: pops back when it is the world just below the top
	// (and bReplace is false), otherwise loads it and queues a replace or a push. A failed load logs and queues nothing.
	void OpenWorld(const std::string& sPath, bool bReplace);
	// Loads a world on this world's job group and queues a replace once it is built.
	void OpenWorldAsync(const std::string& sPath);
	// The asynchronous open's work, on a worker: builds and loads a separate world, touching no main-thread
	// state; null (and one error line) when the file cannot be loaded.
	static World* LoadWorldOffThread(Application* pApplication, const std::string& sPath);
	// Its completion, on the main thread: applies what construction left undone and queues the replace.
	static void AdoptLoadedWorld(Application* pApplication, World* pWorld);

	// Reads a world file into a world; the default asks the application's JSON serializer. Tests swap it.
	using WorldFileLoader = bool (*)(World* pWorld, const std::string& sPath);
	static void SetWorldFileLoader(WorldFileLoader pfnLoader) { s_pfnWorldFileLoader = pfnLoader; }

	Application* GetApplication() const { return m_pApplication; }
	// The application's platform services, each null when the world has no application or the platform has not
	// made that service (headless tests, a world built off the main thread before it is adopted).
	InputContextNew* GetInputContext() const;
	RenderContext* GetRenderContext() const;
	AudioContext* GetAudioContext() const;
	Logger* GetLogger() const;
	JobManager* GetJobManager() const;
	GameTimer* GetFrameTimer() const;

	Delegate<void(Entity*)> m_OnEntityAdded;
	Delegate<void(Entity*)> m_OnEntityDeleted;
	Delegate<void(World*)> m_OnPaused;
	Delegate<void(World*)> m_OnResumed;
	std::vector<ComponentSystem*> m_Systems;
	// Not in m_Systems; always called after them. Becomes the RenderSystem once the renderer exists.
	ComponentSystem* m_pRenderSystem = nullptr;
	PhysicsSystem* m_pPhysicsSystem = nullptr;
	AudioSystem* m_pAudioSystem = nullptr;
	ChunkSystem* m_pChunkSystem = nullptr;
	int m_iJobGroupId = -1;
	Application* m_pApplication = nullptr;
	std::vector<Entity*> m_Entities;
	std::vector<Entity*> m_EntitiesToAdd;
	std::vector<Entity*> m_EntitiesToDelete;
	Camera* m_pMainCamera = nullptr;
	std::string m_sPath;
	bool m_bSystemsCreated = false;
	std::string m_sGroundTexture;
	// Counts PreTick passes; 0 before the first one.
	uint64_t m_uiPreTickCount = 0;
	// References read from files, connected by the JSON serializer at the next PreTick.
	std::vector<PendingReference> m_PendingReferences;

protected:
	// Built on a loader thread: the main-thread effects of construction are left to ApplyConstructionEffects.
	struct DeferConstructionEffects {};
	World(Application* pApplication, DeferConstructionEffects);
	// Every player controller starts on the "Default" binding map.
	void ApplyConstructionEffects();

private:
	bool LoadWorldFile(const std::string& sPath);

	static WorldFileLoader s_pfnWorldFileLoader;
};
