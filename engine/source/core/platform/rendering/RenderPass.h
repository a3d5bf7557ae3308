#pragma once
// A render pass: one instanced draw with its root layout, pipeline state, colour targets (render views),
// optional depth texture, the descriptors of what it reads and the transitions around the draw. Built
// from a RenderPassData; passes read earlier passes' render views as textures.
//
// Per frame and engine: Begin of every pass of the engine, a barrier flush, then per pass Execute and End
// with a flush between passes. A pass with no work whose targets hold last frame's drawing clears them
// once (Begin, ClearViews inside Execute, End) and then stays idle.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "d3d12/D3D12.h"

class CommandEngine;
class DXView;
class DXBuffer;
class DXMapper;
class DXShader;
class Sampler;
class RenderPass;

struct RenderPassData {
	std::string m_sName = "Unnamed";
	d3d12::D3D_PRIMITIVE_TOPOLOGY m_Topology = d3d12::D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
	d3d12::D3D12_PRIMITIVE_TOPOLOGY_TYPE m_TopologyType = d3d12::D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
	// 128: views rest as shader resources; 0 (PRESENT): draws into the swap chain; 4: no transitions.
	uint32_t m_RenderViewState = d3d12::D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
	std::vector<d3d12::DXGI_FORMAT> m_RenderViewFormats{ d3d12::DXGI_FORMAT_R8G8B8A8_UNORM };
	DXShader* m_pVertexShader = nullptr;
	DXShader* m_pPixelShader = nullptr;
	std::vector<DXView*> m_InputViews;
	std::vector<DXBuffer*> m_Buffers;
	std::vector<DXMapper*> m_Mappers;
	std::vector<Sampler*> m_Samplers;
	std::vector<RenderPass*> m_InputPasses;
	uint32_t m_uiRenderViewCount = 1;
	uint32_t m_uiInstanceCount = 1;
	uint32_t m_uiVertexCount = 0;
	std::vector<d3d12::D3D12_INPUT_ELEMENT_DESC> m_InputLayout;
	bool m_bClearOnExecute = true;
	float m_fDepthClearValue = 1.0f;
	glm::vec4 m_ClearColor{ 0.0f };
	bool m_bUseDepth = false;
	d3d12::DXGI_FORMAT m_DepthFormat = d3d12::DXGI_FORMAT_D32_FLOAT;
	d3d12::D3D12_CULL_MODE m_CullMode = d3d12::D3D12_CULL_MODE_NONE;
	uint32_t m_uiUnboundedResourceCount = 0;
	glm::vec2 m_Size{ 0.0f };
	bool m_bUseScreenResolution = true;
	float m_fResolutionScale = 1.0f;
	bool m_bAlphaBlending = false;
	uint32_t m_uiExtraViewSets = 0;
};

class RenderPass {
public:
	virtual ~RenderPass() = default;
	virtual void Begin( CommandEngine* pEngine ) = 0;
	virtual void Execute( CommandEngine* pEngine ) = 0;
	virtual void End( CommandEngine* pEngine ) = 0;
	virtual void ClearViews( CommandEngine* pEngine ) = 0;
	// Render view i of the current set.
	virtual DXView* GetView( uint32_t uiIndex ) = 0;
	virtual DXView* GetDepthView() = 0;
	// Follows the render size (only passes that use the screen resolution); the arguments are not used.
	virtual void Resize( uint32_t uiWidth, uint32_t uiHeight ) = 0;
	virtual std::pair<uint32_t, uint32_t> GetSize() = 0;
	virtual void Create( const RenderPassData& data ) = 0;

	// The current set moves to the next of the extra view sets + 1.
	void AdvanceSet() { m_uiCurrentSet = ( m_uiCurrentSet + 1 ) % ( m_Data.m_uiExtraViewSets + 1 ); }

	uint32_t m_uiCurrentSet = 0;
	RenderPassData m_Data;
};
