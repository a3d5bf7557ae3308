/*
 * Turns raw pad state into the values a game reads. Reads and rumble requests go through whichever
 * device source is current, while the lifetime of each GamePad is counted on the SDL source
 * itself, even when another source is installed. Sticks and triggers are cleaned on every read and
 * nothing is cached between calls.
 */
#include "directxtk/GamePad.h"

#include "directxtk/SdlDeviceSource.h"

#include <algorithm>
#include <cmath>

namespace dxtk
{
GamePad::GamePad() { GetSdlDeviceSource().AcquirePads(); }

GamePad::~GamePad() { GetSdlDeviceSource().ReleasePads(); }

float GamePad::ApplyDeadZone(float fValue, float fDeadZone)
{
	// A NaN would fail the dead-zone test and come out of std::min as 1, which is full deflection.
	if (!std::isfinite(fValue))
		return 0.0f;
	const float fMagnitude = std::fabs(fValue);
	if (fMagnitude <= fDeadZone)
		return 0.0f;
	// Rescaling makes motion start from 0 at the edge of the zone instead of jumping: with a zone
	// of 0.2, an input of 0.6 gives 0.4 / 0.8 = 0.5.
	const float fScaled = std::min(1.0f, (fMagnitude - fDeadZone) / (1.0f - fDeadZone));
	return fValue < 0.0f ? -fScaled : fScaled;
}

GamePadState GamePad::GetState(int iPad, DeadZone eDeadZone) const
{
	if (iPad < 0 || iPad >= MAX_PLAYER_COUNT)
		return GamePadState{};
	GamePadState state = GetDeviceSource().ReadGamePad(iPad);
	// A pad that is gone reports nothing held and every axis at rest, whatever its source last had.
	if (!state.connected)
		return GamePadState{};

	auto& sticks = state.thumbSticks;
	const auto Clamp = [](float f) { return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f; };
	if (eDeadZone == DEAD_ZONE_INDEPENDENT_AXES)
	{
		sticks.leftX = ApplyDeadZone(sticks.leftX, LEFT_STICK_DEAD_ZONE);
		sticks.leftY = ApplyDeadZone(sticks.leftY, LEFT_STICK_DEAD_ZONE);
		sticks.rightX = ApplyDeadZone(sticks.rightX, RIGHT_STICK_DEAD_ZONE);
		sticks.rightY = ApplyDeadZone(sticks.rightY, RIGHT_STICK_DEAD_ZONE);
	}
	else
	{
		sticks.leftX = Clamp(sticks.leftX);
		sticks.leftY = Clamp(sticks.leftY);
		sticks.rightX = Clamp(sticks.rightX);
		sticks.rightY = Clamp(sticks.rightY);
	}
	const auto ClampTrigger = [](float f) { return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; };
	state.triggers.left = ClampTrigger(state.triggers.left);
	state.triggers.right = ClampTrigger(state.triggers.right);
	return state;
}

bool GamePad::SetVibration(int iPad, float fLeftMotor, float fRightMotor, float, float)
{
	if (iPad < 0 || iPad >= MAX_PLAYER_COUNT)
		return false;
	return GetDeviceSource().SetVibration(iPad, fLeftMotor, fRightMotor);
}
} // namespace dxtk
