// The particle corpse from world files and from code: its burst size, its removal, and corpses without a model.
#include "game/GameHarness.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "general/ParticleCorpse.h"

#include <gtest/gtest.h>

#include <string>

using tes::test::GameHarness;

namespace
{
std::string CorpseEntity(const std::string& sModel, float fLifeTime)
{
	// The model path goes into the JSON unescaped, so it must hold no quotes or backslashes. An
	// empty path is valid and gives a corpse without a model.
	return R"({"EntityType": "Particle Corpse", "ID": 5, "Vox Model File": ")" + sModel +
		   R"(", "Particle Life Time": )" + std::to_string(fLifeTime) +
		   R"(, "Components": [{"ComponentType": "Transform", "World Position": [40.0, 30.0, 40.0]}], "Children": []})";
}

ParticleCorpse* FindCorpse(World& world)
{
	// The cast is unchecked: it relies on no other kind of entity carrying this name. When no
	// corpse is left, the null from the lookup passes through, which the tests use to see that it
	// has gone.
	return static_cast<ParticleCorpse*>(world.FindEntity(ParticleCorpse::ENTITY_NAME));
}
} // namespace

TEST(ParticleCorpse, BurstsTheVolumeOfItsModelCappedBelowMaxParticles)
{
	struct Case
	{
		glm::ivec3 size;
		uint32_t uiExpected;
	};
	// Volumes: 10 x 20 x 10 = 2000 is emitted whole, 20 x 20 x 20 = 8000 is cut to 4999, and a
	// single voxel still gives one particle.
	const Case cases[] = {{{10, 20, 10}, 2000u}, {{20, 20, 20}, 4999u}, {{1, 1, 1}, 1u}};
	for (const Case& c : cases)
	{
		GameHarness game;
		game.WriteVoxBox("Content/Fixture/Corpse.vox", c.size);
		World* pWorld = game.OpenWorld(GameHarness::FlatWorld(CorpseEntity("Content/Fixture/Corpse.vox", 5.0f)));
		ASSERT_NE(pWorld, nullptr);
		ParticleCorpse* pCorpse = FindCorpse(*pWorld);
		ASSERT_NE(pCorpse, nullptr);
		EXPECT_EQ(pCorpse->m_sVoxModelFile, "Content/Fixture/Corpse.vox");
		// The result of RunUntil is dropped; the assertion after it catches a burst that has not
		// come within 5 frames.
		game.RunUntil([&] { return pCorpse->m_bHasBurst; }, 5);
		ASSERT_TRUE(pCorpse->m_bHasBurst);
		ParticleSystem* pSystem = pCorpse->GetComponent<ParticleSystem>();
		EXPECT_TRUE(pSystem->m_bSkipDefaultSetup);
		EXPECT_EQ(pSystem->m_Modules.size(), 2u) << "collision and attractor, no default timer";
		EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, c.uiExpected) << c.size.x << "x" << c.size.y << "x" << c.size.z;
		EXPECT_FALSE(pCorpse->GetComponent<VoxRenderer>()->IsEnabled());
	}
}

TEST(ParticleCorpse, ALifeTimeOfZeroRemovesItInTheTickItBursts)
{
	GameHarness game;
	game.WriteVoxCube("Content/Fixture/Corpse.vox", 3);
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(CorpseEntity("Content/Fixture/Corpse.vox", 0.0f)));
	ParticleCorpse* pCorpse = FindCorpse(*pWorld);
	ASSERT_NE(pCorpse, nullptr);
	EXPECT_FALSE(pCorpse->IsDestroyed()) << "its components were only queued in its first tick";
	game.RunFrame(); // the corpse is deleted at the next PreTick: look before it
	// Destroy only marks the corpse, so the pointer can still be read here. After the next frame
	// it dangles, which is why the last check looks the corpse up by name.
	EXPECT_TRUE(pCorpse->m_bHasBurst);
	EXPECT_TRUE(pCorpse->IsDestroyed());
	game.RunFrame();
	EXPECT_EQ(FindCorpse(*pWorld), nullptr);
}

TEST(ParticleCorpse, WithoutAModelOrWithOneThatDoesNotLoadItEmitsNothingAndStillGoes)
{
	// Three ways to have no model: no path, a path to a file that is never written, and a file
	// whose content is not a model.
	for (const char* pModel : {"", "Content/Fixture/Missing.vox", "Content/Fixture/Broken.vox"})
	{
		GameHarness game;
		game.WriteFile("Content/Fixture/Broken.vox", "not a model");
		World* pWorld = game.OpenWorld(GameHarness::FlatWorld(CorpseEntity(pModel, 0.5f)));
		ASSERT_NE(FindCorpse(*pWorld), nullptr);
		const bool bGone = game.RunUntil(
			[&] {
				// Looked up again on each pass, because a pointer kept from an earlier frame would
				// dangle once the corpse is deleted. Passes where it has no particle system yet
				// skip the count.
				ParticleCorpse* pFound = FindCorpse(*pWorld);
				if (ParticleSystem* pSystem = pFound ? pFound->GetComponent<ParticleSystem>() : nullptr)
					EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, 0u) << pModel;
				return pFound == nullptr;
			},
			60);
		EXPECT_TRUE(bGone) << pModel;
		// A life time of 0.5 s is 30 frames at 60 frames per second; the limit of 60 passes leaves
		// about twice that.
		EXPECT_GE(game.GetFrame(), 30) << "not before its life time";
	}
}

TEST(ParticleCorpse, MadeInCodeItFindsItsQueuedComponentsAndBurstsOnceTheyRun)
{
	GameHarness game;
	game.WriteVoxCube("Content/Fixture/Corpse.vox", 5);
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(""));
	auto* pCorpse = new ParticleCorpse(pWorld);
	pCorpse->GetTransform()->SetPosition(glm::vec3(50.0f, 30.0f, 50.0f), false);
	pCorpse->m_sVoxModelFile = "Content/Fixture/Corpse.vox";
	pCorpse->m_fSpreadAngle = 180.0f;
	pWorld->AddEntity(pCorpse);

	game.RunFrame(); // Initialize queues the renderer and the particle system; Start finds both in the queue
	EXPECT_FALSE(pCorpse->m_bHasBurst);
	EXPECT_TRUE(pCorpse->m_bModulesAdded);
	game.RunFrame();
	ASSERT_TRUE(pCorpse->m_bHasBurst);
	// A cube of 5 gives 5 x 5 x 5 = 125 particles, well under the cap.
	EXPECT_EQ(pCorpse->GetComponent<ParticleSystem>()->m_Data.m_uiAliveCount, 125u);
	EXPECT_EQ(pCorpse->m_Components.size(), 3u) << "transform, renderer, particle system: none made twice";
}
