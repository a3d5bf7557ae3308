#pragma once
// Placeholder for the voxel model renderer: the members the render system and the baker read, until the
// real component lands. Shows one frame of a VoxModel at its entity's transform; draws nothing itself.
#include "core/Delegate.h"
#include "core/ecs/Component.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/physics/AABB.h"
#include "core/resources/VoxModel.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <string>

// What the last bake wrote and with which transform.
struct VoxBakeState
{
	uint32_t* m_pCells = nullptr;
	uint32_t m_uiCellCount = 0;
	glm::vec3 m_vGridOrigin{0.0f};
	glm::vec3 m_vPosition{0.0f};
	glm::vec3 m_vScale{1.0f};
	glm::quat m_qRotation{1.0f, 0.0f, 0.0f, 0.0f};
	bool m_bVisible = true;
	bool m_bStatic = false;
	bool m_bNeedsRebake = false;
};

class VoxRenderer : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit VoxRenderer(Entity* pOwner) : Component(pOwner) {}
	~VoxRenderer() override { delete[] m_BakeState.m_pCells; }

	void SetFrame(VoxFrame* pFrame, bool bTakeReference)
	{
		if (pFrame == m_pFrame)
			return;
		m_bModelChanged = true;
		m_pFrame = pFrame;
		m_sFile = pFrame && pFrame->m_pModel ? pFrame->m_pModel->m_sPath : std::string();
		m_OnModelChanged.Broadcast(this);
	}
	void SetModel(VoxModel* pModel)
	{
		SetFrame(pModel && !pModel->m_Frames.empty() ? &pModel->m_Frames[0] : nullptr, false);
	}

	// The frame's box centred on the entity, carried through the world matrix.
	AABB GetWorldBounds() const
	{
		AABB bounds;
		if (!m_pFrame || !m_pTransform)
			return bounds;
		const glm::vec3 h = m_pFrame->m_Size * 0.5f;
		bounds.m_Min = glm::vec3(FLT_MAX);
		bounds.m_Max = glm::vec3(-FLT_MAX);
		for (int i = 0; i < 8; ++i)
		{
			const glm::vec3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
			const glm::vec3 p = glm::vec3(m_pTransform->m_WorldMatrix * glm::vec4(corner, 1.0f));
			bounds.m_Min = glm::min(bounds.m_Min, p);
			bounds.m_Max = glm::max(bounds.m_Max, p);
		}
		return bounds;
	}

	Delegate<void(VoxRenderer*)> m_OnModelChanged;
	VoxFrame* m_pFrame = nullptr;
	VoxBakeState m_BakeState;
	uint32_t m_uiColorOverride = 0;
	uint32_t m_uiLayer = 2;
	std::string m_sFile;
	uint32_t m_uiLimitRotationAngle = 90;
	bool m_bRoundOnAxis = false;
	bool m_bForceRebake = false;
	bool m_bModelChanged = false;
	bool m_bChunkOwned = false;
};
