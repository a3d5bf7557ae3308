#pragma once
// The engine's graphics back end as the rest of the engine sees it. It collects what the render system
// submits each frame (boxes to ray-march, sprites), holds a copy of the main camera's values, and
// broadcasts resize and full-screen changes. Only the Direct3D 12 kind (DX12RenderContext) draws; the
// base and EGLRenderContext keep the bookkeeping and never draw.
//
// Main thread only. Per frame: Clear, the render system's submissions, SetCameraData, Present.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/Delegate.h"
#include "core/platform/rendering/GpuRecords.h"

class Camera;
class Platform;
class Settings;
class TextureReference;
class TextureManager;
class ModelManager;
struct TextureData;

class RenderContext {
public:
	explicit RenderContext( Platform* pPlatform = nullptr ) : m_pPlatform( pPlatform ) {}
	virtual ~RenderContext();
	RenderContext( const RenderContext& ) = delete;
	RenderContext& operator=( const RenderContext& ) = delete;

	// Subscribes to the settings' full-screen event and takes the render size.
	virtual void Initialize( Settings* pSettings );
	virtual void Shutdown() {}
	// Decodes an image file for CPU use; the caller owns the result, whose pixels are null on failure.
	virtual TextureData* LoadImageFile( const std::string& sPath );
	// Waits until the GPU has finished every submitted frame.
	virtual void WaitForGpu() {}
	// Sets the box's distance from the camera (both in the camera's world space) and keeps a copy.
	virtual void SubmitAABB( AABBData& box );
	virtual void SubmitSprite( const SpriteData& sprite ) { m_Sprites.push_back( sprite ); }
	// Frame start: empties the box list; the sprite list is kept.
	virtual void Clear() { m_AABBs.clear(); }
	virtual void ClearSprites() { m_Sprites.clear(); }
	// Orders this frame's boxes nearest first (not stable).
	void SortAABBs();
	// Records and submits the frame; true when a display frame was submitted. The base draws nothing.
	virtual bool Present() { return false; }
	// Stores the size and notifies m_OnResize with the scaled size and delta; false when unchanged.
	virtual bool Resize( unsigned uiWidth, unsigned uiHeight );
	// Uploads the texture's image; a null or loaded texture is ignored. True when the texture is loaded afterwards.
	// The base has nothing to load into and loads nothing.
	virtual bool LoadTexture( TextureReference* pTexture ) { return false; }
	// Waits for the GPU, then gives the texture's slot back.
	virtual void UnloadTexture( TextureReference* pTexture ) {}
	// Sizes the render grid for X x Y x Z cells (zero-filled) and points m_pVoxelData at the half the engine
	// writes; false when the size was unchanged (contents kept). The base keeps one CPU-side grid.
	virtual bool ResizeVoxelData( const glm::uvec3& gridSize );
	// Zeroes every half of the render grid.
	virtual void ClearVoxelData();

	// The render grid's halves, for the chunk system. m_pVoxelData is the half the engine writes now.
	// The half the next FlipVoxelData makes current; null when the grid has a single half (kinds that do not draw).
	virtual uint32_t* GetNextVoxelHalf() { return nullptr; }
	// 32-bit cells of one half; 0 when there is no grid.
	virtual uint64_t GetVoxelCellCount() const;
	// Marks the grid changed and, when it has two halves, makes the other one current.
	virtual void FlipVoxelData() { MarkVoxelDataDirty(); }

	// The grid or the boxes changed: the next voxel frame takes them. Any system that writes the grid says so.
	void MarkVoxelDataDirty() { m_bVoxelDataDirty = true; }
	bool IsVoxelDataDirty() const { return m_bVoxelDataDirty; }
	// The change counts as drawn (the back end, once a voxel frame took it; tests that watch for the next change).
	void ClearVoxelDataDirty() { m_bVoxelDataDirty = false; }
	// Asks the next voxel frame to copy the half the engine writes into the half the GPU reads, so baked models
	// appear without a chunk flip (the render system, after it wrote the grid).
	void PublishVoxelData() { m_bPublishVoxelData = true; }
	bool IsVoxelDataPublishPending() const { return m_bPublishVoxelData; }
	// The chunk system sets this while workers repaint the half the GPU reads for a window change; publishing
	// waits until the change is applied, so the copy never races the repaint or overwrites it with the old window.
	void SetVoxelRepaintInFlight( bool bInFlight ) { m_bVoxelRepaintInFlight = bInFlight; }
	bool IsVoxelRepaintInFlight() const { return m_bVoxelRepaintInFlight; }

	// GPU particle records (the "Particle Mapper"), shared by every world. False for kinds that do not draw.
	virtual bool HasParticleRecords() const { return false; }
	// The records' CPU memory, null when there is none.
	virtual GPUParticle* GetParticleRecords() const { return nullptr; }
	// Records the memory holds now; 0 when it holds no GPU particle records.
	virtual uint32_t GetParticleRecordCapacity() const { return 0; }
	// How many records the top world's physics step wrote this fixed step; the particle pass draws that many.
	void SetParticleCount( uint32_t uiCount ) { m_uiParticleCount = uiCount; }
	uint32_t GetParticleCount() const { return m_uiParticleCount; }
	// Sizes the "Particle Mapper" for uiCount records (zero-filled, no particles to draw), after waiting for the
	// GPU to let go of the old ones; false when the size is unchanged or there is no mapper. Main thread only,
	// between frames: the records of the running world live there.
	virtual bool ResizeParticleData( uint32_t uiCount ) { return false; }

	void SetFade( float fFade ) { m_fFade = fFade; }
	// Copies the camera's matrices into m_CameraData and clears its projection-changed flag.
	virtual void SetCameraData( Camera* pCamera );
	void OnFullscreenChanged( bool bFullscreen );

	const std::vector<AABBData>& GetAABBs() const { return m_AABBs; }
	const std::vector<SpriteData>& GetSprites() const { return m_Sprites; }

	Delegate<void( bool )> m_OnFullscreenChanged;
	Delegate<void( unsigned, unsigned, glm::ivec2 )> m_OnResize;

	uint32_t m_uiBackBufferIndex = 0;
	Platform* m_pPlatform = nullptr;
	Settings* m_pSettings = nullptr;
	TextureManager* m_pTextureManager = nullptr;
	ModelManager* m_pModelManager = nullptr;
	// Render grid size (cells) of the top world; set with the voxel data.
	glm::uvec3 m_GridSize{ 0u };
	uint32_t* m_pVoxelData = nullptr;
	float m_fFade = 0.0f;
	float m_fFadeDuration = 1.0f;
	bool m_bFullscreen = false;
	CameraData m_CameraData;
	uint32_t m_uiRenderWidth = 1;
	uint32_t m_uiRenderHeight = 1;
	uint32_t m_uiDesktopWidth = 1;
	uint32_t m_uiDesktopHeight = 1;
	float m_fRenderScale = 1.0f;

protected:
	// Written only through the calls above; the back end reads them when it records a voxel frame.
	bool m_bVoxelDataDirty = true;
	bool m_bPublishVoxelData = false;
	bool m_bVoxelRepaintInFlight = false;
	uint32_t m_uiParticleCount = 0;

	// Render size from the settings and the window; shared by every kind's Initialize.
	void InitializeBase( Settings* pSettings );
	// The size and delta part of Resize; false when unchanged.
	bool ResizeBase( unsigned uiWidth, unsigned uiHeight );

	std::vector<AABBData> m_AABBs;
	std::vector<SpriteData> m_Sprites;
	std::vector<uint32_t> m_CpuVoxelData;
};
