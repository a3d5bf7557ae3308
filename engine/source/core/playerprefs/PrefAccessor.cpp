/*
 * Stores bool, double and DateTime values in the preference table by turning them into int or
 * string pairs. The bool accessor works on the table directly, while the other two print to text
 * and go through GetString and SetString. Their Get passes the default as text too, so an absent
 * key takes the same parsing path as a stored one.
 */
#include "core/playerprefs/PrefAccessor.h"

#include "core/playerprefs/PlayerPrefs.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <stdexcept>

BoolPrefAccessor g_BoolPrefAccessor;
DoublePrefAccessor g_DoublePrefAccessor;
DateTimePrefAccessor g_DateTimePrefAccessor;

namespace
{
std::string PrintDouble(double dValue)
{
	// The largest double prints 309 digits before the point; with sign, point, six decimals and
	// terminator that is 318 characters. Values are rounded to six decimals: 0.12345678 becomes
	// "0.123457".
	char szText[512];
	std::snprintf(szText, sizeof(szText), "%f", dValue);
	return szText;
}

std::string PrintTime(int64_t iTime)
{
	// The longest int64_t text is 20 characters with its sign, plus the terminator.
	char szText[32];
	std::snprintf(szText, sizeof(szText), "%" PRId64, iTime);
	return szText;
}
} // namespace

bool BoolPrefAccessor::Get(const std::string& sKey, bool bDefault)
{
	if (!PlayerPrefs::HasKey(sKey))
		return bDefault;
	// Only 1 reads as true; an int pair holding 2 gives false, not the default.
	if (auto* pPair = PlayerPrefs::FindPair<int>(sKey))
		return pPair->m_Value == 1;
	return bDefault;
}

void BoolPrefAccessor::Set(const std::string& sKey, bool bValue)
{
	const auto it = PlayerPrefs::s_Preferences.find(sKey);
	if (it == PlayerPrefs::s_Preferences.end())
		PlayerPrefs::s_Preferences.emplace(sKey, new PlayerPrefs::PlayerPair<int>(bValue ? 1 : 0));
	else if (auto* pPair = dynamic_cast<PlayerPrefs::PlayerPair<int>*>(it->second))
		pPair->m_Value = bValue ? 1 : 0;
}

double DoublePrefAccessor::Get(const std::string& sKey, double dDefault)
{
	const std::string sText = PlayerPrefs::GetString(sKey, PrintDouble(dDefault));
	try
	{
		return std::stod(sText);
	}
	catch (const std::logic_error&) // invalid_argument or out_of_range: a bad stored value
	{
		return dDefault;
	}
}

void DoublePrefAccessor::Set(const std::string& sKey, double dValue)
{
	PlayerPrefs::SetString(sKey, PrintDouble(dValue));
}

DateTime DateTimePrefAccessor::Get(const std::string& sKey, DateTime defaultValue)
{
	const std::string sText = PlayerPrefs::GetString(sKey, PrintTime(defaultValue.m_Time));
	int64_t iTime = 0;
	try
	{
		iTime = std::stoll(sText);
	}
	catch (const std::logic_error&)
	{
		return defaultValue;
	}
	DateTime result;
	// A stored time fills only m_Time and leaves m_Calendar zeroed. Zero, whether stored or from a
	// default of 0 on an absent key, takes the current time below and fills the calendar in UTC.
	if (iTime != 0)
	{
		result.m_Time = iTime;
		return result;
	}
	const std::time_t now = std::time(nullptr);
	std::tm calendar = {};
	gmtime_r(&now, &calendar);
	result.m_Time = int64_t(now);
	const int32_t fields[9] = {calendar.tm_sec, calendar.tm_min, calendar.tm_hour, calendar.tm_mday, calendar.tm_mon,
		calendar.tm_year, calendar.tm_wday, calendar.tm_yday, calendar.tm_isdst};
	for (int i = 0; i < 9; ++i)
		result.m_Calendar[i] = fields[i];
	return result;
}

void DateTimePrefAccessor::Set(const std::string& sKey, DateTime value)
{
	// Only the seconds are kept; m_Calendar is not saved.
	PlayerPrefs::SetString(sKey, PrintTime(value.m_Time));
}
