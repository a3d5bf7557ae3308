/*
 * Keeps a sprite's path and its texture reference in step, and computes how far the sprite scales
 * with the screen. SetFile always stores a changed path, but swaps the texture only once
 * Initialize has set m_bActive; a path stored earlier is picked up by Initialize itself. Both go
 * through AcquireTexture, which overwrites m_pTextureReference and so relies on its callers to
 * have none held.
 */
#include "core/ui/SpriteRenderer.h"

#include "core/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/TextureReference.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

#include <algorithm>

SpriteRenderer::SpriteRenderer(Entity* pOwner) : Component(pOwner)
{
}

SpriteRenderer::~SpriteRenderer()
{
	if (m_pTextureReference)
	{
		m_pTextureReference->GiveBack();
		m_pTextureReference = nullptr;
	}
}

void SpriteRenderer::SetFile(const std::string& sPath)
{
	// Setting the same path again keeps the current reference and does not start another load.
	if (sPath == m_sFile)
		return;
	m_sFile = sPath;
	if (m_pTextureReference)
	{
		m_pTextureReference->GiveBack();
		m_pTextureReference = nullptr;
	}
	// An empty path leaves the sprite without a texture, the old reference having been given back
	// above.
	if (sPath.empty() || !m_bActive)
		return;
	AcquireTexture();
}

void SpriteRenderer::Initialize()
{
	m_bActive = true;
	// The null check keeps a repeated Initialize from taking a second reference, of which only one
	// would be given back.
	if (!m_sFile.empty() && !m_pTextureReference)
		AcquireTexture();
}

void SpriteRenderer::AcquireTexture()
{
	// Without an owner, a world or an application there is no resource manager to ask: the path
	// stays stored and the reference stays null.
	Application* pApplication = m_pOwner && m_pOwner->GetWorld() ? m_pOwner->GetWorld()->GetApplication() : nullptr;
	if (!pApplication)
		return;
	// Acquires (a hit adds a reference), loads when not yet loaded and logs a "Texture" failure, under the
	// cache's lock.
	m_pTextureReference = pApplication->GetResourceManager().GetTexture(m_sFile);
}

void SpriteRenderer::SetRenderLayer(int iLayer)
{
	// A layer outside the range is moved to the nearest end, so 12000 becomes 9999.
	m_iRenderLayer = std::clamp(iLayer, -9999, 9999);
}

glm::vec2 ComputeScreenScale(uint32_t uiWidth, uint32_t uiHeight, float fRenderScale)
{
	// The inner cast cuts the scaled size down to whole pixels before the division. For 1366 x 768
	// at 0.75, the width 1024.5 becomes 1024 and the height is 576, giving (0.8, 0.8). The product
	// must fit a uint32_t, since converting a float outside that range is undefined.
	const float fWidth = static_cast<float>(static_cast<uint32_t>(static_cast<float>(uiWidth) * fRenderScale));
	const float fHeight = static_cast<float>(static_cast<uint32_t>(static_cast<float>(uiHeight) * fRenderScale));
	return glm::vec2(fWidth * (1.0f / 1280.0f), fHeight * (1.0f / 720.0f));
}

glm::vec2 SpriteRenderer::GetScreenScale() const
{
	// Scaling with the screen has no effect on a sprite that is not in screen space.
	if (!m_bUseScreenSpace || !m_bScaleWithScreen)
		return glm::vec2(1.0f);
	const RenderContext* pContext = m_pRenderSystem ? m_pRenderSystem->m_pRenderContext : nullptr;
	if (!pContext)
		return ComputeScreenScale(1280, 720, 1.0f);
	return ComputeScreenScale(pContext->m_uiRenderWidth, pContext->m_uiRenderHeight, pContext->m_fRenderScale);
}

// "File" and "Render Layer" go through their setters, so reflection also gets the texture handling
// and the clamp; the other properties write their fields directly. The RenderAlignment names
// registered here also serve the alignment properties of TextRenderer.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::enumeration<RenderAlignment>("RenderAlignment")(value("Centered", Centered), value("Top Left", TopLeft),
		value("Top Center", TopCenter), value("Top Right", TopRight), value("Right Center", RightCenter),
		value("Left Center", LeftCenter), value("Bottom Left", BottomLeft), value("Bottom Center", BottomCenter),
		value("Bottom Right", BottomRight));
	registration::class_<SpriteRenderer>("SpriteRenderer")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("File", &SpriteRenderer::GetFile, &SpriteRenderer::SetFile)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(RPT_FILE_EXTENSION, std::string("png")))
		.property("Color", &SpriteRenderer::m_Color)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Alignment", &SpriteRenderer::m_eAlignment)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Screen Alignment", &SpriteRenderer::m_eScreenAlignment)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Use Screen Space", &SpriteRenderer::m_bUseScreenSpace)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Scale with Screen", &SpriteRenderer::m_bScaleWithScreen)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Enable Billboard", &SpriteRenderer::m_bEnableBillboard)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Render Layer", &SpriteRenderer::GetRenderLayer, &SpriteRenderer::SetRenderLayer)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Tiling", &SpriteRenderer::m_Tiling)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Culling Start", &SpriteRenderer::m_CullingStart)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Culling End", &SpriteRenderer::m_CullingEnd)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
