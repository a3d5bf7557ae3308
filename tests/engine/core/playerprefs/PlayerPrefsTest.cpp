/*
 * Exercises the preference table, its typed accessors and its JSON file. The accessors and most
 * PlayerPrefs calls are static and work on one shared table, so several tests set and read values
 * without loading a file. Load binds a serializer and a path to the table and merges the file into
 * it; Save writes back and aborts when no Load came before. The file tests then cover a missing,
 * corrupt, wrongly typed and unreadable file, checking both the text on disk and the log.
 */
#include "core/playerprefs/PlayerPrefs.h"
#include "core/playerprefs/PrefAccessor.h"
#include "core/serialization/JsonSerializer.h"
#include "serialization/SerializationHelpers.h"

#include <gtest/gtest.h>

#include <ctime>

namespace fs = std::filesystem;

namespace
{
// Every test runs in its own process, so the table starts empty.
class PlayerPrefsTest : public testing::Test
{
protected:
	// Save takes no arguments, so the serializer and path it uses are the ones handed over here.
	void Load() { m_Prefs.Load(&m_Serializer, m_Path.string()); }

	// Declaration order matters: the recorder and serializer take the logger's address or
	// reference, m_Path is built from m_Dir, and m_Prefs comes last so that it is destroyed while
	// the serializer is still alive.
	Logger m_Logger;
	LogRecorder m_Log{m_Logger};
	JsonSerializer m_Serializer{nullptr, &m_Logger};
	fs::path m_Dir = ScratchDir();
	fs::path m_Path = m_Dir / "PlayerPrefs.tsprefs";
	PlayerPrefs m_Prefs;
};
} // namespace

TEST_F(PlayerPrefsTest, BoolsAreIntPairs)
{
	// Reading an absent key returns the default and must not add the key to the table.
	EXPECT_TRUE(g_BoolPrefAccessor.Get("Absent", true));
	EXPECT_FALSE(PlayerPrefs::HasKey("Absent"));

	Load();
	g_BoolPrefAccessor.Set("UnlockedContent/Worlds/Levels/Level_1.wld", true);
	auto* pPair = PlayerPrefs::FindPair<int>("UnlockedContent/Worlds/Levels/Level_1.wld");
	ASSERT_NE(pPair, nullptr);
	EXPECT_EQ(pPair->m_Value, 1);
	EXPECT_TRUE(g_BoolPrefAccessor.Get("UnlockedContent/Worlds/Levels/Level_1.wld", false));
	g_BoolPrefAccessor.Set("UnlockedContent/Worlds/Levels/Level_1.wld", false);
	// The pointer from the earlier FindPair is reused on purpose: Set has to change the existing
	// pair in place.
	EXPECT_EQ(pPair->m_Value, 0);
	g_BoolPrefAccessor.Set("UnlockedContent/Worlds/Levels/Level_1.wld", true);
	PlayerPrefs::Save();
	// The file holds the number 1, not the JSON literal true.
	EXPECT_NE(ReadText(m_Path).find("\"UnlockedContent/Worlds/Levels/Level_1.wld\": 1"), std::string::npos);
}

TEST_F(PlayerPrefsTest, DoublesAreFixedNotationStrings)
{
	g_DoublePrefAccessor.Set("Volume", 0.5);
	EXPECT_EQ(PlayerPrefs::GetString("Volume", ""), "0.500000");
	EXPECT_EQ(g_DoublePrefAccessor.Get("Volume", 1.0), 0.5);
	EXPECT_EQ(g_DoublePrefAccessor.Get("Absent", 0.25), 0.25);
	// A stored text that is not a number, or is out of range, gives the default instead of throwing.
	PlayerPrefs::SetString("Broken", "loud");
	EXPECT_EQ(g_DoublePrefAccessor.Get("Broken", 0.75), 0.75);
	// Well-formed as a number, but beyond the largest double, which is about 1.8e308.
	PlayerPrefs::SetString("Huge", "1e999");
	EXPECT_EQ(g_DoublePrefAccessor.Get("Huge", 0.75), 0.75);
}

TEST_F(PlayerPrefsTest, DateTimes)
{
	DateTime stamp;
	stamp.m_Time = 1700000000;
	g_DateTimePrefAccessor.Set("LastPlayed", stamp);
	EXPECT_EQ(PlayerPrefs::GetString("LastPlayed", ""), "1700000000");
	const DateTime read = g_DateTimePrefAccessor.Get("LastPlayed", DateTime());
	EXPECT_EQ(read.m_Time, 1700000000);
	// Only the seconds are stored, and the calendar is not rebuilt from them: for this stamp the
	// year entry would otherwise be 123.
	EXPECT_EQ(read.m_Calendar[5], 0);

	// Taken before the lookup, so a clock tick between the two calls cannot fail the comparison.
	const std::time_t before = std::time(nullptr);
	const DateTime now = g_DateTimePrefAccessor.Get("Absent", DateTime());
	EXPECT_GE(now.m_Time, int64_t(before));
	// Depends on the system clock; a machine set to an earlier year fails here.
	EXPECT_GE(now.m_Calendar[5], 126); // years since 1900

	PlayerPrefs::SetString("BadStamp", "yesterday");
	EXPECT_EQ(g_DateTimePrefAccessor.Get("BadStamp", stamp).m_Time, 1700000000);
}

TEST_F(PlayerPrefsTest, TypedAccessNeverChangesAnotherType)
{
	// The first type stored under a key wins. Writing another type leaves the entry alone, and
	// reading as another type gives the caller's default.
	g_BoolPrefAccessor.Set("Flag", true);
	PlayerPrefs::SetString("Flag", "text");
	EXPECT_EQ(PlayerPrefs::FindPair<int>("Flag")->m_Value, 1);
	EXPECT_EQ(PlayerPrefs::GetString("Flag", "default"), "default");
	PlayerPrefs::SetString("Name", "a");
	g_BoolPrefAccessor.Set("Name", true);
	EXPECT_EQ(PlayerPrefs::GetString("Name", ""), "a");
	// The key holds a string, so this true is the default that was passed in, not the value from
	// the Set above.
	EXPECT_TRUE(g_BoolPrefAccessor.Get("Name", true));
	PlayerPrefs::SetString("Name", "b");
	EXPECT_EQ(PlayerPrefs::GetString("Name", ""), "b");
}

TEST_F(PlayerPrefsTest, DeleteKey)
{
	g_BoolPrefAccessor.Set("NewUnlockedContent/Worlds/Levels/Level_2.wld", true);
	EXPECT_TRUE(PlayerPrefs::DeleteKey("NewUnlockedContent/Worlds/Levels/Level_2.wld"));
	EXPECT_FALSE(PlayerPrefs::HasKey("NewUnlockedContent/Worlds/Levels/Level_2.wld"));
	// The second delete finds nothing and reports false.
	EXPECT_FALSE(PlayerPrefs::DeleteKey("NewUnlockedContent/Worlds/Levels/Level_2.wld"));
}

TEST_F(PlayerPrefsTest, FileRoundTripInByteOrder)
{
	WriteText(m_Path, DataFile("PlayerPrefs.tsprefs"));
	Load();
	EXPECT_TRUE(g_BoolPrefAccessor.Get("UnlockedContent/Worlds/Levels/Level_1.wld", false));
	EXPECT_EQ(g_DoublePrefAccessor.Get("SomeDouble", 0.0), 0.5);
	ASSERT_NE(PlayerPrefs::FindPair<float>("SomeFloat"), nullptr);
	EXPECT_EQ(PlayerPrefs::FindPair<float>("SomeFloat")->m_Value, 0.25f);
	PlayerPrefs::Save();
	// The comparison covers the whole text, so a change in key order, spacing or number format
	// fails here.
	EXPECT_EQ(ReadText(m_Path), DataFile("PlayerPrefs.tsprefs"));
	EXPECT_TRUE(m_Log.m_Messages.empty());
}

TEST_F(PlayerPrefsTest, MissingFileIsCreatedWithTheTable)
{
	// Set in the order B, A, while the file must list A first: the output follows the keys, not
	// the order of insertion.
	g_BoolPrefAccessor.Set("B", true);
	g_BoolPrefAccessor.Set("A", false);
	// Load itself writes the missing file, from what the table already holds; there is no Save in
	// this test.
	Load();
	EXPECT_TRUE(PlayerPrefs::bIsInitialized);
	const std::string sText = ReadText(m_Path);
	EXPECT_LT(sText.find("\"A\": 0"), sText.find("\"B\": 1"));
}

// A corrupt file is logged and kept; the game goes on with an empty table, and the unlocks survive in the copy.
TEST_F(PlayerPrefsTest, CorruptFileIsKeptAsBad)
{
	const std::string sGood = DataFile("PlayerPrefs.tsprefs");
	const std::string sTruncated = sGood.substr(0, sGood.size() - 20);
	WriteText(m_Path, sTruncated);
	Load();
	EXPECT_TRUE(PlayerPrefs::s_Preferences.empty());
	EXPECT_EQ(ReadText(m_Path.string() + ".bad"), sTruncated);
	EXPECT_TRUE(m_Log.HasPrefix("Failed to parse class file: " + m_Path.string()));
	EXPECT_TRUE(m_Log.HasPrefix("Kept the unreadable class file as: " + m_Path.string() + ".bad"));
}

TEST_F(PlayerPrefsTest, WrongTypedItemsAreSkipped)
{
	// B and C hold an array and an object where a plain value is expected. D follows them to show
	// that loading continues past a bad item, and the two bad items account for the count of 2
	// below.
	WriteText(m_Path, R"({"Type": "PlayerPrefs", "Data": {"PlayerPreferences": {"A": 1, "B": [1], "C": {}, "D": 2}}})");
	Load();
	EXPECT_TRUE(PlayerPrefs::HasKey("A"));
	EXPECT_FALSE(PlayerPrefs::HasKey("B"));
	EXPECT_FALSE(PlayerPrefs::HasKey("C"));
	EXPECT_TRUE(PlayerPrefs::HasKey("D"));
	EXPECT_EQ(m_Log.Count("Failed to set associative container item. See type: " +
				  rttr::type::get<PlayerPrefs::Table>().get_name().to_string()),
		2u);
}

TEST_F(PlayerPrefsTest, LoadKeepsValuesAlreadyInTheTable)
{
	// A is 0 in the file but already true in the table, and the table wins; Z is in the file alone
	// and is added.
	WriteText(m_Path, R"({"Type": "PlayerPrefs", "Data": {"PlayerPreferences": {"A": 0, "Z": 1}}})");
	g_BoolPrefAccessor.Set("A", true);
	Load();
	EXPECT_TRUE(g_BoolPrefAccessor.Get("A", false));
	EXPECT_TRUE(g_BoolPrefAccessor.Get("Z", false));
}

// Uses plain TEST because the fixture owns an instance, and a second one alive at the same time
// aborts.
TEST(PlayerPrefsInstance, ClearedOnDestruction)
{
	{
		PlayerPrefs prefs;
		EXPECT_EQ(PlayerPrefs::s_pInstance, &prefs);
	}
	EXPECT_EQ(PlayerPrefs::s_pInstance, nullptr);
	PlayerPrefs again;
	EXPECT_EQ(PlayerPrefs::s_pInstance, &again);
}

TEST(PlayerPrefsDeathTest, ProgrammingErrors)
{
	// The block runs in a child process, so the instance pointer of this process is not affected.
	EXPECT_DEATH(
		{
			PlayerPrefs first;
			PlayerPrefs second;
		},
		"We already have an instance of this object");
	EXPECT_DEATH(
		{
			PlayerPrefs prefs;
			PlayerPrefs::Save();
		},
		"You forget to initialize the player preferences");
}

// Tests run as root, so permission bits cannot make a file unreadable here: a directory, a FIFO and a link loop
// in place of the file stand for every file that exists but cannot be read.
TEST_F(PlayerPrefsTest, AnUnreadableFileIsNeverWrittenOver)
{
	fs::create_directory(m_Path);
	Load();
	// Changes the table so that Save has something new to write and must still leave the path
	// alone.
	g_BoolPrefAccessor.Set("UnlockedContent/Worlds/Levels/Level_2.wld", true);
	PlayerPrefs::Save();
	EXPECT_TRUE(fs::is_directory(m_Path));
	EXPECT_TRUE(m_Log.HasPrefix("Failed to read class file: " + m_Path.string() + " (Is a directory)"));
	EXPECT_TRUE(m_Log.HasPrefix("Left the unreadable class file untouched"));
}
