#pragma once
#include <vector>

class Application;
class World;

class WorldManager
{
public:
	explicit WorldManager(Application* pApplication) : m_pApplication(pApplication) {}

	Application* m_pApplication = nullptr;
	// The world stack; the last element is the top world.
	std::vector<World*> m_Worlds;
};
