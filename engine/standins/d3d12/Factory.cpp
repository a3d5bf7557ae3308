// Vulkan instance, debug messenger, adapters and device creation.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "d3d12/VulkanInternal.h"

namespace d3d12 {

namespace {

// Brings up Vulkan behind Direct3D-style entry points and keeps the device-wide services the rest
// of the layer calls. CreateDXGIFactory2 makes an instance, DXGIFactory lists its usable physical
// devices as adapters, and D3D12CreateDevice checks one of them and wraps a logical device with a
// single queue in a Device. The instance travels in a shared_ptr from factory to adapter to
// device, so it lives until the last of them is gone. The debug flag is read while an instance is
// being created, so it has to be set before that. Once running, VulkanDevice serialises queue
// submits and maps the GPU addresses it hands out back to resources.
std::atomic<bool> s_bDebugLayer{ false };
// Atomic because Vulkan runs the callback on whichever thread made the offending call.
std::atomic<uint32_t> s_uiValidationErrors{ 0 };
// Guards s_Handler, including while the handler runs.
std::mutex s_HandlerMutex;
std::function<void( const char* )> s_Handler;

// Always returns VK_FALSE, which tells Vulkan to carry on with the call that triggered the
// message.
VKAPI_ATTR VkBool32 VKAPI_CALL OnValidationMessage( VkDebugUtilsMessageSeverityFlagBitsEXT eSeverity,
	VkDebugUtilsMessageTypeFlagsEXT, const VkDebugUtilsMessengerCallbackDataEXT* pData, void* ) {
	// The messenger also subscribes to warnings; they end here, so neither the count nor the
	// handler sees them.
	if ( ( eSeverity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT ) == 0 ) return VK_FALSE;
	const char* pMessage = pData && pData->pMessage ? pData->pMessage : "(no message)";
	std::fprintf( stderr, "Vulkan validation: %s\n", pMessage );
	++s_uiValidationErrors;
	// The lock is not recursive and is held across the handler call, so a handler must not replace
	// itself or make a Vulkan call that could report another error: either would deadlock.
	std::lock_guard<std::mutex> lock( s_HandlerMutex );
	if ( s_Handler ) s_Handler( pMessage );
	return VK_FALSE;
}

// Uses Vulkan's two-call pattern: the first call gives the count, the second fills the array. With
// no layers the vector is empty and the answer is false.
bool HasLayer( const char* pName ) {
	uint32_t uiCount = 0;
	vkEnumerateInstanceLayerProperties( &uiCount, nullptr );
	std::vector<VkLayerProperties> layers( uiCount );
	vkEnumerateInstanceLayerProperties( &uiCount, layers.data() );
	return std::any_of( layers.begin(), layers.end(), [&]( const VkLayerProperties& l ) { return std::strcmp( l.layerName, pName ) == 0; } );
}

std::vector<VkExtensionProperties> InstanceExtensions() {
	uint32_t uiCount = 0;
	vkEnumerateInstanceExtensionProperties( nullptr, &uiCount, nullptr );
	std::vector<VkExtensionProperties> extensions( uiCount );
	vkEnumerateInstanceExtensionProperties( nullptr, &uiCount, extensions.data() );
	return extensions;
}

} // namespace

// Has no effect on an instance that already exists.
void EnableDebugLayer() { s_bDebugLayer = true; }
bool IsDebugLayerEnabled() { return s_bDebugLayer; }
uint32_t GetValidationErrorCount() { return s_uiValidationErrors; }
// An empty function removes the handler. Because of the lock, a handler running on another thread
// has finished by the time this returns, so what it captured may then be destroyed.
void SetValidationMessageHandler( std::function<void( const char* )> handler ) {
	std::lock_guard<std::mutex> lock( s_HandlerMutex );
	s_Handler = std::move( handler );
}

// Logs and carries on; the caller learns nothing of the failure. Every code other than VK_SUCCESS
// is logged, including Vulkan's positive status codes.
void Check( VkResult result, const char* pWhat ) {
	if ( result != VK_SUCCESS ) std::fprintf( stderr, "Vulkan: %s failed with %d\n", pWhat, static_cast<int>( result ) );
}

// The messenger is a child of the instance and has to go first. Its destroy function belongs to an
// extension, so it is looked up at run time instead of being linked.
VulkanInstance::~VulkanInstance() {
	if ( hMessenger != VK_NULL_HANDLE ) {
		auto pDestroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>( vkGetInstanceProcAddr( hInstance, "vkDestroyDebugUtilsMessengerEXT" ) );
		if ( pDestroy ) pDestroy( hInstance, hMessenger, nullptr );
	}
	if ( hInstance != VK_NULL_HANDLE ) vkDestroyInstance( hInstance, nullptr );
}

// Reports through hr in both outcomes: S_OK with an instance, or DXGI_ERROR_UNSUPPORTED with a
// null pointer.
std::shared_ptr<VulkanInstance> CreateVulkanInstance( HRESULT& hr ) {
	auto pInstance = std::make_shared<VulkanInstance>();
	std::vector<const char*> layers;
	std::vector<const char*> extensions;
	const auto available = InstanceExtensions();
	auto has = [&]( const char* pName ) {
		return std::any_of( available.begin(), available.end(), [&]( const VkExtensionProperties& e ) { return std::strcmp( e.extensionName, pName ) == 0; } );
	};
	// Every window-system surface the loader offers, so any SDL video driver can present.
	for ( const char* pName : { VK_KHR_SURFACE_EXTENSION_NAME, "VK_KHR_xlib_surface", "VK_KHR_xcb_surface", "VK_KHR_wayland_surface" } ) {
		// Names are filtered first because vkCreateInstance fails as a whole if one requested
		// extension is absent.
		if ( has( pName ) ) extensions.push_back( pName );
	}
	// D3D12CreateDevice reads this later: the swapchain device extension depends on the surface
	// instance extension.
	pInstance->bSurfaces = has( VK_KHR_SURFACE_EXTENSION_NAME );
	// Validation needs both the layer and the debug utils extension. If either is absent, creation
	// goes on without validation and only prints a notice.
	if ( s_bDebugLayer && HasLayer( "VK_LAYER_KHRONOS_validation" ) && has( VK_EXT_DEBUG_UTILS_EXTENSION_NAME ) ) {
		layers.push_back( "VK_LAYER_KHRONOS_validation" );
		extensions.push_back( VK_EXT_DEBUG_UTILS_EXTENSION_NAME );
		pInstance->bValidation = true;
	} else if ( s_bDebugLayer ) {
		std::fprintf( stderr, "Vulkan: validation layer not available\n" );
	}
	VkApplicationInfo app{ VK_STRUCTURE_TYPE_APPLICATION_INFO };
	app.pApplicationName = "Tessaryn";
	app.pEngineName = "Tessaryn";
	app.apiVersion = VK_API_VERSION_1_3;
	VkInstanceCreateInfo info{ VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO };
	info.pApplicationInfo = &app;
	info.enabledLayerCount = static_cast<uint32_t>( layers.size() );
	info.ppEnabledLayerNames = layers.data();
	info.enabledExtensionCount = static_cast<uint32_t>( extensions.size() );
	info.ppEnabledExtensionNames = extensions.data();
	VkDebugUtilsMessengerCreateInfoEXT messenger{ VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT };
	messenger.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
	messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
	messenger.pfnUserCallback = OnValidationMessage;
	// Chaining the messenger settings here lets messages from vkCreateInstance and
	// vkDestroyInstance reach the callback too, at times when the messenger object does not exist.
	if ( pInstance->bValidation ) info.pNext = &messenger;
	const VkResult result = vkCreateInstance( &info, nullptr, &pInstance->hInstance );
	if ( result != VK_SUCCESS ) {
		// Keeps the destructor, which runs on this return, from destroying an instance that was
		// never made.
		pInstance->hInstance = VK_NULL_HANDLE;
		hr = DXGI_ERROR_UNSUPPORTED;
		return nullptr;
	}
	if ( pInstance->bValidation ) {
		auto pCreate = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>( vkGetInstanceProcAddr( pInstance->hInstance, "vkCreateDebugUtilsMessengerEXT" ) );
		if ( pCreate ) pCreate( pInstance->hInstance, &messenger, nullptr, &pInstance->hMessenger );
	}
	hr = S_OK;
	return pInstance;
}

// ---- Factory and adapters

HRESULT CreateDXGIFactory2( uint32_t, DXGIFactory** ppFactory ) {
	if ( ppFactory == nullptr ) return E_INVALIDARG;
	*ppFactory = nullptr;
	HRESULT hr = S_OK;
	auto pInstance = CreateVulkanInstance( hr );
	// The output pointer was cleared above, so a caller that ignores the error finds null there.
	if ( FAILED( hr ) ) return hr;
	*ppFactory = new DXGIFactory( pInstance );
	return S_OK;
}

// Builds the adapter list once, with hardware devices in the order Vulkan reports them and CPU
// devices after them. For a report of CPU, discrete, integrated the list becomes discrete,
// integrated, CPU, so index 0 is hardware whenever there is some.
DXGIFactory::DXGIFactory( std::shared_ptr<VulkanInstance> pInstance ) : m_pInstance( std::move( pInstance ) ) {
	uint32_t uiCount = 0;
	vkEnumeratePhysicalDevices( m_pInstance->hInstance, &uiCount, nullptr );
	std::vector<VkPhysicalDevice> devices( uiCount );
	vkEnumeratePhysicalDevices( m_pInstance->hInstance, &uiCount, devices.data() );
	std::vector<DXGIAdapter*> software;
	for ( VkPhysicalDevice hDevice : devices ) {
		VkPhysicalDeviceProperties props{};
		vkGetPhysicalDeviceProperties( hDevice, &props );
		// Device creation relies on Vulkan 1.3 features, so older devices never become adapters.
		if ( props.apiVersion < VK_API_VERSION_1_3 ) continue;
		DXGI_ADAPTER_DESC1 desc;
		desc.Description = props.deviceName;
		desc.VendorId = props.vendorID;
		desc.DeviceId = props.deviceID;
		const bool bSoftware = props.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
		desc.Flags = bSoftware ? DXGI_ADAPTER_FLAG_SOFTWARE : DXGI_ADAPTER_FLAG_NONE;
		VkPhysicalDeviceMemoryProperties memory{};
		vkGetPhysicalDeviceMemoryProperties( hDevice, &memory );
		for ( uint32_t i = 0; i < memory.memoryHeapCount; ++i ) {
			// Adds up every device-local heap: heaps of 8192 MiB and 256 MiB give 8448 MiB.
			if ( memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT ) desc.DedicatedVideoMemory += memory.memoryHeaps[i].size;
		}
		// The handle travels as a 64-bit integer, and D3D12CreateDevice casts it back.
		DXGIAdapter* pAdapter = new DXGIAdapter( m_pInstance, reinterpret_cast<uint64_t>( hDevice ), desc );
		( bSoftware ? software : m_Adapters ).push_back( pAdapter );
	}
	m_Adapters.insert( m_Adapters.end(), software.begin(), software.end() );
}

DXGIFactory::~DXGIFactory() {
	// Drops only the factory's own references; an adapter a caller still holds lives on.
	for ( DXGIAdapter* pAdapter : m_Adapters ) pAdapter->Release();
}

// Callers can count uiIndex up from 0 until DXGI_ERROR_NOT_FOUND marks the end of the list.
HRESULT DXGIFactory::EnumAdapters1( uint32_t uiIndex, DXGIAdapter** ppAdapter ) {
	if ( ppAdapter == nullptr ) return E_INVALIDARG;
	*ppAdapter = nullptr;
	if ( uiIndex >= m_Adapters.size() ) return DXGI_ERROR_NOT_FOUND;
	// The returned adapter carries its own reference, which the caller has to release.
	m_Adapters[uiIndex]->AddRef();
	*ppAdapter = m_Adapters[uiIndex];
	return S_OK;
}

// The preference is ignored; the order is the hardware-first one fixed in the constructor.
HRESULT DXGIFactory::EnumAdapterByGpuPreference( uint32_t uiIndex, DXGI_GPU_PREFERENCE, DXGIAdapter** ppAdapter ) {
	return EnumAdapters1( uiIndex, ppAdapter );
}

// Returns the first CPU device with a reference added, or DXGI_ERROR_NOT_FOUND when the machine
// has no such Vulkan driver.
HRESULT DXGIFactory::EnumWarpAdapter( DXGIAdapter** ppAdapter ) {
	if ( ppAdapter == nullptr ) return E_INVALIDARG;
	*ppAdapter = nullptr;
	for ( DXGIAdapter* pAdapter : m_Adapters ) {
		DXGI_ADAPTER_DESC1 desc;
		pAdapter->GetDesc1( &desc );
		if ( desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE ) {
			pAdapter->AddRef();
			*ppAdapter = pAdapter;
			return S_OK;
		}
	}
	return DXGI_ERROR_NOT_FOUND;
}

HRESULT DXGIFactory::CheckFeatureSupport( DXGI_FEATURE eFeature, void* pData, uint32_t uiSize ) const {
	if ( eFeature != DXGI_FEATURE_PRESENT_ALLOW_TEARING || pData == nullptr || uiSize < 4 ) return E_INVALIDARG;
	// Zero reports that tearing is not supported. Exactly four bytes are written, even when uiSize
	// is larger.
	std::memset( pData, 0, 4 );
	return S_OK;
}

DXGIAdapter::DXGIAdapter( std::shared_ptr<VulkanInstance> pInstance, uint64_t uiPhysicalDevice, const DXGI_ADAPTER_DESC1& desc )
	: m_pInstance( std::move( pInstance ) ), m_uiPhysicalDevice( uiPhysicalDevice ), m_Desc( desc ) {}

HRESULT DXGIAdapter::GetDesc1( DXGI_ADAPTER_DESC1* pDesc ) const {
	if ( pDesc == nullptr ) return E_INVALIDARG;
	*pDesc = m_Desc;
	return S_OK;
}

// ---- Device creation

namespace {

bool HasDeviceExtension( VkPhysicalDevice hDevice, const char* pName ) {
	uint32_t uiCount = 0;
	vkEnumerateDeviceExtensionProperties( hDevice, nullptr, &uiCount, nullptr );
	std::vector<VkExtensionProperties> extensions( uiCount );
	vkEnumerateDeviceExtensionProperties( hDevice, nullptr, &uiCount, extensions.data() );
	return std::any_of( extensions.begin(), extensions.end(), [&]( const VkExtensionProperties& e ) { return std::strcmp( e.extensionName, pName ) == 0; } );
}

// Checks what the layer relies on; fills the queue family serving graphics, compute and copies.
bool Suitable( VkPhysicalDevice hDevice, uint32_t& uiFamily ) {
	VkPhysicalDeviceVulkan12Features features12{ VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES };
	VkPhysicalDeviceVulkan13Features features13{ VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES };
	// The three structures must be linked before the query, since one call fills the whole chain.
	features12.pNext = &features13;
	VkPhysicalDeviceFeatures2 features{ VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2 };
	features.pNext = &features12;
	vkGetPhysicalDeviceFeatures2( hDevice, &features );
	// D3D12CreateDevice enables these three without asking again, and vkCreateDevice fails on a
	// feature the device lacks.
	if ( !features12.timelineSemaphore || !features13.dynamicRendering || !features13.synchronization2 ) return false;
	if ( !HasDeviceExtension( hDevice, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME ) ) return false;
	uint32_t uiCount = 0;
	vkGetPhysicalDeviceQueueFamilyProperties( hDevice, &uiCount, nullptr );
	std::vector<VkQueueFamilyProperties> families( uiCount );
	vkGetPhysicalDeviceQueueFamilyProperties( hDevice, &uiCount, families.data() );
	for ( uint32_t i = 0; i < uiCount; ++i ) {
		const VkQueueFlags eNeeded = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
		// Takes the first family with both bits. Transfer is not tested because Vulkan guarantees
		// copies on a graphics or compute queue. A compute-only family is passed over, as ( flags
		// & needed ) then lacks the graphics bit.
		if ( ( families[i].queueFlags & eNeeded ) == eNeeded ) {
			uiFamily = i;
			return true;
		}
	}
	return false;
}

} // namespace

// With a null ppDevice this is only a support test: S_FALSE means a device could be created. The
// feature level is not looked at.
HRESULT D3D12CreateDevice( DXGIAdapter* pAdapter, D3D_FEATURE_LEVEL, Device** ppDevice ) {
	if ( ppDevice != nullptr ) *ppDevice = nullptr;
	// These two hold the default adapter alive until the function returns, since pAdapter is a
	// plain pointer into them.
	Ref<DXGIFactory> factory;
	Ref<DXGIAdapter> firstAdapter;
	if ( pAdapter == nullptr ) {
		const HRESULT hr = CreateDXGIFactory2( 0, &factory );
		if ( FAILED( hr ) ) return hr;
		// Only adapter 0 is tried; if it proves unsuitable, the call fails without moving on to
		// the next.
		if ( FAILED( factory->EnumAdapters1( 0, &firstAdapter ) ) ) return DXGI_ERROR_UNSUPPORTED;
		pAdapter = firstAdapter.Get();
	}
	VkPhysicalDevice hPhysical = reinterpret_cast<VkPhysicalDevice>( pAdapter->PhysicalDevice() );
	uint32_t uiFamily = 0;
	if ( !Suitable( hPhysical, uiFamily ) ) return DXGI_ERROR_UNSUPPORTED;
	if ( ppDevice == nullptr ) return S_FALSE;

	// Owned here until the Device takes over, so an early return frees whatever has been built so
	// far.
	auto pVk = std::make_unique<VulkanDevice>();
	// Sharing the instance keeps it from being destroyed before the logical device made from it.
	pVk->pInstance = pAdapter->Instance();
	pVk->hPhysical = hPhysical;
	pVk->uiQueueFamily = uiFamily;
	vkGetPhysicalDeviceMemoryProperties( hPhysical, &pVk->MemoryProperties );
	VkPhysicalDeviceProperties props{};
	vkGetPhysicalDeviceProperties( hPhysical, &props );
	pVk->Limits = props.limits;

	std::vector<const char*> extensions{ VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME };
	// Presenting needs the surface extension on the instance and the swapchain extension on the
	// device. Without them a device is still created, with bSwapchain left unset.
	if ( pVk->pInstance->bSurfaces && HasDeviceExtension( hPhysical, VK_KHR_SWAPCHAIN_EXTENSION_NAME ) ) {
		extensions.push_back( VK_KHR_SWAPCHAIN_EXTENSION_NAME );
		pVk->bSwapchain = true;
	}
	const float fPriority = 1.0f;
	VkDeviceQueueCreateInfo queue{ VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO };
	queue.queueFamilyIndex = uiFamily;
	// One queue serves graphics, compute and copies, which is why Submit takes a lock.
	queue.queueCount = 1;
	queue.pQueuePriorities = &fPriority;
	VkPhysicalDeviceVulkan12Features features12{ VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES };
	features12.timelineSemaphore = VK_TRUE;
	VkPhysicalDeviceVulkan13Features features13{ VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES };
	features13.dynamicRendering = VK_TRUE;
	features13.synchronization2 = VK_TRUE;
	features12.pNext = &features13;
	VkPhysicalDeviceFeatures2 features{ VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2 };
	features.pNext = &features12;
	// Per-target blend states and UAV writes from vertex and pixel shaders, where the device has them.
	VkPhysicalDeviceFeatures supported{};
	vkGetPhysicalDeviceFeatures( hPhysical, &supported );
	// Copying the supported bits leaves a missing feature off instead of making device creation
	// fail.
	features.features.independentBlend = supported.independentBlend;
	features.features.fragmentStoresAndAtomics = supported.fragmentStoresAndAtomics;
	features.features.vertexPipelineStoresAndAtomics = supported.vertexPipelineStoresAndAtomics;
	VkDeviceCreateInfo info{ VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO };
	info.pNext = &features;
	info.queueCreateInfoCount = 1;
	info.pQueueCreateInfos = &queue;
	info.enabledExtensionCount = static_cast<uint32_t>( extensions.size() );
	info.ppEnabledExtensionNames = extensions.data();
	if ( vkCreateDevice( hPhysical, &info, nullptr, &pVk->hDevice ) != VK_SUCCESS ) {
		// The destructor tests this handle before it waits and destroys.
		pVk->hDevice = VK_NULL_HANDLE;
		return E_FAIL;
	}
	vkGetDeviceQueue( pVk->hDevice, uiFamily, 0, &pVk->hQueue );
	VkCommandPoolCreateInfo pool{ VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO };
	// Transient suits short-lived command buffers. Without the reset flag, buffers from this pool
	// cannot be reset one by one.
	pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
	pool.queueFamilyIndex = uiFamily;
	Check( vkCreateCommandPool( pVk->hDevice, &pool, nullptr, &pVk->hSetupPool ), "vkCreateCommandPool" );
	*ppDevice = new Device( std::move( pVk ), pAdapter );
	return S_OK;
}

// Waits first because Vulkan forbids destroying objects the GPU still uses, then destroys the pool
// before its device. The pInstance member is released only after this body, so the instance
// outlasts the device.
VulkanDevice::~VulkanDevice() {
	if ( hDevice != VK_NULL_HANDLE ) {
		vkDeviceWaitIdle( hDevice );
		if ( hSetupPool != VK_NULL_HANDLE ) vkDestroyCommandPool( hDevice, hSetupPool, nullptr );
		vkDestroyDevice( hDevice, nullptr );
	}
}

// Vulkan requires callers to synchronise access to a queue, so all threads submit under
// QueueMutex. No fence is passed; completion can be followed only through semaphores in info.
void VulkanDevice::Submit( const VkSubmitInfo2& info ) {
	std::lock_guard<std::mutex> lock( QueueMutex );
	Check( vkQueueSubmit2( hQueue, 1, &info, VK_NULL_HANDLE ), "vkQueueSubmit2" );
}

// Hands out a range of addresses but registers nothing; FindAddress sees the buffer only after
// AddAddress. Ranges are not reused.
GPU_VIRTUAL_ADDRESS VulkanDevice::ReserveAddress( uint64_t uiSize ) {
	// Addresses are spaced in 64 KiB steps with a gap, so an address past one buffer's end finds no buffer.
	std::lock_guard<std::mutex> lock( AddressMutex );
	const GPU_VIRTUAL_ADDRESS uiAddress = uiNextAddress;
	// Rounds the size up to 64 KiB and adds 64 KiB of gap. Size 100 advances by 65536 + 65536 =
	// 131072, and size 65537 by 131072 + 65536 = 196608. Size 0 still advances by 65536, so no two
	// reservations share an address.
	uiNextAddress += ( ( uiSize + 0xFFFF ) & ~0xFFFFull ) + 0x10000;
	return uiAddress;
}

// Takes no reference on the resource, so RemoveAddress has to be called before the resource is
// destroyed.
void VulkanDevice::AddAddress( GPU_VIRTUAL_ADDRESS uiAddress, Resource* pResource ) {
	std::lock_guard<std::mutex> lock( AddressMutex );
	Addresses[uiAddress] = pResource;
}

void VulkanDevice::RemoveAddress( GPU_VIRTUAL_ADDRESS uiAddress ) {
	std::lock_guard<std::mutex> lock( AddressMutex );
	Addresses.erase( uiAddress );
}

// Finds the buffer that contains an address, not just one that starts there. With 256 bytes
// registered at 0x20000, address 0x20040 gives offset 0x40, while 0x20100 gives offset 256, which
// is past the end, and so null. The lock ends on return, so the caller must keep the resource
// alive. Use uiOffset only when the result is not null.
Resource* VulkanDevice::FindAddress( GPU_VIRTUAL_ADDRESS uiAddress, uint64_t& uiOffset ) const {
	std::lock_guard<std::mutex> lock( AddressMutex );
	// upper_bound gives the first start above the address, so the entry before it is the last
	// start at or below it. If there is none before it, the address lies under every buffer.
	auto it = Addresses.upper_bound( uiAddress );
	if ( it == Addresses.begin() ) return nullptr;
	--it;
	Resource* pResource = it->second;
	uiOffset = uiAddress - it->first;
	if ( uiOffset >= pResource->GetImpl().uiSize ) return nullptr;
	return pResource;
}

// Bit i of uiTypeBits allows memory type i, as in Vulkan's memory requirements. The lowest allowed
// type having all wanted flags wins: with bits 0b110, and only type 2 host visible, a host-visible
// request returns 2. The result is -1 when nothing fits, so test it before using it as an index.
int32_t VulkanDevice::FindMemoryType( uint32_t uiTypeBits, VkMemoryPropertyFlags eWanted ) const {
	for ( uint32_t i = 0; i < MemoryProperties.memoryTypeCount; ++i ) {
		if ( ( uiTypeBits & ( 1u << i ) ) && ( MemoryProperties.memoryTypes[i].propertyFlags & eWanted ) == eWanted ) return static_cast<int32_t>( i );
	}
	return -1;
}

} // namespace d3d12
