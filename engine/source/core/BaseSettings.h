#pragma once
// BaseSettings: a configuration object that remembers its class file and can reload and save itself.
//
// Contract:
// - Load binds a serializer and a path, then LoadOrCreate: a missing file, or an unreadable one whose copy
//   was kept as "<path>.bad", is replaced by the defaults (ResetToDefaults, then a write). A file that exists
//   but cannot be read (permissions, a directory), or an unusable one whose copy could not be kept, is left
//   untouched: this object takes its defaults in memory and forgets its path, so a later Save cannot
//   overwrite it.
// - Save writes the object when it has a path; the dirty flag is cleared by every load and save.
#include <rttr/type>

#include <string>

class JsonSerializer;

class BaseSettings
{
public:
	BaseSettings() = default;
	BaseSettings(const BaseSettings& other) = default;
	BaseSettings& operator=(const BaseSettings& other) = default;
	virtual ~BaseSettings() = default;

	virtual void Load(JsonSerializer* pSerializer, const std::string& sPath);
	virtual void ResetToDefaults() {}

	void LoadOrCreate();
	void Save();

	JsonSerializer* m_pSerializer = nullptr;
	std::string m_sFilePath;
	bool m_bDirty = false;

	RTTR_ENABLE()
};
