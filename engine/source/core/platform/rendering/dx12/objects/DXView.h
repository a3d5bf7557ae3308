#pragma once
// A committed texture together with every descriptor it has written into render passes' heaps, so that
// recreating it at a new size renews those descriptors. A view keeps one binding per pass.
#include <cstdint>
#include <string>
#include <vector>

#include "d3d12/D3D12.h"

class DXRenderPass;

enum E_ViewKind : int { VK_RENDER_TARGET = 0, VK_DEPTH_STENCIL = 1, VK_TEXTURE = 2 };
enum E_DescriptorKind : int { DK_RTV = 0, DK_DSV = 1, DK_SRV = 2 };

struct ViewDesc {
	int m_iDimension = 3; // D3D12_RESOURCE_DIMENSION: 3 = 2D texture, 4 = 3D texture
	uint32_t m_uiWidth = 0;
	uint32_t m_uiHeight = 0;
	uint32_t m_uiDepth = 0;
	d3d12::DXGI_FORMAT m_Format = d3d12::DXGI_FORMAT_R8G8B8A8_UNORM;
	uint32_t m_uiState = d3d12::D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
	E_ViewKind m_Kind = VK_TEXTURE;
	std::string m_sName = "Unnamed";
};

class DXView {
public:
	struct Binding {
		DXRenderPass* m_pPass;
		uint32_t m_uiSlot;
		E_DescriptorKind m_Kind;
	};

	// An empty view: no resource (swap-chain back buffers are given theirs by the pass).
	explicit DXView( d3d12::Device* pDevice );
	// Creates the resource at once.
	DXView( d3d12::Device* pDevice, const ViewDesc& desc );
	~DXView();
	DXView( const DXView& ) = delete;
	DXView& operator=( const DXView& ) = delete;

	// (Re)creates the resource at a new size and rewrites every recorded descriptor.
	void Create( uint32_t uiWidth, uint32_t uiHeight, uint32_t uiDepth );
	// Records the binding once per pass and writes its descriptor.
	void Bind( DXRenderPass* pPass, uint32_t uiSlot, E_DescriptorKind eKind );
	void WriteDescriptor( const Binding& binding );
	// Takes over a resource created elsewhere (a swap-chain back buffer); null releases the current one.
	void SetResource( d3d12::Resource* pResource, uint32_t uiWidth, uint32_t uiHeight );
	// Rewrites every recorded descriptor (after SetResource).
	void RewriteDescriptors();

	d3d12::Resource* GetResource() const { return m_pResource; }
	const std::vector<Binding>& GetBindings() const { return m_Bindings; }

	d3d12::Device* m_pDevice;
	int m_iDimension = 3;
	uint32_t m_uiWidth = 0;
	uint32_t m_uiHeight = 0;
	uint32_t m_uiDepth = 0;
	d3d12::DXGI_FORMAT m_Format = d3d12::DXGI_FORMAT_R8G8B8A8_UNORM;
	uint32_t m_uiState = d3d12::D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE; // tracked state
	E_ViewKind m_Kind = VK_TEXTURE;
	std::string m_sName = "Unnamed";

private:
	std::vector<Binding> m_Bindings;
	d3d12::Resource* m_pResource = nullptr;
};
