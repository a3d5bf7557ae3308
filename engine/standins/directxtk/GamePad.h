#pragma once
// Game pads 0 and 1. SDL game controllers take the pad numbers in the order they are opened; a pad that is
// unplugged frees its number for the next one plugged in. A disconnected pad reads as neutral.
#include "directxtk/DeviceSource.h"

namespace dxtk
{
class GamePad
{
public:
	enum DeadZone
	{
		DEAD_ZONE_INDEPENDENT_AXES = 0,
		DEAD_ZONE_NONE = 1,
	};

	static constexpr int MAX_PLAYER_COUNT = 2;
	// Stick dead zones of the independent-axes mode, as fractions of the full range.
	static constexpr float LEFT_STICK_DEAD_ZONE = 7849.0f / 32767.0f;
	static constexpr float RIGHT_STICK_DEAD_ZONE = 8689.0f / 32767.0f;

	GamePad();
	~GamePad();
	GamePad(const GamePad&) = delete;
	GamePad& operator=(const GamePad&) = delete;

	GamePadState GetState(int iPad, DeadZone eDeadZone = DEAD_ZONE_INDEPENDENT_AXES) const;
	bool SetVibration(int iPad, float fLeftMotor, float fRightMotor, float fLeftTrigger = 0.0f,
		float fRightTrigger = 0.0f);

	// One axis with a dead zone: 0 inside it, rescaled to 0..1 beyond it, clamped to -1..1.
	static float ApplyDeadZone(float fValue, float fDeadZone);
};
} // namespace dxtk
