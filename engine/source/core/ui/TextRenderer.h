#pragma once
// TextRenderer: a line or block of text shown on the screen for its entity; the render system draws it.
//
// Contract:
// - The text is drawn exactly as it stands: it is never used as a format string.
// - An empty text is not drawn. The size is the smallest component of the entity's world scale ("Scale");
//   setting "Scale" writes a uniform world scale into the entity's Transform.
// - m_pRenderSystem is set by the render system that accepted the text; null until then.
// - The setters touch only the component and its entity's Transform, so a world loader thread may run them.
#include "core/ecs/Component.h"
#include "core/serialization/VColor.h"
#include "core/ui/RenderAlignment.h"

#include <string>

class RenderSystem;

class TextRenderer : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit TextRenderer(Entity* pOwner);
	~TextRenderer() override = default;

	float GetScale() const;
	void SetScale(float fScale);

	std::string m_sText;
	VColor m_Color{255, 255, 255, 255};
	bool m_bScaleWithScreen = false;
	bool m_bWrap = true;
	RenderAlignment m_eAlignment = Centered;
	RenderAlignment m_eScreenAlignment = BottomLeft;
	RenderSystem* m_pRenderSystem = nullptr;
};
