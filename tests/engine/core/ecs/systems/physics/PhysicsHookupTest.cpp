// How physics meets the rest of the world: behaviour scripts hear their entity's collider, destructible entities
// collide voxel-precisely, and box colliders fit themselves to the entity's model bounds.
#include "PhysicsTestWorld.h"

#include "core/ecs/BehaviorScript.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/resources/VoxModel.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <string>
#include <vector>

using namespace tes::test;

namespace
{
// Records the collision callbacks it receives, as "script.<event>:<other name>".
class CollisionScript : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	using BehaviorScript::BehaviorScript;
	void OnCollisionEnter(Collider* pOther, const Manifold&) override { Record("Enter", pOther); }
	void OnCollisionStay(Collider* pOther, const Manifold&) override { Record("Stay", pOther); }
	void OnCollisionExit(Collider* pOther, const Manifold&) override { Record("Exit", pOther); }
	void OnVoxelCollision(Voxel** ppVoxels, unsigned uiCount, bool& bHandled) override
	{
		for (unsigned i = 0; i < uiCount; ++i)
			m_uiSolidCells += ppVoxels[i] && ppVoxels[i]->m_bActive;
		++m_iVoxelCalls;
		bHandled = bHandled || m_bHandleVoxels;
	}

	void Record(const char* szWhat, Collider* pOther)
	{
		if (m_pLog)
			m_pLog->push_back(std::string("script.") + szWhat + ":" + pOther->GetOwner()->GetName());
	}

	std::vector<std::string>* m_pLog = nullptr;
	unsigned m_uiSolidCells = 0;
	int m_iVoxelCalls = 0;
	bool m_bHandleVoxels = false;
};

size_t ListenerCount(const Collider& collider)
{
	return collider.m_OnCollisionEnter.GetListenerCount() + collider.m_OnCollisionStay.GetListenerCount() +
		collider.m_OnCollisionExit.GetListenerCount() + collider.m_OnVoxelCollision.GetListenerCount();
}

// Two trigger boxes that overlap while b sits at x = 11 and part when it moves away; a carries the script.
struct TwoBoxes
{
	explicit TwoBoxes(PhysicsTestWorld& w)
	{
		pA = w.AddBox("a", glm::vec3(10, 10, 10), glm::vec3(2), true);
		pB = w.AddBox("b", glm::vec3(11, 10, 10), glm::vec3(2), true);
	}
	void MakeTriggers()
	{
		for (Entity* e : {pA, pB})
		{
			BodyOf(e)->m_bGravityEnabled = false;
			ColliderOf(e)->m_bTrigger = true;
		}
	}
	Entity* pA;
	Entity* pB;
};
} // namespace

TEST(PhysicsHookup, ScriptsHearEnterStayExitOfTheirCollider)
{
	PhysicsTestWorld w(glm::uvec3(32));
	TwoBoxes boxes(w);
	CollisionScript* pScript = boxes.pA->AddComponent<CollisionScript>();
	pScript->m_pLog = &w.m_Log;
	w.m_pWorld->PreTick();
	boxes.MakeTriggers();
	EXPECT_EQ(ListenerCount(*ColliderOf(boxes.pA)), 4u);

	w.m_pPhysics->FixedTick(w.m_Timer);
	w.m_pPhysics->FixedTick(w.m_Timer);
	boxes.pB->GetTransform()->SetPosition(glm::vec3(20, 10, 10), false);
	w.m_pPhysics->FixedTick(w.m_Timer);

	// The entity's own callback first, then the collider's listeners; b's script-less entity only logs itself.
	EXPECT_EQ(w.m_Log, (std::vector<std::string>{"a.Enter:b", "script.Enter:b", "b.Enter:a", "a.Stay:b", "script.Stay:b",
						   "b.Stay:a", "a.Exit:b", "script.Exit:b", "b.Exit:a"}));
}

TEST(PhysicsHookup, AColliderActivatedAfterTheScriptIsNotConnected)
{
	PhysicsTestWorld w(glm::uvec3(32));
	RecordingEntity* pLate = new RecordingEntity(w.m_pWorld.get(), &w.m_Log);
	pLate->SetName("late");
	pLate->GetTransform()->SetPosition(glm::vec3(10, 10, 10), false);
	CollisionScript* pScript = pLate->AddComponent<CollisionScript>();
	pScript->m_pLog = &w.m_Log;
	w.m_pWorld->AddEntity(pLate);
	w.AddBox("b", glm::vec3(11, 10, 10), glm::vec3(2), false);
	w.m_pWorld->PreTick();
	pLate->AddComponent<BoxCollider>()->SetSize(glm::vec3(2));
	w.m_pWorld->PreTick();
	ASSERT_NE(ColliderOf(pLate), nullptr);
	EXPECT_EQ(ListenerCount(*ColliderOf(pLate)), 0u);

	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_EQ(w.m_Log, (std::vector<std::string>{"b.Enter:late", "late.Enter:b"})) << "no script callback";
}

TEST(PhysicsHookup, VoxelCollisionsReachTheScriptWhichMayHandleThem)
{
	PhysicsTestWorld w(glm::uvec3(32));
	w.Fill(glm::uvec3(10, 2, 5), glm::uvec3(12, 10, 15));
	Entity* pWall = w.AddBox("wall", glm::vec3(10, 6, 10), glm::vec3(8, 8, 10), false, true);
	RecordingEntity* pBox = w.AddBox("box", glm::vec3(10.5f, 6, 10), glm::vec3(2), true);
	CollisionScript* pScript = pBox->AddComponent<CollisionScript>();
	w.m_pWorld->PreTick();
	pWall->SetDestructible(true);
	BodyOf(pBox)->m_bGravityEnabled = false;

	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_EQ(pScript->m_iVoxelCalls, 1);
	EXPECT_EQ(pScript->m_uiSolidCells, 4u);
	EXPECT_EQ(pBox->m_iVoxelCalls, 1);
	EXPECT_EQ(pBox->GetTransform()->GetPosition(), glm::vec3(9, 6, 10)) << "pushed out against the solid cells";

	pBox->GetTransform()->SetPosition(glm::vec3(10.5f, 6, 10), false);
	pScript->m_bHandleVoxels = true;
	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_EQ(pScript->m_iVoxelCalls, 2);
	EXPECT_EQ(pBox->GetTransform()->GetPosition(), glm::vec3(10.5f, 6, 10)) << "the script handled the contact";
}

// A script removed on its own must not stay a listener of the collider that outlives it.
TEST(PhysicsHookup, ARemovedScriptIsDisconnectedFromItsCollider)
{
	PhysicsTestWorld w(glm::uvec3(32));
	TwoBoxes boxes(w);
	CollisionScript* pScript = boxes.pA->AddComponent<CollisionScript>();
	pScript->m_pLog = &w.m_Log;
	w.m_pWorld->PreTick();
	boxes.MakeTriggers();
	BoxCollider* pCollider = ColliderOf(boxes.pA);
	pCollider->m_OnCollisionEnter.Subscribe(&w, [](Collider*, const Manifold&) {});
	ASSERT_EQ(ListenerCount(*pCollider), 5u);

	boxes.pA->RemoveComponent(pScript);
	w.m_pWorld->PreTick();
	EXPECT_EQ(ListenerCount(*pCollider), 1u) << "only the script's own listeners go";
	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_EQ(w.m_Log, (std::vector<std::string>{"a.Enter:b", "b.Enter:a"}));
}

TEST(PhysicsHookup, DestructibleEntitiesCollideVoxelPrecisely)
{
	PhysicsTestWorld w(glm::uvec3(32));
	Entity* pWall = w.AddBox("wall", glm::vec3(10, 6, 10), glm::vec3(8), false, true);
	// The collider is still queued: the entity finds it all the same.
	pWall->SetDestructible(true);
	EXPECT_TRUE(ColliderOf(pWall)->m_bVoxelPreciseCollision);

	w.m_pWorld->PreTick();
	pWall->SetDestructible(false);
	EXPECT_FALSE(pWall->IsDestructible());
	EXPECT_TRUE(ColliderOf(pWall)->m_bVoxelPreciseCollision) << "clearing the flag leaves the collider as it is";

	pWall->SetDestructible(true);
	ColliderOf(pWall)->SetVoxelPreciseCollision(false);
	EXPECT_FALSE(pWall->IsDestructible()) << "turning voxel-precise collision off ends destructibility";

	// Without a collider only the flag is stored.
	Entity bare(w.m_pWorld.get());
	bare.SetDestructible(true);
	EXPECT_TRUE(bare.IsDestructible());
}

// A world file sets the entity's "Destructible" before its components exist; the collider read after it, whose
// "Voxel Precise Collision" is off, must not undo it.
TEST(PhysicsHookup, AColliderReadAfterItsEntityKeepsTheEntityDestructible)
{
	PhysicsTestWorld w(glm::uvec3(32));
	Entity* pEntity = new Entity(w.m_pWorld.get());
	ASSERT_TRUE(rttr::type::get<Entity>().get_property("Destructible").set_value(*pEntity, true));
	BoxCollider* pCollider = static_cast<BoxCollider*>(pEntity->AddComponent(new BoxCollider(pEntity)));
	ASSERT_TRUE(rttr::type::get<BoxCollider>().get_property("Voxel Precise Collision").set_value(*pCollider, false));
	EXPECT_TRUE(pEntity->IsDestructible());
	w.m_pWorld->AddEntity(pEntity);
}

namespace
{
// Stands for the voxel model renderer: entities named "model" show a model with these bounds.
bool FakeModelBounds(const Entity& entity, AABB& bounds)
{
	if (entity.GetName() != "model")
		return false;
	bounds.m_Min = glm::vec3(-3.0f, 0.0f, -1.0f);
	bounds.m_Max = glm::vec3(3.0f, 5.0f, 1.0f);
	return true;
}

class AutoFit : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_Installed = BoxCollider::GetModelBoundsSource();
		BoxCollider::SetModelBoundsSource(&FakeModelBounds);
	}
	void TearDown() override { BoxCollider::SetModelBoundsSource(m_Installed); }

	BoxCollider::ModelBoundsSource m_Installed = nullptr;
};
} // namespace

TEST_F(AutoFit, FitsTheBoxToTheModelBounds)
{
	Entity entity(nullptr);
	entity.SetName("model");
	BoxCollider collider(&entity);
	collider.SetSize(glm::vec3(1.0f));
	ASSERT_TRUE(rttr::type::get<BoxCollider>().get_property("Auto Fit").set_value(collider, true));
	EXPECT_EQ(collider.m_vSize, glm::vec3(6.0f, 5.0f, 2.0f));
	EXPECT_EQ(collider.m_vHalfSize, glm::vec3(3.0f, 2.5f, 1.0f));
	EXPECT_FALSE(collider.IsAutoFitPending());
	EXPECT_FALSE(collider.GetAutoFit());

	// False changes nothing.
	collider.SetSize(glm::vec3(1.0f));
	collider.SetAutoFit(false);
	EXPECT_EQ(collider.m_vSize, glm::vec3(1.0f));
}

// The request waits while the entity shows no model, and is carried out when the collider starts.
TEST_F(AutoFit, WaitsForTheModelUntilTheColliderStarts)
{
	PhysicsTestWorld w(glm::uvec3(32));
	Entity* pEntity = w.AddBox("pending", glm::vec3(10, 10, 10), glm::vec3(1), false);
	BoxCollider* pCollider = ColliderOf(pEntity);
	pCollider->SetAutoFit(true);
	EXPECT_TRUE(pCollider->IsAutoFitPending());
	EXPECT_EQ(pCollider->m_vSize, glm::vec3(1.0f));

	pEntity->SetName("model"); // its model arrives with the rest of its components
	w.Frame();
	EXPECT_EQ(pCollider->m_vSize, glm::vec3(6.0f, 5.0f, 2.0f));
	EXPECT_FALSE(pCollider->IsAutoFitPending());
}

TEST_F(AutoFit, AnExplicitSizeSourceOrFalseSettlesAWaitingRequest)
{
	Entity entity(nullptr);
	BoxCollider collider(&entity);
	collider.SetAutoFit(true);
	ASSERT_TRUE(collider.IsAutoFitPending());
	VoxFrame frame;
	frame.m_Size = glm::vec3(4.0f, 8.0f, 2.0f);
	collider.FitToFrame(&frame);
	EXPECT_EQ(collider.m_vSize, glm::vec3(4.0f, 8.0f, 2.0f));
	EXPECT_FALSE(collider.IsAutoFitPending());

	collider.SetAutoFit(true);
	collider.SetAutoFit(false);
	EXPECT_FALSE(collider.IsAutoFitPending());
	entity.SetName("model");
	collider.Start();
	EXPECT_EQ(collider.m_vSize, glm::vec3(4.0f, 8.0f, 2.0f)) << "a cancelled request does not fit later";

	// Without any model renderer the request simply waits.
	BoxCollider::SetModelBoundsSource(nullptr);
	collider.SetAutoFit(true);
	collider.Start();
	EXPECT_TRUE(collider.IsAutoFitPending());
	EXPECT_EQ(collider.m_vSize, glm::vec3(4.0f, 8.0f, 2.0f));
}


// With the engine's model renderer the box takes the world bounds of the frame it shows.
TEST(AutoFitToVoxRenderer, FitsToTheShownFrameOrWaitsForOne)
{
	Entity entity(nullptr);
	BoxCollider collider(&entity);
	VoxRenderer* pRenderer = static_cast<VoxRenderer*>(entity.AddComponent(new VoxRenderer(&entity)));
	ASSERT_NE(pRenderer, nullptr);
	collider.SetAutoFit(true);
	EXPECT_TRUE(collider.IsAutoFitPending()) << "no frame shown yet";

	VoxFrame frame;
	frame.m_Size = glm::vec3(6.0f, 4.0f, 2.0f);
	pRenderer->m_pFrame = &frame;
	entity.GetTransform()->SetScale(glm::vec3(2.0f), false);
	entity.GetTransform()->UpdateMatrices();
	collider.Start();
	EXPECT_FALSE(collider.IsAutoFitPending());
	EXPECT_EQ(collider.m_vSize, glm::vec3(12.0f, 8.0f, 4.0f));
	pRenderer->m_pFrame = nullptr;
}
