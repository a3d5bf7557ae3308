// The headless render kind loads a texture whose file is there and decodes (its size, no view), and fails a
// missing or bad one with the resource manager's failure line, as a kind that draws would.
#include "core/platform/rendering/EGLRenderContext.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/TextureReference.h"
#include "resources/ResourceFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const std::string kData = TES_TEST_DATA_DIR "/rendering/";
const std::string kFailure = "Failed to load Texture resource! Resource doesn't exists or not readable at location: ";

TEST( EGLRenderContextTest, LoadsATextureThatDecodesWithItsSizeAndNoViewAndFailsAMissingOrBadOne ) {
	tes::test::ResourceTestApp app;
	EGLRenderContext context;
	app.GetPlatform().m_pRenderContext = &context;
	ResourceManager& resources = app.GetResourceManager();

	TextureReference* pGood = resources.GetTexture( kData + "small.png" );
	EXPECT_TRUE( pGood->m_bLoaded );
	EXPECT_EQ( pGood->m_uiWidth, 3u );
	EXPECT_EQ( pGood->m_uiHeight, 2u );
	EXPECT_EQ( pGood->m_pView, nullptr ) << "nothing is uploaded, so nothing draws it";
	EXPECT_EQ( app.Warnings( "ResourceManager" ), std::vector<std::string>() );

	for ( const std::string sName : { "missing.png", "not_an_image.png", "huge_header.png" } ) {
		TextureReference* pBad = resources.GetTexture( kData + sName );
		EXPECT_FALSE( pBad->m_bLoaded ) << sName;
		EXPECT_EQ( pBad->m_uiWidth, 0u ) << sName;
	}
	EXPECT_EQ( app.Warnings( "ResourceManager" ), ( std::vector<std::string>{ kFailure + kData + "missing.png",
													  kFailure + kData + "not_an_image.png", kFailure + kData + "huge_header.png" } ) );

	resources.ClearCache( resources.m_Textures );
	app.GetPlatform().m_pRenderContext = nullptr;
}
} // namespace
