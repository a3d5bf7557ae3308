/*
 * Checks the camera's lens defaults, its projection after a resize, the mapping from world to
 * screen, and when its matrices are rebuilt. The fixture hands a camera to a world and runs one
 * PreTick, so the tests start with an active entity. OnResize derives the aspect ratio and
 * projection, and UpdateMatrices then combines the projection with the view taken from the
 * camera's transform.
 */
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace tes::test;

namespace
{
class CameraTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_pCamera = new Camera(m_pWorld);
		m_pWorld->AddEntity(m_pCamera);
		m_pWorld->PreTick();
	}
	void TearDown() override
	{
		m_pWorld->Unload();
		delete m_pWorld;
	}

	TestApplication m_App;
	World* m_pWorld = new World(&m_App);
	Camera* m_pCamera = nullptr;
};
} // namespace

TEST_F(CameraTest, StartsWithTheDefaultLens)
{
	EXPECT_FLOAT_EQ(m_pCamera->m_fFieldOfView, 60.0f);
	EXPECT_FLOAT_EQ(m_pCamera->m_fNearPlane, 0.1f);
	EXPECT_FLOAT_EQ(m_pCamera->m_fFarPlane, 10000.0f);
	EXPECT_FLOAT_EQ(m_pCamera->GetAspectRatio(), 1.7777778f);
	EXPECT_FALSE(m_pCamera->GetIsMainCamera());
}

TEST_F(CameraTest, ResizeSetsAspectAndHalfAngleAndDoublesTheFieldOfViewInPortrait)
{
	struct Case
	{
		float fWidth, fHeight, fAspect, fInvTanHalfFov;
	};
	// Landscape keeps the 60 degree field of view, so the factor is 1 / tan(30) = 1.7320508.
	// Portrait doubles it to 120 degrees, giving 1 / tan(60) = 0.57735.
	for (const Case& c : {Case{1280.0f, 720.0f, 1.7777778f, 1.7320508f}, Case{720.0f, 1280.0f, 0.5625f, 0.57735f}})
	{
		m_pCamera->m_bProjectionChanged = false;
		m_pCamera->OnResize(c.fWidth, c.fHeight, glm::vec2(0.0f));
		EXPECT_FLOAT_EQ(m_pCamera->GetAspectRatio(), c.fAspect);
		EXPECT_NEAR(m_pCamera->m_fInvTanHalfFov, c.fInvTanHalfFov, 1e-5f);
		EXPECT_NEAR(m_pCamera->m_Projection[1][1], c.fInvTanHalfFov, 1e-5f);
		// glm indexes column first, so this term copies +z into w: the camera looks along +Z.
		EXPECT_FLOAT_EQ(m_pCamera->m_Projection[2][3], 1.0f);
		EXPECT_TRUE(m_pCamera->m_bProjectionChanged);
	}
}

TEST_F(CameraTest, OrthographicCannotBeSwitchedOnAndAspectRatioOnlyStoresTheValue)
{
	m_pCamera->OnResize(1280.0f, 720.0f, glm::vec2(0.0f));
	const glm::mat4 projection = m_pCamera->m_Projection;
	m_pCamera->SetOrthographic(true);
	m_pCamera->SetAspectRatio(2.0f);
	EXPECT_FALSE(m_pCamera->GetOrthographic());
	EXPECT_FLOAT_EQ(m_pCamera->GetAspectRatio(), 2.0f);
	EXPECT_EQ(m_pCamera->m_Projection, projection);
	m_pCamera->OnResize(1280.0f, 720.0f, glm::vec2(0.0f));
	EXPECT_FLOAT_EQ(m_pCamera->GetAspectRatio(), 1.7777778f);
}

TEST_F(CameraTest, WorldToScreenMapsTheViewCentreToTheMiddlePixelAndBehindToOffScreen)
{
	m_pCamera->OnResize(1280.0f, 720.0f, glm::vec2(0.0f));
	m_pCamera->UpdateMatrices();
	const glm::vec2 windowSize(1280.0f, 720.0f);
	// A point on the view axis projects to (0, 0), which lands on half the window size.
	EXPECT_EQ(m_pCamera->WorldToScreen(glm::vec3(0.0f, 0.0f, 10.0f), windowSize), glm::vec2(640.0f, 360.0f));
	EXPECT_EQ(m_pCamera->WorldToScreen(glm::vec3(0.0f, 0.0f, -10.0f), windowSize), glm::vec2(FLT_MIN, FLT_MIN));
}

TEST_F(CameraTest, UpdateMatricesRebuildsOnlyAfterAChange)
{
	m_pCamera->Initialize();
	m_pCamera->m_bProjectionChanged = false;
	m_pWorld->PreTick();
	ASSERT_FALSE(m_pCamera->m_pTransform->m_bChanged);
	const glm::mat4 sentinel(3.0f);
	// A value no rebuild would produce, so finding it untouched shows that UpdateMatrices skipped
	// the work.
	m_pCamera->m_View = sentinel;
	m_pCamera->UpdateMatrices();
	EXPECT_EQ(m_pCamera->m_View, sentinel);

	// The position setter leaves m_bChanged unset until a rebuild, and no PreTick follows here, so
	// UpdateMatrices has to notice the pending move itself.
	m_pCamera->m_pTransform->SetPosition(glm::vec3(0.0f, 0.0f, -5.0f), false);
	m_pCamera->UpdateMatrices();
	EXPECT_NE(m_pCamera->m_View, sentinel);
	EXPECT_EQ(m_pCamera->m_Orientation, m_pCamera->m_pTransform->m_WorldMatrix);
	EXPECT_EQ(m_pCamera->m_ViewProjection, m_pCamera->m_Projection * m_pCamera->m_View);
}
