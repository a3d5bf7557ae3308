// The hearts of the health HUD follow the shared health: every heart is set again at each change, so a hit empties
// the hearts above the health, a heal refills them, and a health below 0 shows every heart empty.
#include "game/PlayersWorld.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ui/SpriteRenderer.h"
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "ui/HealthComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tes::test::GameHarness;
using tes::test::PlayersWorld;

namespace
{
// Builds a heart HUD in code and reads it back as text, one letter per heart in index order, so a
// test can compare the whole row with a string such as "FFEEE".
struct Hearts
{
	HealthComponent* pHud = nullptr;
	// These are plain pointers taken at construction. Once a heart's entity is destroyed its entry
	// here is stale, so Shown must not be called after that; ask the component's GetHealthBars
	// instead.
	HealthComponent::Hearts sprites{};

	// One entity per heart and one for the component, made in code and linked as a world file would link them.
	explicit Hearts(World& world, GameManager* pManager)
	{
		for (size_t k = 0; k < HealthComponent::HEART_COUNT; ++k)
		{
			Entity* pHeart = new Entity(&world);
			sprites[k] = pHeart->AddComponent<SpriteRenderer>();
			world.AddEntity(pHeart);
		}
		Entity* pOwner = new Entity(&world);
		pHud = pOwner->AddComponent<HealthComponent>();
		// The manager and hearts are linked before the entity joins the world, so the component
		// has them from its first tick. A null manager is allowed.
		pHud->SetGameManager(pManager);
		pHud->SetHealthBars(sprites);
		world.AddEntity(pOwner);
	}

	// "F", "H" or "E" per heart, from its image.
	std::string Shown() const
	{
		std::string sShown;
		for (SpriteRenderer* pSprite : sprites)
		{
			const std::string& sFile = pSprite->GetFile();
			// An image that matches none of the three gives "?", so an unexpected file fails the
			// comparison instead of passing as an empty heart.
			sShown += sFile == pHud->m_sFullHeart    ? "F"
					  : sFile == pHud->m_sHalfHeart  ? "H"
					  : sFile == pHud->m_sEmptyHeart ? "E"
													 : "?";
		}
		return sShown;
	}
};
} // namespace

TEST(HealthComponent, EveryHeartFollowsTheSharedHealthAtEachChange)
{
	GameHarness game;
	PlayersWorld level(game, {});
	GameManager& manager = *level.m_pGameManager;
	// Set before the HUD exists, so the first check shows a HUD reading the current health at its
	// start rather than waiting for a change.
	manager.SetHealth(5.0f);
	Hearts hearts(*level.m_pWorld, &manager);
	game.RunFrames(2);
	EXPECT_EQ(hearts.Shown(), "FFFFF");

	struct Step
	{
		float fHealth;
		const char* pShown;
	};
	// The health falls, rises and falls again, so hearts must be refilled as well as emptied. At 2
	// the first two are full; at -1 none is.
	const Step steps[] = {
		{4.0f, "FFFFE"},
		{2.0f, "FFEEE"},
		{4.0f, "FFFFE"},
		{1.0f, "FEEEE"},
		{-1.0f, "EEEEE"},
		{3.0f, "FFFEE"},
	};
	for (const Step& step : steps)
	{
		manager.SetHealth(step.fHealth);
		game.RunFrame();
		EXPECT_EQ(hearts.Shown(), step.pShown) << "health " << step.fHealth;
	}
}

TEST(HealthComponent, AHitThroughThePlayerShowsOnTheHearts)
{
	GameHarness game;
	PlayersWorld level(game, {});
	Hearts hearts(*level.m_pWorld, level.m_pGameManager);
	game.RunFrames(2);
	EXPECT_EQ(hearts.Shown(), "FFFEE") << "a level starting at 3 shows 3 hearts on its first tick";
	// The level starts at 3, so a hit of 1 leaves 2 and the third heart empties. The player's
	// damage reaches the HUD through the shared manager.
	ASSERT_TRUE(level.m_pPlayer1->TakeDamage(1.0f, glm::vec3(1.0f, 0.0f, 0.0f), 1.0f));
	game.RunFrame();
	EXPECT_EQ(hearts.Shown(), "FFEEE");
}

TEST(HealthComponent, HalfAHeartAndMissingLinksAreHandled)
{
	GameHarness game;
	PlayersWorld level(game, {});
	Hearts hearts(*level.m_pWorld, nullptr);
	game.RunFrames(2);
	EXPECT_EQ(hearts.Shown(), "FFFFF") << "no manager: the hearts stay as they started";
	// Heart 2 is the third one and covers health from 2 to 3: at 2.5 it is half, at 3.0 full, and
	// at 2.0 still empty.
	EXPECT_EQ(hearts.pHud->ImageFor(2, 2.5), hearts.pHud->m_sHalfHeart);
	EXPECT_EQ(hearts.pHud->ImageFor(2, 3.0), hearts.pHud->m_sFullHeart);
	EXPECT_EQ(hearts.pHud->ImageFor(2, 2.0), hearts.pHud->m_sEmptyHeart);

	// The manager is linked only now, after the HUD has started, and a heart is destroyed before
	// the next frame. The component must drop that slot to null and go on updating with a gap in
	// the row.
	hearts.pHud->SetGameManager(level.m_pGameManager);
	hearts.sprites[1]->GetOwner()->Destroy();
	game.RunFrames(2);
	EXPECT_EQ(hearts.pHud->GetHealthBars()[1], nullptr) << "a heart that went is forgotten";
}

TEST(HealthComponent, AWorldFileLinksTheManagerAndTheHearts)
{
	GameHarness game;
	std::string sEntities = R"({"EntityType": "GameManager", "ID": 1, "Name": "GameManager", "Health": 2.0,
		"Components": [{"ComponentType": "Transform"}], "Children": []})";
	// The hearts get IDs 10 to 14, which the "Health Bars" list below refers to, just as
	// "GameManager" refers to ID 1.
	for (int k = 0; k < 5; ++k)
	{
		sEntities +=
			R"(, {"EntityType": "Entity", "ID": )" + std::to_string(10 + k) +
			R"(, "Components": [{"ComponentType": "Transform"}, {"ComponentType": "SpriteRenderer"}], "Children": []})";
	}
	sEntities +=
		R"(, {"EntityType": "Entity", "ID": 20, "Name": "Hearts", "Components": [{"ComponentType": "Transform"},
		{"ComponentType": "HealthComponent", "GameManager": 1, "Health Bars": [10, 11, 12, 13, 14]}], "Children": []})";
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(sEntities));
	ASSERT_NE(pWorld, nullptr);
	game.RunFrames(2);
	Entity* pOwner = pWorld->FindEntity("Hearts");
	ASSERT_NE(pOwner, nullptr);
	HealthComponent* pHud = pOwner->GetComponent<HealthComponent>();
	ASSERT_NE(pHud, nullptr);
	EXPECT_EQ(pHud->GetGameManager(), pWorld->FindEntity("GameManager"));
	const HealthComponent::Hearts sprites = pHud->GetHealthBars();
	for (size_t k = 0; k < HealthComponent::HEART_COUNT; ++k)
	{
		ASSERT_NE(sprites[k], nullptr) << "heart " << k;
		// The manager's file gives a health of 2.0, so hearts 0 and 1 are full and 2 to 4 empty.
		EXPECT_EQ(sprites[k]->GetFile(), k < 2 ? pHud->m_sFullHeart : pHud->m_sEmptyHeart) << "heart " << k;
	}
}
