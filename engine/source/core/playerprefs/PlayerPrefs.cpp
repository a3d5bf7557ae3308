/*
 * Keeps typed preference values in a static table and offers string access, lookup and deletion on
 * it. Reading and changing values needs no PlayerPrefs object, while saving goes through the one
 * registered in s_pInstance. Load stores the serializer and path that belong to that object, then
 * leaves the file work to BaseSettings.
 */
#include "core/playerprefs/PlayerPrefs.h"

#include <rttr/registration>

#include <cassert>

PlayerPrefs::Table PlayerPrefs::s_Preferences;
PlayerPrefs* PlayerPrefs::s_pInstance = nullptr;
bool PlayerPrefs::bIsInitialized = false;

namespace
{
// Deletes the table's pairs at exit; defined after the table, so it runs before the table goes away.
struct TableOwner
{
	~TableOwner()
	{
		for (auto& item : PlayerPrefs::s_Preferences)
			delete item.second;
		PlayerPrefs::s_Preferences.clear();
	}
} s_TableOwner;
} // namespace

PlayerPrefs::PlayerPrefs()
{
	assert(s_pInstance == nullptr && "We already have an instance of this object");
	s_pInstance = this;
}

PlayerPrefs::~PlayerPrefs()
{
	// With asserts compiled out a second object can take over s_pInstance; destroying the first
	// must then leave it alone.
	if (s_pInstance == this)
		s_pInstance = nullptr;
}

void PlayerPrefs::Load(JsonSerializer* pSerializer, const std::string& sPath)
{
	m_pSerializer = pSerializer;
	bIsInitialized = true;
	m_sFilePath = sPath;
	LoadOrCreate();
}

void PlayerPrefs::Save()
{
	assert(bIsInitialized && "You forget to initialize the player preferences");
	// bIsInitialized stays true after the object is destroyed, so the instance needs its own
	// check.
	assert(s_pInstance && "You forget to initialize the player preferences");
	// The qualified name is required: the static Save hides the base method, and a plain Save()
	// would call itself forever.
	s_pInstance->BaseSettings::Save();
}

bool PlayerPrefs::HasKey(const std::string& sKey)
{
	return s_Preferences.find(sKey) != s_Preferences.end();
}

std::string PlayerPrefs::GetString(const std::string& sKey, const std::string& sDefault)
{
	if (PlayerPair<std::string>* pPair = FindPair<std::string>(sKey))
		return pPair->m_Value;
	return sDefault;
}

void PlayerPrefs::SetString(const std::string& sKey, const std::string& sValue)
{
	const auto it = s_Preferences.find(sKey);
	// A new key gets a string pair; a key holding another type is left as it is, without a report.
	if (it == s_Preferences.end())
		s_Preferences.emplace(sKey, new PlayerPair<std::string>(sValue));
	else if (auto* pPair = dynamic_cast<PlayerPair<std::string>*>(it->second))
		pPair->m_Value = sValue;
}

bool PlayerPrefs::DeleteKey(const std::string& sKey)
{
	const auto it = s_Preferences.find(sKey);
	if (it == s_Preferences.end())
		return false;
	// The map holds raw pointers, so erasing alone would leak the pair.
	delete it->second;
	s_Preferences.erase(it);
	return true;
}

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<PlayerPrefs::Pair>("PlayerPrefs::Pair")
		.constructor<>()(policy::ctor::as_raw_ptr)
		.constructor<>()(policy::ctor::as_std_shared_ptr);
	registration::class_<PlayerPrefs>("PlayerPrefs")
		.constructor<>()(policy::ctor::as_raw_ptr)
		.constructor<>()(policy::ctor::as_std_shared_ptr)
		.property("PlayerPreferences", &PlayerPrefs::s_Preferences);
}
