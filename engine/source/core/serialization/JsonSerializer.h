#pragma once
#include <string>

class Settings;
class Logger;
class FileSystem;
class World;

class JsonSerializer
{
public:
	JsonSerializer(Settings* pSettings, Logger* pLogger) : m_pSettings(pSettings), m_pLogger(pLogger) {}

	// Placeholders: no class file is read or written yet.
	template <typename T>
	bool ReadClassFile(T* pObject, const std::string& sPath)
	{
		return false;
	}
	template <typename T>
	bool WriteClassFile(T* pObject, const std::string& sPath)
	{
		return false;
	}
	// Fills a constructed, not yet initialised world from a world file; true when the world was built.
	bool LoadWorld(World* pWorld, const std::string& sPath) { return false; }
	// Connects the entity and component references read from files once their targets exist.
	void ResolveReferences(World* pWorld) {}

	Settings* m_pSettings = nullptr;
	Logger* m_pLogger = nullptr;
	FileSystem* m_pFileSystem = nullptr;
};
