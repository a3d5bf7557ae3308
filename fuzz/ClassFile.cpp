// Class files are outside input: any bytes must give a clean failure or a loaded object, never a crash.
// Each input is applied to every engine class that is stored as a class file, then written back.
#include "core/Logger.h"
#include "core/ProjectSettings.h"
#include "core/Settings.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/reflection/VClass.h"
#include "core/serialization/JsonSerializer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
void ClearPreferences()
{
	for (auto& item : PlayerPrefs::s_Preferences)
		delete item.second;
	PlayerPrefs::s_Preferences.clear();
}

template <typename T>
void ApplyAndWrite(JsonSerializer& serializer, T& object, const std::string& sText)
{
	serializer.ApplyClassText(&object, sText, "fuzz");
	volatile size_t uiSize = serializer.WriteClassText(object).size();
	(void)uiSize;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uiSize)
{
	// One player preference object per process; a fresh log per input keeps memory flat.
	static PlayerPrefs s_Prefs;
	Logger logger;
	// Refused values are logged by the thousand; standard error would slow every run down.
	logger.SetEchoToStandardError(false);
	JsonSerializer serializer(nullptr, &logger);

	const std::string sText(reinterpret_cast<const char*>(pData), uiSize);
	Settings settings;
	ProjectSettings project;
	VClass value;
	TSubclass<VClass> subclass;
	ApplyAndWrite(serializer, settings, sText);
	ApplyAndWrite(serializer, project, sText);
	ApplyAndWrite(serializer, value, sText);
	ApplyAndWrite(serializer, subclass, sText);
	ApplyAndWrite(serializer, s_Prefs, sText);
	ClearPreferences();
	return 0;
}
