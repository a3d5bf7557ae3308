// Image decoding and texture slots of the texture manager, and the model manager's slots.
#include <gtest/gtest.h>

#include "core/platform/rendering/dx12/objects/DXDescriptorHeap.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"
#include "core/platform/rendering/managers/ModelManager.h"
#include "core/platform/rendering/managers/TextureManager.h"
#include "core/resources/TextureReference.h"
#include "d3d12/RenderFixture.h"

namespace {

using namespace rendertest;

// Builds the path of a file in the rendering folder of the test data; the root comes from a build
// definition.
std::string DataPath( const char* pName ) { return std::string( TES_TEST_DATA_DIR ) + "/rendering/" + pName; }

// GoogleTest builds a new fixture for each test, so every test starts its own context and can
// expect slot numbers from 0.
class TextureManagerTest : public RenderTest {
protected:
	void SetUp() override { StartContext( 16, 16 ); }
	// Goes through the context, so it may only be called once SetUp has started it.
	TextureManager& Textures() { return *m_pContext->m_pTextureManager; }
};

TEST_F( TextureManagerTest, LoadFileDecodesRgba ) {
	// The unique_ptr deletes only the TextureData record; the pixels have their own release call
	// at the end of the test.
	std::unique_ptr<TextureData> pData( Textures().LoadFile( DataPath( "small.png" ) ) );
	ASSERT_NE( pData->m_pPixels, nullptr );
	EXPECT_EQ( pData->m_uiWidth, 3u );
	EXPECT_EQ( pData->m_uiHeight, 2u );
	// Texels are stored row by row with 4 bytes each: ( 1 * 3 + 2 ) * 4 = 20, the start of the
	// last texel in the 24-byte image.
	const uint8_t* pTexel = pData->m_pPixels + ( 1 * 3 + 2 ) * 4; // (2, 1)
	EXPECT_EQ( pTexel[0], 200 );
	EXPECT_EQ( pTexel[1], 200 );
	EXPECT_EQ( pTexel[3], 255 );
	TextureData::FreePixels( pData->m_pPixels );
}

// A missing file, a file that is no image and one with a huge header must all fail alike: LoadFile
// still returns a record, but with null pixels.
TEST_F( TextureManagerTest, BadFilesGiveNoPixelsAndTakeNoSlot ) {
	for ( const char* pName : { "missing.png", "not_an_image.png", "huge_header.png" } ) {
		std::unique_ptr<TextureData> pData( Textures().LoadFile( DataPath( pName ) ) );
		EXPECT_EQ( pData->m_pPixels, nullptr ) << pName;
		TextureReference texture( DataPath( pName ) );
		m_pContext->LoadTexture( &texture );
		EXPECT_EQ( texture.m_pView, nullptr ) << pName;
	}
	TextureReference good( DataPath( "small.png" ) );
	m_pContext->LoadTexture( &good );
	// Slot 0 is still free, which shows that none of the three failed loads kept a slot.
	EXPECT_EQ( good.m_uiSlot, 0u );
	m_pContext->UnloadTexture( &good );
}

// Loads the same file through three references. Each load takes its own slot, so textures are not
// shared by path.
TEST_F( TextureManagerTest, SlotsAreReusedAfterRelease ) {
	TextureReference first( DataPath( "small.png" ) ), second( DataPath( "small.png" ) ), third( DataPath( "small.png" ) );
	m_pContext->LoadTexture( &first );
	m_pContext->LoadTexture( &second );
	ASSERT_NE( first.m_pView, nullptr );
	EXPECT_EQ( first.m_uiSlot, 0u );
	EXPECT_EQ( second.m_uiSlot, 1u );
	EXPECT_EQ( first.m_uiWidth, 3u );
	ASSERT_NE( second.m_pGpuHandle, nullptr );
	// The reference points at the handle for its own slot, here slot 1 of the manager's heap.
	EXPECT_EQ( *second.m_pGpuHandle, Textures().GetHeap()->GetGpuHandle( 1 ).ptr );
	// Unloading clears both sides: the view in the reference and the manager's entry for slot 0,
	// which the third load then takes.
	m_pContext->UnloadTexture( &first );
	EXPECT_EQ( first.m_pView, nullptr );
	EXPECT_EQ( Textures().GetTexture( 0 ), nullptr );
	m_pContext->LoadTexture( &third );
	EXPECT_EQ( third.m_uiSlot, 0u );
	m_pContext->LoadTexture( &third ); // already on the GPU: nothing happens
	// Slots 0 and 1 are in use. Had the repeated load taken another, it would be slot 2, so that
	// entry must be null.
	EXPECT_EQ( Textures().GetTexture( 2 ), nullptr );
	m_pContext->UnloadTexture( &second );
	m_pContext->UnloadTexture( &third );
}

// A caller may create a texture in the middle of its own recording. CreateTexture must then leave
// the engine open, so submitting and waiting remain the caller's job.
TEST_F( TextureManagerTest, CreateTextureLeavesARecordingEngineRecording ) {
	DXCommandEngine* pEngine = m_pContext->GetEngine( "Texture" );
	pEngine->Reset();
	pEngine->Begin();
	const uint32_t texels[4] = { 1, 2, 3, 4 };
	const uint32_t uiSlot = Textures().CreateTexture( pEngine, "Nested", reinterpret_cast<const uint8_t*>( texels ), 2, 2 );
	EXPECT_TRUE( pEngine->m_bRecording );
	pEngine->Execute();
	// The copy has to finish before the texture is read back; 2 x 2 texels of 4 bytes give the 16
	// bytes compared below.
	pEngine->WaitAndRewind();
	EXPECT_EQ( Read( Textures().GetTexture( uiSlot ) ), std::vector<uint8_t>( reinterpret_cast<const uint8_t*>( texels ), reinterpret_cast<const uint8_t*>( texels ) + 16 ) );
}

// Removing from a slot that holds no model has no effect, and a removed model's slot is handed out
// again.
TEST_F( TextureManagerTest, ModelSlotsWithoutModelChangeNothing ) {
	ModelManager& models = *m_pContext->m_pModelManager;
	models.RemoveModel( 5 );
	MapperDesc desc;
	desc.m_uiElementFormat = 0;
	desc.m_uiElementSize = 16;
	desc.m_uiElementCount = 4;
	// The new mapper is passed as a raw pointer and this test does not delete it.
	const uint32_t uiSlot = models.AddModel( new DXMapper( m_pContext->m_pDevice, desc, true ) );
	models.RemoveModel( uiSlot );
	EXPECT_EQ( models.AddModel( new DXMapper( m_pContext->m_pDevice, desc, true ) ), uiSlot );
}

} // namespace
