#pragma once
// SpriteRenderer: a two-dimensional image (a PNG file) shown for its entity; the render system draws it.
//
// Contract:
// - Holds at most one reference on the texture of "File", taken from the resource manager's texture cache
//   (loaded when not yet loaded) and given back when the path changes or the component dies.
// - m_pRenderSystem is set by the render system that accepted the sprite; null until then.
// - GetScreenScale is (render width, render height) x render scale / (1280, 720) for a screen-space sprite
//   that scales with the screen, else (1, 1). Before a render system has accepted the sprite the reference
//   size 1280 x 720 stands in, so the scale is (1, 1).
// - "Render Layer" stays within [-9999, 9999].
// - A path set before the sprite is active (for example while a world file is read on a loader thread) is
//   only stored; the texture is taken and loaded when the sprite is initialized in its entity's PreTick, on
//   the main thread, so no texture upload runs off it. Nothing reads the texture before then.
// - The render system reads the fields on the main thread.
#include "core/ecs/Component.h"
#include "core/serialization/VColor.h"
#include "core/ui/RenderAlignment.h"

#include <glm/glm.hpp>

#include <string>

class RenderSystem;
class TextureReference;

class SpriteRenderer : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit SpriteRenderer(Entity* pOwner);
	~SpriteRenderer() override;

	// Takes the texture of a path set before the sprite became active (on the main thread).
	void Initialize() override;
	void SetFile(const std::string& sPath);
	const std::string& GetFile() const { return m_sFile; }
	glm::vec2 GetScreenScale() const;
	void SetRenderLayer(int iLayer);
	int GetRenderLayer() const { return m_iRenderLayer; }

	std::string m_sFile;
	VColor m_Color{255, 255, 255, 255};
	RenderAlignment m_eAlignment = Centered;
	RenderAlignment m_eScreenAlignment = BottomLeft;
	bool m_bUseScreenSpace = false;
	bool m_bScaleWithScreen = false;
	bool m_bEnableBillboard = false;
	int m_iRenderLayer = 0;
	glm::vec2 m_Tiling = glm::vec2(1.0f);
	glm::vec2 m_CullingStart = glm::vec2(0.0f);
	glm::vec2 m_CullingEnd = glm::vec2(1.0f);
	RenderSystem* m_pRenderSystem = nullptr;
	TextureReference* m_pTextureReference = nullptr;

private:
	void AcquireTexture();
	bool m_bActive = false;
};

// The screen scale of a render size: (trunc(W x r) / 1280, trunc(H x r) / 720).
glm::vec2 ComputeScreenScale(uint32_t uiWidth, uint32_t uiHeight, float fRenderScale);
