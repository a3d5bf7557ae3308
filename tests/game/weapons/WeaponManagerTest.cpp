// The weapon manager and its types: loaded from world files (values, unlock flags in the player preferences, the
// current type), the catch-range limits and the unlock setter.
#include "weapons/WeaponManager.h"

#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/playerprefs/PrefAccessor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

using tes::test::GameHarness;

namespace
{
// Both strings are pasted in unchanged. sTypes goes inside the array, so an empty one gives an
// empty list; sMore follows the closing bracket and must therefore begin with its own comma, as in
// , "Current Type": 7.
std::string ManagerEntity(const std::string& sTypes, const std::string& sMore = "")
{
	return R"({"EntityType": "Weapon Manager", "Types": [)" + sTypes + "]" + sMore +
		   R"(, "Components": [], "Children": []})";
}

// Returns null both for a null world and for a world without a manager, so a failed load shows up
// in the caller's ASSERT_NE instead of crashing here.
WeaponManager* FindManager(World* pWorld)
{
	const std::vector<WeaponManager*> found =
		pWorld ? pWorld->FindEntitiesOfType<WeaponManager>() : std::vector<WeaponManager*>{};
	return found.empty() ? nullptr : found.front();
}

// A file that cannot be opened gives an empty string, so a search in the result simply finds
// nothing and the expectation fails.
std::string ReadFile(const std::string& sPath)
{
	std::ifstream file(sPath);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

// Each entry serves a different rule: the first names a model that loading must replace, the
// second asks for a path that needs an unlock and keeps its own model, and the third carries its
// unlock in the file. Tests address them by index, so their order matters.
const std::string kThreeTypes = R"(
	{"Movement Type": "Straight", "Damage": 2.5, "Max ammo": 3, "Travel Time": 0.75, "Icon": "Straight.png",
	 "Combo 0 Model": "Mine.vox"},
	{"Movement Type": "Sine", "Perfect Catch Range": 30.0, "Catch Range": 40.0, "Auto Catch Range": 50.0,
	 "Animation Loop Max": 0, "Combo 0 Model": "Kept.vox"},
	{"Activated Type": "ActiveTest", "Unlocked": true, "ResourceAmount": 2.0})";
} // namespace

TEST(WeaponManager, TypesLoadFromAWorldFileWithTheirValuesUnlockFlagsAndCurrentType)
{
	GameHarness game;
	// Index 7 is past the end on purpose: with three types the last valid index is 2.
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(ManagerEntity(kThreeTypes, R"(, "Current Type": 7)")));
	WeaponManager* pManager = FindManager(pWorld);
	ASSERT_NE(pManager, nullptr);
	ASSERT_EQ(pManager->m_Types.size(), 3u);
	EXPECT_EQ(pManager->GetName(), "Weapon Manager");
	EXPECT_TRUE(pManager->HasTag("WeaponManager"));
	EXPECT_TRUE(pManager->m_bPersistent);

	const WeaponManager::Type& straight = pManager->m_Types[0];
	EXPECT_FLOAT_EQ(straight.m_fDamage, 2.5f);
	EXPECT_EQ(straight.m_uiMaxAmmo, 3u);
	EXPECT_FLOAT_EQ(straight.m_fTravelTime, 0.75f);
	EXPECT_EQ(straight.m_sIcon, "Straight.png");
	// "Mine.vox" from the file is dropped for index 0 only; the second entry's "Kept.vox" survives
	// below.
	EXPECT_EQ(straight.m_sCombo0Model, WeaponManager::COMBO_MODELS[0]) << "the first type's models are fixed";
	EXPECT_EQ(straight.m_pEntityRef, pManager);

	// "Sine" is not unlocked in the preferences: it flies straight; its valid ranges load as written.
	const WeaponManager::Type& sine = pManager->m_Types[1];
	EXPECT_EQ(sine.m_eMovementType, WeaponManager::Type::Straight);
	EXPECT_FALSE(sine.m_bUnlocked);
	EXPECT_FLOAT_EQ(sine.m_fPerfectCatchRange, 30.0f);
	EXPECT_FLOAT_EQ(sine.m_fCatchRange, 40.0f);
	EXPECT_FLOAT_EQ(sine.m_fAutoCatchRange, 50.0f);
	EXPECT_EQ(sine.m_uiAnimationLoopMax, 0u);
	EXPECT_EQ(sine.m_sCombo0Model, "Kept.vox");

	// The file unlocked "ActiveTest": written to the preferences and saved, then read back.
	const WeaponManager::Type& passive = pManager->m_Types[2];
	EXPECT_TRUE(passive.m_bUnlocked);
	EXPECT_FLOAT_EQ(passive.m_fResourceAmount, 2.0f);
	EXPECT_TRUE(g_BoolPrefAccessor.Get("ActiveTest", false));
	// The accessor shows the value held by the running game, while reading the file shows that it
	// was also saved to disk.
	EXPECT_NE(ReadFile("PlayerPrefs.tsprefs").find("ActiveTest"), std::string::npos);

	EXPECT_EQ(pManager->GetCurrentType(), 2u) << "clamped to the last type";
	EXPECT_TRUE(passive.m_bIsCurrent);
	EXPECT_EQ(pManager->GetCurrentTypeEntry(), &pManager->m_Types[2]);
}

TEST(WeaponManager, AStoredSineFlagKeepsTheSinePath)
{
	GameHarness game;
	// Must come before the world opens, because loading reads this flag to decide between the sine
	// path and the straight one. The same JSON without the flag gives Straight in the test above.
	g_BoolPrefAccessor.Set("Sine", true);
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(ManagerEntity(kThreeTypes)));
	WeaponManager* pManager = FindManager(pWorld);
	ASSERT_NE(pManager, nullptr);
	EXPECT_EQ(pManager->m_Types[1].m_eMovementType, WeaponManager::Type::Sine);
	EXPECT_TRUE(pManager->m_Types[1].m_bUnlocked);
}

TEST(WeaponManager, AnEmptyListGetsOneDefaultType)
{
	GameHarness game;
	// The list is present but empty. The manager must still end up with one usable entry that is
	// current and points back to it, so index 0 is valid after loading.
	WeaponManager* pManager = FindManager(game.OpenWorld(GameHarness::FlatWorld(ManagerEntity(""))));
	ASSERT_NE(pManager, nullptr);
	ASSERT_EQ(pManager->m_Types.size(), 1u);
	EXPECT_EQ(pManager->m_Types[0].m_uiMaxAmmo, 1u);
	EXPECT_TRUE(pManager->m_Types[0].m_bIsCurrent);
	EXPECT_EQ(pManager->GetCurrentType(), 0u);
	EXPECT_EQ(pManager->m_Types[0].m_pEntityRef, pManager);
}

TEST(WeaponManager, AWorldReadOnALoaderThreadLeavesThePreferencesToInitialize)
{
	GameHarness game;
	game.WriteFile("Harness/Async.wld", GameHarness::FlatWorld(ManagerEntity(kThreeTypes)));
	World* pLoaded = nullptr;
	// The thread is joined at once, so nothing runs in parallel: the test is about which thread
	// does the work. The join also makes it valid to read pLoaded, which the thread writes through
	// a reference.
	std::thread loader([&] { pLoaded = World::LoadWorldOffThread(&game.App(), "Harness/Async.wld"); });
	loader.join();
	ASSERT_NE(pLoaded, nullptr);
	// HasKey is used because Get with a default of false could not tell a missing key from a
	// stored false.
	EXPECT_FALSE(PlayerPrefs::HasKey("ActiveTest")) << "nothing written on the loader thread";

	// Adoption and the frames after it run on the test's own thread; by their end the unlock from
	// the file must be in the preferences and on the type itself.
	World::AdoptLoadedWorld(&game.App(), pLoaded);
	game.RunFrames(2);
	EXPECT_TRUE(g_BoolPrefAccessor.Get("ActiveTest", false));
	EXPECT_TRUE(FindManager(game.GetWorld())->m_Types[2].m_bUnlocked);
}

TEST(WeaponManager, CurrentTypeIsClampedAndMovesIsCurrent)
{
	// Made without a world or a harness, so the index handling is tested with no file or
	// preferences involved.
	WeaponManager manager(nullptr);
	manager.SetCurrentType(3);
	EXPECT_EQ(manager.GetCurrentType(), 0u) << "no types: nothing changes";
	EXPECT_EQ(manager.GetCurrentTypeEntry(), nullptr);

	manager.SetTypes(std::vector<WeaponManager::Type>(3));
	EXPECT_EQ(manager.m_Types.back().m_pEntityRef, &manager) << "the entry added at the end learns its manager";
	// Clamped to the last of the three entries: 7 becomes 2.
	manager.SetCurrentType(7);
	EXPECT_EQ(manager.GetCurrentType(), 2u);
	manager.SetCurrentType(1);
	// Moving from 2 to 1 has to clear the old entry's flag as well as set the new one, or two
	// types would count as current.
	EXPECT_FALSE(manager.m_Types[2].m_bIsCurrent);
	EXPECT_TRUE(manager.m_Types[1].m_bIsCurrent);
}

TEST(WeaponManager, CatchSettersKeepPerfectWithinCatchWithinAuto)
{
	// For float, min() is the smallest positive normal value, not the most negative one.
	const float fSmallest = std::numeric_limits<float>::min();
	WeaponManager::Type type;
	// Each setter is held by its neighbour. A fresh type has a catch range of 20, so perfect 50 is
	// cut to 20; catch 5 is then raised to that perfect 20, and auto 10 to the catch 20. The calls
	// build on each other, so their order matters.
	type.SetPerfectCatchRange(50.0f);
	EXPECT_FLOAT_EQ(type.GetPerfectCatchRange(), 20.0f);
	type.SetCatchRange(5.0f);
	EXPECT_FLOAT_EQ(type.GetCatchRange(), 20.0f);
	type.SetAutoCatchRange(10.0f);
	EXPECT_FLOAT_EQ(type.GetAutoCatchRange(), 20.0f);
	type.SetMinimumPerfectCatchSpeed(-3.0f);
	EXPECT_FLOAT_EQ(type.GetMinimumPerfectCatchSpeed(), 0.0f);

	WeaponManager::Type zero;
	// With the perfect range at 0 it no longer lifts the catch range, which leaves the setter's
	// own floor: 0 becomes the smallest positive float, so the catch range stays above zero.
	zero.m_fPerfectCatchRange = 0.0f;
	zero.SetCatchRange(0.0f);
	EXPECT_EQ(zero.GetCatchRange(), fSmallest);

	// Values stored as read are brought in order once the list is handed over.
	WeaponManager::Type read;
	// The Store calls keep values unclamped, because a limit that has not been read yet would
	// distort them: SetPerfectCatchRange(30) would be cut to the default catch range of 20.
	// ApplyCatchLimits then works outwards from the perfect range, raising catch from 10 to 30 and
	// auto from 5 to 30.
	read.StorePerfectCatchRange(30.0f);
	read.StoreCatchRange(10.0f);
	read.StoreAutoCatchRange(5.0f);
	read.ApplyCatchLimits();
	EXPECT_FLOAT_EQ(read.m_fPerfectCatchRange, 30.0f);
	EXPECT_FLOAT_EQ(read.m_fCatchRange, 30.0f);
	EXPECT_FLOAT_EQ(read.m_fAutoCatchRange, 30.0f);
}

TEST(WeaponManager, UnlockingWritesTheKindsFlagAndSavesOnlyOnAChange)
{
	GameHarness game;
	WeaponManager::Type type;
	type.m_eMovementType = WeaponManager::Type::Sine;
	// A fresh type is already locked, so this call changes nothing and must not even create the
	// key.
	type.SetUnlocked(false);
	EXPECT_FALSE(PlayerPrefs::HasKey("Sine")) << "the same value writes nothing";
	// The key is the name of the type's kind, here "Sine", and no manager is needed for the write.
	type.SetUnlocked(true);
	EXPECT_TRUE(g_BoolPrefAccessor.Get("Sine", false));
	EXPECT_NE(ReadFile("PlayerPrefs.tsprefs").find("Sine"), std::string::npos) << "saved at once";
}

TEST(WeaponManager, RegisteredUnderItsNamesWithTheKindNames)
{
	// World files refer to the manager by this string, as ManagerEntity does with its
	// "EntityType", so a changed registration name would stop existing files from loading it.
	EXPECT_TRUE(rttr::type::get_by_name("Weapon Manager").is_valid());
	EXPECT_TRUE(rttr::type::get_by_name("Weapon Type").is_valid());
	const rttr::enumeration movement = rttr::type::get_by_name("Movement Type").get_enumeration();
	// The kind names do double duty: world files spell the kind with them, and the unlock flags
	// are stored under them. Renaming one would separate a player's saved unlock from its type.
	EXPECT_EQ(movement.value_to_name(WeaponManager::Type::Sine), "Sine");
	const rttr::enumeration activated = rttr::type::get_by_name("Activated Type").get_enumeration();
	EXPECT_EQ(activated.value_to_name(WeaponManager::Type::ActiveTest), "ActiveTest");
	EXPECT_EQ(activated.value_to_name(WeaponManager::Type::NoActivation), "");
}
