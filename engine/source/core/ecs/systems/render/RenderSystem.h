#pragma once
// Placeholder for the world's render system: the link that sprites and texts keep to it and the render
// context it draws with.
#include "core/ecs/systems/ComponentSystem.h"

class RenderContext;

class RenderSystem : public ComponentSystem
{
public:
	explicit RenderSystem(World* pWorld) : ComponentSystem(pWorld) {}

	bool CanProcess(Component* pComponent) override { return false; }
	void Register(Component* pComponent) override {}
	void Unregister(Component* pComponent) override {}

	RenderContext* m_pRenderContext = nullptr;
};
