#pragma once
// Placeholder for the voxel model renderer: only the bake state that particle emitters read (the render grid
// cells the last bake wrote).
#include "core/ecs/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

struct VoxBakeState
{
	// Render grid indices written by the last bake; null when the model is not baked.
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

	VoxBakeState m_BakeState;
};
