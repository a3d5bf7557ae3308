/*
 * Brings up the Direct3D 12 device, swap chain, engines and passes, then turns each frame's
 * submissions into GPU work at two independent rates. A voxel frame (particles, then voxels) runs
 * on the "VDirect" engine and may span several display frames. A display frame (UI, then
 * post-processing) runs on "Direct" and shows the last finished voxel image. The voxel pass
 * therefore needs two view sets: one is drawn into, the other holds the finished copy that
 * post-processing reads. Start-up must run in the order device, swap chain, managers, pipeline,
 * because each step uses objects from the one before.
 */
#include "core/platform/rendering/dx12/DX12RenderContext.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include <sys/stat.h>

#include "core/Application.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/platform/rendering/dx12/DXAdapterChoice.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXHelper.h"
#include "core/platform/rendering/dx12/DXRenderPass.h"
#include "core/platform/rendering/dx12/DXShader.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"
#include "core/platform/rendering/dx12/objects/DXView.h"
#include "core/platform/rendering/dx12/passes/ParticlePass.h"
#include "core/platform/rendering/dx12/passes/PostProcessingPass.h"
#include "core/platform/rendering/dx12/passes/UIPass.h"
#include "core/platform/rendering/dx12/passes/VoxelPass.h"
#include "core/platform/rendering/managers/ModelManager.h"
#include "core/platform/rendering/managers/TextureManager.h"
#include "core/platform/rendering/objects/Sampler.h"
#include "core/platform/window/WindowContext.h"
#include "core/resources/TextureReference.h"
#include "win32/NativeWindow.h"

using namespace d3d12;

namespace {

// Relative, so it resolves against the working directory. The closing slash is needed because
// shader file names are appended directly.
constexpr const char* kShaderFolder = "Engine/Assets/Shaders/";

} // namespace

DX12RenderContext::DX12RenderContext( Platform* pPlatform ) : RenderContext( pPlatform ) {}

DX12RenderContext::~DX12RenderContext() {
	// Command lists still in flight refer to the buffers, views and pipeline objects freed below.
	WaitForGpu();
	// Pipeline objects first (they hold views and descriptors of the device), then the device objects.
	m_Sprites.clear();
	m_AABBs.clear();
	m_Buffers.clear();
	m_Mappers.clear();
	m_Samplers.clear();
	m_Shaders.clear();
	m_Engines.clear();
	m_Passes.clear();
	delete m_pModelManager;
	m_pModelManager = nullptr;
	delete m_pTextureManager;
	m_pTextureManager = nullptr;
	// The device objects are null when the context was never initialized.
	if ( m_pSwapChain ) m_pSwapChain->Release();
	if ( m_pDevice ) m_pDevice->Release();
	if ( m_pFactory ) m_pFactory->Release();
}

// The swap chain must be resized with the same tearing flag it was created with, so creation and
// Resize both take it from here. Call it after CreateDevice, which may turn the setting off.
uint32_t DX12RenderContext::SwapChainFlags() const {
	return m_pSettings && m_pSettings->m_bAllowTearing ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0;
}

// The start shared by the windowed and the off-screen set-up: render size, factory, adapter,
// device and engines. It stops short of the swap chain, which needs the "Direct" queue made here.
void DX12RenderContext::CreateDevice( Settings* pSettings ) {
	// Kept for the thread check in ResizeParticleData.
	m_MainThread = std::this_thread::get_id();
	InitializeBase( pSettings );
	CheckHResult( CreateDXGIFactory2( 0, &m_pFactory ) );
	if ( pSettings && pSettings->m_bAllowTearing ) {
		uint32_t uiAllowed = 0;
		// When the query fails or reports no support, the setting itself is switched off, so
		// SwapChainFlags and Present later agree without asking again.
		if ( FAILED( m_pFactory->CheckFeatureSupport( DXGI_FEATURE_PRESENT_ALLOW_TEARING, &uiAllowed, sizeof( uiAllowed ) ) ) || uiAllowed == 0 ) {
			pSettings->m_bAllowTearing = false;
		}
	}
	std::string sDescription;
	DXGIAdapter* pAdapter = ChooseAdapter( m_pFactory, sDescription );
	CheckHResult( D3D12CreateDevice( pAdapter, D3D_FEATURE_LEVEL_11_0, &m_pDevice ) );
	pAdapter->Release();
	if ( pSettings ) pSettings->m_AdapterDescription = std::wstring( sDescription.begin(), sDescription.end() );
	InfoQueue* pInfoQueue = nullptr;
	// The info queue is optional: without one, start-up goes on and no messages are filtered.
	if ( SUCCEEDED( m_pDevice->QueryInfoQueue( &pInfoQueue ) ) && pInfoQueue ) {
		const uint32_t denied[] = { 930, 931, 646 };
		D3D12_INFO_QUEUE_FILTER filter;
		// Must equal the length of the denied array.
		filter.NumDenyIDs = 3;
		filter.pDenyIDList = denied;
		pInfoQueue->AddStorageFilterEntries( &filter );
		pInfoQueue->Release();
	}
	CreateEngines();
}

void DX12RenderContext::CreateEngines() {
	// The number is the engine's m_iType: 1 copy, 2 compute, 0 direct. "Direct" and "VDirect" are
	// both direct engines but have separate fences, so a long voxel frame does not hold up display
	// frames.
	const std::pair<const char*, int> engines[] = { { "Copy", 1 }, { "Direct", 0 }, { "Texture", 0 }, { "VDirect", 0 }, { "Compute", 2 } };
	for ( const auto& [pName, iType] : engines ) m_Engines[pName] = std::make_unique<DXCommandEngine>( m_pDevice, iType, pName );
}

// Replaces both managers. It must run before CreatePipeline, which gives the texture manager's
// heap to the UI pass.
void DX12RenderContext::CreateManagers() {
	delete m_pTextureManager;
	delete m_pModelManager;
	Logger* pLogger = m_pPlatform && m_pPlatform->m_pApplication ? &m_pPlatform->m_pApplication->GetLogger() : nullptr;
	m_pTextureManager = new TextureManager( m_pDevice, 256, pLogger );
	m_pModelManager = new ModelManager( m_pDevice, 2048 );
}

void DX12RenderContext::FinishInitialize() {
	m_uiBackBufferIndex = m_pSwapChain->GetCurrentBackBufferIndex();
	CreatePipeline();
	// Full screen that is already on at start-up is applied by hand, once the passes and the swap
	// chain exist.
	if ( m_pSettings && m_pSettings->GetFullscreen() ) OnFullscreenChanged( true );
}

void DX12RenderContext::Initialize( Settings* pSettings ) {
	CreateDevice( pSettings );
	DXGI_SWAP_CHAIN_DESC1 desc;
	// The product is cut to whole pixels: 1366 at scale 0.75 gives 1024.5, so 1024.
	// UploadCameraData and Resize use the same formula, which keeps the size the shaders see equal
	// to the back buffer's.
	desc.Width = uint32_t( float( m_uiRenderWidth ) * m_fRenderScale );
	desc.Height = uint32_t( float( m_uiRenderHeight ) * m_fRenderScale );
	desc.Flags = SwapChainFlags();
	DXGI_SWAP_CHAIN_FULLSCREEN_DESC fullscreen;
	SDL_Window* pWindow = nullptr;
	if ( m_pPlatform && m_pPlatform->m_pWindowContext ) {
		// The window context hands out the address of its handle, not the handle.
		auto phWnd = static_cast<w32::HWND*>( m_pPlatform->m_pWindowContext->GetNativeHandle() );
		pWindow = phWnd && *phWnd ? ( *phWnd )->pWindow : nullptr;
	}
	// A Direct3D 12 swap chain is tied to a queue, not to the device. Presents are queued behind
	// the display frames because those go to this same "Direct" queue.
	CheckHResult( m_pFactory->CreateSwapChainForHwnd( GetEngine( "Direct" )->m_pQueue, pWindow, &desc, &fullscreen, nullptr, &m_pSwapChain ) );
	CreateManagers();
	// Stops DXGI from switching to full screen by itself on Alt+Enter, so the change goes through
	// the engine's own settings.
	CheckHResult( m_pFactory->MakeWindowAssociation( pWindow, DXGI_MWA_NO_ALT_ENTER ) );
	FinishInitialize();
}

void DX12RenderContext::InitializeOffscreen( Settings* pSettings, uint32_t uiWidth, uint32_t uiHeight ) {
	m_uiRenderWidth = uiWidth;
	m_uiRenderHeight = uiHeight;
	CreateDevice( pSettings );
	// InitializeBase, called from CreateDevice, takes the render size from the settings and the
	// window. The requested size is put back before the swap chain and the passes are sized from
	// it.
	m_uiRenderWidth = uiWidth;
	m_uiRenderHeight = uiHeight;
	DXGI_SWAP_CHAIN_DESC1 desc;
	desc.Width = uint32_t( float( uiWidth ) * m_fRenderScale );
	desc.Height = uint32_t( float( uiHeight ) * m_fRenderScale );
	desc.Flags = SwapChainFlags();
	CheckHResult( m_pFactory->CreateSwapChainOffscreen( GetEngine( "Direct" )->m_pQueue, &desc, &m_pSwapChain ) );
	CreateManagers();
	FinishInitialize();
}

// Returns null for an unknown name. It uses find because operator[] would insert an empty entry,
// which WaitForGpu would then dereference.
DXCommandEngine* DX12RenderContext::GetEngine( const std::string& sName ) const {
	auto it = m_Engines.find( sName );
	return it == m_Engines.end() ? nullptr : it->second.get();
}

DXRenderPass* DX12RenderContext::GetPass( const std::string& sName ) const {
	auto it = m_Passes.find( sName );
	return it == m_Passes.end() ? nullptr : it->second.get();
}

DXBuffer* DX12RenderContext::GetBuffer( const std::string& sName ) const {
	auto it = m_Buffers.find( sName );
	return it == m_Buffers.end() ? nullptr : it->second.get();
}

// Does not return. _Exit skips destructors and exit handlers, so a half-built pipeline is not torn
// down.
void DX12RenderContext::StopStartUp( const std::string& sMessage ) {
	if ( m_pPlatform ) m_pPlatform->StopStartUp( sMessage );
	DebugOutput( sMessage + "; start-up stopped.\n" );
	std::_Exit( EXIT_FAILURE );
}

void DX12RenderContext::StopWithoutShaderFolder() {
	struct stat info;
	if ( stat( kShaderFolder, &info ) == 0 && S_ISDIR( info.st_mode ) ) return;
	std::error_code error;
	// The overload with an error code does not throw; on failure the path in the message is empty.
	const std::string sHere = std::filesystem::current_path( error ).string();
	StopStartUp( std::string( "The shader folder " ) + kShaderFolder + " is not in " + sHere +
				 " (start the game from its project folder, as scripts/play does)" );
}

// Builds resources first, then passes in the order they read each other: the voxel pass takes both
// particle views, and post-processing takes the voxel and UI views. A pass created before its
// inputs would have no views to bind.
void DX12RenderContext::CreatePipeline() {
	// The returned pointer stays valid while the map grows, because the map holds the buffer
	// through a unique_ptr.
	auto makeBuffer = [this]( const char* pName, E_BufferType eType ) {
		BufferDesc desc;
		desc.m_Access = GA_READ;
		desc.m_Type = eType;
		desc.m_sName = pName;
		m_Buffers[pName] = std::make_unique<DXBuffer>( m_pDevice, desc );
		return m_Buffers[pName].get();
	};
	DXBuffer* pCameraData = makeBuffer( "Camera Data", BT_CONSTANT );
	DXBuffer* pAABBData = makeBuffer( "AABB Data", BT_STRUCTURED );
	DXBuffer* pSpriteData = makeBuffer( "Sprite Data", BT_STRUCTURED );

	m_Samplers.push_back( std::make_unique<Sampler>( D3D12_FILTER_MIN_MAG_MIP_LINEAR, D3D12_TEXTURE_ADDRESS_MODE_WRAP ) );
	m_Samplers.push_back( std::make_unique<Sampler>( D3D12_FILTER_MIN_MAG_MIP_POINT, D3D12_TEXTURE_ADDRESS_MODE_WRAP ) );
	Sampler* pLinear = m_Samplers[0].get();
	Sampler* pPoint = m_Samplers[1].get();

	MapperDesc voxelDesc;
	voxelDesc.m_Access = GA_READ_WRITE;
	voxelDesc.m_bDoubleBuffered = true;
	voxelDesc.m_uiElementFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
	voxelDesc.m_sName = "Voxel Data Mapper";
	m_Mappers.push_back( std::make_unique<DXMapper>( m_pDevice, voxelDesc ) );
	m_pVoxelDataMapper = m_Mappers.back().get();
	// Whenever the mapper changes its current half, m_pVoxelData follows. FlipVoxelData relies on
	// this and does not set the pointer itself.
	m_pVoxelDataMapper->m_OnCurrentHalfChanged.Subscribe( this, [this]( uint32_t*& pAddress ) { m_pVoxelData = pAddress; } );

	// A pipeline without one of its shaders draws garbage or fails deep in the device: stop at once instead.
	StopWithoutShaderFolder();
	// Returns only shaders that have bytecode, so the passes below need no checks of their own.
	// "Particles.vs" becomes "Engine/Assets/Shaders/Particles.vs".
	auto shader = [this]( const std::string& sName, E_ShaderType eType ) {
		m_Shaders.push_back( std::make_unique<DXShader>( ShaderDesc{ kShaderFolder + sName, eType } ) );
		DXShader* pShader = m_Shaders.back().get();
		if ( !pShader->HasBytecode() ) StopStartUp( "Failed to load shader " + pShader->GetPath() + ": " + pShader->GetError() );
		return pShader;
	};
	DXShader* pParticlesVS = shader( "Particles.vs", ST_VERTEX );
	DXShader* pParticlesPS = shader( "Particles.ps", ST_PIXEL );

	MapperDesc particleDesc;
	particleDesc.m_Access = GA_READ;
	// Records have no texel format; their size is given later, when ResizeParticleData sizes the
	// mapper.
	particleDesc.m_uiElementFormat = DXGI_FORMAT_UNKNOWN;
	particleDesc.m_sName = "Particle Mapper";
	m_Mappers.push_back( std::make_unique<DXMapper>( m_pDevice, particleDesc ) );
	m_pParticleMapper = m_Mappers.back().get();

	const float fResolutionScale = m_pSettings ? m_pSettings->GetResolutionScale() : 1.0f;
	{
		RenderPassData data;
		data.m_sName = "Particles";
		data.m_pVertexShader = pParticlesVS;
		data.m_pPixelShader = pParticlesPS;
		data.m_Buffers = { pCameraData };
		data.m_Mappers = { m_pParticleMapper };
		data.m_Samplers = { pPoint };
		data.m_RenderViewFormats = { DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R32_FLOAT };
		// Must match the number of formats above. The voxel pass reads both views.
		data.m_uiRenderViewCount = 2;
		data.m_uiVertexCount = 24;
		// No instances at creation: the number to draw comes from the particle count of the
		// running world.
		data.m_uiInstanceCount = 0;
		data.m_bUseDepth = true;
		data.m_fResolutionScale = fResolutionScale;
		auto pPass = std::make_unique<ParticlePass>( this );
		pPass->Create( data );
		m_pParticlePass = pPass.get();
		m_Passes["Particles"] = std::move( pPass );
	}

	const bool bShadows = m_pSettings ? m_pSettings->GetShadowsEnabled() : true;
	DXShader* pVoxelVS = shader( "VoxelRenderer.vs", ST_VERTEX );
	// The choice is made once, when the pipeline is built.
	DXShader* pVoxelPS = shader( bShadows ? "VoxelRenderer.ps" : "VoxelRenderer.ShadowLess.ps", ST_PIXEL );
	auto pVoxel = std::make_unique<VoxelPass>( this, pVoxelVS, pVoxelPS, pPoint, m_pVoxelDataMapper, pCameraData, pAABBData,
		m_pParticlePass->GetView( 0 ), m_pParticlePass->GetView( 1 ), fResolutionScale );
	// Taken before the move below, which leaves pVoxel null.
	VoxelPass* pVoxelPass = pVoxel.get();
	m_Passes["Voxel"] = std::move( pVoxel );

	DXShader* pUIVS = shader( "UIRenderer.vs", ST_VERTEX );
	DXShader* pUIPS = shader( "UIRenderer.ps", ST_PIXEL );
	{
		RenderPassData data;
		data.m_sName = "UI Renderer";
		data.m_Topology = D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
		data.m_pVertexShader = pUIVS;
		data.m_pPixelShader = pUIPS;
		data.m_Buffers = { pCameraData, pSpriteData };
		data.m_Samplers = { pLinear };
		// Four strip vertices make one quad, so each instance is one sprite.
		data.m_uiVertexCount = 4;
		data.m_uiInstanceCount = 0;
		data.m_bUseDepth = true;
		data.m_bAlphaBlending = true;
		data.m_uiUnboundedResourceCount = 1;
		auto pPass = std::make_unique<UIPass>( this );
		pPass->m_pSrvHeap = m_pTextureManager->GetHeap();
		pPass->Create( data );
		m_Passes["UI Renderer"] = std::move( pPass );
	}

	DXShader* pScreenVS = shader( "ScreenQuad.vs", ST_VERTEX );
	DXShader* pPostPS = shader( "PostProcessing.ps", ST_PIXEL );
	// With two view sets this steps from set 0 to set 1, takes that view for post-processing, and
	// the second AdvanceSet steps back to 0. Post-processing stays bound to set 1 while voxel
	// frames draw into set 0; CopyFinishedVoxelImage depends on that arrangement.
	pVoxelPass->AdvanceSet();
	DXView* pFinishedVoxels = pVoxelPass->GetView( 0 );
	m_Passes["Post Processing"] = std::make_unique<PostProcessingPass>( this, pScreenVS, pPostPS, pLinear, pCameraData,
		std::vector<DXView*>{ pFinishedVoxels, GetPass( "UI Renderer" )->GetView( 0 ) } );
	pVoxelPass->AdvanceSet();
	// The display passes read the camera record even in frames that start no voxel frame: give it one now.
	UploadCameraData();
}

bool DX12RenderContext::ResizeVoxelData( const glm::uvec3& gridSize ) {
	m_GridSize = gridSize;
	// The first factor is widened so that the product is computed in 64 bits; 2048 cubed is 2^33,
	// which would wrap to 0 in 32 bits.
	const uint64_t uiCount = uint64_t( gridSize.x ) * gridSize.y * gridSize.z;
	// The byte size, at 4 bytes a cell, must fit in 32 bits. The limit is 1,073,741,823 cells:
	// 1024 x 1024 x 1023 fits, 1024 cubed is one cell too many.
	assert( uiCount <= 0xFFFFFFFFu / 4 );
	const bool bResized = m_pVoxelDataMapper->Resize( uint32_t( uiCount ), 4 );
	// Read again in either case, since a resize replaces the memory the old pointer led to.
	m_pVoxelData = m_pVoxelDataMapper->GetCurrentCpuAddress();
	if ( bResized ) m_bVoxelDataDirty = true;
	return bResized;
}

// Clears both halves, including the one the GPU reads. The dirty mark is left alone, so a caller
// that wants the empty grid drawn has to set it.
void DX12RenderContext::ClearVoxelData() {
	const size_t uiBytes = size_t( m_pVoxelDataMapper->GetElementCount() ) * m_pVoxelDataMapper->GetElementSize();
	for ( uint32_t uiHalf = 0; uiHalf < 2 && uiBytes > 0; ++uiHalf ) {
		if ( uint32_t* pHalf = m_pVoxelDataMapper->GetCpuAddress( uiHalf ) ) std::memset( pHalf, 0, uiBytes );
	}
}

uint32_t* DX12RenderContext::GetNextVoxelHalf() {
	if ( !m_pVoxelDataMapper || !m_pVoxelDataMapper->IsDoubleBuffered() ) return nullptr;
	// The halves are numbered 0 and 1, so 1 minus the current one is the other.
	return m_pVoxelDataMapper->GetCpuAddress( 1 - m_pVoxelDataMapper->GetCurrentHalf() );
}

uint64_t DX12RenderContext::GetVoxelCellCount() const {
	if ( !m_pVoxelData ) return 0;
	if ( m_pVoxelDataMapper ) return m_pVoxelDataMapper->GetElementCount();
	return RenderContext::GetVoxelCellCount();
}

// After the flip m_pVoxelData points at the other half, so a copy of the pointer taken earlier no
// longer leads to the half being written.
void DX12RenderContext::FlipVoxelData() {
	MarkVoxelDataDirty();
	if ( m_pVoxelDataMapper ) m_pVoxelDataMapper->Flip();
}

// The cast does not check what the memory holds. Ask GetParticleRecordCapacity first: it is 0 when
// the records have another size.
GPUParticle* DX12RenderContext::GetParticleRecords() const {
	return m_pParticleMapper ? reinterpret_cast<GPUParticle*>( m_pParticleMapper->GetCpuAddress( 0 ) ) : nullptr;
}

uint32_t DX12RenderContext::GetParticleRecordCapacity() const {
	// Another world may have sized the shared mapper for other records; then it holds none of these.
	if ( !m_pParticleMapper || m_pParticleMapper->GetElementSize() != sizeof( GPUParticle ) || !m_pParticleMapper->GetCpuAddress( 0 ) )
		return 0;
	return m_pParticleMapper->GetElementCount();
}

bool DX12RenderContext::ResizeParticleData( uint32_t uiCount ) {
	// The running world writes these records every step on the main thread; only it may swap them.
	assert( std::this_thread::get_id() == m_MainThread && "the particle mapper is resized on the main thread only" );
	if ( m_pParticleMapper == nullptr ) return false;
	// Both count and record size must match. The same count with records of another size still
	// needs a resize.
	if ( m_pParticleMapper->GetElementCount() == uiCount && m_pParticleMapper->GetElementSize() == sizeof( GPUParticle ) ) return false;
	// A voxel frame in flight may still read the old records.
	WaitForGpu();
	m_pParticleMapper->Resize( uiCount, sizeof( GPUParticle ) );
	// The new records are blank, so nothing is drawn until a physics step reports its count.
	// Pointers from GetParticleRecords must be fetched again after this.
	m_uiParticleCount = 0;
	return true;
}

// Blocks on each engine in turn. Before the engines exist the loop is empty, so the destructor may
// call it at any stage.
void DX12RenderContext::WaitForGpu() {
	for ( auto& [sName, pEngine] : m_Engines ) pEngine->WaitForCompletion();
}

// Copies the image the voxel engine just completed into the view that post-processing reads. Call
// it only while "VDirect" is idle, since its render target is the source.
void DX12RenderContext::CopyFinishedVoxelImage( DXCommandEngine* pDirect ) {
	DXRenderPass* pVoxel = GetPass( "Voxel" );
	// A non-zero fence value means work was submitted earlier. An unfinished display frame may
	// still be reading the destination image and using this engine's allocator, so it is waited
	// for.
	if ( pDirect->m_uiFenceValue != 0 ) pDirect->WaitAndRewind();
	pDirect->Reset();
	pDirect->Begin();
	DXView* pRendered = pVoxel->GetView( 0 );
	// The two advances visit the finished set and return to the set being drawn, so the current
	// set is unchanged on exit.
	pVoxel->AdvanceSet();
	DXView* pFinished = pVoxel->GetView( 0 );
	pVoxel->AdvanceSet();
	// Only queues the barrier; nothing is recorded until FlushBarriers. The view's state is
	// updated at once so that the next transition starts from the right one.
	auto transition = [pDirect]( DXView* pView, uint32_t uiAfter ) {
		D3D12_RESOURCE_BARRIER barrier;
		barrier.Transition.pResource = pView->GetResource();
		barrier.Transition.StateBefore = pView->m_uiState;
		barrier.Transition.StateAfter = uiAfter;
		pDirect->m_Barriers.push_back( barrier );
		pView->m_uiState = uiAfter;
	};
	transition( pFinished, D3D12_RESOURCE_STATE_COPY_DEST );
	transition( pRendered, D3D12_RESOURCE_STATE_COPY_SOURCE );
	// Both images must be in their copy states before CopyResource is recorded.
	pDirect->FlushBarriers();
	pDirect->m_pCommandList->CopyResource( pFinished->GetResource(), pRendered->GetResource() );
	transition( pFinished, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE );
	transition( pRendered, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE );
	pDirect->FlushBarriers();
	pDirect->Execute();
	// The next voxel frame draws into the source image from another queue, so the copy has to be
	// complete before that frame is submitted.
	pDirect->WaitAndRewind();
}

// Rebuilds the whole camera record. The order of the pushes is the layout the shaders read, so
// inserting a value moves the ones after it and the shaders must change with it. Callers make sure
// no GPU work is reading the buffer.
void DX12RenderContext::UploadCameraData() {
	DXBuffer* pBuffer = GetBuffer( "Camera Data" );
	const float fResolutionScale = m_pSettings ? m_pSettings->GetResolutionScale() : 1.0f;
	pBuffer->Reset();
	pBuffer->Push( m_CameraData.m_ViewProjection );
	pBuffer->Push( m_CameraData.m_Orientation );
	pBuffer->Push( m_CameraData.m_vPosition );
	pBuffer->Push( m_CameraData.m_vGridOrigin );
	// Whole-pixel size as in the swap chain, then the inverse tangent of half the field of view,
	// where 0 stands for an orthographic camera, then the aspect ratio.
	pBuffer->Push( glm::vec4( float( uint32_t( float( m_uiRenderWidth ) * m_fRenderScale ) ), float( uint32_t( float( m_uiRenderHeight ) * m_fRenderScale ) ),
		m_CameraData.m_bOrthographic ? 0.0f : m_CameraData.m_fInvTanHalfFov, m_CameraData.m_fAspectRatio ) );
	pBuffer->Push( LightDirection() );
	pBuffer->Push( m_GridSize.x );
	pBuffer->Push( m_GridSize.y );
	pBuffer->Push( m_GridSize.z );
	pBuffer->Push( 1u );
	pBuffer->Push( fResolutionScale );
	pBuffer->Push( m_fFade );
	pBuffer->Push( m_uiParticleCount );
	// The count comes from the current list, but RecordFrame refills the box buffer only when the
	// dirty mark is set. A change to the boxes must therefore set that mark, or count and buffer
	// disagree.
	pBuffer->Push( uint32_t( m_AABBs.size() ) );
	pBuffer->Upload();
}

// Starts a voxel frame if the previous one is done, then a display frame if the display engine is
// free. If a voxel frame lasts three display frames, the two in between show the same voxel image
// with fresh sprites. Returns true only when a display frame was submitted.
bool DX12RenderContext::RecordFrame() {
	DXCommandEngine* pVDirect = GetEngine( "VDirect" );
	DXCommandEngine* pDirect = GetEngine( "Direct" );
	DXRenderPass* pParticles = GetPass( "Particles" );
	DXRenderPass* pVoxel = GetPass( "Voxel" );
	DXRenderPass* pUI = GetPass( "UI Renderer" );
	DXRenderPass* pPost = GetPass( "Post Processing" );
	// Present reads this afterwards, so a value from an earlier frame must not linger.
	m_bVoxelFrameTookData = false;

	if ( pVDirect->IsIdle() ) {
		// The previous voxel frame is complete: it becomes the image that display frames show.
		CopyFinishedVoxelImage( pDirect );
		// Camera data is shared with the display passes, which are idle after the copy's wait.
		UploadCameraData();
		// Without a change the voxel frame still runs with the new camera, on the boxes and grid
		// it already has.
		if ( m_bVoxelDataDirty ) {
			// No voxel frame runs now, so the half the GPU reads may take the engine's writes.
			if ( m_bPublishVoxelData && !m_bVoxelRepaintInFlight ) {
				const size_t uiBytes = size_t( m_pVoxelDataMapper->GetElementCount() ) * m_pVoxelDataMapper->GetElementSize();
				uint32_t* pGpuHalf = m_pVoxelDataMapper->GetCpuAddress( m_pVoxelDataMapper->GetGpuHalf() );
				// The halves can be the same memory, in which case there is nothing to copy. The
				// request counts as served either way; during a repaint it stays pending for a
				// later voxel frame.
				if ( uiBytes > 0 && pGpuHalf && m_pVoxelData && pGpuHalf != m_pVoxelData ) std::memcpy( pGpuHalf, m_pVoxelData, uiBytes );
				m_bPublishVoxelData = false;
			}
			DXBuffer* pAABBData = GetBuffer( "AABB Data" );
			pAABBData->Reset();
			pAABBData->SetData( m_AABBs.data(), sizeof( AABBData ), uint32_t( m_AABBs.size() ) );
			pAABBData->Upload();
			m_bVoxelFrameTookData = true;
		}
		// The fence value is 0 until the first submission, when there is nothing to rewind.
		if ( pVDirect->m_uiFenceValue != 0 ) pVDirect->WaitAndRewind();
		pVDirect->Reset();
		pVDirect->Begin();
		// Both passes queue their opening transitions before one shared flush.
		pParticles->Begin( pVDirect );
		pVoxel->Begin( pVDirect );
		pVDirect->FlushBarriers();
		pParticles->Execute( pVDirect );
		pParticles->End( pVDirect );
		// Puts the particle views into their readable state before the voxel pass samples them.
		pVDirect->FlushBarriers();
		pVoxel->Execute( pVDirect );
		pVoxel->End( pVDirect );
		pVDirect->FlushBarriers();
		pVDirect->Execute();
	}

	// Nothing is submitted while an earlier display frame is still running. The copy above ends
	// with a wait that leaves this engine free, so this return belongs to frames that started no
	// voxel frame, and no taken grid change goes unreported to Present.
	if ( !pDirect->IsIdle() ) return false;
	// The sprite records are refilled only once the display engine has finished reading them.
	DXBuffer* pSpriteData = GetBuffer( "Sprite Data" );
	pSpriteData->Reset();
	pSpriteData->SetData( m_Sprites.data(), sizeof( SpriteData ), uint32_t( m_Sprites.size() ) );
	pSpriteData->Upload();

	if ( pDirect->m_uiFenceValue != 0 ) pDirect->WaitAndRewind();
	pDirect->Reset();
	pDirect->Begin();
	pPost->Begin( pDirect );
	pUI->Begin( pDirect );
	pDirect->FlushBarriers();
	pUI->Execute( pDirect );
	pUI->End( pDirect );
	// The UI image must be readable before post-processing combines it with the voxel image.
	pDirect->FlushBarriers();
	pPost->Execute( pDirect );
	// The overlay goes on top of the finished picture, so it is recorded after the post-processing
	// draw and before End moves the back buffer out of its drawing state.
	if ( m_RecordOverlay ) m_RecordOverlay( pDirect->m_pCommandList );
	pPost->End( pDirect );
	pDirect->FlushBarriers();
	pDirect->Execute();
	return true;
}

bool DX12RenderContext::Present() {
	if ( !RecordFrame() ) return false;
	const bool bVSync = m_pSettings && m_pSettings->GetEnableVSync();
	// DXGI accepts the tearing flag only with a sync interval of 0, hence the VSync test.
	const uint32_t uiFlags = m_pSettings && m_pSettings->m_bAllowTearing && !bVSync ? DXGI_PRESENT_ALLOW_TEARING : 0;
	CheckDeviceHResult( m_pSwapChain->Present( bVSync ? 1 : 0, uiFlags ), m_pDevice );
	// Presenting moves the swap chain on to another buffer, and the next frame has to draw into
	// that one.
	m_uiBackBufferIndex = m_pSwapChain->GetCurrentBackBufferIndex();
	// A change to the boxes or the grid counts as seen only when a voxel frame actually took it.
	if ( m_bVoxelFrameTookData ) m_bVoxelDataDirty = false;
	return true;
}

bool DX12RenderContext::Resize( unsigned uiWidth, unsigned uiHeight ) {
	if ( !ResizeBase( uiWidth, uiHeight ) ) return false;
	// Frames in flight still use the render targets and back buffers replaced below.
	WaitForGpu();
	const uint32_t uiScaledWidth = uint32_t( float( m_uiRenderWidth ) * m_fRenderScale );
	const uint32_t uiScaledHeight = uint32_t( float( m_uiRenderHeight ) * m_fRenderScale );
	for ( auto& [sName, pPass] : m_Passes ) pPass->Resize( uiScaledWidth, uiScaledHeight );
	// DXGI refuses to resize while references to the old back buffers remain, so the passes are
	// resized first and attach to the new buffers afterwards.
	CheckHResult( m_pSwapChain->ResizeBuffers( 2, uiScaledWidth, uiScaledHeight, DXGI_FORMAT_R8G8B8A8_UNORM, SwapChainFlags() ) );
	for ( auto& [sName, pPass] : m_Passes ) {
		if ( pPass->IsSwapChainPass() ) pPass->AttachBackBuffers();
	}
	m_uiBackBufferIndex = m_pSwapChain->GetCurrentBackBufferIndex();
	return true;
}

bool DX12RenderContext::LoadTexture( TextureReference* pTexture ) {
	if ( pTexture == nullptr ) return false;
	// A non-null view marks a loaded texture, so a repeated call uploads nothing. The result is
	// read from the view afterwards, which also covers a failed load.
	if ( pTexture->m_pView == nullptr && m_pTextureManager != nullptr ) m_pTextureManager->LoadTexture( GetEngine( "Texture" ), pTexture );
	return pTexture->m_pView != nullptr;
}

void DX12RenderContext::UnloadTexture( TextureReference* pTexture ) {
	// A frame in flight may still sample the texture, and a slot given back too early could be
	// refilled under it.
	WaitForGpu();
	if ( m_pTextureManager ) m_pTextureManager->Release( pTexture );
}
