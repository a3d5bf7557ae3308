// Whole application frames on the Direct3D 12 render context: an empty world stack still presents, and a
// world's render system draws through the frame loop.
#include "engine/core/ecs/systems/render/RenderSystemScene.h"

#include <gtest/gtest.h>

using namespace rendertest;

TEST_F(RenderSceneTest, FramesWithAnEmptyWorldStackStillPresent)
{
	m_Settings.m_bShadowsEnabled = false;
	StartContext();
	m_App.GetPlatform().m_pRenderContext = m_pContext.get();
	ASSERT_TRUE(m_App.GetWorldManager().m_Worlds.empty());
	const uint32_t uiFirst = m_pContext->m_uiBackBufferIndex;
	m_App.RunFrame();
	m_pContext->WaitForGpu();
	EXPECT_NE(m_pContext->m_uiBackBufferIndex, uiFirst) << "a display frame went out";
	m_App.RunFrame();
	m_pContext->WaitForGpu();
	EXPECT_EQ(m_pContext->m_uiBackBufferIndex, uiFirst);
}
