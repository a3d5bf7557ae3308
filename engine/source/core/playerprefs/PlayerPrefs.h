#pragma once
#include <string>

class JsonSerializer;

class PlayerPrefs
{
public:
	PlayerPrefs() = default;

	// Placeholder: remembers the serializer and the file; nothing is read yet.
	void Load(JsonSerializer* pSerializer, const std::string& sPath)
	{
		m_pSerializer = pSerializer;
		m_sFilePath = sPath;
	}

	JsonSerializer* m_pSerializer = nullptr;
	std::string m_sFilePath;
};
