#pragma once
class Settings;
class Logger;
class FileSystem;

class JsonSerializer
{
public:
	JsonSerializer(Settings* pSettings, Logger* pLogger) : m_pSettings(pSettings), m_pLogger(pLogger) {}

	Settings* m_pSettings = nullptr;
	Logger* m_pLogger = nullptr;
	FileSystem* m_pFileSystem = nullptr;
};
