/*
 * Walks the adapters in high-performance order and takes the first non-software one that passes a
 * trial device creation, falling back to WARP. The caller receives the chosen adapter's reference;
 * rejected adapters are released in the loop.
 */
#include "core/platform/rendering/dx12/DXAdapterChoice.h"

#include <stdexcept>

#include "core/platform/rendering/dx12/DXHelper.h"

using namespace d3d12;

DXGIAdapter* ChooseAdapter( DXGIFactory* pFactory, std::string& sDescription ) {
	DXGIAdapter* pChosen = nullptr;
	for ( uint32_t i = 0;; ++i ) {
		DXGIAdapter* pAdapter = nullptr;
		if ( pFactory->EnumAdapterByGpuPreference( i, DXGI_GPU_PREFERENCE_HIGH_PERFORMANCE, &pAdapter ) == DXGI_ERROR_NOT_FOUND ) break;
		DXGI_ADAPTER_DESC1 desc;
		pAdapter->GetDesc1( &desc );
		// With a null output pointer, D3D12CreateDevice only tests whether the adapter supports
		// the feature level and creates no device to release.
		if ( ( desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE ) == 0 && SUCCEEDED( D3D12CreateDevice( pAdapter, D3D_FEATURE_LEVEL_11_0, nullptr ) ) ) {
			pChosen = pAdapter;
			break;
		}
		pAdapter->Release();
	}
	if ( pChosen == nullptr ) {
		if ( FAILED( pFactory->EnumWarpAdapter( &pChosen ) ) ) {
			throw std::runtime_error( "WARP12 not available. Enable the 'Graphics Tools' optional feature" );
		}
		DebugOutput( "Direct3D Adapter - WARP12\n" );
	}
	if ( pChosen == nullptr ) throw std::runtime_error( "No Direct3D 12 device found" );
	DXGI_ADAPTER_DESC1 desc;
	pChosen->GetDesc1( &desc );
	sDescription = desc.Description;
	return pChosen;
}
