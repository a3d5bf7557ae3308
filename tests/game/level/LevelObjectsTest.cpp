// The level's triggers and prefabs, one table of cases: each case opens a fixture world holding the object (ID 50),
// touches it as the players and monsters would and checks what it did.
#include "level/DoorPrefab.h"
#include "level/LevelPrefabs.h"
#include "level/LevelTriggers.h"

#include "game/GameHarness.h"
#include "game/Toucher.h"
#include "game/WorldJson.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "general/FlashBehavior.h"
#include "humanoids/enemies/Monster.h"
#include "spawners/Spawner.h"

#include <gtest/gtest.h>

#include <functional>

using tes::test::GameHarness;
using tes::test::Toucher;
namespace json = tes::test::json;

namespace
{
// Each case pairs the JSON of one entity with a check function, and the single parameterized test
// at the end runs them all the same way. It writes the models, opens a fresh world around the
// entity, runs a frame so that its components start, and passes the scene to the check. The checks
// touch the object, then read its components or run frames until it is gone. The object is found
// by its fixed ID because several types change their name when they start.
constexpr uint64_t kObjectId = 50;
const char* const kMonsterModel = "Content/Models/Fixture/Monster.vox";

// The test fills in the two pointers after opening the world, so the helpers may only be called
// from then on. The object pointer is not cleared when the object is removed; ask Gone with the ID
// instead.
struct Scene
{
	GameHarness& m_Game;
	World* m_pWorld = nullptr;
	Entity* m_pObject = nullptr;

	VoxelGrid& Grid() const { return m_pWorld->m_pPhysicsSystem->m_VoxelGrid; }
	// The upper corner is exclusive: (54, 1, 54) to (74, 12, 74) covers 20 * 11 * 20 = 4400 cells.
	// Cells without a voxel count as inactive.
	size_t ActiveVoxels(const glm::ivec3& lo, const glm::ivec3& hi) const
	{
		size_t uiCount = 0;
		for (int z = lo.z; z < hi.z; ++z)
			for (int y = lo.y; y < hi.y; ++y)
				for (int x = lo.x; x < hi.x; ++x)
					if (const Voxel* pVoxel = Grid().GetVoxel(x, y, z); pVoxel && pVoxel->m_bActive)
						++uiCount;
		return uiCount;
	}
	bool Gone(uint64_t uiId) const { return m_pWorld->FindEntityAll(uiId) == nullptr; }
	// A monster of the world, with a body model so it has something to burst.
	Monster* AddMonster()
	{
		Monster* pMonster = new Monster(m_pWorld);
		pMonster->AddComponent<VoxRenderer>()->SetFile(kMonsterModel);
		pMonster->SetMaxHealth(4.0f);
		pMonster->SetHealth(4.0f);
		m_pWorld->AddEntity(pMonster);
		// The frames let the monster start before a case uses it; the kill case then takes its
		// BoxCollider, which is not added here.
		m_Game.RunFrames(2);
		return pMonster;
	}
};

struct LevelObjectCase
{
	// Also becomes the test's name in GoogleTest, so it must be unique and hold only letters,
	// digits and underscores.
	const char* pName;
	// The object's entity JSON; "@" stands for its ID.
	std::string sEntity;
	std::function<void(Scene&)> check;
};

std::string Sized(const std::string& sSize = "[20.0, 20.0, 20.0]")
{
	// The size is pasted in as it is, so it must already be a JSON array.
	return json::Component("BoxCollider", "\"Size\": " + sSize);
}

std::string At(float x, float y, float z)
{
	return json::Component("Transform",
		"\"World Position\": [" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]");
}

std::string Object(const std::string& sType, const std::string& sName, const std::vector<std::string>& components,
	const std::string& sProperties = "")
{
	// The properties go in without a leading comma, for example `"Explosion Range": 6.0`.
	return json::Entity(sType, int(kObjectId), sName, components, {}, sProperties);
}

const std::vector<LevelObjectCase>& Cases()
{
	// Built on the first call, so the table is ready whenever the test registration asks for it,
	// and the returned reference stays valid.
	static const std::vector<LevelObjectCase> cases = {
		{"ExplosionBlastsOnceForTheFirstPlayerAndGoes",
			Object("ExplosionTrigger", "Blast", {At(64, 5, 64), Sized()}, "\"Explosion Range\": 6.0"),
			[](Scene& s) {
				auto* pTrigger = static_cast<ExplosionTrigger*>(s.m_pObject);
				EXPECT_TRUE(pTrigger->GetComponent<BoxCollider>()->m_bTrigger);
				ASSERT_NE(pTrigger->GetComponent<AudioSource>(), nullptr);
				const glm::ivec3 lo(54, 1, 54), hi(74, 12, 74);
				// Fills the surroundings of the trigger so the blast has something to remove. The
				// box must lie inside the grid, as each voxel is used without a null check.
				for (int z = lo.z; z < hi.z; ++z)
					for (int y = lo.y; y < hi.y; ++y)
						for (int x = lo.x; x < hi.x; ++x)
							s.Grid().GetVoxel(x, y, z)->SetActive(true);
				const size_t uiBefore = s.ActiveVoxels(lo, hi);
				Toucher monster(s.m_pWorld, "Monster", "Enemy");
				monster.Touch(*pTrigger);
				EXPECT_FALSE(pTrigger->IsTriggered()) << "only players set it off";
				// The first to touch is named "Player1": here the tag is enough, unlike for the
				// music and the key.
				Toucher player(s.m_pWorld, "Player1", "Player"), partner(s.m_pWorld, "Player", "Player");
				player.Touch(*pTrigger);
				// Counted before the partner's touch, so that a second blast would show as a
				// further drop.
				const size_t uiAfterFirst = s.ActiveVoxels(lo, hi);
				EXPECT_LT(uiAfterFirst, uiBefore);
				partner.Touch(*pTrigger);
				EXPECT_EQ(s.ActiveVoxels(lo, hi), uiAfterFirst) << "a single explosion";
				EXPECT_TRUE(s.m_Game.RunUntil([&] { return s.Gone(kObjectId); }, 5)) << "no sound: gone at once";
			}},
		{"KillTakesAMonstersWholeHealthAndIgnoresPlayers", Object("KillTrigger", "Pit", {At(64, 5, 64), Sized()}),
			[](Scene& s) {
				// The file called it "Pit"; the trigger replaces that name with its own.
				EXPECT_EQ(s.m_pObject->GetName(), "KillTrigger");
				Monster* pMonster = s.AddMonster();
				Monster* pCooling = s.AddMonster();
				pCooling->m_bCoolDown = true;
				auto* pPlayer = new Humanoid(s.m_pWorld);
				pPlayer->AddTag("Player");
				pPlayer->SetMaxHealth(3.0f);
				pPlayer->SetHealth(3.0f);
				s.m_pWorld->AddEntity(pPlayer);
				s.m_Game.RunFrames(2);
				// The callback gets the entities' own colliders, so the trigger sees real monsters
				// and a real humanoid as owners.
				for (Entity* pEntity :
					{static_cast<Entity*>(pMonster), static_cast<Entity*>(pCooling), static_cast<Entity*>(pPlayer)})
					s.m_pObject->OnCollisionEnter(pEntity->GetComponent<BoxCollider>(), Manifold{});
				EXPECT_TRUE(pMonster->m_bIsDead);
				EXPECT_FALSE(pCooling->m_bIsDead) << "a monster in its cool-down survives";
				EXPECT_FLOAT_EQ(pPlayer->GetHealth(), 3.0f);
				srand(0); // the draw that once gave (0, 0, 0) is replaced, never normalized
				for (int i = 0; i < 1000; ++i)
				{
					const glm::vec3 d = KillTrigger::RandomKnockDirection();
					// Normalizing a zero vector would give NaN, which fails this comparison too.
					// The directions are level and stay in the quarter where x and z are not
					// negative.
					ASSERT_NEAR(glm::length(d), 1.0f, 1e-4f);
					ASSERT_EQ(d.y, 0.0f);
					ASSERT_GE(d.x, 0.0f);
					ASSERT_GE(d.z, 0.0f);
				}
			}},
		{"MusicPlaysLoopingForTheEntityNamedPlayer",
			Object("BGMTrigger", "Music", {Sized(), json::Component("AudioSource", "\"3D Audio\": true")}),
			[](Scene& s) {
				auto* pTrigger = static_cast<BGMTrigger*>(s.m_pObject);
				EXPECT_TRUE(pTrigger->m_bPersistent);
				EXPECT_TRUE(pTrigger->m_bStarted) << "its start runs the entity's start";
				AudioSource* pSource = pTrigger->m_pAudioSource;
				ASSERT_NE(pSource, nullptr);
				EXPECT_TRUE(pSource->GetIsBGM());
				EXPECT_TRUE(pSource->m_bLooping);
				// The file asked for 3D audio, so this shows the trigger overriding it.
				EXPECT_FALSE(pSource->Get3DAudio());
				Toucher second(s.m_pWorld, "Player1", "Player");
				second.Touch(*pTrigger);
				EXPECT_NE(pSource->m_ePlayState, AS_PLAYING) << "the tag alone does not start it";
				// The counterpart of the touch before: the right name with no tag, which proves
				// that the name alone decides.
				Toucher player(s.m_pWorld, "Player", "");
				player.Touch(*pTrigger);
				EXPECT_EQ(pSource->m_ePlayState, AS_PLAYING);
			}},
		{"PortalKeepsTheFilesComponentsAndFitsItsColliderToItsModel",
			Object("PortalPrefab", "Gate",
				{At(64, 10, 64), json::Component("Spawner", "\"Spawner Type\": \"Gauntlet\", \"Max Health\": 7.0"),
					json::Component("FlashBehavior"), json::Component("BoxCollider")}),
			[](Scene& s) {
				auto* pPortal = static_cast<PortalPrefab*>(s.m_pObject);
				EXPECT_EQ(pPortal->GetName(), "Portal" + std::to_string(kObjectId));
				EXPECT_TRUE(pPortal->HasTag("Portal"));
				EXPECT_TRUE(pPortal->m_bPersistent);
				ASSERT_NE(pPortal->m_pSpawner, nullptr);
				EXPECT_EQ(pPortal->m_pSpawner->m_eSpawnerType, SpawnerType::Gauntlet) << "the file's spawner";
				EXPECT_FLOAT_EQ(pPortal->m_pSpawner->m_fMaxHealth, 7.0f);
				// The file already brings one of each component. A prefab that added its own as
				// well would push the sum above three.
				size_t uiSpawners = 0, uiFlashes = 0, uiBoxes = 0;
				for (Component* pComponent : pPortal->m_Components)
				{
					uiSpawners += dynamic_cast<Spawner*>(pComponent) != nullptr;
					uiFlashes += dynamic_cast<FlashBehavior*>(pComponent) != nullptr;
					uiBoxes += dynamic_cast<BoxCollider*>(pComponent) != nullptr;
				}
				EXPECT_EQ(uiSpawners + uiFlashes + uiBoxes, 3u);
				BoxCollider* pBox = pPortal->GetComponent<BoxCollider>();
				EXPECT_TRUE(pBox->m_bTrigger);
				// The animator shows its first frame after Initialize: the collider follows it.
				ASSERT_TRUE(s.m_Game.RunUntil([&] { return pBox->m_vSize.x > 0.0f; }, 10));
				// Both animation frames are written with this size, so it does not matter which
				// one is showing.
				EXPECT_EQ(pBox->m_vSize, glm::vec3(12.0f, 20.0f, 4.0f));
			}},
		{"BoxIsAStaticBoxOfItsModelOnLayer32", Object("BoxPrefab", "Crate", {At(30, 8, 30)}),
			[](Scene& s) {
				EXPECT_TRUE(s.m_pObject->IsStatic());
				BoxCollider* pBox = s.m_pObject->GetComponent<BoxCollider>();
				ASSERT_NE(pBox, nullptr);
				EXPECT_EQ(pBox->m_vSize, glm::vec3(15.0f));
				// The half size is a field of its own and has to follow the size: 15 gives 7.5.
				EXPECT_EQ(pBox->m_vHalfSize, glm::vec3(7.5f));
				EXPECT_EQ(pBox->m_uiLayerMask, 32u);
				EXPECT_FALSE(pBox->m_bTrigger);
			}},
		{"KeyGoesOnlyWhenItsHookAcceptsTheEntityNamedPlayer", Object("KeyPrefab", "Key", {At(30, 8, 30)}),
			[](Scene& s) {
				auto* pKey = static_cast<KeyPrefab*>(s.m_pObject);
				BoxCollider* pBox = pKey->GetComponent<BoxCollider>();
				ASSERT_NE(pBox, nullptr);
				EXPECT_TRUE(pBox->m_bTrigger);
				EXPECT_EQ(pBox->m_vSize, glm::vec3(3.0f, 6.0f, 1.0f));
				Toucher player(s.m_pWorld, "Player", "Player"), second(s.m_pWorld, "Player1", "Player");
				player.Touch(*pKey);
				EXPECT_FALSE(pKey->IsDestroyed()) << "no hook: nothing";
				int iCalls = 0;
				// Refuses the first call (1 > 1 is false) and accepts the second (2 > 1), so one
				// hook covers both outcomes.
				pKey->m_OnPickUp = [&] { return ++iCalls > 1; };
				second.Touch(*pKey);
				EXPECT_EQ(iCalls, 0) << "only the entity named Player";
				player.Touch(*pKey);
				EXPECT_FALSE(pKey->IsDestroyed()) << "refused by the hook";
				player.Touch(*pKey);
				EXPECT_TRUE(pKey->IsDestroyed());
				// The hook refers to the local iCalls, so it is removed before that variable goes
				// out of scope.
				pKey->m_OnPickUp = nullptr;
			}},
		{"DoorDisappearsAfterItsTimerOnceThePlayerTouchesIt",
			Object("DoorPrefab", "Door", {At(30, 8, 30)}, "\"Level Name\": \"Next\""),
			[](Scene& s) {
				// Half a second is 30 frames, the least the door must stay after the touch.
				static_cast<DoorPrefab*>(s.m_pObject)->m_fDoorTimer = 0.5f;
				Toucher player(s.m_pWorld, "Player", "Player");
				player.Touch(*s.m_pObject);
				const int iTouched = s.m_Game.GetFrame();
				ASSERT_TRUE(s.m_Game.RunUntil([&] { return s.Gone(kObjectId); }, 120));
				EXPECT_GE(s.m_Game.GetFrame() - iTouched, 30);
			}},
		{"StaticRendererRenamesADefaultNameOnly", Object("Static Renderer", "Entity" + std::to_string(kObjectId), {}),
			[](Scene& s) {
				EXPECT_EQ(s.m_pObject->GetName(), StaticRendererPrefab::DEFAULT_NAME);
				EXPECT_TRUE(s.m_pObject->IsStatic());
				EXPECT_NE(s.m_pObject->GetComponent<VoxRenderer>(), nullptr);
				EXPECT_NE(s.m_pObject->GetComponent<BoxCollider>(), nullptr);
				// The object from the file is called "Entity50", the default form, and was
				// renamed. This one gets its name before it joins the world and must keep it.
				auto* pWall = new StaticRendererPrefab(s.m_pWorld);
				pWall->SetName("Wall");
				s.m_pWorld->AddEntity(pWall);
				s.m_Game.RunFrames(2);
				EXPECT_EQ(pWall->GetName(), "Wall");
			}},
		{"ATriggerWithoutASizedColliderIsLogged", Object("KillTrigger", "Pit", {}),
			[](Scene& s) {
				// The object has no components in its JSON, so nothing gives its collider a size;
				// the message must appear exactly once.
				EXPECT_EQ(s.m_Game.CountLogLines("Level", "Trigger has no sized collider: KillTrigger"), 1u);
			}},
	};
	return cases;
}

class LevelObjects : public ::testing::TestWithParam<LevelObjectCase>
{
};
} // namespace

TEST_P(LevelObjects, DoWhatTheyAreFor)
{
	GameHarness game;
	// All models are written for every case, and before the world opens, so that they are there
	// when its objects load them.
	game.WriteVoxBox(kMonsterModel, glm::ivec3(8, 16, 8));
	game.WriteVoxCube(BoxPrefab::BOX_MODEL, 15);
	game.WriteVoxBox(KeyPrefab::KEY_MODEL, glm::ivec3(3, 6, 1));
	game.WriteVoxBox(DoorPrefab::DOOR_MODEL, glm::ivec3(10, 20, 2));
	game.WriteVoxAnimation(PortalPrefab::PORTAL_ANIMATION, {glm::ivec3(12, 20, 4), glm::ivec3(12, 20, 4)});
	Scene scene{game};
	scene.m_pWorld = game.OpenWorld(GameHarness::FlatWorld(GetParam().sEntity));
	ASSERT_NE(scene.m_pWorld, nullptr);
	game.RunFrame(); // components queued at Initialize start
	scene.m_pObject = scene.m_pWorld->FindEntity(kObjectId);
	ASSERT_NE(scene.m_pObject, nullptr);
	GetParam().check(scene);
	// An assertion that fails inside a check only leaves that check, so this still runs. The name
	// is compared as a string because comparing the raw pointers would not compare the text.
	if (std::string(GetParam().pName) != "ATriggerWithoutASizedColliderIsLogged")
		EXPECT_EQ(game.CountLogLines("Level", "Trigger has no sized collider"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelObjects, ::testing::ValuesIn(Cases()),
	[](const ::testing::TestParamInfo<LevelObjectCase>& info) { return std::string(info.param.pName); });
