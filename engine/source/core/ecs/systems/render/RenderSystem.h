#pragma once
// Placeholder for the world's render system: the link that sprites and texts keep to it and the render
// context it draws with.
#include "core/ecs/systems/ComponentSystem.h"

#include <glm/glm.hpp>

#include <vector>

class RenderContext;
class VoxAnimator;
class VoxRenderer;

class RenderSystem : public ComponentSystem
{
public:
	explicit RenderSystem(World* pWorld) : ComponentSystem(pWorld) {}

	bool CanProcess(Component* pComponent) override { return false; }
	void Register(Component* pComponent) override {}
	void Unregister(Component* pComponent) override {}

	bool m_bDirty = true;
	glm::uvec3 m_GridSize{0u};
	RenderContext* m_pRenderContext = nullptr;
	std::vector<VoxRenderer*> m_VoxRenderers;
	std::vector<VoxAnimator*> m_VoxAnimators;
};
