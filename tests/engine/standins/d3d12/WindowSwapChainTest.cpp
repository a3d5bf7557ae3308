// Presents to a real window on a private Xvfb (or the current display when Xvfb is not installed).
#include <SDL2/SDL.h>

#include <cstdlib>

#include "GpuFixture.h"
#include "core/PrivateXvfb.h"

namespace d3d12::test {

class WindowSwapChainTest : public GpuTest {
protected:
	void SetUp() override {
		// Skips only when both sources of a display fail. GTEST_SKIP returns from SetUp and the
		// test body does not run, but TearDown still does, so it may find m_pWindow null.
		if ( !m_Xvfb.Start() && std::getenv( "DISPLAY" ) == nullptr ) GTEST_SKIP() << "neither Xvfb nor a display is available";
		// SDL picks its video driver during initialisation, so this has to come first; the 1
		// overrides a value already set.
		setenv( "SDL_VIDEODRIVER", "x11", 1 );
		if ( SDL_InitSubSystem( SDL_INIT_VIDEO ) != 0 ) GTEST_SKIP() << SDL_GetError();
		// The Vulkan flag is needed for a Vulkan surface to be created on the window.
		m_pWindow = SDL_CreateWindow( "swap chain test", 0, 0, 64, 48, SDL_WINDOW_VULKAN );
		if ( m_pWindow == nullptr ) GTEST_SKIP() << SDL_GetError();
		GpuTest::SetUp();
	}
	void TearDown() override {
		// Undoes SetUp in reverse: graphics objects, then the window, then SDL, and the display
		// server last.
		GpuTest::TearDown();
		if ( m_pWindow ) SDL_DestroyWindow( m_pWindow );
		SDL_QuitSubSystem( SDL_INIT_VIDEO );
		m_Xvfb.Stop();
	}
	tes::test::PrivateXvfb m_Xvfb;
	SDL_Window* m_pWindow = nullptr;
};

TEST_F( WindowSwapChainTest, PresentsFramesAndSurvivesResize ) {
	DXGI_SWAP_CHAIN_DESC1 desc;
	desc.Width = 64;
	desc.Height = 48;
	Ref<DXGISwapChain> swapChain;
	ASSERT_EQ( m_Factory->CreateSwapChainForHwnd( m_Queue.Get(), m_pWindow, &desc, nullptr, nullptr, &swapChain ), S_OK );
	ASSERT_EQ( m_Factory->MakeWindowAssociation( m_pWindow, DXGI_MWA_NO_ALT_ENTER ), S_OK );
	D3D12_DESCRIPTOR_HEAP_DESC heapDesc;
	heapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
	heapDesc.NumDescriptors = 1;
	Ref<DescriptorHeap> heap;
	ASSERT_EQ( m_Device->CreateDescriptorHeap( &heapDesc, &heap ), S_OK );
	for ( int iFrame = 0; iFrame < 6; ++iFrame ) {
		if ( iFrame == 3 ) {
			SDL_SetWindowSize( m_pWindow, 80, 60 );
			ASSERT_EQ( swapChain->ResizeBuffers( 2, 80, 60, DXGI_FORMAT_R8G8B8A8_UNORM, 0 ), S_OK );
		}
		// Scoped to one frame, so that no back buffer reference is still held when ResizeBuffers
		// runs before frame 3.
		Ref<Resource> buffer;
		ASSERT_EQ( swapChain->GetBuffer( swapChain->GetCurrentBackBufferIndex(), &buffer ), S_OK );
		m_Device->CreateRenderTargetView( buffer.Get(), nullptr, heap->GetCPUDescriptorHandleForHeapStart() );
		Transition( buffer.Get(), D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET );
		const float colour[4] = { iFrame / 6.0f, 0.5f, 0.2f, 1.0f };
		m_List->ClearRenderTargetView( heap->GetCPUDescriptorHandleForHeapStart(), colour, 0, nullptr );
		Transition( buffer.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT );
		ExecuteAndWait();
		ASSERT_EQ( swapChain->Present( 1, 0 ), S_OK );
	}
	// The swap chain and heap are destroyed when this body ends, so the queue must have finished
	// with them.
	m_Queue->WaitIdle();
}

} // namespace d3d12::test
