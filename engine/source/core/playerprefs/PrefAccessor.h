#pragma once
// Typed accessors over the player preference table.
//   bool     -> int pair, 1 or 0
//   double   -> string pair, printed with "%f"
//   DateTime -> string pair, the seconds since 1970 as a decimal integer
// A stored text that is not a number gives the default. A DateTime read as 0 means "now".
#include <cstdint>
#include <string>

struct DateTime
{
	// second, minute, hour, day of month, month 0-11, years since 1900, weekday, day of year, daylight flag
	int32_t m_Calendar[9] = {};
	int64_t m_Time = 0; // seconds since 1970-01-01 UTC
};

template <typename T>
class PrefAccessor
{
public:
	virtual ~PrefAccessor() = default;
	virtual T Get(const std::string& sKey, T defaultValue) = 0;
	virtual void Set(const std::string& sKey, T value) = 0;
};

template <typename T>
class PowerPrefsAccessor : public PrefAccessor<T>
{
};

class BoolPrefAccessor : public PowerPrefsAccessor<bool>
{
public:
	bool Get(const std::string& sKey, bool bDefault) override;
	void Set(const std::string& sKey, bool bValue) override;
};

class DoublePrefAccessor : public PowerPrefsAccessor<double>
{
public:
	double Get(const std::string& sKey, double dDefault) override;
	void Set(const std::string& sKey, double dValue) override;
};

class DateTimePrefAccessor : public PowerPrefsAccessor<DateTime>
{
public:
	DateTime Get(const std::string& sKey, DateTime defaultValue) override;
	void Set(const std::string& sKey, DateTime value) override;
};

extern BoolPrefAccessor g_BoolPrefAccessor;
extern DoublePrefAccessor g_DoublePrefAccessor;
extern DateTimePrefAccessor g_DateTimePrefAccessor;
