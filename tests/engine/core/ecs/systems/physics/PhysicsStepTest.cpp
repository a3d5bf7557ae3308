/*
 * Checks what a physics step does to bodies, contacts and callbacks in small voxel worlds. Most
 * tests add boxes, call PreTick so that they take part, adjust bodies and colliders, and then call
 * FixedTick once per step they want to observe. Others run whole frames, or call StepUp and
 * SweepCollider directly to see one stage without the rest of the step. Results are read from
 * transforms, velocities and the world's shared log, where entities write their collision
 * callbacks in the order they arrive.
 */
#include "PhysicsTestWorld.h"

#include "core/ecs/systems/physics/DebrisParticle.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tes::test;

namespace
{
// Turns a wanted distance per step into a velocity for the direct sweep calls; the stepped tests
// take their time from the world's timer.
constexpr float kDt = 1.0f / 60.0f;
}

TEST(PhysicsStepTest, GravityAndTheHorizontalFactor)
{
	PhysicsTestWorld w(glm::uvec3(32));
	Entity* pFalling = w.AddBox("falling", glm::vec3(8, 20, 8), glm::vec3(1), true);
	Entity* pSliding = w.AddBox("sliding", glm::vec3(20, 20, 20), glm::vec3(1), true);
	w.m_pWorld->PreTick();
	// With gravity off, the horizontal factor is the only thing that changes this body's velocity.
	BodyOf(pSliding)->m_bGravityEnabled = false;
	BodyOf(pSliding)->m_Velocity = glm::vec3(10, 0, 0);
	w.m_pPhysics->FixedTick(w.m_Timer);
	const float fDt = static_cast<float>(w.m_Timer.GetElapsedSeconds());
	EXPECT_FLOAT_EQ(BodyOf(pFalling)->m_Velocity.y, -294.3f * fDt);
	// One step halves the horizontal speed from 10 to 5, and the position check below shows that
	// the body moves with the halved value.
	EXPECT_EQ(BodyOf(pSliding)->m_Velocity, glm::vec3(5, 0, 0));
	EXPECT_FLOAT_EQ(pSliding->GetTransform()->GetPosition().x, 20 + 5 * fDt);
}

TEST(PhysicsStepTest, ABodyFallsOntoABoxAndRests)
{
	PhysicsTestWorld w(glm::uvec3(32));
	w.AddBox("floor", glm::vec3(16, 5, 16), glm::vec3(10, 2, 10), false, true);
	Entity* pBody = w.AddBox("body", glm::vec3(16, 20, 16), glm::vec3(2), true);
	w.Frames(120);
	const glm::vec3 rest = pBody->GetTransform()->GetPosition();
	EXPECT_NEAR(rest.y, 7.0f, 1e-3f) << "box top 6 plus half the body";
	EXPECT_FLOAT_EQ(rest.x, 16.0f);
	// More frames after the landing would reveal a body that sinks, jitters or gathers falling
	// speed while it rests.
	w.Frames(30);
	EXPECT_NEAR(pBody->GetTransform()->GetPosition().y, 7.0f, 1e-3f);
	EXPECT_FLOAT_EQ(BodyOf(pBody)->m_Velocity.y, 0.0f);
	EXPECT_EQ(w.m_Log.front(), "body.Enter:floor");
	EXPECT_EQ(w.m_Log.back(), "body.Stay:floor") << "resting keeps the contact";
}

TEST(PhysicsStepTest, BoundsClampGroundsABodyAndStepUpClimbsOneCell)
{
	PhysicsTestWorld w(glm::uvec3(32));
	w.Fill(glm::uvec3(0), glm::uvec3(32, 1, 32));
	// The bottom starts at 0.2, inside the ground layer. The step must lift it to 1, which puts
	// the centre at 2.
	Entity* pBody = w.AddBox("body", glm::vec3(10, 1.2f, 10), glm::vec3(2), true);
	w.m_pWorld->PreTick();
	// With a step height the grounded flag survives while the layer below the footprint is solid.
	BodyOf(pBody)->m_uiStepHeight = 1;
	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_FLOAT_EQ(pBody->GetTransform()->GetPosition().y, 2.0f);
	EXPECT_TRUE(BodyOf(pBody)->m_bGrounded);
	EXPECT_EQ(BodyOf(pBody)->m_Velocity.y, 0.0f);

	// One solid cell under the footprint with room above: raised by exactly one.
	w.Cell(9, 1, 9).m_bActive = 1;
	// Called directly so that gravity and the clamp cannot alter the height. The footprint covers
	// x and z from 9 to 11, so the cell at (9, 1, 9) lies under its corner.
	w.m_pPhysics->StepUp(BodyOf(pBody));
	EXPECT_FLOAT_EQ(pBody->GetTransform()->GetPosition().y, 3.0f);
	// A cell stacked above it blocks that column; the body stays.
	pBody->GetTransform()->SetPosition(glm::vec3(10, 2, 10), false);
	w.Cell(9, 2, 9).m_bActive = 1;
	// The obstacle is now two cells high while the step height is 1.
	w.m_pPhysics->StepUp(BodyOf(pBody));
	EXPECT_FLOAT_EQ(pBody->GetTransform()->GetPosition().y, 2.0f);
}

TEST(PhysicsStepTest, EnterStayExitReachEntitiesAndListenersInOrder)
{
	PhysicsTestWorld w(glm::uvec3(32));
	Entity* pA = w.AddBox("a", glm::vec3(10, 10, 10), glm::vec3(2), true);
	Entity* pB = w.AddBox("b", glm::vec3(11, 10, 10), glm::vec3(2), true);
	w.m_pWorld->PreTick();
	for (Entity* e : {pA, pB})
	{
		BodyOf(e)->m_bGravityEnabled = false;
		ColliderOf(e)->m_bTrigger = true; // no push apart: the overlap stays until moved
	}
	// Collects what subscribers of a's collider hear, apart from the world's log of entity
	// callbacks, so the two routes can be checked separately.
	std::vector<std::string> heard;
	BoxCollider* pColliderA = ColliderOf(pA);
	pColliderA->m_OnCollisionEnter.Subscribe(&heard, [&](Collider* o, const Manifold&) { heard.push_back("enter:" + o->GetOwner()->GetName()); });
	pColliderA->m_OnCollisionStay.Subscribe(&heard, [&](Collider* o, const Manifold&) { heard.push_back("stay:" + o->GetOwner()->GetName()); });
	Manifold exitManifold;
	pColliderA->m_OnCollisionExit.Subscribe(&heard, [&](Collider* o, const Manifold& m) {
		heard.push_back("exit:" + o->GetOwner()->GetName());
		exitManifold = m;
	});

	w.m_pPhysics->FixedTick(w.m_Timer);
	// Each manifold has one of the two as its first collider, which is how both entities get a
	// callback from a single overlap.
	EXPECT_EQ(w.m_pPhysics->GetManifolds().size(), 2u) << "both orders of a dynamic pair";
	// Copied now because the contact is gone by the time the exit is checked. Moving b from 11 to
	// 11.5 cuts the overlap along x from 1 to 0.5, so an exit that carried the latest manifold
	// would not match this one.
	const Manifold first = pColliderA->m_Contacts.at(0).m_Manifold;
	pB->GetTransform()->SetPosition(glm::vec3(11.5f, 10, 10), false);
	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_EQ(pA->GetTransform()->GetPosition(), glm::vec3(10, 10, 10)) << "a trigger pair is never separated";
	pB->GetTransform()->SetPosition(glm::vec3(20, 10, 10), false);
	w.m_pPhysics->FixedTick(w.m_Timer);
	// A further step with the boxes apart shows that the exit is reported once and not repeated.
	w.m_pPhysics->FixedTick(w.m_Timer);

	EXPECT_EQ(w.m_Log, (std::vector<std::string>{"a.Enter:b", "b.Enter:a", "a.Stay:b", "b.Stay:a", "a.Exit:b", "b.Exit:a"}));
	EXPECT_EQ(heard, (std::vector<std::string>{"enter:b", "stay:b", "exit:b"}));
	EXPECT_EQ(exitManifold.m_fPenetration, first.m_fPenetration) << "exit carries the manifold of the contact's start";
	EXPECT_TRUE(pColliderA->m_Contacts.empty());
}

TEST(PhysicsStepTest, AStaticColliderIsNeverColliderAAndADestroyedPartnerLeavesNoContact)
{
	PhysicsTestWorld w(glm::uvec3(32));
	Entity* pWall = w.AddBox("wall", glm::vec3(10, 10, 10), glm::vec3(4), false, true);
	// The box spans z = 11 to 13 and the wall 8 to 12, so they overlap from the start. Only the
	// box reports the contact, as the static wall never takes the first place in a pair.
	Entity* pBox = w.AddBox("box", glm::vec3(10, 10, 12), glm::vec3(2), false);
	w.m_pWorld->PreTick();
	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_EQ(w.m_Log, (std::vector<std::string>{"box.Enter:wall"}));
	pWall->Destroy();
	// Stepped straight after Destroy, so the box still holds a contact with the wall when the step
	// begins and has to drop it silently.
	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_EQ(w.m_Log.size(), 1u) << "no exit naming a collider that is gone";
	EXPECT_TRUE(ColliderOf(pBox)->m_Contacts.empty());
}

TEST(PhysicsStepTest, AFastColliderStopsShortOfAThinBox)
{
	PhysicsTestWorld w(glm::uvec3(64));
	w.AddBox("wall", glm::vec3(30, 10, 10), glm::vec3(0.5f, 8, 8), false, true);
	Entity* pShot = w.AddBox("shot", glm::vec3(10, 10, 10), glm::vec3(1), true);
	w.m_pWorld->PreTick();
	ColliderOf(pShot)->m_bContinuousCollision = true;
	BodyOf(pShot)->m_bGravityEnabled = false;
	// The wall is 19.25 ahead of the shot's face. Even with the horizontal speed halved the step
	// covers 25 units, so a check of the end position alone would miss the wall.
	BodyOf(pShot)->m_Velocity = glm::vec3(3000, 0, 0); // 50 units in one step, through the wall
	w.m_pPhysics->FixedTick(w.m_Timer);
	// Wall face at 29.75; the shot's face stops 0.1 short of it.
	EXPECT_NEAR(pShot->GetTransform()->GetPosition().x + 0.5f, 29.65f, 1e-3f);
	EXPECT_NEAR(BodyOf(pShot)->m_Velocity.x, 0.0f, 1e-3f);
	// The contact is reported although the shot stops 0.1 short and the boxes do not overlap.
	EXPECT_EQ(w.m_Log, (std::vector<std::string>{"shot.Enter:wall"}));
}

// Without a shared layer bit the sweep ignores the wall and the shot tunnels through.
TEST(PhysicsStepTest, TheSweepIgnoresCollidersOnOtherLayers)
{
	// A wide grid leaves room for the flight: 6000 / 60 is 100 units, which from x = 10 still ends
	// inside 128.
	PhysicsTestWorld other(glm::uvec3(128));
	other.AddBox("wall", glm::vec3(30, 10, 10), glm::vec3(0.5f, 8, 8), false, true);
	Entity* pGhost = other.AddBox("ghost", glm::vec3(10, 10, 10), glm::vec3(1), true);
	other.m_pWorld->PreTick();
	ColliderOf(pGhost)->m_bContinuousCollision = true;
	ColliderOf(pGhost)->m_uiLayerMask = 4;
	BodyOf(pGhost)->m_bGravityEnabled = false;
	BodyOf(pGhost)->m_Velocity = glm::vec3(6000, 0, 0);
	other.m_pPhysics->FixedTick(other.m_Timer);
	// The wall ends at 30.25 and the ghost's half size is 0.5, so a centre beyond 31 means it is
	// wholly past.
	EXPECT_GT(pGhost->GetTransform()->GetPosition().x, 31.0f);
}

TEST(PhysicsStepTest, SweepStartsAtFiveUnitsOfMotion)
{
	PhysicsTestWorld w(glm::uvec3(64));
	w.AddBox("wall", glm::vec3(15, 10, 10), glm::vec3(0.5f, 8, 8), false, true);
	Entity* pShot = w.AddBox("shot", glm::vec3(10, 10, 10), glm::vec3(1), true);
	w.m_pWorld->PreTick();
	// The gap to the wall is 14.75 - 10.5 = 4.25, so a motion of 4.9 would reach it. The sweep
	// declines because the motion is under 5, not because nothing is in the way.
	BodyOf(pShot)->m_Velocity = glm::vec3(4.9f / kDt, 0, 0);
	Manifold manifold;
	EXPECT_FALSE(w.m_pPhysics->SweepCollider(ColliderOf(pShot), manifold, kDt));
	BodyOf(pShot)->m_Velocity = glm::vec3(5.01f / kDt, 0, 0);
	EXPECT_TRUE(w.m_pPhysics->SweepCollider(ColliderOf(pShot), manifold, kDt));
	// For a sweep this field holds the distance the shot may still travel, here 4.15, and not a
	// depth of overlap.
	EXPECT_NEAR(manifold.m_fPenetration, 14.75f - 10.5f - 0.1f, 1e-3f) << "from the leading corners to the wall face";
}

TEST(PhysicsStepTest, ADynamicColliderTouchesSingleVoxelsOfAVoxelPreciseCollider)
{
	PhysicsTestWorld w(glm::uvec3(32));
	// A voxel-built wall: only the cells x = 10..11 are solid inside a wider static box.
	w.Fill(glm::uvec3(10, 2, 5), glm::uvec3(12, 10, 15));
	Entity* pWall = w.AddBox("wall", glm::vec3(10, 6, 10), glm::vec3(8, 8, 10), false, true);
	RecordingEntity* pBox = w.AddBox("box", glm::vec3(10.5f, 6, 10), glm::vec3(2), true);
	w.m_pWorld->PreTick();
	ColliderOf(pWall)->SetVoxelPreciseCollision(true);
	BodyOf(pBox)->m_bGravityEnabled = false;
	unsigned uiHeard = 0;
	// The handled flag is left untouched, so this listener only counts solid cells and the push
	// still takes place.
	ColliderOf(pBox)->m_OnVoxelCollision.Subscribe(&uiHeard, [&](Voxel** ppCells, unsigned uiCount, bool&) {
		for (unsigned i = 0; i < uiCount; ++i)
			uiHeard += ppCells[i] && ppCells[i]->m_bActive;
	});
	w.m_pPhysics->FixedTick(w.m_Timer);
	// The overlap box x 9.5..11.5, y 5..7, z 9..11 fetches 2 x 2 x 2 cells; the x = 10 half is solid.
	EXPECT_EQ(uiHeard, 4u);
	EXPECT_EQ(pBox->m_iVoxelCalls, 1);
	// The entity is given all fetched cells, empty ones included, so a callback has to test
	// m_bActive itself.
	EXPECT_EQ(pBox->m_uiVoxelCells, 8u);
	// Pushed out along x against the solid cells only (not the wall's box), floored to whole units.
	EXPECT_EQ(pBox->GetTransform()->GetPosition(), glm::vec3(9, 6, 10));
	EXPECT_EQ(BodyOf(pBox)->m_Velocity, glm::vec3(0)) << "velocities are not changed";

	// A listener that handles the contact leaves the box where it is.
	pBox->GetTransform()->SetPosition(glm::vec3(10.5f, 6, 10), false);
	// Here the entity's own callback claims the contact, while the subscriber above still leaves
	// the flag alone.
	pBox->m_bHandleVoxels = true;
	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_EQ(pBox->GetTransform()->GetPosition(), glm::vec3(10.5f, 6, 10));
}

namespace
{
// Builds a fresh world on each call, so no state carries over between runs. Eight bodies start
// apart, 1.7 along x at a size of 1.5, with x speeds from -10 to 11. They drop towards a floor box
// above a solid ground layer, and their final positions come back in the order they were added.
std::vector<glm::vec3> RunScene()
{
	PhysicsTestWorld w(glm::uvec3(48));
	w.Fill(glm::uvec3(0), glm::uvec3(48, 1, 48));
	w.AddBox("floor", glm::vec3(24, 6, 24), glm::vec3(12, 2, 12), false, true);
	std::vector<Entity*> bodies;
	for (int i = 0; i < 8; ++i)
		bodies.push_back(w.AddBox("b" + std::to_string(i), glm::vec3(18 + i * 1.7f, 12 + i * 2.3f, 20 + (i % 3) * 1.1f), glm::vec3(1.5f), true));
	w.m_pWorld->PreTick();
	for (size_t i = 0; i < bodies.size(); ++i)
		BodyOf(bodies[i])->m_Velocity = glm::vec3(static_cast<float>(i) * 3.0f - 10.0f, 0, 4.0f);
	w.Frames(200);
	std::vector<glm::vec3> result;
	for (Entity* e : bodies)
		result.push_back(e->GetTransform()->GetPosition());
	return result;
}
}

TEST(PhysicsStepTest, TheSameSceneSteppedTwiceIsBitIdentical)
{
	const std::vector<glm::vec3> first = RunScene();
	const std::vector<glm::vec3> second = RunScene();
	// The byte comparison reads first.size() elements from both vectors, so it must not run if the
	// lengths differ.
	ASSERT_EQ(first.size(), second.size());
	// Comparing bytes is stricter than comparing floats: even 0 against -0 would fail, so a change
	// in the order of the arithmetic can show up here.
	EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(glm::vec3)), 0);
}
