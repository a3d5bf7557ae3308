#pragma once
// PlayerPrefs: small named values that survive between runs ("PlayerPrefs.tsprefs").
//
// Contract:
// - One process-wide table (s_Preferences) from key to typed pair, ordered by byte-wise key comparison;
//   it owns its pairs. The table is the one reflected property, "PlayerPreferences".
// - One PlayerPrefs object at a time: constructing a second is a programming error (assert); destroying
//   the object clears s_pInstance.
// - Typed access never changes a key that holds a pair of another type; getters then return the default.
// - Nothing here saves on its own: callers call Save. Save before Load is a programming error (assert).
// - Main thread only; the table has no lock.
#include "core/BaseSettings.h"

#include <map>
#include <string>
#include <utility>

class PlayerPrefs : public BaseSettings
{
public:
	class Pair
	{
	public:
		Pair() = default;
		virtual ~Pair() = default;
		RTTR_ENABLE()
	};

	template <typename V>
	class PlayerPair : public Pair
	{
	public:
		PlayerPair() = default;
		explicit PlayerPair(V value) : m_Value(std::move(value)) {}
		V m_Value{};
		RTTR_ENABLE(Pair)
	};

	using Table = std::map<std::string, Pair*>;

	PlayerPrefs();
	~PlayerPrefs() override;
	PlayerPrefs(const PlayerPrefs&) = delete;
	PlayerPrefs& operator=(const PlayerPrefs&) = delete;

	void Load(JsonSerializer* pSerializer, const std::string& sPath) override;

	static void Save();
	static bool HasKey(const std::string& sKey);
	static std::string GetString(const std::string& sKey, const std::string& sDefault);
	static void SetString(const std::string& sKey, const std::string& sValue);
	// Removes the key and its value; false when it was absent.
	static bool DeleteKey(const std::string& sKey);

	// The pair under the key when it holds a V, else null.
	template <typename V>
	static PlayerPair<V>* FindPair(const std::string& sKey)
	{
		const auto it = s_Preferences.find(sKey);
		return it == s_Preferences.end() ? nullptr : dynamic_cast<PlayerPair<V>*>(it->second);
	}

	static Table s_Preferences;
	static PlayerPrefs* s_pInstance;
	static bool bIsInitialized;

	RTTR_ENABLE(BaseSettings)
};
