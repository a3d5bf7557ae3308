/*
 * Checks entity identity, tags, flags, the component life cycle, parenting and destruction. Much
 * of the behaviour is deferred: added components wait in m_ComponentsToAdd, and removed ones stay
 * attached, until the world's next PreTick. PreTick initializes what it activates, and the
 * following Tick starts it. The probe classes count or record the callbacks they receive, so the
 * tests can tell in which phase something ran and how often. Tests therefore call PreTick and Tick
 * separately where the phase matters, and Frame where it does not.
 */
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

using namespace tes::test;

namespace
{
class ProbeComponent : public Component
{
	// Gives the class its own run-time type. Duplicate and requirement checks compare exact types,
	// so a subclass needs this line too in order to count as different from its base.
	RTTR_ENABLE(Component)
public:
	explicit ProbeComponent(Entity* pOwner) : Component(pOwner) {}
	void Initialize() override { ++m_iInitialized; }
	void Start() override { ++m_iStarted; }
	void OnEnable() override { ++m_iEnabled; }
	void OnDisable() override { ++m_iDisabled; }

	int m_iInitialized = 0;
	int m_iStarted = 0;
	int m_iEnabled = 0;
	int m_iDisabled = 0;
};

class DerivedProbe : public ProbeComponent
{
	RTTR_ENABLE(ProbeComponent)
public:
	using ProbeComponent::ProbeComponent;
};

// Needs a ProbeComponent (exactly that type) on its entity.
class DependentComponent : public ProbeComponent
{
	RTTR_ENABLE(ProbeComponent)
public:
	explicit DependentComponent(Entity* pOwner) : ProbeComponent(pOwner)
	{
		// This class is itself a ProbeComponent by inheritance, so a check that accepted
		// subclasses would let it satisfy its own requirement.
		m_RequiredComponents.push_back(rttr::type::get<ProbeComponent>());
	}
};

class UnsetFieldComponent : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit UnsetFieldComponent(Entity* pOwner) : Component(pOwner) {}
	// Left without initializers on purpose: after a plain new their values are indeterminate, so
	// they may be read only when the component came from AddComponent<T>(), which zero-fills the
	// storage.
	int m_iLeftUnset;
	float m_fLeftUnset;
};

// Queues several components from its own Initialize.
class Spawner : public ProbeComponent
{
	RTTR_ENABLE(ProbeComponent)
public:
	using ProbeComponent::ProbeComponent;
	void Initialize() override
	{
		ProbeComponent::Initialize();
		// Several, so that the queue would have to grow while it is walked.
		for (int i = 0; i < 8; ++i)
			m_pOwner->AddComponent(new UnsetFieldComponent(m_pOwner));
		// The queue no longer holds the Spawner at this point, so the front is the first component
		// spawned above. The other seven were refused as duplicates of it.
		m_pQueued = m_pOwner->m_ComponentsToAdd.empty() ? nullptr : m_pOwner->m_ComponentsToAdd.front();
	}
	Component* m_pQueued = nullptr;
};

// Queues a component in its Initialize and looks it up in its Start, adding one only when none is found.
class SelfAssemblingEntity : public Entity
{
	RTTR_ENABLE(Entity)
public:
	using Entity::Entity;
	void Initialize() override { m_pAddedInInitialize = AddComponent<ProbeComponent>(); }
	void Start() override
	{
		// The lookup has to find the component that is still queued. If it missed it, the
		// AddComponent below would be refused as a duplicate and return null.
		m_pFoundInStart = GetComponent<ProbeComponent>();
		if (!m_pFoundInStart)
			m_pFoundInStart = AddComponent<ProbeComponent>();
		Entity::Start();
	}
	ProbeComponent* m_pAddedInInitialize = nullptr;
	ProbeComponent* m_pFoundInStart = nullptr;
};

class FlagProbeEntity : public Entity
{
	RTTR_ENABLE(Entity)
public:
	using Entity::Entity;
	// Records m_bEnabled as it stands inside the handler, which shows whether the flag is changed
	// before or after the call.
	void OnEnable() override { m_Seen.push_back(std::string("enable:") + (m_bEnabled ? "on" : "off")); }
	void OnDisable() override { m_Seen.push_back(std::string("disable:") + (m_bEnabled ? "on" : "off")); }
	std::vector<std::string> m_Seen;
};

class EntityTest : public ::testing::Test
{
protected:
	void TearDown() override
	{
		// Unload comes before the delete and takes care of the entities and components still in
		// the world, so the tests do not delete what they spawn.
		m_pWorld->Unload();
		delete m_pWorld;
	}

	template <typename T = Entity>
	T* Spawn(Entity* pParent = nullptr)
	{
		T* pEntity = new T(m_pWorld);
		m_pWorld->AddEntity(pEntity);
		if (pParent)
			pEntity->SetParent(pParent);
		return pEntity;
	}

	void Frame() { RunWorldFrame(*m_pWorld, 1.0f / 60.0f, m_Timer); }

	TestApplication m_App;
	// Needs m_App to be declared above it, because the initializer passes its address.
	World* m_pWorld = new World(&m_App);
	FakeGameTimer m_Timer;
};
} // namespace

TEST_F(EntityTest, IdsCountFromOneAndNameTheEntity)
{
	// CTest runs every test in a fresh process, where this is the first entity of the run.
	const uint64_t uiFirst = Entity::s_uiNextID.load();
	Entity* pFirst = Spawn();
	Entity* pSecond = Spawn();
	EXPECT_EQ(pFirst->GetID(), uiFirst);
	EXPECT_EQ(pFirst->GetName(), "Entity" + std::to_string(uiFirst));
	EXPECT_EQ(pSecond->GetID(), uiFirst + 1);
	EXPECT_EQ(pSecond->GetName(), "Entity" + std::to_string(uiFirst + 1));
	EXPECT_EQ(Entity::s_uiNextID.load(), uiFirst + 2);
	// With several tests in one process, earlier ones have already used up IDs, so the absolute
	// value is checked only when this test runs alone.
	if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1)
	{
		EXPECT_EQ(uiFirst, 1u);
	}
	// The transform is created with the entity and comes first in the list. Its own m_pTransform
	// stays null instead of pointing to itself.
	EXPECT_EQ(pFirst->m_Components.front(), pFirst->m_pTransform);
	EXPECT_EQ(pFirst->m_pTransform->m_pTransform, nullptr);
}

TEST_F(EntityTest, TagsAreExactAndUnique)
{
	Entity* pEntity = Spawn();
	pEntity->AddTag("Enemy");
	pEntity->AddTag("Enemy");
	pEntity->AddTag("Boss");
	EXPECT_EQ(pEntity->m_Tags, (std::vector<std::string>{"Enemy", "Boss"}));
	EXPECT_TRUE(pEntity->HasTag("Boss"));
	EXPECT_FALSE(pEntity->HasTag("enemy"));
}

TEST_F(EntityTest, EnableHandlersSeeTheOldValueAndFireOnlyOnChange)
{
	auto* pEntity = Spawn<FlagProbeEntity>();
	// Entities start enabled, so this call changes nothing and no handler fires. Of the four
	// calls, the second and the fourth change the value.
	pEntity->SetEnabled(true);
	pEntity->SetEnabled(false);
	pEntity->SetEnabled(false);
	pEntity->SetEnabled(true);
	EXPECT_EQ(pEntity->m_Seen, (std::vector<std::string>{"disable:on", "enable:off"}));
	EXPECT_TRUE(pEntity->IsEnabled());
}

TEST_F(EntityTest, EnabledInHierarchyLooksAtEveryAncestor)
{
	Entity* pGrandparent = Spawn();
	Entity* pParent = Spawn(pGrandparent);
	Entity* pChild = Spawn(pParent);
	pGrandparent->SetEnabled(false);
	// With true the answer includes the ancestors, so the disabled grandparent two levels up
	// decides it. With false the child's own flag alone counts, and disabling an ancestor does not
	// alter that flag.
	EXPECT_FALSE(pChild->IsEnabled(true));
	EXPECT_TRUE(pChild->IsEnabled(false));
	pGrandparent->SetEnabled(true);
	EXPECT_TRUE(pChild->IsEnabled(true));
}

TEST_F(EntityTest, StaticChangeIsBroadcastOnlyWhenTheValueChanges)
{
	Entity* pEntity = Spawn();
	std::vector<bool> seen;
	pEntity->m_OnStaticChanged.Subscribe(this, [&seen](Entity*, bool bValue) { seen.push_back(bValue); });
	// A new entity is not static, so this repeats the current value and is not broadcast.
	pEntity->SetStatic(false);
	pEntity->SetStatic(true);
	pEntity->SetStatic(true);
	pEntity->SetStatic(false);
	EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(EntityTest, LifecycleInitializesOnFirstPreTickAndStartsOnFirstTick)
{
	Entity* pEntity = Spawn();
	auto* pProbe = pEntity->AddComponent<ProbeComponent>();
	int iStarted = 0;
	pEntity->m_OnStarted.Subscribe(this, [&iStarted](Entity*) { ++iStarted; });

	// PreTick initializes the entity and its queued component but starts neither; starting is left
	// to Tick.
	m_pWorld->PreTick();
	EXPECT_TRUE(pEntity->m_bInitialized);
	EXPECT_EQ(pProbe->m_iInitialized, 1);
	EXPECT_EQ(pProbe->m_iStarted, 0);
	EXPECT_FALSE(pEntity->m_bStarted);

	m_pWorld->Tick(0.1f);
	EXPECT_TRUE(pEntity->m_bStarted);
	EXPECT_TRUE(pProbe->m_bStarted);
	EXPECT_EQ(pProbe->m_iStarted, 1);
	EXPECT_EQ(iStarted, 1);

	Frame();
	Frame();
	EXPECT_EQ(pProbe->m_iInitialized, 1);
	EXPECT_EQ(pProbe->m_iStarted, 1);
	EXPECT_EQ(iStarted, 1);

	// A component added to a started entity is initialized at the next PreTick and started by the next Tick.
	auto* pLate = pEntity->AddComponent<DerivedProbe>();
	m_pWorld->PreTick();
	EXPECT_EQ(pLate->m_iInitialized, 1);
	EXPECT_EQ(pLate->m_iStarted, 0);
	m_pWorld->Tick(0.1f);
	EXPECT_EQ(pLate->m_iStarted, 1);
}

TEST_F(EntityTest, SecondComponentOfTheExactSameTypeIsRefusedWhetherActiveOrQueued)
{
	Entity* pEntity = Spawn();
	auto* pFirst = pEntity->AddComponent<ProbeComponent>();
	ASSERT_NE(pFirst, nullptr);
	EXPECT_EQ(pEntity->AddComponent<ProbeComponent>(), nullptr); // queued duplicate
	m_pWorld->PreTick();
	EXPECT_EQ(pEntity->AddComponent<ProbeComponent>(), nullptr); // active duplicate
	EXPECT_EQ(pEntity->AddComponent<Transform>(), nullptr);
	// A subclass is a different exact type.
	EXPECT_NE(pEntity->AddComponent<DerivedProbe>(), nullptr);
	m_pWorld->PreTick();
	// The transform, the ProbeComponent and the DerivedProbe; the refused duplicates left nothing
	// behind.
	EXPECT_EQ(pEntity->m_Components.size(), 3u);
}

TEST_F(EntityTest, LookupsSeeComponentsAddedThisFrame)
{
	Entity* pEntity = Spawn();
	m_pWorld->PreTick();
	auto* pProbe = pEntity->AddComponent<DerivedProbe>();
	// Lookups by class accept subclasses, and see the queued component before it is activated.
	EXPECT_EQ(pEntity->GetComponent<ProbeComponent>(), pProbe);
	EXPECT_EQ(pEntity->GetComponentAll<DerivedProbe>(), pProbe);
	EXPECT_EQ(pEntity->GetComponent<Transform>(), pEntity->m_pTransform);
	// DependentComponent and DerivedProbe share a base, but neither is a kind of the other, so the
	// lookup finds nothing.
	EXPECT_EQ(pEntity->GetComponent<DependentComponent>(), nullptr);
}

TEST_F(EntityTest, ComponentAddedInInitializeIsFoundInStartOfTheSameFrame)
{
	auto* pEntity = Spawn<SelfAssemblingEntity>();
	m_pWorld->PreTick();
	m_pWorld->Tick(0.1f);
	ASSERT_NE(pEntity->m_pAddedInInitialize, nullptr);
	EXPECT_EQ(pEntity->m_pFoundInStart, pEntity->m_pAddedInInitialize);
	// One queued component shows that Start found the existing one and did not add a second.
	EXPECT_EQ(pEntity->m_ComponentsToAdd.size(), 1u);

	// It becomes active at the next PreTick and is started by the Tick after it, once.
	m_pWorld->PreTick();
	EXPECT_EQ(pEntity->m_pAddedInInitialize->m_iInitialized, 1);
	EXPECT_EQ(pEntity->m_pAddedInInitialize->m_iStarted, 0);
	m_pWorld->Tick(0.1f);
	EXPECT_EQ(pEntity->m_pAddedInInitialize->m_iStarted, 1);
	Frame();
	EXPECT_EQ(pEntity->m_pAddedInInitialize->m_iStarted, 1);
}

TEST_F(EntityTest, TemplateAddStartsFieldsTheConstructorLeavesUnsetAtZero)
{
	Entity* pEntity = Spawn();
	auto* pComponent = pEntity->AddComponent<UnsetFieldComponent>();
	EXPECT_EQ(pComponent->m_iLeftUnset, 0);
	EXPECT_EQ(pComponent->m_fLeftUnset, 0.0f);
	// The zero-fill comes before the constructor, so members that do have a starting value keep
	// it.
	EXPECT_TRUE(pComponent->m_bEnabled);
}

TEST_F(EntityTest, RequiredComponentAddedInTheSameFrameKeepsTheDependentEnabled)
{
	Entity* pEntity = Spawn();
	// The dependent is added before what it needs. Requirements are checked against everything
	// queued for the same PreTick, so the order of the two calls does not matter.
	auto* pDependent = pEntity->AddComponent<DependentComponent>();
	pEntity->AddComponent<ProbeComponent>();
	m_pWorld->PreTick();
	EXPECT_TRUE(pDependent->m_bEnabled);
	// Zero calls means it was never switched off, not even briefly during activation.
	EXPECT_EQ(pDependent->m_iDisabled, 0);
	EXPECT_EQ(pDependent->m_iInitialized, 1);
}

TEST_F(EntityTest, MissingRequiredComponentDisablesAtActivationButStillInitializes)
{
	Entity* pEntity = Spawn();
	auto* pDependent = pEntity->AddComponent<DependentComponent>();
	m_pWorld->PreTick();
	EXPECT_FALSE(pDependent->m_bEnabled);
	EXPECT_EQ(pDependent->m_iDisabled, 1);
	EXPECT_EQ(pDependent->m_iInitialized, 1);

	// Enabling again stays off silently while the requirement is missing; a subclass does not satisfy it.
	pEntity->AddComponent<DerivedProbe>();
	m_pWorld->PreTick();
	// The request is dropped without a call to OnEnable, so the count stays at 0.
	pDependent->SetEnabled(true);
	EXPECT_FALSE(pDependent->m_bEnabled);
	EXPECT_EQ(pDependent->m_iEnabled, 0);

	// A requirement queued this frame counts.
	pEntity->AddComponent<ProbeComponent>();
	// No PreTick runs between the two calls, so the requirement is met by a component that is
	// still queued.
	pDependent->SetEnabled(true);
	EXPECT_TRUE(pDependent->m_bEnabled);
	EXPECT_EQ(pDependent->m_iEnabled, 1);
}

TEST_F(EntityTest, ComponentsQueuedByAComponentsInitializeWaitForTheNextPreTick)
{
	Entity* pEntity = Spawn();
	auto* pSpawner = pEntity->AddComponent<Spawner>();
	m_pWorld->PreTick();
	ASSERT_NE(pSpawner->m_pQueued, nullptr);
	// The transform and the Spawner. What the Spawner queued is kept for the next pass and not
	// activated in the one that is running.
	EXPECT_EQ(pEntity->m_Components.size(), 2u);
	EXPECT_EQ(pEntity->m_ComponentsToAdd.size(), 1u); // duplicates of the first were refused
	m_pWorld->PreTick();
	EXPECT_EQ(pEntity->m_Components.size(), 3u);
	EXPECT_EQ(pEntity->m_Components.back(), pSpawner->m_pQueued);
}

TEST_F(EntityTest, RemovedComponentIsUnregisteredDeletedAndDisablesItsDependents)
{
	auto* pSystem = new RecordingSystem(m_pWorld, "S", nullptr);
	m_pWorld->m_Systems.push_back(pSystem);
	Entity* pEntity = Spawn();
	auto* pProbe = pEntity->AddComponent<ProbeComponent>();
	auto* pDependent = pEntity->AddComponent<DependentComponent>();
	m_pWorld->PreTick();
	ASSERT_TRUE(pDependent->m_bEnabled);

	pEntity->RemoveComponent(pProbe);
	pEntity->RemoveComponent(pEntity->m_pTransform); // ignored
	// Removal is only requested so far: the component can still be found, and is deleted at the
	// next PreTick.
	EXPECT_EQ(pEntity->GetComponentAll<ProbeComponent>(), pProbe);
	m_pWorld->PreTick();
	EXPECT_FALSE(pDependent->m_bEnabled);
	EXPECT_EQ(pDependent->m_iDisabled, 1);
	// pProbe has been deleted by now, so its address may be compared but not followed. The
	// dependent is missing from the list because disabling a component does not unregister it.
	EXPECT_EQ(pSystem->m_Unregistered, (std::vector<Component*>{pProbe}));
	EXPECT_EQ(pEntity->m_Components, (std::vector<Component*>{pEntity->m_pTransform, pDependent}));
}

TEST_F(EntityTest, SetParentMovesTheEntityBetweenChildListsAndKeepsItsWorldPlacement)
{
	Entity* pA = Spawn();
	Entity* pB = Spawn();
	Entity* pChild = Spawn();
	pA->m_pTransform->SetPosition(glm::vec3(10.0f, 0.0f, 0.0f), false);
	pB->m_pTransform->SetPosition(glm::vec3(0.0f, 5.0f, 0.0f), false);
	pB->m_pTransform->SetScale(glm::vec3(2.0f), false);
	pChild->m_pTransform->SetPosition(glm::vec3(1.0f, 2.0f, 3.0f), false);
	// Builds the matrices first. SetParent takes the world placement from the matrix, so without
	// this pass the positions set above would be lost.
	m_pWorld->PreTick();

	pChild->SetParent(pA);
	// Moves straight from one parent to the other; SetParent takes the child off the old list
	// itself.
	pChild->SetParent(pB);
	EXPECT_TRUE(pA->m_Children.empty());
	EXPECT_EQ(pB->m_Children, (std::vector<Entity*>{pChild}));
	EXPECT_EQ(pChild->GetParent(), pB);
	const Transform& t = *pChild->m_pTransform;
	EXPECT_NEAR(t.m_Position.x, 1.0f, 1e-5f);
	EXPECT_NEAR(t.m_Position.y, 2.0f, 1e-5f);
	EXPECT_NEAR(t.m_Position.z, 3.0f, 1e-5f);
	EXPECT_NEAR(t.m_Scale.x, 1.0f, 1e-5f);
	EXPECT_NEAR(t.m_LocalPosition.y, -1.5f, 1e-5f); // (2 - 5) / 2
	// The world scale of 1 divided by the parent's scale of 2.
	EXPECT_NEAR(t.m_LocalScale.x, 0.5f, 1e-5f);

	pChild->SetParent(nullptr);
	EXPECT_TRUE(pB->m_Children.empty());
	EXPECT_EQ(pChild->GetParent(), nullptr);
}

TEST_F(EntityTest, UnsetMatrixPositionIsReplacedByTheMatrixOnReparenting)
{
	Entity* pParent = Spawn();
	Entity* pChild = Spawn();
	m_pWorld->PreTick();
	pChild->m_pTransform->SetPosition(glm::vec3(7.0f, 0.0f, 0.0f), false); // matrices not rebuilt yet
	// The child's matrix is still the identity, so its position goes back from (7, 0, 0) to the
	// origin. To keep a new position, rebuild the matrices before changing the parent.
	pChild->SetParent(pParent);
	EXPECT_EQ(pChild->m_pTransform->m_Position, glm::vec3(0.0f));
}

TEST_F(EntityTest, ParentingUnderADescendantKeepsTheHierarchyATree)
{
	Entity* pRoot = Spawn();
	Entity* pMiddle = Spawn(pRoot);
	Entity* pLeaf = Spawn(pMiddle);
	// Root is above Middle and Leaf here, so this would close a loop. SetParent cuts Middle loose
	// from Root first, which leaves Middle at the top.
	pRoot->SetParent(pLeaf);
	EXPECT_EQ(pRoot->GetParent(), pLeaf);
	EXPECT_EQ(pMiddle->GetParent(), nullptr);
	EXPECT_TRUE(pRoot->m_Children.empty());
	EXPECT_EQ(pLeaf->m_Children, (std::vector<Entity*>{pRoot}));

	// An entity cannot be its own parent; the call is ignored and the old parent stays.
	pRoot->SetParent(pRoot);
	EXPECT_EQ(pRoot->GetParent(), pLeaf);
	// Walking up from any entity ends.
	for (Entity* pStart : {pRoot, pMiddle, pLeaf})
	{
		int iSteps = 0;
		// Three entities in a tree need at most three steps. The limit of 10 ends the loop if the
		// links ever form a cycle, and the check below then fails.
		for (Entity* pWalk = pStart; pWalk && iSteps < 10; pWalk = pWalk->GetParent())
			++iSteps;
		EXPECT_LT(iSteps, 10);
	}
}

TEST_F(EntityTest, DestroyingAParentDestroysItsChildrenRecursively)
{
	Entity* pParent = Spawn();
	Entity* pChild = Spawn(pParent);
	Entity* pGrandchild = Spawn(pChild);
	Entity* pBystander = Spawn();
	m_pWorld->PreTick();

	std::vector<uint64_t> destroyed;
	for (Entity* pEntity : {pParent, pChild, pGrandchild, pBystander})
		pEntity->m_OnDestroyed.Subscribe(this, [&destroyed](Entity* p) { destroyed.push_back(p->GetID()); });
	std::vector<uint64_t> deleted;
	m_pWorld->m_OnEntityDeleted.Subscribe(this, [&deleted](Entity* p) { deleted.push_back(p->GetID()); });

	// The IDs are copied now because the three entities are deleted by the PreTick below, after
	// which their pointers must not be followed.
	const uint64_t uiParent = pParent->GetID(), uiChild = pChild->GetID(), uiGrandchild = pGrandchild->GetID();
	pParent->Destroy();
	// A second Destroy has no effect: each ID appears once in the list below.
	pParent->Destroy();
	EXPECT_EQ(destroyed, (std::vector<uint64_t>{uiParent, uiChild, uiGrandchild}));
	EXPECT_TRUE(pParent->m_Children.empty());
	EXPECT_EQ(pChild->GetParent(), nullptr);
	// Still found until the next PreTick.
	EXPECT_EQ(m_pWorld->FindEntity(uiChild), pChild);

	m_pWorld->PreTick();
	// The callback writes to a local vector, which is gone by the time TearDown unloads the world.
	// The bystander outlives the test body, so its subscription is removed as well.
	m_pWorld->m_OnEntityDeleted.Unsubscribe(this);
	// Each child is queued for deletion by its own removal, inside its parent's.
	EXPECT_EQ(deleted, (std::vector<uint64_t>{uiGrandchild, uiChild, uiParent}));
	EXPECT_EQ(m_pWorld->m_Entities, (std::vector<Entity*>{pBystander}));
	pBystander->m_OnDestroyed.Unsubscribe(this);
}

TEST_F(EntityTest, AddingAComponentBuiltForAnotherEntityIsAContractViolation)
{
	Entity* pOwner = Spawn();
	Entity* pOther = Spawn();
	// The statement runs in a child process, so the failed check does not disturb this world. The
	// text is matched against what the child prints to its error output.
	EXPECT_DEATH(pOther->AddComponent(new ProbeComponent(pOwner)), "GetOwner");
}
