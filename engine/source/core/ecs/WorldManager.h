#pragma once
class Application;

class WorldManager
{
public:
	explicit WorldManager(Application* pApplication) : m_pApplication(pApplication) {}

	Application* m_pApplication = nullptr;
};
