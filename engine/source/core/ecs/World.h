#pragma once
// Placeholder for the world: only the operations the frame loop and the world manager call.
class Application;
class Camera;
class GameTimer;

class World
{
public:
	explicit World(Application* pApplication) : m_pApplication(pApplication) {}
	virtual ~World() = default;

	virtual void Initialize() {}
	virtual void Unload() {}
	virtual void PreTick() {}
	virtual void Tick(float fDeltaTime) {}
	virtual void FixedTick(const GameTimer& timer) {}
	virtual void PostFixedTick(const GameTimer& timer) {}
	virtual void PostTick(float fDeltaTime) {}
	virtual void Render(const GameTimer& timer) {}
	virtual void OnDrawGizmos(float fDeltaTime) {}

	Application* m_pApplication = nullptr;
	Camera* m_pMainCamera = nullptr;
};
