#pragma once
// The render context that draws, on Direct3D 12: device, swap chain, five command engines, the pipeline
// (three named buffers, two mappers, two samplers, the shaders and four passes) and the texture and model
// managers. Present records the frame: the voxel image on "VDirect" at its own rate, the UI and
// post-processing on "Direct" whenever that engine is idle.
//
// Main thread only. The CPU blocks only for the copy of a finished voxel image, in WaitForGpu, and when an
// engine's previous work is unfinished at its Reset.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/rendering/RenderContext.h"
#include "d3d12/D3D12.h"

class DXBuffer;
class DXMapper;
class DXShader;
class DXCommandEngine;
class DXRenderPass;
class ParticlePass;
class Sampler;

class DX12RenderContext : public RenderContext {
public:
	explicit DX12RenderContext( Platform* pPlatform = nullptr );
	~DX12RenderContext() override;

	// Device, engines, a swap chain for the window context's window, managers and the pipeline.
	void Initialize( Settings* pSettings ) override;
	// The same with an offscreen swap chain of the given size and no window (tests, benchmarks).
	void InitializeOffscreen( Settings* pSettings, uint32_t uiWidth, uint32_t uiHeight );
	void WaitForGpu() override;
	bool Present() override;
	bool Resize( unsigned uiWidth, unsigned uiHeight ) override;
	bool LoadTexture( TextureReference* pTexture ) override;
	void UnloadTexture( TextureReference* pTexture ) override;

	// Sizes the "Voxel Data Mapper" for a render grid of this size (zero-filled); false when unchanged.
	bool ResizeVoxelData( const glm::uvec3& gridSize ) override;
	void ClearVoxelData() override;
	// The "Voxel Data Mapper"'s halves when it is double-buffered.
	uint32_t* GetNextVoxelHalf() override;
	uint64_t GetVoxelCellCount() const override;
	void FlipVoxelData() override;
	// The "Particle Mapper".
	bool HasParticleRecords() const override { return m_pParticleMapper != nullptr; }
	GPUParticle* GetParticleRecords() const override;
	uint32_t GetParticleRecordCapacity() const override;
	bool ResizeParticleData( uint32_t uiCount ) override;
	// Builds buffers, samplers, mappers, shaders and passes (called by Initialize).
	void CreatePipeline();
	// Fatal start-up errors of the pipeline: through the platform (log, exit code 1), or stderr without one.
	[[noreturn]] void StopStartUp( const std::string& sMessage );
	void StopWithoutShaderFolder();

	DXCommandEngine* GetEngine( const std::string& sName ) const;
	DXRenderPass* GetPass( const std::string& sName ) const;
	DXBuffer* GetBuffer( const std::string& sName ) const;

	d3d12::DXGISwapChain* m_pSwapChain = nullptr;
	d3d12::DXGIFactory* m_pFactory = nullptr;
	d3d12::Device* m_pDevice = nullptr;

	std::map<std::string, std::unique_ptr<DXRenderPass>> m_Passes;
	std::map<std::string, std::unique_ptr<DXCommandEngine>> m_Engines;
	std::vector<std::unique_ptr<DXShader>> m_Shaders;
	std::vector<std::unique_ptr<Sampler>> m_Samplers;
	std::vector<std::unique_ptr<DXMapper>> m_Mappers;
	std::map<std::string, std::unique_ptr<DXBuffer>> m_Buffers;
	ParticlePass* m_pParticlePass = nullptr;
	DXMapper* m_pVoxelDataMapper = nullptr;
	DXMapper* m_pParticleMapper = nullptr;
	// The thread that initialised the context: the main thread.
	std::thread::id m_MainThread;
	// Set when a voxel frame took the current boxes and grid; Present clears the dirty flag only then.
	bool m_bVoxelFrameTookData = false;
	// Records the debug overlay into the display frame's command list, between post-processing and its end.
	std::function<void( d3d12::GraphicsCommandList* )> m_RecordOverlay;

private:
	void CreateDevice( Settings* pSettings );
	void CreateEngines();
	void CreateManagers();
	void FinishInitialize();
	bool RecordFrame();
	void CopyFinishedVoxelImage( DXCommandEngine* pDirect );
	void UploadCameraData();
	uint32_t SwapChainFlags() const;
};
