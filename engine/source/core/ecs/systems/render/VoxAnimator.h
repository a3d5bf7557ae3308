#pragma once
// Placeholder for the voxel animator: the members the render system steps, until the real component lands.
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/systems/render/VoxRenderer.h"

#include <cstdint>
#include <string>
#include <vector>

class VoxAnimator : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit VoxAnimator(Entity* pOwner) : Component(pOwner) {}

	void Initialize() override { m_pRenderer = m_pOwner ? m_pOwner->GetComponent<VoxRenderer>() : nullptr; }

	// Shows frame n of the current animation; m_uiCurrentFrame is left to the caller.
	void SetFrame(uint32_t n)
	{
		if (m_uiAnimationIndex >= m_Animations.size() || !m_Animations[m_uiAnimationIndex] || !m_pRenderer)
			return;
		VoxModel* pModel = m_Animations[m_uiAnimationIndex];
		if (n < pModel->m_Frames.size())
			m_pRenderer->SetFrame(&pModel->m_Frames[n], true);
	}

	VoxRenderer* m_pRenderer = nullptr;
	std::vector<std::string> m_AnimationPaths;
	std::vector<VoxModel*> m_Animations;
	bool m_bHasFrameSounds = false;
	uint32_t m_uiAnimationIndex = 0;
	uint32_t m_uiCurrentFrame = 0;
	uint32_t m_uiFramesPerSecond = 10;
	float m_fSpeed = 1.0f;
	float m_fFrameTime = 0.0f;
	VoxModel* m_pModel = nullptr;
};
