/*
 * Collects drawable components and turns them into voxel cells, boxes, overlay texts and sprites
 * for the render context. Register bakes a model and records its pose in m_BakeState; PostTick
 * compares the current pose with that record and flags a rebake, which Render hands to the baker
 * before publishing the voxel data. Initialize sizes the voxel buffer and paints the ground, while
 * FixedTick moves the fade. The physics system writes into the same buffer through GetCell and
 * SetCell, so those, the ground painter and the baker share one dirty flag in the render context.
 */
#include "core/ecs/systems/render/RenderSystem.h"

#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/managers/TextureManager.h"
#include "core/resources/TextureReference.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/TextRenderer.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
constexpr uint32_t kDefaultGroundColour = 0xff323232u;
// Cells the voxel buffer can hold: 4 bytes each, addressed with 32-bit byte offsets.
constexpr uint64_t kMaxRenderCells = 0xFFFFFFFFull / 4;

// Keeps the order of the remaining entries, which decides the draw order of sprites within a
// layer. The static_cast is valid only because Unregister has tested the type with dynamic_cast
// first; a component that is not listed changes nothing.
template <typename T>
void RemoveAll(std::vector<T*>& list, Component* pComponent)
{
	list.erase(std::remove(list.begin(), list.end(), static_cast<T*>(pComponent)), list.end());
}

// The shift that places every frame of an animation relative to its first frame's box (y negated).
glm::vec3 FrameShift(const VoxFrame& frame)
{
	const VoxModel* pModel = frame.m_pModel;
	// A model with a single frame has nothing to shift against, and this test also guarantees that
	// m_Frames[0] exists below.
	if (!pModel || pModel->m_Frames.size() < 2)
		return glm::vec3(0.0f);
	const VoxFrame& first = pModel->m_Frames[0];
	// This is the distance between the two box centres. If the first frame spans 0 to 10 and this
	// one 2 to 14 on an axis, the result is ((2 - 0) + (14 - 10)) / 2 = 3, which is centre 8 minus
	// centre 5.
	glm::vec3 shift = ((frame.m_MinCorner - first.m_MinCorner) +
					   ((frame.m_MinCorner + frame.m_Size) - (first.m_MinCorner + first.m_Size))) / 2.0f;
	shift.y = -shift.y;
	return shift;
}

// Whether an overlay frame is open: texts are overlay windows and need one.
bool OverlayFrameOpen()
{
	// WithinFrameScope comes from the internal ImGui header. Calling ImGui::Begin outside a frame
	// would assert, so DrawTexts asks here first.
	ImGuiContext* pContext = ImGui::GetCurrentContext();
	return pContext && pContext->WithinFrameScope;
}
} // namespace

// The baker is constructed before the context and physics pointers are known, so it starts with
// nulls and gets both further down in the body. The physics system must already be in the world at
// this point, because it is looked up only once.
RenderSystem::RenderSystem(World* pWorld) : ComponentSystem(pWorld), m_VoxelBaker(nullptr, this, nullptr)
{
	m_pRenderContext = pWorld ? pWorld->GetRenderContext() : nullptr;
	m_bDirty = true;
	m_bFadeOut = false;
	m_pPhysicsSystem = pWorld ? pWorld->GetSystem<PhysicsSystem>() : nullptr;
	if (m_pPhysicsSystem)
	{
		m_pPhysicsSystem->m_pRenderSystem = this;
		// Without a render context there is no render grid: physics keeps reading its own cells.
		if (m_pRenderContext)
			m_pPhysicsSystem->SetRenderGrid(this);
		// The render grid takes its size from the physics grid, so one set of cell coordinates
		// addresses both.
		m_GridSize = m_pPhysicsSystem->m_VoxelGrid.m_Size;
	}
	m_VoxelBaker.m_pRenderContext = m_pRenderContext;
	m_VoxelBaker.m_pPhysicsSystem = m_pPhysicsSystem;
	// The voxel buffer addresses its cells with 32-bit byte offsets: a larger grid (a malformed world file)
	// gets no render grid at all rather than a buffer smaller than the grid.
	const uint64_t uiCells = uint64_t(m_GridSize.x) * m_GridSize.y * m_GridSize.z;
	// The limit is 1073741823 cells, so a grid of 1024 x 1024 x 1024 is one cell too large. The
	// product is formed in 64 bits because it could wrap in 32.
	if (uiCells > kMaxRenderCells)
	{
		if (Logger* pLogger = pWorld ? pWorld->GetLogger() : nullptr)
			pLogger->Log(LL_ERROR, "RenderSystem",
				"Render grid of " + std::to_string(uiCells) + " cells is too large; the world is drawn without voxels");
		// With a size of zero CellIndex rejects every coordinate and the ground loops do not run,
		// so the other methods need no special case.
		m_GridSize = glm::uvec3(0u);
	}
	// The 32-bit product cannot wrap here, since larger grids were set to zero above.
	m_uiCellCount = m_GridSize.x * m_GridSize.y * m_GridSize.z;
	if (pWorld)
		pWorld->m_OnResumed.Subscribe(this, [this](World* pResumed) { OnWorldResumed(pResumed); });
}

RenderSystem::~RenderSystem()
{
	// A world that unloads deletes its systems (and empties its list) before this one: detach from the
	// physics system only while it is still in the list.
	if (m_pPhysicsSystem && m_pWorld &&
		std::find(m_pWorld->m_Systems.begin(), m_pWorld->m_Systems.end(), m_pPhysicsSystem) != m_pWorld->m_Systems.end())
	{
		// Both links are cleared only while they still point here, so a link that was since given
		// to another object stays intact.
		if (m_pPhysicsSystem->m_pRenderGrid == this)
			m_pPhysicsSystem->SetRenderGrid(nullptr);
		if (m_pPhysicsSystem->m_pRenderSystem == this)
			m_pPhysicsSystem->m_pRenderSystem = nullptr;
	}
	// Renderers still registered at this point must be alive, because their bake state is
	// followed. The pointer is nulled after the delete so that a later Register, which deletes it
	// again, does no harm.
	for (VoxRenderer* pRenderer : m_VoxRenderers)
	{
		delete[] pRenderer->m_BakeState.m_pCells;
		pRenderer->m_BakeState.m_pCells = nullptr;
	}
	if (m_pRenderContext)
	{
		// The context outlives this system, so it is left fully faded in and with no voxels of
		// this world.
		m_pRenderContext->m_fFade = 1.0f;
		m_pRenderContext->ClearVoxelData();
		m_pRenderContext->MarkVoxelDataDirty();
	}
	if (m_pWorld)
		m_pWorld->m_OnResumed.Unsubscribe(this);
}

bool RenderSystem::IsVisible(const Component* pComponent)
{
	const Entity* pOwner = pComponent ? pComponent->GetOwner() : nullptr;
	return pOwner && pOwner->IsEnabled(true) && pComponent->m_bEnabled;
}

void RenderSystem::SizeVoxelData()
{
	if (!m_pRenderContext)
		return;
	// When resizing fails the old contents are cleared. CellIndex also compares the context's size
	// with m_GridSize, so a buffer of another size is not written through this class.
	if (!m_pRenderContext->ResizeVoxelData(m_GridSize))
		m_pRenderContext->ClearVoxelData();
}

void RenderSystem::Initialize()
{
	// The buffer has to be sized before the ground is painted, because ApplyGroundTexture writes
	// render cells only when the buffer has exactly this grid's size.
	SizeVoxelData();
	ApplyGroundTexture(m_pWorld ? m_pWorld->m_sGroundTexture : std::string());
	if (m_pRenderContext)
	{
		// The screen starts fully faded out and FixedTick brings it to 1 over one second, unless
		// m_bFadeOut is set.
		m_pRenderContext->m_fFade = 0.0f;
		m_pRenderContext->m_fFadeDuration = 1.0f;
		m_pRenderContext->MarkVoxelDataDirty();
	}
	m_bDirty = true;
}

bool RenderSystem::CanProcess(Component* pComponent)
{
	return dynamic_cast<VoxRenderer*>(pComponent) || dynamic_cast<VoxAnimator*>(pComponent) ||
		   dynamic_cast<SpriteRenderer*>(pComponent) || dynamic_cast<TextRenderer*>(pComponent);
}

void RenderSystem::Register(Component* pComponent)
{
	if (VoxRenderer* pRenderer = dynamic_cast<VoxRenderer*>(pComponent))
	{
		Entity* pOwner = pRenderer->GetOwner();
		// A renderer can be registered again by OnEntityStaticChanged, so the old subscription is
		// removed first; otherwise each change would add another handler.
		pOwner->m_OnStaticChanged.Unsubscribe(this);
		pOwner->m_OnStaticChanged.Subscribe(this, [this](Entity* pEntity, bool bStatic) { OnEntityStaticChanged(pEntity, bStatic); });
		VoxBakeState& state = pRenderer->m_BakeState;
		// Cells and values of an earlier bake are dropped, so m_pCells must be null or an array
		// this renderer owns.
		delete[] state.m_pCells;
		state.m_pCells = nullptr;
		state.m_uiCellCount = 0;
		state.m_pValues.reset();
		state.m_uiValueCount = 0;
		state.m_vGridOrigin = m_pPhysicsSystem ? m_pPhysicsSystem->m_VoxelGrid.m_vOrigin : glm::vec3(0.0f);
		const Transform* pTransform = pRenderer->m_pTransform;
		// The position is stored floored, so moving from 3.2 to 3.9 keeps the value 3 and causes
		// no rebake. DetectChangeAndSubmitBox must floor in the same way for the comparison to
		// work.
		state.m_vPosition = glm::floor(pTransform->m_Position);
		state.m_vScale = pTransform->m_Scale;
		state.m_qRotation = pTransform->m_Rotation;
		state.m_bVisible = IsVisible(pRenderer);
		state.m_bStatic = false;
		state.m_bNeedsRebake = false;
		m_VoxRenderers.push_back(pRenderer);
		// Chunk-owned renderers are listed, and so still checked for changes and given boxes, but
		// their first bake is not done here.
		if (!pRenderer->m_bChunkOwned && m_pPhysicsSystem)
			m_VoxelBaker.Bake(pRenderer);
	}
	else if (VoxAnimator* pAnimator = dynamic_cast<VoxAnimator*>(pComponent))
		m_VoxAnimators.push_back(pAnimator);
	else if (TextRenderer* pText = dynamic_cast<TextRenderer*>(pComponent))
	{
		m_TextRenderers.push_back(pText);
		pText->m_pRenderSystem = this;
	}
	else if (SpriteRenderer* pSprite = dynamic_cast<SpriteRenderer*>(pComponent))
	{
		m_SpriteRenderers.push_back(pSprite);
		pSprite->m_pRenderSystem = this;
	}
}

void RenderSystem::Unregister(Component* pComponent)
{
	if (VoxRenderer* pRenderer = dynamic_cast<VoxRenderer*>(pComponent))
	{
		auto it = std::find(m_VoxRenderers.begin(), m_VoxRenderers.end(), pRenderer);
		// A renderer that is not listed returns before Unbake, so a second Unregister does not
		// take its cells out twice.
		if (it == m_VoxRenderers.end())
			return;
		if (m_pPhysicsSystem)
			m_VoxelBaker.Unbake(pRenderer);
		m_VoxRenderers.erase(it);
	}
	else if (dynamic_cast<VoxAnimator*>(pComponent))
		RemoveAll(m_VoxAnimators, pComponent);
	else if (dynamic_cast<TextRenderer*>(pComponent))
		RemoveAll(m_TextRenderers, pComponent);
	else if (dynamic_cast<SpriteRenderer*>(pComponent))
		RemoveAll(m_SpriteRenderers, pComponent);
}

void RenderSystem::OnEntityStaticChanged(Entity* pEntity, bool)
{
	VoxRenderer* pRenderer = pEntity ? pEntity->GetComponent<VoxRenderer>() : nullptr;
	if (!pRenderer)
		return;
	// Either direction of the change is handled alike: the old bake is removed, the bake state is
	// reset and the model is baked again. The renderer also moves to the end of the list.
	Unregister(pRenderer);
	Register(pRenderer);
	pRenderer->m_bForceRebake = true;
}

void RenderSystem::DetectChangeAndSubmitBox(VoxRenderer* pRenderer)
{
	VoxBakeState& state = pRenderer->m_BakeState;
	const Transform* pTransform = pRenderer->m_pTransform;
	const bool bVisible = IsVisible(pRenderer);
	// Visibility is tested first, and the other tests run only while no rebake is pending. A model
	// change that arrives during a pending rebake therefore keeps m_bModelChanged set and is
	// picked up on a later tick.
	if (bVisible != state.m_bVisible)
	{
		state.m_bNeedsRebake = true;
		state.m_bVisible = bVisible;
	}
	else if (!state.m_bNeedsRebake)
	{
		if (pRenderer->m_bModelChanged)
		{
			pRenderer->m_bModelChanged = false;
			state.m_bNeedsRebake = true;
		}
		else if (pTransform->m_Scale != state.m_vScale || glm::floor(pTransform->m_Position) != state.m_vPosition ||
				 pTransform->m_Rotation != state.m_qRotation)
			state.m_bNeedsRebake = true;
	}

	const VoxFrame* pFrame = pRenderer->m_pFrame;
	// Change detection above runs even for hidden models, because a model that was just hidden
	// still has to be rebaked. Only the box depends on visibility and a frame.
	if (!pFrame || !bVisible || !m_pRenderContext || !m_pPhysicsSystem)
		return;
	const AABB bounds = pRenderer->GetWorldBounds();
	const glm::vec3 shift = FrameShift(*pFrame);
	const glm::vec3 p = pTransform->m_Position;
	// Multiplying the shift by the world matrix and subtracting the position leaves the shift
	// turned and scaled like the model.
	const glm::vec3 g = glm::vec3(pTransform->m_WorldMatrix * glm::vec4(shift, 1.0f)) - p;
	const VoxelGrid& grid = m_pPhysicsSystem->m_VoxelGrid;
	AABBData box;
	// Converts the shifted position into whole cells. With position 10, shift 2, origin -20 and a
	// voxel size of 2, an axis gives (10 - 2 + 20) * 0.5 = 14.
	box.m_vCenter = glm::floor((p - g - grid.m_vOrigin) * grid.m_fInvVoxelSize);
	// Flooring the centre can move it by almost a cell, and the extra 1 on each side makes up for
	// that: bounds 8 wide give a half size of 5.
	box.m_vHalfSize = (bounds.m_Max - bounds.m_Min) / 2.0f + glm::vec3(1.0f);
	box.m_uiModelSlot = uint32_t(pFrame->m_iModelSlot);
	m_pRenderContext->SubmitAABB(box);
}

void RenderSystem::DrawTexts()
{
	if (!m_pRenderContext || !OverlayFrameOpen())
		return;
	// Five style variables are pushed here and the PopStyleVar at the end must pop the same
	// number.
	ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
	ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
	ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(0.0f, 0.0f));
	const ImGuiWindowFlags eFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
									ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysAutoResize |
									ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMouseInputs |
									ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
									ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
	const ImVec2 display = ImGui::GetIO().DisplaySize;
	// Counts only the texts that are drawn, which keeps window names unique within a frame. A text
	// can get a different window when an earlier one is hidden.
	uint32_t n = 0;
	for (TextRenderer* pText : m_TextRenderers)
	{
		if (!IsVisible(pText) || pText->m_sText.empty())
			continue;
		const Transform* pTransform = pText->m_pTransform;
		float s = std::min(pTransform->m_Scale.x, std::min(pTransform->m_Scale.y, pTransform->m_Scale.z));
		glm::vec2 v(1.0f);
		if (pText->m_bScaleWithScreen)
		{
			const float r = m_pRenderContext->m_fRenderScale;
			// Screen scaling is relative to 1280 x 720. At 1920 x 720 with a render scale of 1, v
			// is (1.5, 1): positions stretch per axis, while the font takes the smaller factor 1
			// so that it still fits.
			v = glm::vec2(std::floor(float(m_pRenderContext->m_uiRenderWidth) * r) / 1280.0f,
						  std::floor(float(m_pRenderContext->m_uiRenderHeight) * r) / 720.0f);
			s *= std::min(v.x, v.y);
		}
		const glm::vec2 a = GetAlignmentAnchor(pText->m_eAlignment);
		const glm::vec2 b = GetAlignmentAnchor(pText->m_eScreenAlignment);
		const std::string sName = "Text Renderer " + std::to_string(n);
		ImGui::Begin(sName.c_str(), nullptr, eFlags);
		const VColor& c = pText->m_Color;
		// The alpha is multiplied by the fade, so texts vanish together with the screen.
		ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f * m_pRenderContext->m_fFade));
		ImGui::SetWindowFontScale(s);
		const glm::vec3 p = pTransform->m_Position;
		// An auto-resizing window takes its size from the content of its previous frame, so a text
		// that changes length is aligned by its old size for one frame.
		const ImVec2 w = ImGui::GetWindowSize();
		// The screen anchor picks a point on the display and the text anchor a point in the
		// window. With a display 1280 wide, both anchors at 0.5, a window 200 wide, v.x = 1 and
		// position 10, x is 10 + 640 - 100 = 550. On y the position is subtracted, so larger
		// values move the text up.
		const float x = v.x * p.x + display.x * b.x - a.x * w.x;
		const float y = b.y * display.y - v.y * p.y - a.y * w.y;
		const char* pBegin = pText->m_sText.c_str();
		const char* pEnd = pBegin + pText->m_sText.size();
		if (pText->m_bWrap)
		{
			// The wrap position is relative to the window, so the window's own x is subtracted to
			// make lines break at the right edge of the display.
			ImGui::PushTextWrapPos(display.x - x);
			ImGui::TextUnformatted(pBegin, pEnd);
			ImGui::PopTextWrapPos();
		}
		else
			ImGui::TextUnformatted(pBegin, pEnd);
		ImGui::SetWindowPos(ImVec2(x, y));
		ImGui::PopStyleColor();
		ImGui::End();
		++n;
	}
	ImGui::PopStyleVar(5);
}

void RenderSystem::SubmitGroundBox()
{
	if (!m_pRenderContext || !m_pPhysicsSystem)
		return;
	const VoxelGrid& grid = m_pPhysicsSystem->m_VoxelGrid;
	// The box covers the whole grid in x and z and is 5 cells high. For a grid 101 cells wide the
	// half size is 50.5 while the centre is floored to 50, and the y centre becomes 2.
	const glm::vec3 half(float(m_GridSize.x) / 2.0f, 2.5f, float(m_GridSize.z) / 2.0f);
	AABBData box;
	box.m_vCenter = glm::floor(((grid.m_vOrigin + half * float(grid.m_uiVoxelSize)) - grid.m_vOrigin) * grid.m_fInvVoxelSize);
	box.m_vHalfSize = half;
	box.m_uiModelSlot = 0;
	m_pRenderContext->SubmitAABB(box);
}

void RenderSystem::PostTick(float)
{
	for (VoxRenderer* pRenderer : m_VoxRenderers)
		DetectChangeAndSubmitBox(pRenderer);
	DrawTexts();
	if (!m_pRenderContext)
		return;
	// Sorting happens before the ground box is added, so the ground cannot move ahead of a model.
	m_pRenderContext->SortAABBs();
	SubmitGroundBox();
}

void RenderSystem::FixedTick(const GameTimer& timer)
{
	const float dt = float(timer.GetElapsedSeconds());
	if (m_pRenderContext)
	{
		float& fFade = m_pRenderContext->m_fFade;
		const float d = m_pRenderContext->m_fFadeDuration;
		// The fade changes by dt / d per step: with a duration of 2 and steps of 0.02 it moves by
		// 0.01 and takes about 100 steps. Clamping makes it land exactly on 0 or 1, and IsFadedOut
		// relies on reaching 0.
		if (m_bFadeOut)
		{
			if (fFade > 0.0f)
				fFade = std::max(0.0f, fFade - dt / d);
		}
		else if (fFade < 1.0f)
			fFade = std::min(1.0f, fFade + dt / d);
	}
	// Each animator advances by whole frames at its rate and speed, keeping the fraction (visible ones only).
	for (VoxAnimator* pAnimator : m_VoxAnimators)
		pAnimator->StepAnimation(dt);
}

void RenderSystem::SubmitSprite(SpriteRenderer* pSprite)
{
	const TextureReference* pTexture = pSprite->m_pTextureReference;
	if (!IsVisible(pSprite) || !pTexture || !pTexture->m_bLoaded || !pTexture->m_pView)
		return;
	Transform* pTransform = pSprite->m_pTransform;
	// Only world-space sprites turn towards the main camera; screen-space sprites keep their own
	// rotation.
	if (!pSprite->m_bUseScreenSpace && pSprite->m_bEnableBillboard && m_pWorld && m_pWorld->m_pMainCamera)
	{
		if (const Transform* pCamera = m_pWorld->m_pMainCamera->GetTransform())
			pTransform->SetRotation(pCamera->m_Rotation, false);
	}
	const glm::vec2 v = pSprite->GetScreenScale();
	const float m = std::min(v.x, v.y);
	SpriteData sprite;
	// Both axes are scaled by the smaller factor so the image keeps its proportions. The
	// right-hand matrix leaves the translation unscaled, so x and y are replaced below with the
	// position scaled per axis, while z stays as it was.
	sprite.m_Model = pTransform->m_WorldMatrix * glm::mat4(glm::vec4(m, 0, 0, 0), glm::vec4(0, m, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 0, 0, 1));
	sprite.m_Model[3].x = pTransform->m_Position.x * v.x;
	sprite.m_Model[3].y = pTransform->m_Position.y * v.y;
	sprite.m_uiTextureSlot = pTexture->m_uiSlot;
	const VColor& c = pSprite->m_Color;
	sprite.m_Colour = glm::vec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
	sprite.m_TextureSize = glm::vec2(float(pTexture->m_uiWidth), float(pTexture->m_uiHeight));
	sprite.m_uiAlignment = pSprite->m_eAlignment;
	sprite.m_uiScreenAlignment = pSprite->m_eScreenAlignment;
	sprite.m_uiScreenSpace = pSprite->m_bUseScreenSpace ? 1u : 0u;
	sprite.m_iRenderLayer = pSprite->m_iRenderLayer;
	sprite.m_Tiling = pSprite->m_Tiling;
	sprite.m_CullingStart = pSprite->m_CullingStart;
	sprite.m_CullingEnd = pSprite->m_CullingEnd;
	m_pRenderContext->SubmitSprite(sprite);
}

void RenderSystem::PostFixedTick(const GameTimer&)
{
	if (!m_pRenderContext)
		return;
	// The sprite list is rebuilt from nothing on each call, so hidden or unregistered sprites drop
	// out without further work.
	m_pRenderContext->ClearSprites();
	// The map iterates its keys in ascending order, so negative layers come first.
	std::map<int, std::vector<SpriteRenderer*>> layers;
	for (SpriteRenderer* pSprite : m_SpriteRenderers)
	{
		if (pSprite)
			layers[pSprite->m_iRenderLayer].push_back(pSprite);
	}
	for (auto& [iLayer, sprites] : layers)
	{
		for (SpriteRenderer* pSprite : sprites)
			SubmitSprite(pSprite);
	}
}

void RenderSystem::Render()
{
	// The baker runs first so that the cells it writes are published in this same call.
	if (m_pPhysicsSystem)
		m_VoxelBaker.Update();
	if (m_pRenderContext)
	{
		if (m_bDirty)
			m_pRenderContext->MarkVoxelDataDirty();
		// What the CPU wrote reaches the half the GPU reads at the next voxel frame.
		if (m_pRenderContext->IsVoxelDataDirty())
			m_pRenderContext->PublishVoxelData();
	}
	m_bDirty = false;
}

void RenderSystem::ApplyGroundTexture(const std::string& sPath)
{
	if (!m_pRenderContext)
		return;
	TextureData* pImage = sPath.empty() ? nullptr : m_pRenderContext->LoadImageFile(sPath);
	// Without a usable image the width and height become 1, so the modulo operations below never
	// divide by zero.
	const bool bUsable = pImage && pImage->m_pPixels && pImage->m_uiWidth > 0 && pImage->m_uiHeight > 0;
	// Each pixel is read as one 32-bit value, so the loaded image must have 4 bytes per pixel.
	const uint32_t* pPixels = bUsable ? reinterpret_cast<const uint32_t*>(pImage->m_pPixels) : nullptr;
	const uint64_t w = bUsable ? pImage->m_uiWidth : 1;
	const uint64_t h = bUsable ? pImage->m_uiHeight : 1;
	uint32_t* pGrid = m_pRenderContext->m_pVoxelData;
	const VoxelGrid* pVoxels = m_pPhysicsSystem ? &m_pPhysicsSystem->m_VoxelGrid : nullptr;
	// If the buffer is missing or has another size, only the physics cells are painted.
	const bool bGridFits = pGrid && m_pRenderContext->m_GridSize == m_GridSize;
	for (uint32_t z = 0; z < m_GridSize.z; ++z)
	{
		for (uint32_t x = 0; x < m_GridSize.x; ++x)
		{
			uint32_t c = kDefaultGroundColour;
			if (pPixels)
			{
				// Rows and columns both repeat, whatever the sizes: the first image row lies at z = h - 1.
				const uint64_t uiRow = h - 1 - (uint64_t(z) % h);
				// With an image 3 wide and 4 high, z = 0 reads row 3, z = 3 reads row 0 and z = 4
				// starts again at row 3; x = 4 reads column 1.
				c = pPixels[uiRow * w + uint64_t(x) % w];
			}
			if (bGridFits && m_GridSize.y > 0)
			{
				// This is the CellIndex formula with y = 0. Comparing before writing avoids
				// republishing the buffer when the ground is unchanged.
				uint32_t& cell = pGrid[x + m_GridSize.x * m_GridSize.y * size_t(z)];
				if (cell != c)
				{
					cell = c;
					m_pRenderContext->MarkVoxelDataDirty();
				}
			}
			// Columns without a loaded chunk have no voxel and are skipped, although their render
			// cell is still painted.
			if (Voxel* pVoxel = pVoxels ? pVoxels->GetVoxel(x, 0, z) : nullptr)
			{
				pVoxel->SetActive(true);
				pVoxel->m_uiColor = c;
				pVoxel->m_uiOwnerID = 0;
			}
		}
	}
	// The image belongs to this method, so its pixels and then the structure are released, also
	// when it was not usable.
	if (pImage)
	{
		TextureData::FreePixels(pImage->m_pPixels);
		delete pImage;
	}
}

// Without a context nothing would ever lower the fade, so true lets a caller that waits for the
// fade go on.
bool RenderSystem::IsFadedOut() const { return !m_pRenderContext || m_pRenderContext->m_fFade <= 0.0f; }

void RenderSystem::SetFadeDuration(float fSeconds)
{
	// FixedTick divides by the duration, so zero and negative values must not be stored.
	if (m_pRenderContext)
		m_pRenderContext->m_fFadeDuration = fSeconds <= 0.0f ? 1.0f : fSeconds;
}

void RenderSystem::OnWorldResumed(World*)
{
	// The buffer is sized for this grid again and the fade-in restarts; the ground is not
	// repainted here.
	SizeVoxelData();
	if (m_pRenderContext)
	{
		m_pRenderContext->m_fFade = 0.0f;
		m_pRenderContext->m_fFadeDuration = 1.0f;
	}
}

bool RenderSystem::CellIndex(uint32_t x, uint32_t y, uint32_t z, uint32_t& uiIndex) const
{
	if (!m_pRenderContext || !m_pRenderContext->m_pVoxelData || x >= m_GridSize.x || y >= m_GridSize.y || z >= m_GridSize.z ||
		m_pRenderContext->m_GridSize != m_GridSize)
		return false;
	// In a grid of 10 x 5 x 10 the cell (2, 1, 3) has index 2 + 10 * (1 + 5 * 3) = 162. uiIndex is
	// written only on success.
	uiIndex = x + m_GridSize.x * (y + m_GridSize.y * z);
	return true;
}

uint32_t RenderSystem::GetCell(uint32_t x, uint32_t y, uint32_t z) const
{
	uint32_t uiIndex = 0;
	// A cell outside the grid reads as 0, which a caller cannot tell apart from a cell that holds
	// 0.
	return CellIndex(x, y, z, uiIndex) ? m_pRenderContext->m_pVoxelData[uiIndex] : 0u;
}

void RenderSystem::SetCell(uint32_t x, uint32_t y, uint32_t z, uint32_t uiValue)
{
	uint32_t uiIndex = 0;
	// Writing the value a cell already holds leaves the data unflagged, so it costs no publish.
	if (!CellIndex(x, y, z, uiIndex) || m_pRenderContext->m_pVoxelData[uiIndex] == uiValue)
		return;
	m_pRenderContext->m_pVoxelData[uiIndex] = uiValue;
	m_pRenderContext->MarkVoxelDataDirty();
}

void RenderSystem::MarkDirty()
{
	if (m_pRenderContext)
		m_pRenderContext->MarkVoxelDataDirty();
}
