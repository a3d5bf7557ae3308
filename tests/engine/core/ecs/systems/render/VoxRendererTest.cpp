/*
 * Checks how VoxRenderer chooses the frame it shows, through a file path, a model or a frame
 * pointer, and how each route moves model references and raises the change notification. Taking a
 * model from the resource manager adds a reference, which SetModel takes over, whereas SetFrame
 * adds its own when asked and the model differs. The fixture counts notifications in m_iChanged,
 * so tests can tell a real change from a repeated one. World bounds, the refusal while an animator
 * is enabled, and the reflected properties are covered as well.
 */
#include "VoxRendererTestWorld.h"


#include <rttr/type>

using namespace voxtest;

class VoxRendererTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		w.AddVoxFile("a.vox", {{{0, 0, 0, 1}, {1, 0, 0, 2}}});
		w.AddVoxFile("b.vox", {{{0, 0, 0, 3}}});
		w.AddVoxFile("walk.anim.vox", {{{0, 0, 0, 1}}, {{1, 1, 1, 2}}, {{2, 2, 2, 3}}});
		m_pEntity = new Entity(w.m_pWorld.get());
		w.m_pWorld->AddEntity(m_pEntity);
		// No world frame runs in this SetUp, so the tests use the renderer before it has been
		// started.
		m_pRenderer = m_pEntity->AddComponent<VoxRenderer>();
		m_pRenderer->m_OnModelChanged.Subscribe(this, [this](VoxRenderer*) { ++m_iChanged; });
	}

	VoxWorld w;
	Entity* m_pEntity = nullptr;
	VoxRenderer* m_pRenderer = nullptr;
	int m_iChanged = 0;
};

TEST_F(VoxRendererTest, SetFileShowsTheModelAndHoldsOneReference)
{
	m_pRenderer->SetFile("a.vox");
	ASSERT_NE(m_pRenderer->m_pFrame, nullptr);
	EXPECT_EQ(m_pRenderer->GetModel()->m_sPath, "a.vox");
	EXPECT_EQ(m_pRenderer->m_pFrame, &m_pRenderer->GetModel()->m_Frames[0]);
	EXPECT_EQ(w.RefCount("a.vox"), 1);
	EXPECT_TRUE(m_pRenderer->m_bModelChanged);
	EXPECT_EQ(m_iChanged, 1);

	// The same path again: no reload, no change.
	m_pRenderer->m_bModelChanged = false;
	// The file double records the paths it opens, so an unchanged count shows that the second
	// SetFile did not touch the file.
	const size_t uiOpened = w.m_App.m_Files.m_OpenedPaths.size();
	m_pRenderer->SetFile("a.vox");
	EXPECT_FALSE(m_pRenderer->m_bModelChanged);
	EXPECT_EQ(w.m_App.m_Files.m_OpenedPaths.size(), uiOpened);
	EXPECT_EQ(m_iChanged, 1);

	// Another model gives the first back; an empty path shows nothing.
	m_pRenderer->SetFile("b.vox");
	EXPECT_EQ(w.RefCount("a.vox"), 0);
	EXPECT_EQ(w.RefCount("b.vox"), 1);
	m_pRenderer->SetFile("");
	EXPECT_EQ(m_pRenderer->m_pFrame, nullptr);
	EXPECT_EQ(m_pRenderer->m_sFile, "");
	EXPECT_EQ(w.RefCount("b.vox"), 0);
}

TEST_F(VoxRendererTest, FrameChangesWithinAModelKeepItsReference)
{
	VoxModel* pWalk = w.m_App.GetResourceManager().GetVoxModel("walk.anim.vox");
	ASSERT_EQ(pWalk->m_Frames.size(), 3u);
	// GetVoxModel has already counted one reference and SetModel takes it over, so the count is 1
	// and not 2.
	m_pRenderer->SetModel(pWalk);
	EXPECT_EQ(w.RefCount("walk.anim.vox"), 1);
	// True asks for a reference to be taken, but the renderer already holds this model, so
	// changing frames adds none.
	m_pRenderer->SetFrame(&pWalk->m_Frames[2], true);
	EXPECT_EQ(w.RefCount("walk.anim.vox"), 1);
	// One notification came from SetModel and one from SetFrame: a new frame of the same model
	// counts as a change.
	EXPECT_EQ(m_iChanged, 2);

	// The frame already shown: no broadcast, the flag untouched.
	m_pRenderer->m_bModelChanged = false;
	m_pRenderer->SetFrame(&pWalk->m_Frames[2], true);
	EXPECT_EQ(m_iChanged, 2);
	EXPECT_FALSE(m_pRenderer->m_bModelChanged);

	// Another model's frame with a reference taken: one more for it, one back for the old.
	VoxModel* pB = w.m_App.GetResourceManager().GetVoxModel("b.vox");
	m_pRenderer->SetFrame(&pB->m_Frames[0], true);
	// One reference is the caller's from GetVoxModel and the other was taken by SetFrame, so the
	// caller still has to give its own back.
	EXPECT_EQ(w.RefCount("b.vox"), 2);
	EXPECT_EQ(w.RefCount("walk.anim.vox"), 0);
	EXPECT_EQ(m_pRenderer->m_sFile, "b.vox");
	pB->GiveBack();
	EXPECT_EQ(w.RefCount("b.vox"), 1);

	// Showing the model already shown does not keep the caller's second reference.
	m_pRenderer->SetModel(w.m_App.GetResourceManager().GetVoxModel("b.vox"));
	EXPECT_EQ(w.RefCount("b.vox"), 1);
}

TEST_F(VoxRendererTest, AModelThatFailedToLoadShowsNothingAndIsNotKept)
{
	m_pRenderer->SetFile("missing.vox");
	EXPECT_EQ(m_pRenderer->m_pFrame, nullptr);
	EXPECT_EQ(w.RefCount("missing.vox"), 0);
	EXPECT_FALSE(w.m_App.Warnings("ResourceManager").empty());
}

TEST_F(VoxRendererTest, AVisibleAnimatorRefusesSetModel)
{
	m_pRenderer->SetFile("a.vox");
	VoxAnimator* pAnimator = m_pEntity->AddComponent<VoxAnimator>();
	VoxModel* pB = w.m_App.GetResourceManager().GetVoxModel("b.vox");
	// The caller hands its reference over with this call, so a refusal has to release it or the
	// model would stay counted with nobody holding it.
	m_pRenderer->SetModel(pB);
	EXPECT_EQ(m_pRenderer->GetModel()->m_sPath, "a.vox");
	EXPECT_EQ(w.RefCount("b.vox"), 0); // the refused reference went back
	const std::vector<std::string> warnings = w.m_App.Warnings("VoxRenderer");
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_EQ(warnings[0], "Model not set because the entity has an animator component");

	// A disabled animator does not stand in the way.
	pAnimator->m_bEnabled = false;
	m_pRenderer->SetModel(w.m_App.GetResourceManager().GetVoxModel("b.vox"));
	EXPECT_EQ(m_pRenderer->GetModel()->m_sPath, "b.vox");
}

TEST_F(VoxRendererTest, WorldBoundsAreTheFrameBoxAroundTheEntity)
{
	// Without a frame the bounds collapse to a point, here the origin, where the entity still
	// stands.
	EXPECT_EQ(m_pRenderer->GetWorldBounds().m_Min, glm::vec3(0.0f));
	EXPECT_EQ(m_pRenderer->GetWorldBounds().m_Max, glm::vec3(0.0f));
	VoxModel* pBox = w.MakeBox(glm::uvec3(4), 0xff0000ff);
	// The frame is assigned directly, which skips SetFrame and its reference counting.
	m_pRenderer->m_pFrame = &pBox->m_Frames[0];
	m_pRenderer->m_pTransform->SetPosition(glm::vec3(-10.0f), false);
	m_pRenderer->m_pTransform->UpdateMatrices();
	AABB bounds = m_pRenderer->GetWorldBounds();
	// The 4-voxel box is centred on the entity, so it reaches 2 units either way from -10, giving
	// -12 to -8.
	EXPECT_EQ(bounds.m_Min, glm::vec3(-12.0f));
	EXPECT_EQ(bounds.m_Max, glm::vec3(-8.0f));

	// Scaling x by 2 makes the box 8 x 4 x 4, and the quarter turn about y swaps x and z, so the
	// world box measures 4 along x and 8 along z. The tolerance absorbs rounding in the rotation.
	m_pRenderer->m_pTransform->SetScale(glm::vec3(2.0f, 1.0f, 1.0f), false);
	m_pRenderer->m_pTransform->SetEulerAngles(glm::vec3(0.0f, 90.0f, 0.0f), false);
	m_pRenderer->m_pTransform->UpdateMatrices();
	bounds = m_pRenderer->GetWorldBounds();
	EXPECT_NEAR(bounds.GetSize().x, 4.0f, 1e-4f);
	EXPECT_NEAR(bounds.GetSize().z, 8.0f, 1e-4f);
	// No reference was taken for this frame, so it is cleared before the renderer is destroyed,
	// whose destructor gives back the model it shows.
	m_pRenderer->m_pFrame = nullptr;
}

TEST_F(VoxRendererTest, ReflectionCreatesItAndSetsItsProperties)
{
	const rttr::type type = rttr::type::get_by_name("VoxRenderer");
	ASSERT_TRUE(type.is_valid());
	rttr::variant created = type.create({static_cast<Entity*>(m_pEntity)});
	ASSERT_TRUE(created.is_type<VoxRenderer*>());
	VoxRenderer* pMade = created.get_value<VoxRenderer*>();

	struct Case
	{
		// Angles are stored modulo 360: 450 becomes 90, a full turn becomes 0 and 45 stays as it
		// is.
		unsigned int uiSet, uiStored;
	} cases[] = {{450, 90}, {360, 0}, {45, 45}};
	for (const Case& c : cases)
	{
		ASSERT_TRUE(type.get_property("Limit Rotation Angle").set_value(*pMade, c.uiSet));
		EXPECT_EQ(pMade->m_uiLimitRotationAngle, c.uiStored);
	}
	ASSERT_TRUE(type.get_property("Round on Axis").set_value(*pMade, true));
	EXPECT_TRUE(pMade->m_bRoundOnAxis);
	ASSERT_TRUE(type.get_property("File").set_value(*pMade, std::string("a.vox")));
	EXPECT_NE(pMade->m_pFrame, nullptr);
	EXPECT_EQ(type.get_property("File").get_value(*pMade).to_string(), "a.vox");
	// The instance was created through reflection and not by AddComponent, so the test deletes it,
	// and doing so must release the model.
	delete pMade;
	EXPECT_EQ(w.RefCount("a.vox"), 0);

	std::vector<std::string> names;
	for (const rttr::property& property : type.get_properties())
		names.push_back(property.get_name().to_string());
	// Only the last three names are compared, since any inherited properties are listed first. The
	// order matters too: registering a new property on VoxRenderer, or reordering these, changes
	// the result.
	const std::vector<std::string> own(names.end() - 3, names.end());
	EXPECT_EQ(own, (std::vector<std::string>{"File", "Round on Axis", "Limit Rotation Angle"}));
}
