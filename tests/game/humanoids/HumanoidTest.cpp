// The humanoid through the real frame loop: a fixture attacker hits it, it flashes, is pushed, is immune for a while,
// loses health down to 0 and dies into a particle corpse of its own model.
#include "game/GameHarness.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "general/FlashBehavior.h"
#include "general/ParticleCorpse.h"
#include "humanoids/Humanoid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using tes::test::GameHarness;

namespace
{
constexpr uint32_t kWhite = 0xffffffffu;
// The world text in SetUp spells the same path out inside its raw string, so the two must change
// together.
const char* const kModel = "Content/Character_Models/Fixture/Body.vox";

// Hits its target on chosen ticks of its own, from where it stands, and records what each hit returned.
class FixtureAttacker : public Entity
{
public:
	FixtureAttacker(World* pWorld, Humanoid* pTarget) : Entity(pWorld), m_pTarget(pTarget) {}

	// The first active tick is 0, since m_iTicks is read before it is raised. A tick without an
	// entry in m_Hits, or a link without a target, causes no hit.
	void Tick(float fDeltaTime) override
	{
		Entity::Tick(fDeltaTime);
		const auto hit = m_Hits.find(m_iTicks++);
		if (hit == m_Hits.end() || !m_pTarget)
			return;
		Humanoid* pTarget = m_pTarget;
		const glm::vec3 away = pTarget->GetTransform()->m_Position - m_pTransform->m_Position;
		// With the attacker at (50, 20, 60) and the body at (60, 20, 60), away is (10, 0, 0) and
		// the hit direction (-1, 0, 0), back towards the attacker. The two must not stand at the
		// same point, or this divides by 0.
		pTarget->m_vHitDirection = -away / glm::length(away);
		m_Results[hit->first] = pTarget->TakeDamage(hit->second, away, 150.0f);
		// A body that died this tick is still there until the next PreTick.
		m_FlashingAfter[hit->first] = pTarget->m_pFlash->IsFlashing();
	}

	EntityLink<Humanoid> m_pTarget;
	std::map<int, float> m_Hits; // tick -> damage
	// Filled for ticks listed in m_Hits; reading another tick with [] inserts false, the same
	// answer as a refused hit.
	std::map<int, bool> m_Results;
	std::map<int, bool> m_FlashingAfter;
	int m_iTicks = 0;
};

struct HumanoidInWorld : ::testing::Test
{
	GameHarness m_Game;
	World* m_pWorld = nullptr;
	Humanoid* m_pBody = nullptr;

	void SetUp() override
	{
		// The model is written before the world that names it opens. Its side of 4 gives the 4 x 4
		// x 4 = 64 voxels the corpse test counts.
		m_Game.WriteVoxCube(kModel, 4);
		m_pWorld = m_Game.OpenWorld(GameHarness::FlatWorld(R"({
			"EntityType": "Humanoid", "ID": 10, "Name": "Body", "Health": 1.0, "Max Health": 1.0,
			"Components": [
				{"ComponentType": "Transform", "World Position": [60.0, 20.0, 60.0]},
				{"ComponentType": "VoxRenderer", "File": "Content/Character_Models/Fixture/Body.vox"},
				{"ComponentType": "PhysicsBody", "Gravity Enabled": false}
			],
			"Children": []})"));
		ASSERT_NE(m_pWorld, nullptr);
		m_pBody = dynamic_cast<Humanoid*>(m_pWorld->FindEntity("Body"));
		ASSERT_NE(m_pBody, nullptr);
		m_Game.RunFrame(); // the components the body added for itself become active
	}

	// The attacker's tick 0 falls in the first frame run after this call, so n frames cover ticks
	// 0 to n - 1. The position must differ from the body's.
	FixtureAttacker* AddAttacker(const glm::vec3& position, std::map<int, float> hits)
	{
		auto* pAttacker = new FixtureAttacker(m_pWorld, m_pBody);
		pAttacker->GetTransform()->SetPosition(position, false);
		pAttacker->m_Hits = std::move(hits);
		m_pWorld->AddEntity(pAttacker);
		return pAttacker;
	}

	std::vector<Entity*> Corpses() const { return m_pWorld->FindEntities(ParticleCorpse::ENTITY_NAME); }
};
} // namespace

TEST_F(HumanoidInWorld, InitializeGivesTheBodyEveryComponentItNeedsKeepingTheFilesOwn)
{
	EXPECT_NE(m_pBody->m_pPhysicsBody, nullptr);
	EXPECT_NE(m_pBody->m_pCollider, nullptr);
	EXPECT_NE(m_pBody->m_pAnimator, nullptr);
	EXPECT_NE(m_pBody->m_pAudioSource, nullptr);
	EXPECT_NE(m_pBody->m_pAudioPlaylist, nullptr);
	EXPECT_NE(m_pBody->m_pFlash, nullptr);
	ASSERT_NE(m_pBody->m_pRenderer, nullptr);
	EXPECT_EQ(m_pBody->m_pRenderer->GetFile(), kModel);
	EXPECT_FALSE(m_pBody->m_pPhysicsBody->m_bGravityEnabled) << "the file's body is kept";
}

TEST_F(HumanoidInWorld, AHitFlashesPushesAndMakesTheBodyImmuneForThePartsTimes)
{
	m_pBody->m_bImmortal = true;
	// Ticks 0, then 12 (0.2 s: within the cool-down), 30 (0.5 s: immune but flashing again), 50 (past 0.8 s).
	FixtureAttacker* pAttacker =
		AddAttacker(glm::vec3(50.0f, 20.0f, 60.0f), {{0, 0.1f}, {12, 0.1f}, {30, 0.1f}, {50, 0.1f}});
	m_Game.RunFrame(); // the attacker becomes active and hits
	EXPECT_TRUE(pAttacker->m_Results[0]);
	EXPECT_EQ(m_pBody->m_pRenderer->m_uiColorOverride, kWhite) << "the first flash step ran this frame";
	EXPECT_EQ(m_pBody->m_vDamageOffset, glm::vec3(150.0f, 150.0f, 0.0f));
	EXPECT_GT(m_pBody->m_pPhysicsBody->m_Velocity.x, 0.0f) << "pushed away from the attacker";
	EXPECT_GT(m_pBody->m_pPhysicsBody->m_Velocity.y, 0.0f) << "and lifted";
	EXPECT_FLOAT_EQ(m_pBody->GetHealth(), 1.0f) << "immortal";

	// Ticks 1 to 12, then 13 to 30 and 31 to 50 in the next two runs. Tick 50 is 50 / 60 = 0.83 s
	// after the first hit, past the 0.8 s.
	m_Game.RunFrames(12);
	EXPECT_FALSE(pAttacker->m_Results[12]);
	m_Game.RunFrames(18);
	EXPECT_FALSE(pAttacker->m_Results[30]);
	EXPECT_TRUE(pAttacker->m_FlashingAfter[30]) << "refused during the immunity, but flashing";
	m_Game.RunFrames(20);
	EXPECT_TRUE(pAttacker->m_Results[50]);
}

TEST_F(HumanoidInWorld, AHitInTheCoolDownDoesNotEvenFlash)
{
	FixtureAttacker* pAttacker = AddAttacker(glm::vec3(60.0f, 20.0f, 50.0f), {{0, 0.0f}, {12, 0.0f}});
	m_Game.RunFrames(12); // the first flash (default: 4 steps of 0.025 s) is over by now
	// Must hold before tick 12, or a flash left from the first hit would be taken for a new one.
	// That flash lasts 0.1 s, or 6 frames, and 12 have run.
	ASSERT_FALSE(m_pBody->m_pFlash->IsFlashing());
	m_Game.RunFrame();
	EXPECT_FALSE(pAttacker->m_Results[12]);
	EXPECT_FALSE(pAttacker->m_FlashingAfter[12]);
}

TEST_F(HumanoidInWorld, DamageIsFlooredAtZeroAndTheBodyDiesIntoOneCorpse)
{
	m_pBody->SetHealth(0.5f);
	AddAttacker(glm::vec3(50.0f, 20.0f, 60.0f), {{0, 2.0f}});
	m_Game.RunFrame();
	// 0.5 - 2.0 would be -1.5; health stops at 0.
	EXPECT_EQ(m_pBody->GetHealth(), 0.0f);
	EXPECT_TRUE(m_pBody->m_bIsDead);
	EXPECT_TRUE(m_pBody->IsDestroyed());
	// This has to come before the next frame: the body is marked destroyed but still exists, and
	// that frame removes it.
	m_pBody->Die();

	m_Game.RunFrame(); // the body is gone, the corpse is active
	EXPECT_EQ(m_pWorld->FindEntity("Body"), nullptr);
	ASSERT_EQ(Corpses().size(), 1u) << "a second Die makes no second corpse";
}

TEST_F(HumanoidInWorld, TheCorpseBurstsIntoOneParticlePerVoxelInItsColoursAwayFromTheHitAndGoesAfterItsLifeTime)
{
	AddAttacker(glm::vec3(50.0f, 20.0f, 60.0f), {{0, 1.0f}});
	m_Game.RunFrames(2);
	ASSERT_EQ(Corpses().size(), 1u);
	auto* pCorpse = static_cast<ParticleCorpse*>(Corpses()[0]);
	EXPECT_EQ(pCorpse->m_sVoxModelFile, kModel);
	EXPECT_EQ(pCorpse->GetTransform()->m_Position, glm::vec3(60.0f, 20.0f, 60.0f));
	EXPECT_EQ(pCorpse->m_vBurstDirection, glm::vec3(1.0f, 0.0f, 0.0f)) << "away from the hit";
	EXPECT_EQ(pCorpse->m_vMaxParticleVelocity, glm::vec3(15.0f, 0.0f, 0.0f));
	EXPECT_FLOAT_EQ(pCorpse->m_fSpreadAngle, 45.0f);

	m_Game.RunFrame(); // its components are active and started: the burst
	ParticleSystem* pSystem = pCorpse->GetComponent<ParticleSystem>();
	ASSERT_NE(pSystem, nullptr);
	ASSERT_TRUE(pCorpse->m_bHasBurst);
	EXPECT_FALSE(pCorpse->GetComponent<VoxRenderer>()->IsEnabled()) << "the model is hidden";
	ASSERT_EQ(pSystem->m_Data.m_uiAliveCount, 64u) << "one particle per voxel of the 4 x 4 x 4 model";
	int iAway = 0;
	for (uint32_t i = 0; i < pSystem->m_Data.m_uiAliveCount; ++i)
	{
		// Compares the low 24 bits; the top byte is masked out on both sides and may differ.
		EXPECT_EQ(pSystem->m_Data.m_pColors[i] & 0x00ffffffu, GameHarness::kFixtureColor & 0x00ffffffu) << i;
		EXPECT_TRUE(std::isfinite(pSystem->m_Data.m_pVelocities[i].x));
		iAway += pSystem->m_Data.m_pVelocities[i].x > 0.0f ? 1 : 0;
	}
	// A direction 45 degrees off +x still keeps 0.71 of its speed along x, so the spread can't
	// turn a particle back.
	EXPECT_EQ(iAway, 64) << "every particle flies away from the hit";

	m_Game.RunFrames(30);
	EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, 64u) << "the corpse emits nothing after its burst";

	// 30 frames ran after the burst frame, so 31 back is the count just before it, and the time
	// measured includes that frame.
	const int iBurstFrame = m_Game.GetFrame() - 31;
	// 400 frames are 6.7 s, enough for a life of 5 s (300 frames); the limits below leave a window
	// of about six frames after that.
	ASSERT_TRUE(m_Game.RunUntil([&] { return Corpses().empty(); }, 400));
	const double dSeconds = (m_Game.GetFrame() - iBurstFrame) * m_Game.GetFixedStep();
	EXPECT_GT(dSeconds, 5.0);
	EXPECT_LT(dSeconds, 5.1);
}

TEST_F(HumanoidInWorld, AZeroHitDirectionLiftsWithoutASidewaysPush)
{
	const glm::vec3 zero(0.0f);
	// Called directly because the attacker can't produce a zero direction. Scaling a zero vector
	// to length 1 would give NaN, and the exact checks of x below would fail on it.
	ASSERT_TRUE(m_pBody->TakeDamage(0.25f, zero, 150.0f));
	EXPECT_EQ(m_pBody->m_vDamageOffset, glm::vec3(0.0f, 150.0f, 0.0f));
	EXPECT_EQ(m_pBody->m_pPhysicsBody->m_Velocity.x, 0.0f);
	EXPECT_GT(m_pBody->m_pPhysicsBody->m_Velocity.y, 0.0f);
	EXPECT_FLOAT_EQ(m_pBody->GetHealth(), 0.75f);
}

TEST_F(HumanoidInWorld, ABodyNeverHitDiesIntoACorpseWithoutParticleSpeed)
{
	// No hit has given the body a direction, so the corpse has none to burst along and both
	// velocity limits are zero.
	m_pBody->Die();
	m_Game.RunFrame();
	ASSERT_EQ(Corpses().size(), 1u);
	auto* pCorpse = static_cast<ParticleCorpse*>(Corpses()[0]);
	EXPECT_EQ(pCorpse->m_vMinParticleVelocity, glm::vec3(0.0f));
	EXPECT_EQ(pCorpse->m_vMaxParticleVelocity, glm::vec3(0.0f));
}
