#pragma once
// ProjectSettings: the game's content folder and first world ("ProjectSettings.tsps").
// Resetting to defaults sets only the content folder ("Content"); the first world keeps its value.
#include "core/BaseSettings.h"

class ProjectSettings : public BaseSettings
{
public:
	ProjectSettings() = default;
	ProjectSettings(const ProjectSettings& other) = default;
	ProjectSettings& operator=(const ProjectSettings& other) = default;

	void ResetToDefaults() override;

	std::string GetDefaultMap() const { return m_sDefaultMap; }
	void SetDefaultMap(std::string sDefaultMap);
	std::string GetContentFolderPath() const { return m_sContentFolderPath; }
	void SetContentFolderPath(std::string sContentFolderPath);

	std::string m_sDefaultMap = "Content/Worlds/Menus/SplashScreen.wld";
	std::string m_sContentFolderPath;

	RTTR_ENABLE(BaseSettings)
};
