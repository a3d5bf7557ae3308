#include "core/ecs/systems/render/VoxRenderer.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/VoxModel.h"

#include <limits>

bool IsRenderVisible(const Component* pComponent)
{
	return pComponent && pComponent->m_bEnabled && pComponent->m_pOwner && pComponent->m_pOwner->IsEnabled(true);
}

namespace
{
Application* ApplicationOf(const Component* pComponent)
{
	Entity* pOwner = pComponent->GetOwner();
	World* pWorld = pOwner ? pOwner->GetWorld() : nullptr;
	return pWorld ? pWorld->GetApplication() : nullptr;
}
} // namespace

VoxRenderer::VoxRenderer(Entity* pOwner) : Component(pOwner)
{
}

VoxRenderer::~VoxRenderer()
{
	SetFrame(nullptr, true);
}

VoxModel* VoxRenderer::GetModel() const
{
	return m_pFrame ? m_pFrame->m_pModel : nullptr;
}

void VoxRenderer::SetFile(std::string sPath)
{
	if (sPath == m_sFile)
		return;
	SetFrame(nullptr, true);
	m_sFile = sPath;
	if (sPath.empty())
		return;
	Application* pApplication = ApplicationOf(this);
	if (!pApplication)
		return;
	SetModel(pApplication->GetResourceManager().GetVoxModel(sPath));
}

void VoxRenderer::SetModel(VoxModel* pModel)
{
	if (VoxAnimator* pAnimator = m_pOwner ? m_pOwner->GetComponent<VoxAnimator>() : nullptr; IsRenderVisible(pAnimator))
	{
		if (Application* pApplication = ApplicationOf(this))
			pApplication->GetLogger().Log(LL_WARNING, "VoxRenderer", "Model not set because the entity has an animator component");
		// The caller handed over a reference that nothing will hold: give it back rather than leak the model.
		if (pModel)
			pModel->GiveBack();
		return;
	}
	VoxFrame* pFirst = pModel && !pModel->m_Frames.empty() ? &pModel->m_Frames.front() : nullptr;
	// The renderer keeps one reference to the model it shows: none for a model without frames (nothing is
	// shown), and no second one for the model already shown.
	if (pModel && (!pFirst || pModel == GetModel()))
		pModel->GiveBack();
	SetFrame(pFirst, false);
}

void VoxRenderer::SetFrame(VoxFrame* pFrame, bool bTakeReference)
{
	if (pFrame == m_pFrame)
		return;
	m_bModelChanged = true;
	VoxModel* pOld = m_pFrame ? m_pFrame->m_pModel : nullptr;
	VoxModel* pNew = pFrame ? pFrame->m_pModel : nullptr;
	if (pOld != pNew)
	{
		if (bTakeReference && pNew)
			pNew->AddRef();
		// May delete the old model and its frames; m_pFrame is not read again before it is replaced.
		if (pOld)
			pOld->GiveBack();
	}
	m_pFrame = pFrame;
	m_sFile = pNew ? pNew->m_sPath : std::string();
	m_OnModelChanged.Broadcast(this);
}

AABB VoxRenderer::GetWorldBounds() const
{
	AABB bounds;
	if (!m_pFrame || !m_pTransform)
		return bounds;
	const glm::vec3 vHalf = m_pFrame->m_Size * 0.5f;
	glm::vec3 vMin(std::numeric_limits<float>::max());
	glm::vec3 vMax(std::numeric_limits<float>::lowest());
	for (int i = 0; i < 8; ++i)
	{
		const glm::vec3 vCorner((i & 1) ? vHalf.x : -vHalf.x, (i & 2) ? vHalf.y : -vHalf.y, (i & 4) ? vHalf.z : -vHalf.z);
		const glm::vec3 vWorld = glm::vec3(m_pTransform->m_WorldMatrix * glm::vec4(vCorner, 1.0f));
		vMin = glm::min(vMin, vWorld);
		vMax = glm::max(vMax, vWorld);
	}
	bounds.m_Min = vMin;
	bounds.m_Max = vMax;
	return bounds;
}
