#pragma once
// Internal: the SDL-backed device source and the game-controller table behind pad numbers 0 and 1.
#include "directxtk/DeviceSource.h"

#include <SDL2/SDL.h>

namespace dxtk
{
class SdlDeviceSource : public DeviceSource
{
public:
	SdlDeviceSource();
	~SdlDeviceSource() override;

	KeyboardState ReadKeyboard() override;
	MouseState ReadMouse() override;
	bool IsMouseConnected() override { return true; }
	GamePadState ReadGamePad(int iPad) override;
	bool SetVibration(int iPad, float fLeftMotor, float fRightMotor) override;

	// The game-controller subsystem is held while at least one GamePad exists.
	void AcquirePads();
	void ReleasePads();

private:
	static int OnEvent(void* pUserData, SDL_Event* pEvent);
	// Opens newly attached controllers into free pad numbers and closes detached ones.
	void RefreshPads();
	void EnsureEventWatch();

	SDL_GameController* m_pPads[2] = {nullptr, nullptr};
	int m_iPadUsers = 0;
	bool m_bPadsDirty = true;
	int m_iWheelTotal = 0;
	bool m_bWatching = false;
};

SdlDeviceSource& GetSdlDeviceSource();
} // namespace dxtk
