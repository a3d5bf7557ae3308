#pragma once
// DXGI part of the layer: factory, adapters and the swap chain.
// Adapters are the Vulkan physical devices; a CPU device (lavapipe) is a software adapter and is what
// EnumWarpAdapter answers. The swap chain owns two R8G8B8A8 back buffers of its own; Present copies the
// current one to a Vulkan swapchain image of the window (converting the format) and flips the index.
// The offscreen form has no window: Present only flips, and tests read the back buffers back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "d3d12/D3D12.h"

struct SDL_Window;

namespace d3d12 {

enum DXGI_ADAPTER_FLAG : uint32_t { DXGI_ADAPTER_FLAG_NONE = 0, DXGI_ADAPTER_FLAG_SOFTWARE = 2 };
struct DXGI_ADAPTER_DESC1 {
	std::string Description; // UTF-8
	uint32_t VendorId = 0;
	uint32_t DeviceId = 0;
	uint64_t DedicatedVideoMemory = 0;
	uint32_t Flags = DXGI_ADAPTER_FLAG_NONE;
};
enum DXGI_GPU_PREFERENCE : uint32_t { DXGI_GPU_PREFERENCE_UNSPECIFIED = 0, DXGI_GPU_PREFERENCE_HIGH_PERFORMANCE = 2 };
enum DXGI_FEATURE : uint32_t { DXGI_FEATURE_PRESENT_ALLOW_TEARING = 0 };

enum DXGI_SWAP_EFFECT : uint32_t { DXGI_SWAP_EFFECT_FLIP_DISCARD = 4 };
enum DXGI_SCALING : uint32_t { DXGI_SCALING_STRETCH = 0 };
enum DXGI_ALPHA_MODE : uint32_t { DXGI_ALPHA_MODE_UNSPECIFIED = 0, DXGI_ALPHA_MODE_IGNORE = 3 };
constexpr uint32_t DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;
constexpr uint32_t DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING = 2048;
constexpr uint32_t DXGI_PRESENT_ALLOW_TEARING = 0x200;
constexpr uint32_t DXGI_MWA_NO_ALT_ENTER = 2;
struct DXGI_SWAP_CHAIN_DESC1 {
	uint32_t Width = 0;
	uint32_t Height = 0;
	DXGI_FORMAT Format = DXGI_FORMAT_R8G8B8A8_UNORM;
	bool Stereo = false;
	DXGI_SAMPLE_DESC SampleDesc;
	uint32_t BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
	uint32_t BufferCount = 2;
	DXGI_SCALING Scaling = DXGI_SCALING_STRETCH;
	DXGI_SWAP_EFFECT SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
	DXGI_ALPHA_MODE AlphaMode = DXGI_ALPHA_MODE_IGNORE;
	uint32_t Flags = 0;
};
struct DXGI_SWAP_CHAIN_FULLSCREEN_DESC {
	uint32_t RefreshNumerator = 0;
	uint32_t RefreshDenominator = 0;
	bool Windowed = true;
};

struct VulkanInstance;

class DXGIAdapter final : public Object {
public:
	HRESULT GetDesc1( DXGI_ADAPTER_DESC1* pDesc ) const;

	// Layer internals.
	DXGIAdapter( std::shared_ptr<VulkanInstance> pInstance, uint64_t uiPhysicalDevice, const DXGI_ADAPTER_DESC1& desc );
	const std::shared_ptr<VulkanInstance>& Instance() const { return m_pInstance; }
	uint64_t PhysicalDevice() const { return m_uiPhysicalDevice; }

private:
	std::shared_ptr<VulkanInstance> m_pInstance;
	uint64_t m_uiPhysicalDevice; // VkPhysicalDevice
	DXGI_ADAPTER_DESC1 m_Desc;
};

class DXGISwapChain final : public Object {
public:
	// Interval and flags are accepted; presentation is FIFO on a window.
	HRESULT Present( uint32_t uiSyncInterval, uint32_t uiFlags );
	HRESULT GetBuffer( uint32_t uiIndex, Resource** ppResource );
	uint32_t GetCurrentBackBufferIndex() const { return m_uiBackBuffer; }
	// New back buffers; a resource from an earlier GetBuffer stays valid but is no longer presented.
	HRESULT ResizeBuffers( uint32_t uiCount, uint32_t uiWidth, uint32_t uiHeight, DXGI_FORMAT eFormat, uint32_t uiFlags );
	HRESULT GetDesc1( DXGI_SWAP_CHAIN_DESC1* pDesc ) const { *pDesc = m_Desc; return S_OK; }
	HRESULT SetFullscreenState( bool bFullscreen, void* pOutput ) { return S_OK; }

	// Layer internals.
	struct Window;
	DXGISwapChain( CommandQueue* pQueue, SDL_Window* pWindow, const DXGI_SWAP_CHAIN_DESC1& desc );
	HRESULT Initialize();

private:
	~DXGISwapChain() override;
	HRESULT CreateBuffers();
	CommandQueue* m_pQueue;
	SDL_Window* m_pSdlWindow;
	DXGI_SWAP_CHAIN_DESC1 m_Desc;
	std::vector<Resource*> m_Buffers;
	uint32_t m_uiBackBuffer = 0;
	std::unique_ptr<Window> m_pWindow;
};

class DXGIFactory final : public Object {
public:
	// Physical devices in driver order, GPUs before CPU devices; DXGI_ERROR_NOT_FOUND past the end.
	HRESULT EnumAdapters1( uint32_t uiIndex, DXGIAdapter** ppAdapter );
	HRESULT EnumAdapterByGpuPreference( uint32_t uiIndex, DXGI_GPU_PREFERENCE ePreference, DXGIAdapter** ppAdapter );
	// The first CPU device; DXGI_ERROR_NOT_FOUND when there is none.
	HRESULT EnumWarpAdapter( DXGIAdapter** ppAdapter );
	// Tearing is never available.
	HRESULT CheckFeatureSupport( DXGI_FEATURE eFeature, void* pData, uint32_t uiSize ) const;
	// pWindow is the SDL window behind the window handle.
	HRESULT CreateSwapChainForHwnd( CommandQueue* pQueue, SDL_Window* pWindow, const DXGI_SWAP_CHAIN_DESC1* pDesc,
		const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* pFullscreenDesc, void* pOutput, DXGISwapChain** ppSwapChain );
	HRESULT CreateSwapChainOffscreen( CommandQueue* pQueue, const DXGI_SWAP_CHAIN_DESC1* pDesc, DXGISwapChain** ppSwapChain );
	HRESULT MakeWindowAssociation( SDL_Window* pWindow, uint32_t uiFlags ) { return S_OK; }

	explicit DXGIFactory( std::shared_ptr<VulkanInstance> pInstance );

private:
	std::shared_ptr<VulkanInstance> m_pInstance;
	std::vector<DXGIAdapter*> m_Adapters;
	~DXGIFactory() override;
};

HRESULT CreateDXGIFactory2( uint32_t uiFlags, DXGIFactory** ppFactory );

} // namespace d3d12
