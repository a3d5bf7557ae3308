/*
 * Exercises a World on its own, without a running game loop: tests call PreTick, the tick passes
 * or RunWorldFrame themselves and inspect the public lists and events. Most of them turn on the
 * deferred life of entities: AddEntity only queues, the next PreTick activates, and a removed
 * entity stays usable until the PreTick after its removal. The remaining tests cover systems,
 * cameras, spawning by reflected type, and OpenWorld, which hands its result to the application's
 * WorldManager and so needs a SwapWorlds before anything is visible.
 */
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Camera.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/ScriptSystem.h"
#include "core/platform/input/InputContextNew.h"

#include <gtest/gtest.h>

#include <rttr/registration>

#include <string>
#include <vector>

using namespace tes::test;

namespace
{
// Its constructor is registered with RTTR further down, so this type can be built from its
// rttr::type alone.
class SpawnableEntity : public Entity
{
	RTTR_ENABLE(Entity)
public:
	using Entity::Entity;
};

// Has type information but no registered constructor. It shows that type queries skip subclasses
// and that SpawnEntity refuses what it cannot construct.
class DerivedSpawnable : public SpawnableEntity
{
	RTTR_ENABLE(SpawnableEntity)
public:
	using SpawnableEntity::SpawnableEntity;
};

class NamedComponent : public Component
{
	RTTR_ENABLE(Component)
public:
	using Component::Component;
};

// Records each pass it receives into the shared log.
class LoggingEntity : public Entity
{
	RTTR_ENABLE(Entity)
public:
	LoggingEntity(World* pWorld, std::vector<std::string>* pLog) : Entity(pWorld), m_pLog(pLog) {}
	void PreTick() override
	{
		// The base pass runs first, so the entry is written after the entity's own work for this
		// pass.
		Entity::PreTick();
		m_pLog->push_back(m_sName + ".PreTick");
	}
	void Tick(float fDeltaTime) override
	{
		Entity::Tick(fDeltaTime);
		m_pLog->push_back(m_sName + ".Tick");
	}
	void FixedTick(const GameTimer&) override { m_pLog->push_back(m_sName + ".FixedTick"); }
	void PostFixedTick(const GameTimer&) override { m_pLog->push_back(m_sName + ".PostFixedTick"); }
	void PostTick(float) override { m_pLog->push_back(m_sName + ".PostTick"); }
	std::vector<std::string>* m_pLog;
};

class RecordingInputContext : public InputContextNew
{
public:
	// Notes the requested map and reports success, without switching anything.
	bool SetActiveMapForAllPlayers(const std::string& sMapName) override
	{
		m_Maps.push_back(sMapName);
		return true;
	}
	std::vector<std::string> m_Maps;
};

// Takes the place of reading a world file: it ignores both arguments and reports success, so any
// path counts as loadable.
bool LoadSucceeds(World*, const std::string&)
{
	return true;
}

class WorldTest : public ::testing::Test
{
protected:
	// Unload comes before delete. One test has already unloaded the world when it gets here, so
	// Unload must tolerate a second call.
	void TearDown() override
	{
		m_pWorld->Unload();
		delete m_pWorld;
	}
	// The entity is only queued when this returns; call PreTick before looking it up by name. The
	// world owns it from AddEntity on. An empty name leaves the entity's default name in place.
	Entity* Spawn(const std::string& sName = "")
	{
		Entity* pEntity = new Entity(m_pWorld);
		if (!sName.empty())
			pEntity->SetName(sName);
		m_pWorld->AddEntity(pEntity);
		return pEntity;
	}

	TestApplication m_App;
	World* m_pWorld = new World(&m_App);
	FakeGameTimer m_Timer;
};
} // namespace

// By default RTTR constructors return a std::shared_ptr. The raw pointer policy is needed because
// the world takes ownership of what it spawns, and a shared pointer would delete the entity a
// second time.
RTTR_REGISTRATION
{
	rttr::registration::class_<SpawnableEntity>("SpawnableEntity").constructor<World*>()(rttr::policy::ctor::as_raw_ptr);
}

TEST_F(WorldTest, AddedEntityIsFoundOnlyAfterTheNextPreTick)
{
	int iAdded = 0;
	m_pWorld->m_OnEntityAdded.Subscribe(this, [&iAdded](Entity*) { ++iAdded; });
	Entity* pEntity = Spawn("Crate");
	// FindEntity searches only active entities, by name as well as by ID, while FindEntityAll also
	// covers the add queue.
	EXPECT_EQ(m_pWorld->FindEntity("Crate"), nullptr);
	EXPECT_EQ(m_pWorld->FindEntity(pEntity->GetID()), nullptr);
	EXPECT_EQ(m_pWorld->FindEntityAll(pEntity->GetID()), pEntity);
	EXPECT_EQ(iAdded, 0);
	m_pWorld->PreTick();
	EXPECT_EQ(m_pWorld->FindEntity("Crate"), pEntity);
	EXPECT_EQ(m_pWorld->FindEntity(pEntity->GetID()), pEntity);
	EXPECT_EQ(iAdded, 1);
	m_pWorld->m_OnEntityAdded.Unsubscribe(this);
}

TEST_F(WorldTest, RemovedEntityIsTickedAndFoundUntilTheNextPreTickAndDeletedOnce)
{
	std::vector<std::string> log;
	auto* pEntity = new LoggingEntity(m_pWorld, &log);
	pEntity->SetName("E");
	m_pWorld->AddEntity(pEntity);
	m_pWorld->PreTick();
	int iDeleted = 0;
	m_pWorld->m_OnEntityDeleted.Subscribe(this, [&iDeleted](Entity*) { ++iDeleted; });

	// Three removal requests for one entity, two through the world and one through the entity,
	// must collapse into a single deletion.
	m_pWorld->RemoveEntity(pEntity);
	m_pWorld->RemoveEntity(pEntity);
	pEntity->Destroy();
	// Drops the PreTick entry, so that the comparison below sees nothing but the Tick that follows
	// the removal.
	log.clear();
	m_pWorld->Tick(0.1f);
	EXPECT_EQ(log, (std::vector<std::string>{"E.Tick"}));
	EXPECT_EQ(m_pWorld->FindEntity("E"), pEntity);
	EXPECT_EQ(m_pWorld->FindEntityAll(pEntity->GetID()), pEntity);

	m_pWorld->PreTick();
	EXPECT_EQ(iDeleted, 1);
	EXPECT_TRUE(m_pWorld->m_Entities.empty());
	// The lambda refers to a local counter, while TearDown unloads the world after that counter is
	// gone, and unloading raises this event for every entity it deletes.
	m_pWorld->m_OnEntityDeleted.Unsubscribe(this);
}

TEST_F(WorldTest, EntityAddedAndRemovedInOneFrameIsNeverAnnounced)
{
	int iAdded = 0, iDeleted = 0;
	m_pWorld->m_OnEntityAdded.Subscribe(this, [&iAdded](Entity*) { ++iAdded; });
	m_pWorld->m_OnEntityDeleted.Subscribe(this, [&iDeleted](Entity*) { ++iDeleted; });
	Entity* pEntity = Spawn();
	pEntity->Destroy();
	m_pWorld->PreTick();
	EXPECT_EQ(iAdded, 0);
	// The deletion is announced although the addition never was, so a listener must cope with
	// entities it has not heard of.
	EXPECT_EQ(iDeleted, 1);
	EXPECT_TRUE(m_pWorld->m_Entities.empty());
	EXPECT_TRUE(m_pWorld->m_EntitiesToAdd.empty());
	m_pWorld->m_OnEntityAdded.Unsubscribe(this);
	m_pWorld->m_OnEntityDeleted.Unsubscribe(this);
}

TEST_F(WorldTest, EveryPassCallsEntitiesThenSystemsThenTheRenderSystem)
{
	std::vector<std::string> log;
	// Initialize is not called here, so the world holds just these hand-placed systems and the log
	// has no other source.
	m_pWorld->m_Systems.push_back(new RecordingSystem(m_pWorld, "S1", &log));
	m_pWorld->m_Systems.push_back(new RecordingSystem(m_pWorld, "S2", &log));
	m_pWorld->m_pRenderSystem = new RecordingSystem(m_pWorld, "R", &log);
	for (const char* szName : {"A", "B"})
	{
		auto* pEntity = new LoggingEntity(m_pWorld, &log);
		pEntity->SetName(szName);
		m_pWorld->AddEntity(pEntity);
	}
	RunWorldFrame(*m_pWorld, 0.1f, m_Timer);
	// Each pass finishes for all entities and systems before the next one starts. The order within
	// a pass is the order of adding, with the render system last although it sits outside
	// m_Systems. The systems have entries from Tick on, none for PreTick.
	const std::vector<std::string> expected = {
		"A.PreTick", "B.PreTick",
		"A.Tick", "B.Tick", "S1.Tick", "S2.Tick", "R.Tick",
		"A.FixedTick", "B.FixedTick", "S1.FixedTick", "S2.FixedTick", "R.FixedTick",
		"A.PostFixedTick", "B.PostFixedTick", "S1.PostFixedTick", "S2.PostFixedTick", "R.PostFixedTick",
		"A.PostTick", "B.PostTick", "S1.PostTick", "S2.PostTick", "R.PostTick",
	};
	EXPECT_EQ(log, expected);
}

TEST_F(WorldTest, NewComponentsAreOfferedToEverySystemAndUnregisteredOnDestruction)
{
	// The null log silences the pass entries; only the registration counters matter here. The
	// final false makes the second system refuse what it is offered.
	auto* pAccepting = new RecordingSystem(m_pWorld, "A", nullptr);
	auto* pRefusing = new RecordingSystem(m_pWorld, "B", nullptr, false);
	auto* pRender = new RecordingSystem(m_pWorld, "R", nullptr);
	m_pWorld->m_Systems = {pAccepting, pRefusing};
	m_pWorld->m_pRenderSystem = pRender;

	Entity* pEntity = Spawn();
	Component* pComponent = pEntity->AddComponent<NamedComponent>();
	m_pWorld->PreTick();
	// Only components that came through the add queue are offered (the transform is built in place), once each.
	EXPECT_EQ(pAccepting->m_Registered, (std::vector<Component*>{pComponent}));
	EXPECT_EQ(pRefusing->m_iOffered, 1);
	EXPECT_TRUE(pRefusing->m_Registered.empty());
	EXPECT_EQ(pRender->m_Registered, (std::vector<Component*>{pComponent}));

	// A second PreTick must not offer the component again, so the count stays at 1.
	m_pWorld->PreTick();
	EXPECT_EQ(pAccepting->m_iOffered, 1);

	// Unregistering happens at once, with no PreTick in between, so systems hold no pointer to a
	// component whose entity is about to be deleted. A system that refused the component is not
	// told about its end.
	pEntity->Destroy();
	EXPECT_TRUE(pAccepting->m_Registered.empty());
	EXPECT_TRUE(pRender->m_Registered.empty());
	EXPECT_TRUE(pRefusing->m_Unregistered.empty());
}

TEST_F(WorldTest, InitializeBuildsTheScriptSystemAndANamedMainCamera)
{
	m_pWorld->Initialize();
	ASSERT_NE(m_pWorld->m_pMainCamera, nullptr);
	EXPECT_EQ(m_pWorld->m_pMainCamera->GetName(), "Main Camera");
	EXPECT_TRUE(m_pWorld->m_pMainCamera->GetIsMainCamera());
	// The camera is still in the add queue after Initialize, hence the lookup that includes queued
	// entities.
	EXPECT_EQ(m_pWorld->FindEntityAll(m_pWorld->m_pMainCamera->GetID()), m_pWorld->m_pMainCamera);
	EXPECT_NE(m_pWorld->GetSystem<ScriptSystem>(), nullptr);
	EXPECT_NE(m_pWorld->GetSystem<ComponentSystem>(), nullptr);
	m_pWorld->PreTick();
	EXPECT_EQ(m_pWorld->FindEntity("Main Camera"), m_pWorld->m_pMainCamera);
}

TEST_F(WorldTest, InitializeKeepsAMainCameraTheWorldAlreadyHas)
{
	auto* pCamera = new Camera(m_pWorld);
	pCamera->SetIsMainCamera(true);
	m_pWorld->AddEntity(pCamera);
	// The pointer is set by hand before Initialize, which must then leave it alone and add no
	// second camera; the count of 1 below proves the latter.
	m_pWorld->m_pMainCamera = pCamera;
	m_pWorld->Initialize();
	m_pWorld->PreTick();
	EXPECT_EQ(m_pWorld->m_pMainCamera, pCamera);
	EXPECT_EQ(m_pWorld->FindEntitiesOfType<Camera>().size(), 1u);
}

TEST_F(WorldTest, QueriesMatchNamesTagsAndExactTypes)
{
	Entity* pA = Spawn("Door");
	Entity* pB = Spawn("Door");
	auto* pSpawnable = new SpawnableEntity(m_pWorld);
	auto* pDerived = new DerivedSpawnable(m_pWorld);
	m_pWorld->AddEntity(pSpawnable);
	m_pWorld->AddEntity(pDerived);
	pB->AddTag("Locked");
	pDerived->AddTag("Locked");
	m_pWorld->PreTick();
	// Two entities share the name: the single lookup yields the one added first, the plural one
	// yields both in order of adding. Names are case sensitive, so "door" finds nothing.
	EXPECT_EQ(m_pWorld->FindEntity("Door"), pA);
	EXPECT_EQ(m_pWorld->FindEntities("Door"), (std::vector<Entity*>{pA, pB}));
	EXPECT_TRUE(m_pWorld->FindEntities("door").empty());
	EXPECT_EQ(m_pWorld->FindEntitiesWithTag("Locked"), (std::vector<Entity*>{pB, pDerived}));
	// pDerived is left out although it is a SpawnableEntity by inheritance, since the query
	// compares exact types.
	EXPECT_EQ(m_pWorld->FindEntitiesOfType<SpawnableEntity>(), (std::vector<SpawnableEntity*>{pSpawnable}));
	EXPECT_EQ(m_pWorld->FindEntity(uint64_t{9999}), nullptr);
}

TEST_F(WorldTest, SpawnEntityPlacesAndQueuesEntityTypesAndRefusesOthers)
{
	Entity* pEntity = m_pWorld->SpawnEntity(rttr::type::get<SpawnableEntity>(), glm::vec3(1.0f, 2.0f, 3.0f),
		glm::quat(glm::vec3(0.0f, 0.5f, 0.0f)), glm::vec3(2.0f));
	ASSERT_NE(pEntity, nullptr);
	EXPECT_EQ(rttr::type::get(*pEntity), rttr::type::get<SpawnableEntity>());
	EXPECT_EQ(pEntity->m_pTransform->m_Position, glm::vec3(1.0f, 2.0f, 3.0f));
	EXPECT_EQ(pEntity->m_pTransform->m_Scale, glm::vec3(2.0f));
	// A spawned entity is queued like any other and needs a PreTick before it becomes active.
	EXPECT_EQ(m_pWorld->m_EntitiesToAdd, (std::vector<Entity*>{pEntity}));

	// A component type is refused with null, because only types derived from Entity may be
	// spawned.
	EXPECT_EQ(m_pWorld->SpawnEntity(rttr::type::get<NamedComponent>(), glm::vec3(0.0f), glm::quat(), glm::vec3(1.0f)), nullptr);
	// An entity type without a registered constructor cannot be built.
	EXPECT_EQ(m_pWorld->SpawnEntity(rttr::type::get<DerivedSpawnable>(), glm::vec3(0.0f), glm::quat(), glm::vec3(1.0f)), nullptr);
	// Still the one entity from the first call, so neither refusal left anything in the queue.
	EXPECT_EQ(m_pWorld->m_EntitiesToAdd.size(), 1u);
}

TEST_F(WorldTest, PauseAndResumeAnnounceThemselvesAndResumeRefreshesTheCamera)
{
	m_pWorld->Initialize();
	std::vector<std::string> seen;
	m_pWorld->m_OnPaused.Subscribe(this, [&seen](World*) { seen.push_back("paused"); });
	m_pWorld->m_OnResumed.Subscribe(this, [&seen](World*) { seen.push_back("resumed"); });
	// Reset by hand, so that a true value at the end can only come from pausing and resuming and
	// not from Initialize.
	m_pWorld->m_pMainCamera->m_bProjectionChanged = false;
	m_pWorld->Pause();
	m_pWorld->Resume();
	EXPECT_EQ(seen, (std::vector<std::string>{"paused", "resumed"}));
	EXPECT_TRUE(m_pWorld->m_pMainCamera->m_bProjectionChanged);
}

TEST_F(WorldTest, UnloadDeletesActiveAndQueuedEntitiesAndTheSystems)
{
	m_pWorld->Initialize();
	Spawn();
	// Activates the camera and the first entity, so that Unload later meets both kinds: two active
	// entities and one still queued, which also has a component waiting.
	m_pWorld->PreTick();
	Entity* pQueued = Spawn();
	pQueued->AddComponent<NamedComponent>();
	int iDeleted = 0;
	m_pWorld->m_OnEntityDeleted.Subscribe(this, [&iDeleted](Entity*) { ++iDeleted; });
	m_pWorld->Unload();
	EXPECT_EQ(iDeleted, 3); // camera, active entity, queued entity
	EXPECT_TRUE(m_pWorld->m_Entities.empty());
	EXPECT_TRUE(m_pWorld->m_EntitiesToAdd.empty());
	EXPECT_TRUE(m_pWorld->m_Systems.empty());
	// The main camera was one of the deleted entities, so the pointer must not survive it.
	EXPECT_EQ(m_pWorld->m_pMainCamera, nullptr);
	m_pWorld->m_OnEntityDeleted.Unsubscribe(this);
}

TEST_F(WorldTest, BuildingAWorldSwitchesEveryPlayerToTheDefaultMap)
{
	RecordingInputContext input;
	// Installed after the fixture's own world was built, so only the construction below is
	// recorded.
	m_App.GetPlatform().m_pInputContext = &input;
	World* pWorld = new World(&m_App);
	EXPECT_EQ(input.m_Maps, (std::vector<std::string>{"Default"}));
	// The input context lives on this test's stack and must be detached before it goes out of
	// scope.
	m_App.GetPlatform().m_pInputContext = nullptr;
	delete pWorld;
}

TEST_F(WorldTest, OpenWorldOfAMissingFileQueuesNothing)
{
	m_pWorld->OpenWorld("Content/Worlds/Missing.wld", true);
	m_pWorld->OpenWorld("Content/Worlds/Missing.wld", false);
	EXPECT_FALSE(m_App.GetWorldManager().HasPendingOperations());
}

TEST_F(WorldTest, OpenWorldQueuesAReplaceOrAPushOfTheLoadedWorld)
{
	// The loader is shared by all worlds, not held by one, so it has to be reset at the end;
	// otherwise later tests would find every path loadable, including the missing file above.
	World::SetWorldFileLoader(&LoadSucceeds);
	WorldManager& manager = m_App.GetWorldManager();
	// m_pWorld itself is not on the manager's stack, so this replace starts from an empty stack
	// and leaves one world.
	m_pWorld->OpenWorld("Level1.wld", true);
	manager.SwapWorlds();
	ASSERT_EQ(manager.m_Worlds.size(), 1u);
	World* pLevel1 = manager.GetTopWorld();
	EXPECT_EQ(pLevel1->m_sPath, "Level1.wld");
	EXPECT_TRUE(pLevel1->m_bSystemsCreated);
	EXPECT_NE(pLevel1->GetSystem<ScriptSystem>(), nullptr);

	pLevel1->OpenWorld("Level2.wld", false);
	manager.SwapWorlds();
	ASSERT_EQ(manager.m_Worlds.size(), 2u);
	EXPECT_EQ(manager.GetTopWorld()->m_sPath, "Level2.wld");

	// Opening the world just below the top without replacing goes back to it.
	manager.GetTopWorld()->OpenWorld("Level1.wld", false);
	manager.SwapWorlds();
	ASSERT_EQ(manager.m_Worlds.size(), 1u);
	// The same object comes back, not a reloaded one: opening Level1 from Level2 amounted to a
	// pop.
	EXPECT_EQ(manager.GetTopWorld(), pLevel1);

	// With replace, a fresh copy takes the top's place.
	pLevel1->OpenWorld("Level1.wld", true);
	manager.SwapWorlds();
	ASSERT_EQ(manager.m_Worlds.size(), 1u);
	// pLevel1 has been replaced by now; only its address is compared, it must not be dereferenced.
	EXPECT_NE(manager.GetTopWorld(), pLevel1);
	World::SetWorldFileLoader(nullptr);
}
