/*
 * Checks how a transform keeps its world values, local values and matrices in step through a chain
 * of parent, child and grandchild. Position changes mark the subtree dirty and leave the matrices
 * to the next PreTick, while rotation and scale changes rebuild the subtree at once. m_bDirty
 * means a rebuild is pending, and m_bChanged that one took place in the current frame. Because of
 * this difference, the order of setters and PreTick calls in a test matters.
 */
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

using namespace tes::test;

namespace
{
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float fTolerance = 1e-5f)
{
	EXPECT_NEAR(actual.x, expected.x, fTolerance);
	EXPECT_NEAR(actual.y, expected.y, fTolerance);
	EXPECT_NEAR(actual.z, expected.z, fTolerance);
}

class TransformTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The parent is added first so that it also comes first in the world's list, which the
		// test of a child rebuilt by its parent relies on.
		m_pParent = Spawn();
		m_pChild = Spawn();
		m_pGrandchild = Spawn();
		m_pChild->SetParent(m_pParent);
		m_pGrandchild->SetParent(m_pChild);
		m_pWorld->PreTick();
	}
	void TearDown() override
	{
		m_pWorld->Unload();
		delete m_pWorld;
	}
	Entity* Spawn()
	{
		Entity* pEntity = new Entity(m_pWorld);
		m_pWorld->AddEntity(pEntity);
		return pEntity;
	}
	Transform& Parent() { return *m_pParent->m_pTransform; }
	Transform& Child() { return *m_pChild->m_pTransform; }
	Transform& Grandchild() { return *m_pGrandchild->m_pTransform; }

	TestApplication m_App;
	World* m_pWorld = new World(&m_App);
	Entity* m_pParent = nullptr;
	Entity* m_pChild = nullptr;
	Entity* m_pGrandchild = nullptr;
};
} // namespace

TEST_F(TransformTest, StartsAtTheOriginWithTheZeroQuaternionActingAsIdentity)
{
	Transform& t = *Spawn()->m_pTransform;
	// All four components are zero, not w = 1. Matrix conversion and vector rotation add products
	// of the components to the input, so zeros leave it unchanged. Multiplying another quaternion
	// by it would give zero, however, so the first rotation needs separate treatment.
	EXPECT_EQ(t.m_Rotation, glm::quat(0.0f, 0.0f, 0.0f, 0.0f));
	EXPECT_TRUE(t.m_bDirty);
	EXPECT_TRUE(t.m_bChanged);
	t.UpdateMatrices();
	EXPECT_EQ(t.m_WorldMatrix, glm::mat4(1.0f));
	EXPECT_EQ(glm::eulerAngles(t.m_Rotation), glm::vec3(0.0f));
	EXPECT_EQ(t.m_Rotation * glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(TransformTest, LocalPositionFollowsParentPositionAndRotationButNotItsScale)
{
	Parent().SetPosition(glm::vec3(10.0f, 0.0f, 0.0f), false);
	Parent().SetEulerAngles(glm::vec3(0.0f, 90.0f, 0.0f), false);
	Parent().SetScale(glm::vec3(3.0f), false);
	Child().SetPosition(glm::vec3(1.0f, 0.0f, 0.0f), true);
	// The 90 degree turn takes the local (1, 0, 0) to (0, 0, -1), and adding the parent's position
	// gives (10, 0, -1). If the scale of 3 applied, z would be -3.
	ExpectNear(Child().m_Position, glm::vec3(10.0f, 0.0f, -1.0f));
	ExpectNear(Child().m_LocalPosition, glm::vec3(1.0f, 0.0f, 0.0f));
}

TEST_F(TransformTest, WorldPositionUnderAParentGoesThroughTheParentsInverseMatrix)
{
	Parent().SetPosition(glm::vec3(0.0f, 4.0f, 0.0f), false);
	// Scale is set after position because this setter rebuilds the matrix with both; the position
	// setter alone would leave the old matrix in place.
	Parent().SetScale(glm::vec3(2.0f), false); // rebuilds the parent's matrix
	Child().SetPosition(glm::vec3(2.0f, 4.0f, 6.0f), false);
	ExpectNear(Child().m_Position, glm::vec3(2.0f, 4.0f, 6.0f));
	// Subtracting the parent's (0, 4, 0) and dividing by its scale of 2 turns (2, 4, 6) into (1,
	// 0, 3).
	ExpectNear(Child().m_LocalPosition, glm::vec3(1.0f, 0.0f, 3.0f));
}

TEST_F(TransformTest, WorldScaleUnderAScaledParentGivesTheQuotientLocally)
{
	Parent().SetScale(glm::vec3(2.0f), false);
	Child().SetScale(glm::vec3(4.0f), false);
	ExpectNear(Child().m_LocalScale, glm::vec3(2.0f));
	ExpectNear(Child().m_Scale, glm::vec3(4.0f));
	Child().SetScale(glm::vec3(3.0f), true);
	// A local scale is multiplied by the parent's: 3 * 2 = 6.
	ExpectNear(Child().m_Scale, glm::vec3(6.0f));
}

TEST_F(TransformTest, EqualPositionReturnsEarlyUnlessTheParentIsDirty)
{
	Child().SetPosition(glm::vec3(1.0f), false);
	m_pWorld->PreTick();
	ASSERT_FALSE(Child().m_bDirty);
	Child().SetPosition(glm::vec3(1.0f), false);
	EXPECT_FALSE(Child().m_bDirty);
	EXPECT_FALSE(Grandchild().m_bDirty);

	// With a dirty parent an equal position may still lead to a different local one, so the early
	// return must not be taken.
	Parent().SetDirty(true);
	Child().SetPosition(glm::vec3(1.0f), false);
	EXPECT_TRUE(Child().m_bDirty);
}

TEST_F(TransformTest, PositionSettersOnAParentLeaveTheWholeSubtreeDirtyUntilRebuilt)
{
	using Setter = void (*)(Transform&);
	const Setter setters[] = {
		[](Transform& t) { t.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f), false); },
		[](Transform& t) { t.SetPosition(glm::vec3(4.0f, 5.0f, 6.0f), true); },
		[](Transform& t) { t.Translate(glm::vec3(0.0f, 1.0f, 0.0f)); },
	};
	for (Setter set : setters)
	{
		// Cleans the subtree before each setter, so that a flag left by the previous one cannot
		// pass for a new one.
		m_pWorld->PreTick();
		ASSERT_FALSE(Grandchild().m_bDirty);
		set(Parent());
		EXPECT_TRUE(Parent().m_bDirty);
		EXPECT_TRUE(Child().m_bDirty);
		EXPECT_TRUE(Grandchild().m_bDirty);
	}
	m_pWorld->PreTick();
	EXPECT_FALSE(Grandchild().m_bDirty);
	// The setters run in table order, so the parent ends at (4, 5, 6) plus (0, 1, 0). Child and
	// grandchild have no offset and share its position.
	ExpectNear(Grandchild().m_Position, glm::vec3(4.0f, 6.0f, 6.0f));
}

TEST_F(TransformTest, RotationAndScaleSettersOnAParentRebuildTheSubtreeAtOnce)
{
	m_pWorld->PreTick();
	Child().SetPosition(glm::vec3(1.0f, 0.0f, 0.0f), true);
	Grandchild().SetPosition(glm::vec3(1.0f, 0.0f, 0.0f), true);
	m_pWorld->PreTick();

	Parent().SetScale(glm::vec3(2.0f), false);
	EXPECT_FALSE(Grandchild().m_bDirty);
	ExpectNear(Grandchild().m_Scale, glm::vec3(2.0f));
	// The child moves to 1 * 2 = 2 and the grandchild to 2 + 1 * 2 = 4. A local position passed to
	// the setter ignores the parent's scale, but a rebuild applies it.
	ExpectNear(Grandchild().m_Position, glm::vec3(4.0f, 0.0f, 0.0f)); // through the matrices: scale applies

	Parent().Rotate(glm::vec3(0.0f, 90.0f, 0.0f), false);
	EXPECT_FALSE(Grandchild().m_bDirty);
	EXPECT_TRUE(Grandchild().m_bChanged);
}

TEST_F(TransformTest, TranslateAddsToBothPositionsAndNothingForAZeroDelta)
{
	Child().SetPosition(glm::vec3(1.0f, 0.0f, 0.0f), true);
	m_pWorld->PreTick();
	Child().Translate(glm::vec3(0.0f));
	// A zero delta returns without marking anything dirty.
	EXPECT_FALSE(Child().m_bDirty);
	Child().Translate(glm::vec3(0.0f, 2.0f, 0.0f));
	ExpectNear(Child().m_Position, glm::vec3(1.0f, 2.0f, 0.0f));
	ExpectNear(Child().m_LocalPosition, glm::vec3(1.0f, 2.0f, 0.0f));
	EXPECT_TRUE(Child().m_bDirty);
	// The grandchild's position is already up to date although its matrix is still waiting for a
	// rebuild.
	ExpectNear(Grandchild().m_Position, glm::vec3(1.0f, 2.0f, 0.0f));
}

TEST_F(TransformTest, FirstWorldAxisRotationOfANewTransformSetsBothRotations)
{
	Transform& t = *Spawn()->m_pTransform;
	t.Rotate(glm::vec3(0.0f, 90.0f, 0.0f), false);
	// The factor is pi / 180, since glm takes radians. The exact comparisons below hold because
	// the first rotation is stored as it is and not multiplied into the zero quaternion.
	const glm::quat expected(glm::vec3(0.0f, 90.0f * 0.017453292f, 0.0f));
	EXPECT_EQ(t.m_Rotation, expected);
	EXPECT_EQ(t.m_LocalRotation, expected);
	ExpectNear(t.m_Forward, glm::vec3(1.0f, 0.0f, 0.0f));

	// Further world-axis rotations compose on the left.
	t.Rotate(glm::vec3(0.0f, 90.0f, 0.0f), false);
	// Two quarter turns about Y take the forward direction from +Z through +X to -Z.
	ExpectNear(t.m_Forward, glm::vec3(0.0f, 0.0f, -1.0f));
}

TEST_F(TransformTest, LocalRotationLeavesTheWorldRotationMatrixAndDirections)
{
	Parent().SetRotation(glm::quat(glm::vec3(0.0f, 0.5f, 0.0f)), false);
	const glm::quat worldBefore = Child().m_Rotation;
	const glm::mat4 matrixBefore = Child().m_WorldMatrix;
	const glm::vec3 forwardBefore = Child().m_Forward;
	const glm::quat local(glm::vec3(0.3f, 0.0f, 0.0f));
	// Changes m_LocalRotation and nothing else that is visible: world rotation, matrix and forward
	// direction stay as they were. Rotate with a local turn differs, as it does move m_Forward.
	Child().SetRotation(local, true);
	EXPECT_EQ(Child().m_Rotation, worldBefore);
	EXPECT_EQ(Child().m_LocalRotation, local);
	for (int c = 0; c < 4; ++c)
		for (int r = 0; r < 4; ++r)
			EXPECT_NEAR(Child().m_WorldMatrix[c][r], matrixBefore[c][r], 1e-6f);
	EXPECT_EQ(Child().m_Forward, forwardBefore);
}

TEST_F(TransformTest, WorldMatrixIsTranslationTimesRotationTimesScale)
{
	Transform& t = *Spawn()->m_pTransform;
	const glm::quat q(glm::vec3(0.2f, 0.4f, 0.6f));
	t.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f), false);
	t.SetScale(glm::vec3(2.0f, 3.0f, 4.0f), false);
	t.SetRotation(q, false);
	// The factors apply from right to left, so a point is scaled, then rotated, then moved. The
	// setters above were called in another order, which has no influence on the result.
	const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)) * glm::mat4_cast(q) *
		glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 3.0f, 4.0f));
	for (int c = 0; c < 4; ++c)
		for (int r = 0; r < 4; ++r)
			EXPECT_NEAR(t.m_WorldMatrix[c][r], expected[c][r], 1e-5f);
}

TEST_F(TransformTest, ChangedFlagSaysWhetherTheTransformWasRebuiltThisFrame)
{
	// Clears the flag left by the rebuild in SetUp.
	m_pWorld->PreTick();
	EXPECT_FALSE(Child().m_bChanged);
	Child().SetPosition(glm::vec3(5.0f), false);
	EXPECT_FALSE(Child().m_bChanged); // the position setter leaves the rebuild to the next PreTick
	m_pWorld->PreTick();
	EXPECT_TRUE(Child().m_bChanged);
	m_pWorld->PreTick();
	EXPECT_FALSE(Child().m_bChanged);
	Child().SetScale(glm::vec3(2.0f), false);
	EXPECT_TRUE(Child().m_bChanged);
}

TEST_F(TransformTest, ChildRebuiltByItsParentEarlierInThePassStaysChanged)
{
	// The parent comes first in the world's list, so its PreTick rebuilds the child before the child's own.
	m_pWorld->PreTick();
	Parent().SetPosition(glm::vec3(0.0f, 3.0f, 0.0f), false);
	m_pWorld->PreTick();
	EXPECT_TRUE(Parent().m_bChanged);
	// The child is already clean when its own turn comes, and that turn must not clear the flag
	// its parent's rebuild set in the same pass.
	EXPECT_TRUE(Child().m_bChanged);
	EXPECT_TRUE(Grandchild().m_bChanged);
	m_pWorld->PreTick();
	EXPECT_FALSE(Grandchild().m_bChanged);
}

TEST_F(TransformTest, ALocalTurnOfATransformNeverRotatedStartsFromTheIdentity)
{
	Transform& t = *Spawn()->m_pTransform;
	t.Rotate(glm::vec3(0.0f, 90.0f, 0.0f), true);
	ExpectNear(t.m_Forward, glm::vec3(1.0f, 0.0f, 0.0f), 1e-5f);
	// The tolerance is wide because the Y angle comes from an arcsine, which magnifies rounding
	// errors close to 90 degrees.
	ExpectNear(t.GetLocalEulerAngles(), glm::vec3(0.0f, 90.0f, 0.0f), 0.05f);
}

TEST_F(TransformTest, EulerAnglesReadBackInCanonicalFormForTheSameRotation)
{
	Transform& t = *Spawn()->m_pTransform;
	t.SetEulerAngles(glm::vec3(0.0f, 120.0f, 0.0f), false);
	t.Rotate(glm::vec3(0.0f, 0.0f, 0.0001f), true); // refreshes the Euler fields from the quaternion
	const glm::vec3 readBack = t.GetEulerAngles();
	// The Y angle read from a quaternion stays within 90 degrees either way, so a turn of 120
	// comes back as about 60 with X and Z near 180. Compare rotations and not the angles
	// themselves.
	EXPECT_GT(std::abs(readBack.x), 90.0f);
	EXPECT_LE(std::abs(readBack.y), 90.0f);
	const glm::quat again(readBack * 0.017453292f);
	ExpectNear(again * glm::vec3(0.0f, 0.0f, 1.0f), t.m_Forward, 1e-3f);
}
