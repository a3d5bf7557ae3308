/*
 * Exercises VoxAnimator against a small world with in-memory model files, checking which VoxFrame
 * the sibling VoxRenderer ends up showing and how many references each model has. The fixture
 * builds one entity with a renderer and an animator and runs one frame, so the tests start from a
 * started animator that has found its renderer. From there most tests call StepAnimation directly
 * with a chosen time instead of running world frames. World frames are run where components must
 * start, become active or be deleted. Reference counts are compared throughout because the
 * animator's list, its file model and the renderer can each hold the same model.
 */
#include "VoxRendererTestWorld.h"

#include "core/ecs/systems/AudioPlaylist.h"
#include "core/ecs/systems/AudioSource.h"

#include <rttr/type>

using namespace voxtest;

class VoxAnimatorTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Both animations have three frames, so an index wraps from 2 to 0, and each frame has a
		// different voxel.
		w.AddVoxFile("walk.anim.vox", {{{0, 0, 0, 1}}, {{1, 0, 0, 1}}, {{2, 0, 0, 1}}});
		w.AddVoxFile("attack.anim.vox", {{{0, 0, 0, 2}}, {{0, 1, 0, 2}}, {{0, 2, 0, 2}}});
		// The sound list is split at semicolons by frame: frame 0 gets hit.ogg, frame 1 nothing
		// and frame 2 swing.ogg.
		w.m_App.m_Files.AddFile("attack.anim.vox.cfg", std::string("hit.ogg;;swing.ogg;"));
		w.m_Audio.m_Existing = {"hit.ogg", "swing.ogg"};
		m_pEntity = new Entity(w.m_pWorld.get());
		w.m_pWorld->AddEntity(m_pEntity);
		m_pRenderer = m_pEntity->AddComponent<VoxRenderer>();
		m_pAnimator = m_pEntity->AddComponent<VoxAnimator>();
		w.Frame(); // active, initialized and started
		ASSERT_EQ(m_pAnimator->m_pRenderer, m_pRenderer);
	}

	// Looks the frame up in the resource manager's map directly, without GetVoxModel, so that
	// asking for an expected frame does not add a reference and upset the RefCount checks. The
	// model must already be loaded, because at() throws for an unknown path.
	VoxFrame* Frame(const std::string& sPath, size_t uiFrame)
	{
		return &w.m_App.GetResourceManager().m_VoxModels.at(sPath)->m_Frames[uiFrame];
	}

	VoxWorld w;
	Entity* m_pEntity = nullptr;
	VoxRenderer* m_pRenderer = nullptr;
	VoxAnimator* m_pAnimator = nullptr;
};

TEST_F(VoxAnimatorTest, SelectingAnAnimationShowsItsFirstFrame)
{
	m_pAnimator->SetAnimations({"walk.anim.vox", "attack.anim.vox"});
	EXPECT_EQ(m_pAnimator->m_Animations.size(), 2u);
	EXPECT_EQ(m_pRenderer->m_pFrame, Frame("walk.anim.vox", 0));
	EXPECT_EQ(m_pAnimator->FindAnimation("attack.anim.vox"), 1u);
	EXPECT_EQ(m_pAnimator->FindAnimation("run.anim.vox"), VoxAnimator::kNoAnimation);

	m_pAnimator->SetAnimation("attack.anim.vox");
	EXPECT_EQ(m_pAnimator->m_uiAnimationIndex, 1u);
	EXPECT_EQ(m_pRenderer->m_pFrame, Frame("attack.anim.vox", 0));
	// Selecting the animation already playing restarts it.
	m_pAnimator->StepAnimation(0.15f);
	// At the default 10 frames per second, 0.15 s is 1.5 frames: one frame forward, with half a
	// frame left over.
	EXPECT_EQ(m_pAnimator->m_uiCurrentFrame, 1u);
	m_pAnimator->SetAnimation("attack.anim.vox");
	EXPECT_EQ(m_pAnimator->m_uiCurrentFrame, 0u);
	EXPECT_EQ(m_pRenderer->m_pFrame, Frame("attack.anim.vox", 0));

	// A path not in the list shows nothing; stepping then does nothing.
	m_pAnimator->SetAnimation("run.anim.vox");
	EXPECT_EQ(m_pRenderer->m_pFrame, nullptr);
	m_pAnimator->StepAnimation(1.0f);
	EXPECT_EQ(m_pRenderer->m_pFrame, nullptr);
	// The renderer holds the animation's model only while it shows it.
	EXPECT_EQ(w.RefCount("attack.anim.vox"), 1);
}

TEST_F(VoxAnimatorTest, FramesStepAtTheirRateAndSpeed)
{
	m_pAnimator->SetAnimations({"walk.anim.vox"});
	// The rows run in order on the same animator, and each starts from the frame and fraction the
	// previous one left, so they cannot be reordered or tested singly. The time t is the old
	// fraction plus rate * speed * delta; its whole part advances the frame modulo 3 and the rest
	// is kept. In the last row t = 0.5 + 31 = 31.5, and from frame 1 that gives (1 + 31) % 3 = 2.
	struct Step
	{
		uint32_t uiFps;
		float fSpeed, fDeltaTime;
		uint32_t uiFrame;
		float fFraction;
	} steps[] = {
		{10, 1.0f, 0.25f, 2, 0.5f},  // t = 2.5: two frames, half a frame kept
		{10, 1.0f, 0.05f, 0, 0.0f},  // t = 1.0: one more, wrapping past the last frame
		{0, 1.0f, 1.0f, 0, 0.0f},    // 0 frames per second stops
		{10, 2.0f, 0.05f, 1, 0.0f},  // double speed
		{10, 0.5f, 0.1f, 1, 0.5f},   // half speed: half a frame
		{10, 1.0f, 3.1f, 2, 0.5f},   // t = 31.5: thirty-one frames, ten times around
	};
	for (const Step& s : steps)
	{
		m_pAnimator->m_uiFramesPerSecond = s.uiFps;
		m_pAnimator->m_fSpeed = s.fSpeed;
		m_pAnimator->StepAnimation(s.fDeltaTime);
		EXPECT_EQ(m_pAnimator->m_uiCurrentFrame, s.uiFrame) << s.uiFps << " " << s.fSpeed << " " << s.fDeltaTime;
		EXPECT_NEAR(m_pAnimator->m_fFrameTime, s.fFraction, 1e-4f);
		EXPECT_EQ(m_pRenderer->m_pFrame, Frame("walk.anim.vox", s.uiFrame));
	}

	// "Current Frame" written from outside shows at the next step, which advances from it.
	m_pAnimator->m_fFrameTime = 0.0f;
	ASSERT_TRUE(rttr::type::get<VoxAnimator>().get_property("Current Frame").set_value(*m_pAnimator, 0u));
	// Writing the property changes only the index; the renderer keeps frame 2 until a step runs.
	EXPECT_EQ(m_pRenderer->m_pFrame, Frame("walk.anim.vox", 2));
	m_pAnimator->m_fSpeed = 1.0f;
	m_pAnimator->StepAnimation(0.1f);
	EXPECT_EQ(m_pRenderer->m_pFrame, Frame("walk.anim.vox", 1));

	// A disabled animator does not step.
	m_pAnimator->m_bEnabled = false;
	m_pAnimator->StepAnimation(0.1f);
	EXPECT_EQ(m_pAnimator->m_uiCurrentFrame, 1u);
}

TEST_F(VoxAnimatorTest, RemovingKeepsTheOtherIndicesAndGivesModelsBack)
{
	w.AddVoxFile("idle.anim.vox", {{{0, 0, 0, 3}}});
	m_pAnimator->SetAnimations({"walk.anim.vox", "attack.anim.vox", "idle.anim.vox"});
	m_pAnimator->SetAnimationIndex(2);
	// An entry in the middle is blanked, not erased, so that index 2 still means the idle
	// animation.
	m_pAnimator->RemoveAnimation(1);
	EXPECT_EQ(m_pAnimator->m_Animations.size(), 3u);
	EXPECT_EQ(m_pAnimator->m_Animations[1], nullptr);
	EXPECT_EQ(m_pAnimator->m_AnimationPaths[1], "");
	EXPECT_EQ(w.RefCount("attack.anim.vox"), 0);
	EXPECT_EQ(m_pAnimator->FindAnimation("idle.anim.vox"), 2u);
	EXPECT_FALSE(m_pAnimator->IsAnimationValid(1));
	// The last entry really goes, shrinking the list from 3 to 2; the blank at index 1 stays.
	m_pAnimator->RemoveAnimation(2);
	EXPECT_EQ(m_pAnimator->m_Animations.size(), 2u);

	// Setting an entry: past the end nothing, at the end appended, an empty path blanks it.
	m_pAnimator->SetAnimationPath("idle.anim.vox", 5);
	EXPECT_EQ(m_pAnimator->m_Animations.size(), 2u);
	m_pAnimator->SetAnimationPath("idle.anim.vox", 2);
	EXPECT_EQ(m_pAnimator->FindAnimation("idle.anim.vox"), 2u);
	// The appended animation is on show without another call to select it.
	EXPECT_EQ(m_pRenderer->m_pFrame, Frame("idle.anim.vox", 0));
	m_pAnimator->SetAnimationPath("", 0);
	EXPECT_FALSE(m_pAnimator->IsAnimationValid(0));
	EXPECT_EQ(w.RefCount("walk.anim.vox"), 0);

	m_pEntity->RemoveComponent(m_pAnimator);
	// Removal is completed by the world's frame, so the count is read only after it.
	w.Frame();
	EXPECT_EQ(w.RefCount("idle.anim.vox"), 1); // only the renderer's, for the frame it shows
}

TEST_F(VoxAnimatorTest, FrameSoundsPlayAsTheirFramesAreShown)
{
	m_pAnimator->SetAnimations({"walk.anim.vox", "attack.anim.vox"});
	m_pAnimator->SetAnimation("attack.anim.vox");
	// SetUp adds neither of these components; they are on the animator once an animation with
	// sounds has been set.
	ASSERT_NE(m_pAnimator->m_pAudioPlaylist, nullptr);
	ASSERT_NE(m_pAnimator->m_pAudioSource, nullptr);
	EXPECT_TRUE(m_pAnimator->m_bHasFrameSounds);
	w.Frame(); // the added source and playlist become active
	AudioPlaylist* pPlaylist = m_pAnimator->m_pAudioPlaylist;
	// Entry i belongs to frame i. The silent frame keeps a null entry so that later sounds stay
	// aligned, and the trailing semicolon adds no fourth one.
	ASSERT_EQ(pPlaylist->m_Entries.size(), 3u);
	EXPECT_EQ(pPlaylist->m_Entries[0]->m_sPath, "hit.ogg");
	EXPECT_EQ(pPlaylist->m_Entries[1], nullptr);
	EXPECT_EQ(pPlaylist->m_Entries[2]->m_sPath, "swing.ogg");

	m_pAnimator->m_uiFramesPerSecond = 10;
	for (int i = 0; i < 3; ++i)
		m_pAnimator->StepAnimation(0.1f); // frames 1, 2, 0
	// Frame 1 is silent, frame 2 plays swing.ogg and the wrap to frame 0 plays hit.ogg. Exactly
	// two sounds also means that selecting the animation did not play the one of frame 0.
	EXPECT_EQ(w.m_Audio.m_Played, (std::vector<std::string>{"swing.ogg", "hit.ogg"}));

	// An animation without sounds empties the list, since another animation has them.
	m_pAnimator->SetAnimation("walk.anim.vox");
	for (FMODSoundReference* pEntry : pPlaylist->m_Entries)
		EXPECT_EQ(pEntry, nullptr);
	w.m_Audio.m_Played.clear();
	for (int i = 0; i < 3; ++i)
		m_pAnimator->StepAnimation(0.1f);
	EXPECT_TRUE(w.m_Audio.m_Played.empty());
}

TEST_F(VoxAnimatorTest, StartLoadsTheFileModelAfreshAndShowsFrameZero)
{
	// A second entity is needed because the fixture's animator has already started, and this test
	// sets the file and the list before that happens.
	Entity* pEntity = new Entity(w.m_pWorld.get());
	w.m_pWorld->AddEntity(pEntity);
	VoxRenderer* pRenderer = pEntity->AddComponent<VoxRenderer>();
	VoxAnimator* pAnimator = pEntity->AddComponent<VoxAnimator>();
	pAnimator->SetFile("walk.anim.vox");
	pAnimator->SetAnimations({"attack.anim.vox"});
	EXPECT_EQ(pAnimator->GetFile(), "walk.anim.vox");
	EXPECT_EQ(w.RefCount("walk.anim.vox"), 1); // held, not shown
	EXPECT_EQ(pRenderer->m_pFrame, nullptr);  // no renderer cached before initialization
	w.Frame();
	// Still one reference: loading the file again at start must not leave the earlier one behind.
	EXPECT_EQ(w.RefCount("walk.anim.vox"), 1);
	// The selected animation wins over the file model when both are set.
	EXPECT_EQ(pRenderer->m_pFrame, Frame("attack.anim.vox", 0));
	// Clearing the file also blanks the renderer, even though it was showing a frame of another
	// model.
	pAnimator->SetFile("");
	EXPECT_EQ(w.RefCount("walk.anim.vox"), 0);
	EXPECT_EQ(pRenderer->m_pFrame, nullptr);
}

TEST_F(VoxAnimatorTest, APlaylistOrRendererRemovedFromTheEntityIsForgotten)
{
	m_pAnimator->SetAnimations({"attack.anim.vox"});
	w.Frame();
	ASSERT_NE(m_pAnimator->m_pAudioPlaylist, nullptr);
	// The animator caches pointers to its sibling components. Once the next frame has deleted one,
	// the animator must drop its pointer before using it again.
	m_pEntity->RemoveComponent(m_pAnimator->m_pAudioPlaylist);
	w.Frame(); // deleted
	m_pAnimator->StepAnimation(0.1f);
	EXPECT_EQ(m_pAnimator->m_pAudioPlaylist, nullptr);
	m_pEntity->RemoveComponent(m_pRenderer);
	w.Frame();
	m_pAnimator->StepAnimation(0.1f);
	// Selecting an animation without a renderer must be harmless, with the cached pointer staying
	// null.
	m_pAnimator->SetAnimation("attack.anim.vox");
	EXPECT_EQ(m_pAnimator->m_pRenderer, nullptr);
}

TEST_F(VoxAnimatorTest, ReflectionCreatesItAndItsDestructorGivesEverythingBack)
{
	const rttr::type type = rttr::type::get_by_name("VoxAnimator");
	ASSERT_TRUE(type.is_valid());
	// This entity is not added to the world, and the component is made through its reflected
	// constructor instead of AddComponent, so the test deletes both itself, the component first.
	Entity* pOther = new Entity(w.m_pWorld.get());
	rttr::variant created = type.create({pOther});
	ASSERT_TRUE(created.is_type<VoxAnimator*>());
	VoxAnimator* pMade = created.get_value<VoxAnimator*>();
	EXPECT_EQ(pMade->m_uiFramesPerSecond, 10u);
	EXPECT_FLOAT_EQ(pMade->m_fSpeed, 1.0f);

	ASSERT_TRUE(type.get_property("Test animations").set_value(*pMade, std::vector<std::string>{"walk.anim.vox", "attack.anim.vox"}));
	ASSERT_TRUE(type.get_property("Current Animation Index").set_value(*pMade, 1u));
	EXPECT_EQ(pMade->m_uiAnimationIndex, 1u);
	ASSERT_TRUE(type.get_property("File").set_value(*pMade, std::string("walk.anim.vox")));
	EXPECT_EQ(type.get_property("File").get_value(*pMade).to_string(), "walk.anim.vox");
	// Two holders for the walk model, the list and the file; the attack model is only in the list,
	// and this entity has no renderer to add another reference.
	EXPECT_EQ(w.RefCount("walk.anim.vox"), 2);
	EXPECT_EQ(w.RefCount("attack.anim.vox"), 1);
	EXPECT_EQ(type.get_property("Test animations").get_value(*pMade).get_value<std::vector<std::string>>().size(), 2u);
	delete pMade;
	delete pOther;
	EXPECT_EQ(w.RefCount("walk.anim.vox"), 0);
	EXPECT_EQ(w.RefCount("attack.anim.vox"), 0);
}
