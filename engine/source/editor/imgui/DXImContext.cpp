/*
 * Draws ImGui's output with Direct3D 12 by copying its vertices and indices into per-frame upload
 * buffers and recording one indexed draw per visible command. Setup comes first, NewFrame then
 * creates the root signature, shaders, pipeline state and font texture, and the hook from AttachTo
 * later ends the ImGui frame and records it. A non-null m_pPipelineState stands for the whole set
 * of device objects, so both creation and drawing test only that pointer. Texture ids carry GPU
 * descriptor handles, which ties the font upload to the draw loop. Shutdown waits for the GPU
 * before releasing anything.
 */
#include "editor/imgui/DXImContext.h"

#include "core/Settings.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/objects/DXDescriptorHeap.h"
#include "core/platform/rendering/managers/TextureManager.h"
#include "d3dcompiler/D3DCompiler.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace d3d12;

static_assert(sizeof(ImDrawVert) == 20, "the overlay's input layout expects 20-byte vertices");
static_assert(sizeof(ImDrawIdx) == 2, "the overlay's index buffers hold 16-bit indices");

namespace
{
// Takes the pointer by reference and nulls it, so a second release does nothing and a null test
// shows whether the object exists.
template <typename T>
void ReleaseAndClear(T*& pObject)
{
	if (pObject)
		pObject->Release();
	pObject = nullptr;
}
} // namespace

// Shutdown uses the render context, so a context that was attached must outlive this object.
DXImContext::~DXImContext() { Shutdown(); }

// The device pointer is kept without adding a reference and is never released here. Setup belongs
// before the first draw, because assign replaces the frame entries without releasing buffers they
// hold.
void DXImContext::Setup(Device* pDevice, DXGI_FORMAT eFormat, uint32_t uiFramesInFlight, uint32_t uiVertexCapacity, uint32_t uiIndexCapacity)
{
	m_pDevice = pDevice;
	m_eFormat = eFormat;
	// At least one slot, because the frame index is taken modulo this count.
	m_uiFramesInFlight = std::max(1u, uiFramesInFlight);
	// RenderDrawData increments before use, so this wraps to 0 and the first drawn frame takes
	// slot 0.
	m_uiFrameIndex = 0xFFFFFFFFu;
	m_Frames.assign(m_uiFramesInFlight, FrameResources{});
	for (FrameResources& frame : m_Frames)
	{
		frame.m_uiVertexCapacity = uiVertexCapacity;
		frame.m_uiIndexCapacity = uiIndexCapacity;
	}
}

void DXImContext::AttachTo(DX12RenderContext* pRenderContext)
{
	m_pRenderContext = pRenderContext;
	if (!pRenderContext)
		return;
	// The hook captures this; Shutdown clears it so that the render context cannot call into a
	// destroyed object.
	pRenderContext->m_RecordOverlay = [this](GraphicsCommandList* pCommandList) {
		ImGuiContext* pImgui = ImGui::GetCurrentContext();
		// WithinFrameScope is true from ImGui::NewFrame until the frame ends. Without this test, a
		// call with no open frame would record old draw data again.
		if (!pImgui || !pImgui->WithinFrameScope)
			return;
		// Render also ends the frame, so ImguiSystem::Update finds none left open the next time.
		ImGui::Render();
		RenderDrawData(ImGui::GetDrawData(), pCommandList);
	};
}

void DXImContext::NewFrame()
{
	if (!m_pPipelineState)
		CreateDeviceObjects();
}

// The parameter order is a contract with the draw code: SetupRenderState writes the matrix to
// parameter 0, and RenderDrawData binds each command's texture table to parameter 1.
bool DXImContext::CreateRootSignature()
{
	D3D12_DESCRIPTOR_RANGE1 range;
	range.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
	range.NumDescriptors = 1;
	range.BaseShaderRegister = 0;
	range.OffsetInDescriptorsFromTableStart = 0;
	D3D12_ROOT_PARAMETER1 parameters[2];
	parameters[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
	parameters[0].Constants.ShaderRegister = 0;
	parameters[0].Constants.Num32BitValues = 16;
	parameters[0].ShaderVisibility = D3D12_SHADER_VISIBILITY_VERTEX;
	parameters[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
	parameters[1].DescriptorTable.NumDescriptorRanges = 1;
	parameters[1].DescriptorTable.pDescriptorRanges = &range;
	parameters[1].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
	D3D12_STATIC_SAMPLER_DESC sampler;
	sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
	sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE_WRAP;
	sampler.MipLODBias = 0.0f;
	sampler.MaxAnisotropy = 0;
	sampler.ComparisonFunc = D3D12_COMPARISON_FUNC_ALWAYS;
	sampler.BorderColor = D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK;
	sampler.MinLOD = 0.0f;
	sampler.MaxLOD = 0.0f;
	sampler.ShaderRegister = 0;
	sampler.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
	D3D12_VERSIONED_ROOT_SIGNATURE_DESC desc;
	desc.Version = D3D_ROOT_SIGNATURE_VERSION_1_0;
	desc.Desc_1_1.NumParameters = 2;
	desc.Desc_1_1.pParameters = parameters;
	desc.Desc_1_1.NumStaticSamplers = 1;
	desc.Desc_1_1.pStaticSamplers = &sampler;
	desc.Desc_1_1.Flags = 29;
	Blob* pBlob = nullptr;
	Blob* pError = nullptr;
	HRESULT hr = D3D12SerializeVersionedRootSignature(&desc, &pBlob, &pError);
	// Released before the result is tested, so neither the success path nor the failure path leaks
	// it.
	ReleaseAndClear(pError);
	if (FAILED(hr) || !pBlob)
		return false;
	hr = m_pDevice->CreateRootSignature(0, pBlob->GetBufferPointer(), pBlob->GetBufferSize(), &m_pRootSignature);
	// The serialized blob is needed only for the creation call above.
	pBlob->Release();
	return SUCCEEDED(hr) && m_pRootSignature;
}

// If the pixel shader fails, the vertex shader stays set; CreateDeviceObjects releases it in its
// failure branch.
bool DXImContext::CompileShaders()
{
	const Settings* pSettings = m_pRenderContext ? m_pRenderContext->m_pSettings : nullptr;
	// Without settings the vertex shader path becomes "Engine/Assets/Shaders/imgui.vs", relative
	// to the working directory.
	const std::string sFolder = (pSettings ? pSettings->m_sEngineAssetsPath : std::string("Engine/Assets")) + "/Shaders/";
	Blob* pError = nullptr;
	HRESULT hr = d3dcompiler::D3DCompileFromFile((sFolder + "imgui.vs").c_str(), nullptr, nullptr, "main", "vs_5_0", 0, 0, &m_pVertexShader, &pError);
	ReleaseAndClear(pError);
	if (FAILED(hr))
	{
		std::printf("Failed compiling vertex shader %08X\n", unsigned(hr));
		ReleaseAndClear(m_pVertexShader);
		return false;
	}
	hr = d3dcompiler::D3DCompileFromFile((sFolder + "imgui.ps").c_str(), nullptr, nullptr, "main", "ps_5_0", 0, 0, &m_pPixelShader, &pError);
	ReleaseAndClear(pError);
	if (FAILED(hr))
	{
		std::printf("Failed compiling pixel shader %08X\n", unsigned(hr));
		ReleaseAndClear(m_pPixelShader);
		return false;
	}
	return true;
}

// Dereferences both shader blobs, so CompileShaders must have succeeded first; the root signature
// must exist too.
bool DXImContext::CreatePipelineState()
{
	// The offsets follow ImDrawVert: 8 bytes of position, 8 of texture coordinates and 4 of
	// colour, 20 in total.
	const D3D12_INPUT_ELEMENT_DESC layout[] = {
		{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
		{"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
		{"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 16, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
	};
	D3D12_GRAPHICS_PIPELINE_STATE_DESC desc;
	desc.NodeMask = 1;
	desc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
	desc.pRootSignature = m_pRootSignature;
	desc.SampleMask = 0xFFFFFFFFu;
	desc.NumRenderTargets = 1;
	// Must match the format of the render target bound when the overlay is recorded.
	desc.RTVFormats[0] = m_eFormat;
	desc.VS = {m_pVertexShader->GetBufferPointer(), m_pVertexShader->GetBufferSize()};
	desc.PS = {m_pPixelShader->GetBufferPointer(), m_pPixelShader->GetBufferSize()};
	desc.InputLayout = {layout, 3};
	// Colour is ordinary alpha blending: white at alpha 0.5 over 0.2 gives 0.5 + 0.1 = 0.6. The
	// alpha channel ignores the target's old value and becomes a * (1 - a), here 0.25.
	D3D12_RENDER_TARGET_BLEND_DESC& blend = desc.BlendState.RenderTarget[0];
	blend.BlendEnable = true;
	blend.SrcBlend = D3D12_BLEND_SRC_ALPHA;
	blend.DestBlend = D3D12_BLEND_INV_SRC_ALPHA;
	blend.BlendOp = D3D12_BLEND_OP_ADD;
	blend.SrcBlendAlpha = D3D12_BLEND_INV_SRC_ALPHA;
	blend.DestBlendAlpha = D3D12_BLEND_ZERO;
	blend.BlendOpAlpha = D3D12_BLEND_OP_ADD;
	blend.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
	desc.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
	// Triangles of either winding are drawn.
	desc.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
	desc.RasterizerState.FrontCounterClockwise = false;
	desc.RasterizerState.DepthClipEnable = true;
	// With no depth test, later draws cover earlier ones, so the order of ImGui's lists and
	// commands must be kept.
	desc.DepthStencilState.DepthEnable = false;
	desc.DepthStencilState.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
	desc.DepthStencilState.DepthFunc = D3D12_COMPARISON_FUNC_ALWAYS;
	desc.DepthStencilState.StencilEnable = false;
	return SUCCEEDED(m_pDevice->CreateGraphicsPipelineState(&desc, &m_pPipelineState)) && m_pPipelineState;
}

void DXImContext::CreateFontTexture()
{
	ImGuiIO& io = ImGui::GetIO();
	unsigned char* pPixels = nullptr;
	int iWidth = 0;
	int iHeight = 0;
	// Builds the atlas if that has not happened yet; ImGui owns the returned pixels. Once it is
	// built, ImguiSystem::LoadTextFont refuses further fonts.
	io.Fonts->GetTexDataAsRGBA32(&pPixels, &iWidth, &iHeight);
	TextureManager* pTextures = m_pRenderContext ? m_pRenderContext->m_pTextureManager : nullptr;
	if (!pTextures || !pPixels)
		return;
	const uint32_t uiSlot = pTextures->CreateTexture(m_pRenderContext->GetEngine("Direct"), "ImGui Font", pPixels, uint32_t(iWidth), uint32_t(iHeight));
	// A slot at or past the heap's count has no descriptor to point at, so the font id stays
	// unset.
	if (uiSlot >= pTextures->GetHeap()->m_uiMaxCount)
		return;
	m_FontHandle = pTextures->GetHeap()->GetGpuHandle(uiSlot);
	// The id is the GPU descriptor handle itself, and the draw loop casts it back. Other textures
	// drawn through ImGui need ids of the same kind, from the same heap.
	io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(m_FontHandle.ptr)));
}

bool DXImContext::CreateDeviceObjects()
{
	if (!m_pDevice || !ImGui::GetCurrentContext())
		return false;
	if (m_pPipelineState)
		InvalidateDeviceObjects();
	// The order matters: the pipeline state uses the root signature and both shaders, and the
	// short circuit stops at the first failure.
	if (!CreateRootSignature() || !CompileShaders() || !CreatePipelineState())
	{
		// Leave no half-made set behind: the next NewFrame tries again from the start.
		ReleaseAndClear(m_pVertexShader);
		ReleaseAndClear(m_pPixelShader);
		ReleaseAndClear(m_pRootSignature);
		ReleaseAndClear(m_pPipelineState);
		return false;
	}
	// Reached only after the rest succeeded, so repeated attempts with a failing shader do not
	// upload the font each time.
	CreateFontTexture();
	return true;
}

// Does not wait for the GPU, so a caller must know that no submitted work still uses these
// objects.
void DXImContext::InvalidateDeviceObjects()
{
	if (!m_pDevice)
		return;
	ReleaseAndClear(m_pVertexShader);
	ReleaseAndClear(m_pPixelShader);
	ReleaseAndClear(m_pRootSignature);
	ReleaseAndClear(m_pPipelineState);
	if (ImGui::GetCurrentContext())
		ImGui::GetIO().Fonts->SetTexID(nullptr);
	// The capacities keep their old figures; Reserve tests the pointer first and so makes new
	// buffers anyway.
	for (FrameResources& frame : m_Frames)
	{
		ReleaseAndClear(frame.m_pVertexBuffer);
		ReleaseAndClear(frame.m_pIndexBuffer);
	}
}

// May run more than once, as the destructor calls it again: cleared pointers are skipped.
void DXImContext::Shutdown()
{
	if (m_pRenderContext)
	{
		// The GPU may still read this frame's buffers.
		m_pRenderContext->WaitForGpu();
		m_pRenderContext->m_RecordOverlay = nullptr;
	}
	InvalidateDeviceObjects();
}

// Records into the list stored by the last two-argument call; before any such call the list is
// null and nothing is drawn.
void DXImContext::RenderDrawData(ImDrawData* pDrawData) { RenderDrawData(pDrawData, m_pCommandList); }

// The spare room avoids a new buffer each time the overlay grows a little. With capacity 10,000
// and 12,000 vertices needed, the buffer is replaced by one for 12,000 + 5,000 = 17,000, or
// 340,000 bytes at 20 bytes each. If creation fails the pointer stays null, so the next call for
// this slot tries again.
bool DXImContext::Reserve(Resource*& pBuffer, uint32_t& uiCapacity, uint32_t uiNeeded, uint32_t uiSpare, uint32_t uiStride)
{
	if (pBuffer && uiCapacity >= uiNeeded)
		return true;
	// The old buffer goes at once, so the GPU must have finished the frame that last used this
	// slot.
	ReleaseAndClear(pBuffer);
	uiCapacity = uiNeeded + uiSpare;
	D3D12_HEAP_PROPERTIES heap;
	// An upload heap lets the CPU map the buffer and write to it directly every frame.
	heap.Type = D3D12_HEAP_TYPE_UPLOAD;
	D3D12_RESOURCE_DESC desc;
	desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
	desc.Width = uint64_t(uiCapacity) * uiStride;
	desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
	if (FAILED(m_pDevice->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, &pBuffer)))
	{
		pBuffer = nullptr;
		return false;
	}
	return pBuffer != nullptr;
}

// Also run again in the middle of a frame when a command asks for a state reset. The display size
// must be above zero, which RenderDrawData checks, since the projection divides by it.
void DXImContext::SetupRenderState(ImDrawData* pDrawData, FrameResources& frame)
{
	const float L = pDrawData->DisplayPos.x;
	const float R = L + pDrawData->DisplaySize.x;
	const float T = pDrawData->DisplayPos.y;
	const float B = T + pDrawData->DisplaySize.y;
	// Maps display coordinates to clip space with y flipped. For a 1920 x 1080 display at origin
	// 0, x = 0 gives -1 and x = 1920 gives 1, while y = 0 gives 1 and y = 1080 gives -1.
	const float projection[16] = {
		2.0f / (R - L), 0.0f, 0.0f, 0.0f,
		0.0f, 2.0f / (T - B), 0.0f, 0.0f,
		0.0f, 0.0f, 0.5f, 0.0f,
		(R + L) / (L - R), (T + B) / (B - T), 0.5f, 1.0f,
	};
	D3D12_VIEWPORT viewport;
	viewport.Width = pDrawData->DisplaySize.x;
	viewport.Height = pDrawData->DisplaySize.y;
	viewport.MinDepth = 0.0f;
	viewport.MaxDepth = 1.0f;
	m_pCommandList->RSSetViewports(1, &viewport);
	D3D12_VERTEX_BUFFER_VIEW vertices;
	vertices.BufferLocation = frame.m_pVertexBuffer->GetGPUVirtualAddress();
	vertices.SizeInBytes = frame.m_uiVertexCapacity * uint32_t(sizeof(ImDrawVert));
	vertices.StrideInBytes = sizeof(ImDrawVert);
	m_pCommandList->IASetVertexBuffers(0, 1, &vertices);
	D3D12_INDEX_BUFFER_VIEW indices;
	indices.BufferLocation = frame.m_pIndexBuffer->GetGPUVirtualAddress();
	indices.SizeInBytes = frame.m_uiIndexCapacity * uint32_t(sizeof(ImDrawIdx));
	indices.Format = DXGI_FORMAT_R16_UINT;
	m_pCommandList->IASetIndexBuffer(&indices);
	m_pCommandList->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
	m_pCommandList->SetPipelineState(m_pPipelineState);
	// Must precede the constants and the texture tables, because changing the root signature
	// discards bound root arguments.
	m_pCommandList->SetGraphicsRootSignature(m_pRootSignature);
	m_pCommandList->SetGraphicsRoot32BitConstants(0, 16, projection, 0);
}

void DXImContext::RenderDrawData(ImDrawData* pDrawData, GraphicsCommandList* pCommandList)
{
	m_pCommandList = pCommandList;
	// Without device objects (a shader failed to compile) the overlay is skipped this frame.
	if (!pDrawData || !pCommandList || !m_pPipelineState || pDrawData->DisplaySize.x <= 0.0f || pDrawData->DisplaySize.y <= 0.0f ||
		pDrawData->CmdListsCount == 0)
		return;
	if (m_pRenderContext && m_pRenderContext->m_pTextureManager)
	{
		// The handles in the texture ids are valid only while this heap is bound, so it is set
		// before any draw.
		DescriptorHeap* pHeap = m_pRenderContext->m_pTextureManager->GetHeap()->GetHeap();
		pCommandList->SetDescriptorHeaps(1, &pHeap);
	}
	// Advances only for frames that get this far. With two frames in flight the slots go 0, 1, 0.
	// No fence is waited on here, so the caller's pacing must keep the GPU clear of the slot being
	// rewritten.
	++m_uiFrameIndex;
	FrameResources& frame = m_Frames[m_uiFrameIndex % m_uiFramesInFlight];
	if (!Reserve(frame.m_pVertexBuffer, frame.m_uiVertexCapacity, uint32_t(pDrawData->TotalVtxCount), 5000, sizeof(ImDrawVert)) ||
		!Reserve(frame.m_pIndexBuffer, frame.m_uiIndexCapacity, uint32_t(pDrawData->TotalIdxCount), 10000, sizeof(ImDrawIdx)))
		return;

	void* pVertexData = nullptr;
	void* pIndexData = nullptr;
	if (FAILED(frame.m_pVertexBuffer->Map(0, nullptr, &pVertexData)) || FAILED(frame.m_pIndexBuffer->Map(0, nullptr, &pIndexData)))
		return;
	ImDrawVert* pVertices = static_cast<ImDrawVert*>(pVertexData);
	ImDrawIdx* pIndices = static_cast<ImDrawIdx*>(pIndexData);
	// Packs all lists back to back; the draw loop below walks them in the same order to find them
	// again. If list 0 has 100 vertices and 150 indices, list 1 starts at vertex 100 and index
	// 150.
	for (int n = 0; n < pDrawData->CmdListsCount; ++n)
	{
		const ImDrawList* pList = pDrawData->CmdLists[n];
		std::memcpy(pVertices, pList->VtxBuffer.Data, size_t(pList->VtxBuffer.Size) * sizeof(ImDrawVert));
		std::memcpy(pIndices, pList->IdxBuffer.Data, size_t(pList->IdxBuffer.Size) * sizeof(ImDrawIdx));
		pVertices += pList->VtxBuffer.Size;
		pIndices += pList->IdxBuffer.Size;
	}
	frame.m_pVertexBuffer->Unmap(0, nullptr);
	frame.m_pIndexBuffer->Unmap(0, nullptr);

	SetupRenderState(pDrawData, frame);
	const ImVec2 origin = pDrawData->DisplayPos;
	const ImVec2 size = pDrawData->DisplaySize;
	int iVertexOffset = 0;
	uint32_t uiIndexOffset = 0;
	for (int n = 0; n < pDrawData->CmdListsCount; ++n)
	{
		const ImDrawList* pList = pDrawData->CmdLists[n];
		for (int c = 0; c < pList->CmdBuffer.Size; ++c)
		{
			const ImDrawCmd& command = pList->CmdBuffer[c];
			if (command.UserCallback)
			{
				// This value is a marker and not a function to call. Other callbacks may change
				// the command list's state, and a reset command after them restores it.
				if (command.UserCallback == ImDrawCallback_ResetRenderState)
					SetupRenderState(pDrawData, frame);
				else
					command.UserCallback(pList, &command);
			}
			else
			{
				// The device takes no scissor outside the target: clamp to the display, skip empty ones.
				D3D12_RECT scissor;
				// ClipRect holds left, top, right and bottom in display space. On an 800 x 600
				// display at origin 0, (-10, 20, 900, 620) becomes (0, 20, 800, 600).
				scissor.left = int32_t(std::clamp(command.ClipRect.x - origin.x, 0.0f, size.x));
				scissor.top = int32_t(std::clamp(command.ClipRect.y - origin.y, 0.0f, size.y));
				scissor.right = int32_t(std::clamp(command.ClipRect.z - origin.x, 0.0f, size.x));
				scissor.bottom = int32_t(std::clamp(command.ClipRect.w - origin.y, 0.0f, size.y));
				if (scissor.right > scissor.left && scissor.bottom > scissor.top && command.ElemCount > 0)
				{
					m_pCommandList->RSSetScissorRects(1, &scissor);
					D3D12_GPU_DESCRIPTOR_HANDLE texture;
					texture.ptr = uint64_t(reinterpret_cast<uintptr_t>(command.GetTexID()));
					m_pCommandList->SetGraphicsRootDescriptorTable(1, texture);
					// Indices count from the start of their own list, so the base vertex shifts
					// them. This also lets the shared buffer hold more vertices than a 16-bit
					// index can reach.
					m_pCommandList->DrawIndexedInstanced(command.ElemCount, 1, uiIndexOffset + command.IdxOffset,
														 iVertexOffset + int(command.VtxOffset), 0);
				}
			}
		}
		// Moves on by the whole list, whether or not some of its commands were skipped.
		uiIndexOffset += uint32_t(pList->IdxBuffer.Size);
		iVertexOffset += pList->VtxBuffer.Size;
	}
}
