#pragma once
class Application;

class ResourceManager
{
public:
	explicit ResourceManager(Application* pApplication) : m_pApplication(pApplication) {}

	Application* m_pApplication = nullptr;
};
