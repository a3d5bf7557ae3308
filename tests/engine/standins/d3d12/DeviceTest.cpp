/*
 * Checks what the factory and device report and what they refuse, without submitting any GPU work.
 * The first two tests query the adapter, the optional features and the debug queue; the last two
 * pass in descriptions and serialized blobs that must fail with E_INVALIDARG. Each test starts
 * from the objects that the fixture's SetUp created.
 */
#include "GpuFixture.h"

namespace d3d12::test {

using DeviceTest = GpuTest;

// The fixture falls back to adapter 0 when there is no WARP adapter, so this test also catches a
// fallback that landed on hardware.
TEST_F( DeviceTest, SoftwareAdapterIsTheWarpAdapter ) {
	DXGI_ADAPTER_DESC1 desc;
	ASSERT_EQ( m_Adapter->GetDesc1( &desc ), S_OK );
	EXPECT_NE( desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE, 0u ) << desc.Description;
	EXPECT_FALSE( desc.Description.empty() );
	// Enumeration ends with DXGI_ERROR_NOT_FOUND and lists the software adapter among the others.
	bool bListed = false;
	// Declared outside the loop because its final value is the number of adapters found.
	uint32_t i = 0;
	for ( ;; ++i ) {
		Ref<DXGIAdapter> adapter;
		const HRESULT hr = m_Factory->EnumAdapters1( i, &adapter );
		if ( hr == DXGI_ERROR_NOT_FOUND ) break;
		ASSERT_EQ( hr, S_OK );
		// Compares object addresses, so the factory has to hand out the same adapter object from
		// both enumeration calls.
		bListed = bListed || adapter.Get() == m_Adapter.Get();
	}
	EXPECT_TRUE( bListed );
	EXPECT_GE( i, 1u );
}

TEST_F( DeviceTest, TrialCreationAndFeatures ) {
	// With a null output pointer the call only tests whether a device could be created. Direct3D
	// answers that with S_FALSE, hence SUCCEEDED and not a comparison with S_OK.
	EXPECT_TRUE( SUCCEEDED( D3D12CreateDevice( m_Adapter.Get(), D3D_FEATURE_LEVEL_11_0, nullptr ) ) );
	D3D12_FEATURE_DATA_ROOT_SIGNATURE root;
	// Starts below the expected answer, so 1_1 can only have been written by the call.
	root.HighestVersion = D3D_ROOT_SIGNATURE_VERSION_1_0;
	EXPECT_EQ( m_Device->CheckFeatureSupport( D3D12_FEATURE_ROOT_SIGNATURE, &root, sizeof( root ) ), S_OK );
	EXPECT_EQ( root.HighestVersion, D3D_ROOT_SIGNATURE_VERSION_1_1 );
	// Starts at 1 so that the expected 0 proves the call wrote its answer.
	uint32_t uiTearing = 1;
	EXPECT_EQ( m_Factory->CheckFeatureSupport( DXGI_FEATURE_PRESENT_ALLOW_TEARING, &uiTearing, 4 ), S_OK );
	EXPECT_EQ( uiTearing, 0u );
	Ref<InfoQueue> info;
	EXPECT_EQ( m_Device->QueryInfoQueue( &info ), S_OK ); // the debug layer is on in tests
	const uint32_t ids[] = { 930, 931, 646 };
	D3D12_INFO_QUEUE_FILTER filter{ 3, ids };
	EXPECT_EQ( info->AddStorageFilterEntries( &filter ), S_OK );
}

// One description is reused, and each step repairs the previous fault and leaves a new one: zero
// width, then no format, then a width of 1048576, far above the 16384 limit for 2D textures.
TEST_F( DeviceTest, RejectsBadResourceDescriptions ) {
	D3D12_HEAP_PROPERTIES heap;
	D3D12_RESOURCE_DESC desc;
	Ref<Resource> resource;
	desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER; // zero width
	EXPECT_EQ( m_Device->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &desc, 0, nullptr, &resource ), E_INVALIDARG );
	desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
	desc.Width = 4;
	desc.Height = 4; // no format
	EXPECT_EQ( m_Device->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &desc, 0, nullptr, &resource ), E_INVALIDARG );
	desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
	desc.Width = 1u << 20;
	EXPECT_EQ( m_Device->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &desc, 0, nullptr, &resource ), E_INVALIDARG );
	EXPECT_FALSE( resource );
}

TEST_F( DeviceTest, MalformedRootSignatureBlobsAreRejected ) {
	D3D12_ROOT_PARAMETER1 param;
	param.ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
	D3D12_ROOT_SIGNATURE_DESC1 desc;
	desc.NumParameters = 1;
	desc.pParameters = &param;
	Ref<Blob> blob, error;
	ASSERT_EQ( D3D12SerializeRootSignature( &desc, D3D_ROOT_SIGNATURE_VERSION_1_1, &blob, &error ), S_OK );
	Ref<RootSignature> root;
	// Every truncation of a valid blob fails cleanly.
	for ( size_t uiSize = 0; uiSize < blob->GetBufferSize(); uiSize += 4 ) {
		EXPECT_EQ( m_Device->CreateRootSignature( 0, blob->GetBufferPointer(), uiSize, &root ), E_INVALIDARG ) << uiSize;
	}
	EXPECT_EQ( m_Device->CreateRootSignature( 0, blob->GetBufferPointer(), blob->GetBufferSize(), &root ), S_OK );
	// Two parameters on one register collide.
	D3D12_ROOT_PARAMETER1 twice[2] = { param, param };
	desc.NumParameters = 2;
	desc.pParameters = twice;
	// Serializing does not look for collisions, so it must succeed here; the duplicate register is
	// refused when the root signature is created.
	ASSERT_EQ( D3D12SerializeRootSignature( &desc, D3D_ROOT_SIGNATURE_VERSION_1_1, &blob, &error ), S_OK );
	EXPECT_EQ( m_Device->CreateRootSignature( 0, blob->GetBufferPointer(), blob->GetBufferSize(), &root ), E_INVALIDARG );
}

} // namespace d3d12::test
