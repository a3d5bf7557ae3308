/*
 * Decodes image files to RGBA pixels and copies them through a temporary upload buffer into
 * textures, each stored in m_Textures under its slot in the descriptor heap. LoadTexture runs the
 * whole path: DecodeFile by way of LoadFile, then CreateTexture, then filling in the reference.
 * CreateTexture submits the copy and waits for the GPU, so the staging memory can go before it
 * returns. Release undoes the registration by freeing the slot and deleting the view.
 */
#include "core/platform/rendering/managers/TextureManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <stb_image.h>

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXHelper.h"
#include "core/platform/rendering/dx12/objects/DXDescriptorHeap.h"
#include "core/platform/rendering/dx12/objects/DXView.h"
#include "core/resources/TextureReference.h"

using namespace d3d12;

namespace {

// Images larger than this are refused before decoding, so a hostile header cannot ask for gigabytes.
constexpr int kMaxTextureSide = 16384;
// 256 << 20 is 268435456 bytes, which fits an int; the casts of bytes.size() for stb_image depend
// on that.
constexpr std::streamoff kMaxFileBytes = 256ll << 20;

} // namespace

// The pixels come from stb_image's allocator, so delete or delete[] must not be used on them.
void TextureData::FreePixels( uint8_t* pPixels ) { stbi_image_free( pPixels ); }

TextureManager::TextureManager( Device* pDevice, uint32_t uiHeapSize, Logger* pLogger )
	: m_pDevice( pDevice ), m_pLogger( pLogger ), m_pHeap( new DXDescriptorHeap( pDevice, "Texture SRV", uiHeapSize ) ) {}

TextureManager::~TextureManager() {
	if ( m_bOwnsHeap ) delete m_pHeap;
	for ( auto& [uiSlot, pView] : m_Textures ) delete pView;
}

DXView* TextureManager::GetTexture( uint32_t uiSlot ) const {
	auto it = m_Textures.find( uiSlot );
	return it == m_Textures.end() ? nullptr : it->second;
}

void TextureManager::LogError( const std::string& sMessage ) const {
	if ( m_pLogger ) {
		m_pLogger->Log( LL_ERROR, "RenderContext", sMessage );
	} else {
		std::fprintf( stderr, "RenderContext: %s\n", sMessage.c_str() );
	}
}

TextureData* TextureManager::LoadFile( const std::string& sPath ) const {
	std::string sError;
	TextureData* pResult = DecodeFile( sPath, sError );
	if ( pResult->m_pPixels == nullptr ) LogError( sError );
	return pResult;
}

// The result is never null, even on failure; callers test m_pPixels and delete the object in
// either case.
TextureData* TextureManager::DecodeFile( const std::string& sPath, std::string& sError ) {
	TextureData* pResult = new TextureData();
	// The file system's one reader: regular files only (a FIFO never blocks), bounded in size.
	std::vector<uint8_t> bytes;
	const E_FileRead eRead = FileSystem::GetLocal().ReadWholeFile( sPath, bytes, size_t( kMaxFileBytes ) );
	if ( eRead == E_FileRead::FR_MISSING || eRead == E_FileRead::FR_UNREADABLE ) {
		sError = "Failed to load texture with path: " + sPath;
		return pResult;
	}
	// An empty file, or a read result other than FR_OK that was not handled above, ends in the
	// parse error below.
	const bool bRead = eRead == E_FileRead::FR_OK && !bytes.empty();
	int iWidth = 0, iHeight = 0, iChannels = 0;
	// This reads only the image header, so the side limits apply before memory for the pixels is
	// allocated.
	const bool bSane = bRead && stbi_info_from_memory( bytes.data(), int( bytes.size() ), &iWidth, &iHeight, &iChannels ) &&
					   iWidth > 0 && iHeight > 0 && iWidth <= kMaxTextureSide && iHeight <= kMaxTextureSide;
	// The final 4 forces four channels whatever the file holds. At the largest size that is 16384
	// * 16384 * 4 bytes, or 1 GiB.
	uint8_t* pPixels = bSane ? stbi_load_from_memory( bytes.data(), int( bytes.size() ), &iWidth, &iHeight, &iChannels, 4 ) : nullptr;
	if ( pPixels == nullptr ) {
		sError = "Failed to parse texture with path: " + sPath;
		return pResult;
	}
	pResult->m_pPixels = pPixels;
	pResult->m_uiWidth = uint32_t( iWidth );
	pResult->m_uiHeight = uint32_t( iHeight );
	return pResult;
}

uint32_t TextureManager::CreateTexture( CommandEngine* pEngine, const std::string& sName, const uint8_t* pPixels, uint32_t uiWidth, uint32_t uiHeight ) {
	const uint32_t uiSlot = m_pHeap->Allocate();
	// A full heap is reported before anything has been created; callers compare the result with
	// m_uiMaxCount.
	if ( uiSlot >= m_pHeap->m_uiMaxCount ) return uiSlot;

	ViewDesc desc;
	desc.m_uiWidth = uiWidth;
	desc.m_uiHeight = uiHeight;
	desc.m_uiDepth = 1;
	// Starting as a copy destination lets the first copy go ahead without a barrier.
	desc.m_uiState = D3D12_RESOURCE_STATE_COPY_DEST;
	desc.m_Kind = VK_TEXTURE;
	desc.m_sName = sName;
	DXView* pView = new DXView( m_pDevice, desc );
	delete GetTexture( uiSlot );
	m_Textures[uiSlot] = pView;

	// Staging rows are 256 pixels apart (the copy's row pitch alignment).
	const uint64_t uiPitch = ( uint64_t( uiWidth ) + 255 ) / 256 * 256;
	D3D12_HEAP_PROPERTIES heap;
	heap.Type = D3D12_HEAP_TYPE_UPLOAD;
	D3D12_RESOURCE_DESC staging;
	staging.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
	// The pitch counts pixels, hence the factor 4. An image of 300 x 100 has a pitch of 512, so
	// the buffer takes 100 * 512 * 4 = 204800 bytes.
	staging.Width = uint64_t( uiHeight ) * uiPitch * 4;
	staging.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
	Resource* pStaging = nullptr;
	CheckHResult( m_pDevice->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &staging, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, &pStaging ) );
	void* pData = nullptr;
	CheckHResult( pStaging->Map( 0, nullptr, &pData ) );
	// Widths that are multiples of 256 have no gap between rows and can be copied in one go.
	if ( uiPitch == uiWidth ) {
		std::memcpy( pData, pPixels, size_t( uiWidth ) * uiHeight * 4 );
	} else {
		for ( uint32_t y = 0; y < uiHeight; ++y ) {
			std::memcpy( static_cast<uint8_t*>( pData ) + y * uiPitch * 4, pPixels + size_t( y ) * uiWidth * 4, size_t( uiWidth ) * 4 );
		}
	}
	pStaging->Unmap( 0, nullptr );

	DXCommandEngine* pDX = static_cast<DXCommandEngine*>( pEngine );
	// If the engine is already recording, the copy joins the commands recorded so far, and Execute
	// below submits them together.
	const bool bWasRecording = pDX->m_bRecording;
	if ( !bWasRecording ) {
		// D3D12 forbids resetting a command allocator while the GPU still executes from it, so
		// earlier work is waited for first.
		if ( pDX->m_uiFenceValue != 0 ) pDX->WaitAndRewind();
		pDX->Reset();
	}
	pDX->Begin();
	D3D12_RESOURCE_DESC textureDesc = pView->GetResource()->GetDesc();
	D3D12_TEXTURE_COPY_LOCATION dst;
	dst.pResource = pView->GetResource();
	D3D12_TEXTURE_COPY_LOCATION src;
	src.pResource = pStaging;
	src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
	m_pDevice->GetCopyableFootprints( &textureDesc, 0, 1, 0, &src.PlacedFootprint, nullptr, nullptr, nullptr );
	// The reported footprint has the smallest aligned pitch: for 300 pixels, 1200 bytes rounded up
	// to 1280. The rows above were written 2048 bytes apart, so without this override the image
	// would come out skewed.
	src.PlacedFootprint.Footprint.RowPitch = uint32_t( uiPitch * 4 );
	D3D12_BOX box{ 0, 0, 0, uiWidth, uiHeight, 1 };
	pDX->m_pCommandList->CopyTextureRegion( &dst, 0, 0, 0, &src, &box );
	D3D12_RESOURCE_BARRIER barrier;
	barrier.Transition.pResource = pView->GetResource();
	barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_COPY_DEST;
	barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
	pDX->m_Barriers.push_back( barrier );
	pView->m_uiState = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
	pDX->FlushBarriers();
	pDX->Execute();
	// The GPU reads the staging buffer until the copy is done; releasing it below is only valid
	// after this wait.
	pDX->WaitForCompletion();
	if ( bWasRecording ) {
		pDX->Reset();
		pDX->Begin();
	}

	D3D12_SHADER_RESOURCE_VIEW_DESC srv;
	srv.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
	srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
	m_pDevice->CreateShaderResourceView( pView->GetResource(), &srv, m_pHeap->GetCpuHandle( uiSlot ) );
	pStaging->Release();
	return uiSlot;
}

bool TextureManager::LoadTexture( CommandEngine* pEngine, TextureReference* pTexture ) {
	TextureData* pData = LoadFile( pTexture->m_sPath );
	if ( pData->m_pPixels == nullptr ) {
		delete pData;
		return false;
	}
	const uint32_t uiSlot = CreateTexture( pEngine, pTexture->m_sPath, pData->m_pPixels, pData->m_uiWidth, pData->m_uiHeight );
	pTexture->m_uiWidth = pData->m_uiWidth;
	pTexture->m_uiHeight = pData->m_uiHeight;
	TextureData::FreePixels( pData->m_pPixels );
	delete pData;
	// The pixels are already freed here, so a full heap leaks nothing. The reference has its width
	// and height by now, but its slot and view stay as they were.
	if ( uiSlot >= m_pHeap->m_uiMaxCount ) return false;
	pTexture->m_uiSlot = uiSlot;
	pTexture->m_pView = GetTexture( uiSlot );
	delete pTexture->m_pGpuHandle;
	pTexture->m_pGpuHandle = new uint64_t( m_pHeap->GetGpuHandle( uiSlot ).ptr );
	return true;
}

void TextureManager::Release( TextureReference* pTexture ) {
	// The null view marks a reference as released, so a second call cannot free a slot that has
	// since gone to another texture.
	if ( pTexture == nullptr || pTexture->m_pView == nullptr ) return;
	m_pHeap->Free( pTexture->m_uiSlot );
	auto it = m_Textures.find( pTexture->m_uiSlot );
	if ( it != m_Textures.end() ) {
		delete it->second;
		m_Textures.erase( it );
	}
	// The reference must not keep pointing at the deleted view.
	pTexture->m_pView = nullptr;
}
