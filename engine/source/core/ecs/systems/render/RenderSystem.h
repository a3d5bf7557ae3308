#pragma once
// RenderSystem: turns a world's drawable components into work for the render context. Every world owns one,
// kept apart from its system list and ticked after the other systems.
//
// Contract:
// - Accepts VoxRenderer, VoxAnimator, TextRenderer and SpriteRenderer. Models are baked into the render grid
//   (through the VoxelBaker) when registered and re-baked at the render step when their visibility, frame,
//   floored position, scale or rotation changed.
// - PostTick submits one AABBData box per visible model with a frame, sorted nearest first, then the ground box
//   last; it draws every visible, non-empty text as an overlay window (only inside an overlay frame).
// - FixedTick advances the screen fade and the animators; PostFixedTick submits the visible sprites with a
//   loaded texture, by ascending render layer, registration order within a layer.
// - ApplyGroundTexture paints the ground layer (y = 0) of the render grid and of the physics grid; any image
//   size tiles the grid without reading outside the image, and a missing image paints 0xff323232.
// - It is the physics system's render-grid link: cell reads and writes are bounds-checked, and writes that
//   change a cell flag the voxel data dirty.
// - Every write to the render grid goes to the half the engine writes; Render asks the render context to
//   publish it to the GPU's half at the next voxel frame.
// - Works without a render context or physics system (nothing is drawn or painted). Main thread only.
#include "core/ecs/systems/ComponentSystem.h"
#include "core/ecs/systems/physics/RenderGridLink.h"
#include "core/ecs/systems/render/VoxelBaker.h"
#include "core/ui/RenderAlignment.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

class Component;
class Entity;
class PhysicsSystem;
class RenderContext;
class SpriteRenderer;
class TextRenderer;
class VoxAnimator;
class VoxRenderer;
class World;

class RenderSystem : public ComponentSystem, public RenderGridLink
{
public:
	explicit RenderSystem(World* pWorld);
	~RenderSystem() override;

	void Initialize() override;
	bool CanProcess(Component* pComponent) override;
	void Register(Component* pComponent) override;
	void Unregister(Component* pComponent) override;
	void PostTick(float fDeltaTime) override;
	void FixedTick(const GameTimer& timer) override;
	void PostFixedTick(const GameTimer& timer) override;

	// The render step, on frames a fixed step marked for rendering: re-bakes what changed.
	void Render();
	void ApplyGroundTexture(const std::string& sPath);
	bool IsFadedOut() const;
	// A duration at or below 0 gives 1 second.
	void SetFadeDuration(float fSeconds);
	void OnWorldResumed(World* pWorld);
	void OnEntityStaticChanged(Entity* pEntity, bool bStatic);

	// Enabled with all its ancestors, and the component itself enabled.
	static bool IsVisible(const Component* pComponent);

	// RenderGridLink
	uint32_t GetCell(uint32_t x, uint32_t y, uint32_t z) const override;
	void SetCell(uint32_t x, uint32_t y, uint32_t z, uint32_t uiValue) override;
	void MarkDirty() override;

	bool m_bDirty = true;
	glm::uvec3 m_GridSize{0u};
	uint32_t m_uiCellCount = 0;
	bool m_bFadeOut = false;
	RenderContext* m_pRenderContext = nullptr;
	std::vector<VoxRenderer*> m_VoxRenderers;
	std::vector<VoxAnimator*> m_VoxAnimators;
	std::vector<TextRenderer*> m_TextRenderers;
	std::vector<SpriteRenderer*> m_SpriteRenderers;
	VoxelBaker m_VoxelBaker;
	PhysicsSystem* m_pPhysicsSystem = nullptr;

private:
	void SizeVoxelData();
	void DetectChangeAndSubmitBox(VoxRenderer* pRenderer);
	void DrawTexts();
	void SubmitGroundBox();
	void SubmitSprite(SpriteRenderer* pSprite);
	bool CellIndex(uint32_t x, uint32_t y, uint32_t z, uint32_t& uiIndex) const;
};
