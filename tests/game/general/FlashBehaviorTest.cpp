// The flash behaviour on a real entity in the frame loop: the colour shown after each frame.
#include "game/GameHarness.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "general/FlashBehavior.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tes::test::GameHarness;

namespace
{
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kOwn = 0x80402010u; // the renderer's own override colour

struct Flashing : ::testing::Test
{
	GameHarness m_Game;
	VoxRenderer* m_pRenderer = nullptr;
	FlashBehavior* m_pFlash = nullptr;

	void SetUp() override
	{
		World* pWorld = m_Game.OpenWorld(GameHarness::FlatWorld(""));
		ASSERT_NE(pWorld, nullptr);
		Entity* pEntity = new Entity(pWorld);
		m_pRenderer = pEntity->AddComponent<VoxRenderer>();
		m_pRenderer->m_uiColorOverride = kOwn;
		m_pFlash = pEntity->AddComponent<FlashBehavior>();
		pWorld->AddEntity(pEntity);
		m_Game.RunFrame();
	}

	// The override colour after each of iFrames frames: 'F' flashing colour, 'C' own colour, '?' anything else.
	std::string Colours(int iFrames)
	{
		std::string sColours;
		for (int i = 0; i < iFrames; ++i)
		{
			m_Game.RunFrame();
			const uint32_t uiColor = m_pRenderer->m_uiColorOverride;
			sColours += uiColor == kWhite ? 'F' : uiColor == kOwn ? 'C' : '?';
		}
		return sColours;
	}
};
} // namespace

TEST_F(Flashing, InitializationTakesTheRenderersOwnColour)
{
	EXPECT_EQ(m_pFlash->m_pFlashRenderer, m_pRenderer);
	EXPECT_EQ(m_pFlash->m_CurrentColor.Pack(), kOwn);
}

TEST_F(Flashing, StepsAlternateAndRestoreTheOwnColour)
{
	struct Case
	{
		int iTimes;
		double dDelay;
		const char* pExpected; // one letter per frame from the frame of the call on
	};
	// A delay below one frame gives one step per frame; 0.025 s is a step every second frame.
	const Case cases[] = {
		{3, 0.01, "FCFCCCC"},
		{0, 0.01, "FCCC"},
		{-1, 0.01, "CCC"},
		{2, 0.01, "FCFCCC"},
		{3, 0.025, "FFCCFFCCCC"},
		{3, -1.0, "FCFCCCC"}, // a negative delay from a file: one step per frame, and the flash still ends
		{3, -0.5, "FCFCCCC"},
	};
	for (const Case& c : cases)
	{
		m_pFlash->m_iTimesToFlash = c.iTimes;
		m_pFlash->m_dFlashDelay = c.dDelay;
		m_pFlash->Flash();
		const std::string sExpected = c.pExpected;
		EXPECT_EQ(Colours(int(sExpected.size())), sExpected) << c.iTimes << " times, delay " << c.dDelay;
		EXPECT_FALSE(m_pFlash->IsFlashing()) << c.iTimes << " times, delay " << c.dDelay;
		EXPECT_TRUE(m_pFlash->m_RepeatingCalls.empty());
	}
}

TEST_F(Flashing, AFlashCalledWhileOneRunsIsIgnored)
{
	m_pFlash->m_dFlashDelay = 0.01;
	m_pFlash->Flash();
	m_Game.RunFrame();
	m_pFlash->Flash();
	m_pFlash->Flash();
	EXPECT_EQ(m_pFlash->m_RepeatingCalls.size(), 1u);
	EXPECT_EQ(Colours(5), "CFCCC");
}

TEST_F(Flashing, TheColourTakenAtInitializationComesBackEvenWhenTheRendererChangedSince)
{
	m_pRenderer->m_uiColorOverride = 0x11223344u;
	m_pFlash->m_dFlashDelay = 0.01;
	m_pFlash->Flash();
	m_Game.RunFrames(6);
	EXPECT_EQ(m_pRenderer->m_uiColorOverride, kOwn);
}

TEST(FlashBehavior, AnEntityWithoutARendererFlashesInvisiblyAndTheFlashEnds)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(""));
	Entity* pEntity = new Entity(pWorld);
	FlashBehavior* pFlash = pEntity->AddComponent<FlashBehavior>();
	pWorld->AddEntity(pEntity);
	game.RunFrame();
	pFlash->Flash();
	game.RunFrames(10);
	EXPECT_FALSE(pFlash->IsFlashing());
	EXPECT_EQ(pFlash->m_pFlashRenderer, nullptr);
}
