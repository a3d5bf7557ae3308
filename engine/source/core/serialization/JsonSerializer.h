#pragma once
#include <string>

class Settings;
class Logger;
class FileSystem;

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

	Settings* m_pSettings = nullptr;
	Logger* m_pLogger = nullptr;
	FileSystem* m_pFileSystem = nullptr;
};
