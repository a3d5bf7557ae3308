#pragma once
// Placeholder for the file system: only what the application's start and end call.
class Application;

class FileSystem
{
public:
	explicit FileSystem(Application* pApplication) : m_pApplication(pApplication) {}
	virtual ~FileSystem() = default;

	virtual void Initialize() {}
	virtual void Deinitialize() {}

	Application* m_pApplication = nullptr;
};
