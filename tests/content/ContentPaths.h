#pragma once
// The content the game opens by fixed names, in one list: every model, animation, image and sound path that
// the game's code (or the engine's own UI) names in its source. Images carry their expected pixel size;
// animations the least number of frames they must have. Paths named by shipped world files are found by
// walking Content/Worlds (ContentWalk.h), not listed here.
#include <cstdint>
#include <string>
#include <vector>

namespace content
{
struct FixedPath
{
	std::string m_sPath;
	uint32_t m_uiWidth = 0; // images: expected size in pixels
	uint32_t m_uiHeight = 0;
	uint32_t m_uiMinFrames = 1; // models: at least this many frames
	bool m_bCharacter = false;  // models: a character or monster, at least kMinCharacterHeight voxels tall
};

constexpr float kMinCharacterHeight = 16.0f;

inline std::vector<FixedPath> FixedPaths()
{
	const std::string P = "Content/Character_Models/Player/";
	const std::string S = "Content/Character_Models/Spider/";
	const std::string L = "Content/Character_Models/Long_Neck_Lady/";
	const std::string N = "Content/Character_Models/Lantern/";
	const std::string PR = "Content/Models/Projectiles/";
	const std::string UI = "Content/UI_Art/HUD_Sprites/";
	std::vector<FixedPath> paths = {
		// The players: idle, walk, dash and throw of each set; the aim marker.
		{P + "Main_Char_Female_Idle.anim.vox", 0, 0, 4, true},
		{P + "Main_Char_Female_Walk_FastPaced.anim.vox", 0, 0, 4, true},
		{P + "Main_Char_Female_Dash.anim.vox", 0, 0, 4, true},
		{P + "Main_Char_Female_Throw_w_Effect.anim.vox", 0, 0, 4, true},
		{P + "Main_Char_Male_Idle.anim.vox", 0, 0, 4, true},
		{P + "Main_Char_Male_Walk_FastPaced.anim.vox", 0, 0, 4, true},
		{P + "Main_Char_Male_Dash.anim.vox", 0, 0, 4, true},
		{P + "Main_Char_Male_Throw.anim.vox", 0, 0, 4, true},
		{P + "Aim.vox"},
		// Monsters.
		{S + "Spider_Idle.anim.vox", 0, 0, 4, true},
		{S + "Spider_Walk.anim.vox", 0, 0, 4, true},
		{S + "Spider_Attack.anim.vox", 0, 0, 4, true},
		{S + "Spider_Silk_Projectile_Loop.anim.vox", 0, 0, 4},
		{L + "Long_Neck_Eyes_Closed.anim.vox", 0, 0, 4, true},
		{L + "Long_Neck_Eyes_Open.anim.vox", 0, 0, 4, true},
		{L + "Long_Neck_Neck_Extend_Up.anim.vox", 0, 0, 4, true},
		{L + "Long_Neck_Anticipation_Attack.anim.vox", 0, 0, 4, true},
		{N + "Lantern_Idle.anim.vox", 0, 0, 4, true},
		{N + "Lantern_Walk.anim.vox", 0, 0, 4, true},
		{N + "Lantern_Attack.anim.vox", 0, 0, 4, true},
		{"Content/Ogre/Ogre.vox", 0, 0, 1, true},
		// The disc at each combo stage, the bomb, the male set's weapon; power-up and build block.
		{PR + "Weapon_Blue_Version_1.vox"},
		{PR + "Weapon_Blue_Version_2.vox"},
		{PR + "Weapon_Blue_Version_3.vox"},
		{PR + "Weapon_Blue_Version_4.vox"},
		{PR + "Bomb.vox"},
		{PR + "Main_Character_Weapon_Male.vox"},
		{"Content/powerup.vox"},
		{"Content/Models/build.vox"},
		// Pickups and level objects.
		{"Content/Models/Pickups/build_pickup.vox"},
		{"Content/Models/Pickups/duplicator_pickup.vox"},
		{"Content/Models/Pickups/freeze_pickup.vox"},
		{"Content/Models/Pickups/health_pickup.vox"},
		{"Content/Models/Props/15x15x15.vox"},
		{"Content/Models/Props/key.vox"},
		{"Content/Models/Props/door.vox"},
		{"Content/Models/Portals/Portal.anim.vox", 0, 0, 4},
		// Images.
		{"Content/Sprites/space_to_restart.png", 640, 80},
		{UI + "Health_Full.png", 52, 48},
		{UI + "Half Hearth.png", 52, 48},
		{UI + "Health_Empty.png", 52, 48},
		{UI + "Pixel_Heart.png", 260, 48},
		{"Content/UI_Art/Recall_Sprites/Recall_Icon.png", 64, 64},
		// Sounds.
		{"Content/SFX/PlayerDash.ogg"},
		{"Content/SFX/PlayerMaleHit.ogg"},
		{"Content/SFX/PlayerFemaleHit.ogg"},
		{"Content/SFX/PlayerRecallSound.ogg"},
		{"Content/SFX/PlayerCatch.ogg"},
		{"Content/SFX/DiscHitEnemy.ogg"},
		{"Content/SFX/DiscHitProp.ogg"},
		{"Content/SFX/Explosion1.ogg"},
		{"Content/SFX/Explosion2.ogg"},
		{"Content/SFX/Explosion3.ogg"},
		{"Content/SFX/PlayerStairs.ogg"},
		{"Content/SFX/Menu/ButtonNavigation.ogg"},
		{"Content/SFX/Menu/ButtonClick.ogg"},
		{"Content/SFX/Menu/ButtonError.ogg"},
		{"Content/Audio/BGM/win.ogg"},
		{"Content/Audio/BGM/lose.ogg"},
	};
	// The load-out screen's power bar: "Power " + the power printed with "%f" + ".png", for 0 to the maximum 10.
	for (int i = 0; i <= 10; ++i)
		paths.push_back({"Content/UI/Loadout/Power " + std::to_string(i) + ".000000.png", 360, 64});
	return paths;
}
} // namespace content
