#pragma once
// Placeholder for the project settings ("ProjectSettings.tsps"): the content folder and the first world.
#include <string>

class JsonSerializer;

class ProjectSettings
{
public:
	// Placeholder: nothing is read or written yet, so the defaults hold.
	void LoadOrCreate() {}

	std::string GetDefaultMap() const { return m_sDefaultMap; }
	std::string GetContentFolderPath() const { return m_sContentFolderPath; }

	JsonSerializer* m_pSerializer = nullptr;
	std::string m_sFilePath;
	std::string m_sDefaultMap = "Content/Worlds/Menus/SplashScreen.wld";
	std::string m_sContentFolderPath;
};
