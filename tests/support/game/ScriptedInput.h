#pragma once
// ScriptedInput: the game's devices for tests, as a script of what each player does on which frame. It stands in
// for the keyboard, the mouse and both game pads below the input controllers (dxtk::DeviceSource), so the whole
// input path (controllers, binding maps, callbacks) runs as in the game.
//
// - Players are numbered as the input context numbers them: player 0 has the keyboard, the mouse and pad 1;
//   player 1 has pad 0. Keyboard and mouse codes are only valid for player 0.
// - Codes are the engine's E_InputCode. Down / Up press and release keys, mouse buttons and pad buttons (the pad
//   trigger buttons pull the trigger fully). Axis sets a mouse position or wheel total, a raw stick value (-1..1,
//   y up; the pad's dead zone still applies) or a trigger (0..1). A value holds until the script changes it.
// - Frames count from 0, the first frame the harness runs. A step is applied just before its frame; a step given
//   for a frame that already ran is applied before the next one.
// - Both pads are connected unless SetPadConnected says otherwise. Rumble requests are recorded per player with
//   the frame they came in.
#include "directxtk/DeviceSource.h"

#include <vector>

namespace tes::test
{
class ScriptedInput : public dxtk::DeviceSource
{
public:
	struct Rumble
	{
		int iFrame = 0;
		float fLeftMotor = 0.0f;
		float fRightMotor = 0.0f;
	};

	ScriptedInput()
	{
		m_Pads[0].connected = true;
		m_Pads[1].connected = true;
	}

	ScriptedInput& Down(int iFrame, int iPlayer, int iCode);
	ScriptedInput& Up(int iFrame, int iPlayer, int iCode);
	ScriptedInput& Axis(int iFrame, int iPlayer, int iCode, float fValue);
	// Down on iFrame, Up on iFrame + iFrames.
	ScriptedInput& Press(int iFrame, int iPlayer, int iCode, int iFrames = 1);
	void SetPadConnected(int iPlayer, bool bConnected);

	// Applies every step due by iFrame (the harness calls it before each frame).
	void ApplyFrame(int iFrame);

	// The pad number behind a player (player 0: pad 1, player 1: pad 0).
	static int PadOfPlayer(int iPlayer) { return iPlayer == 0 ? 1 : 0; }

	dxtk::KeyboardState ReadKeyboard() override { return m_Keyboard; }
	dxtk::MouseState ReadMouse() override { return m_Mouse; }
	bool IsMouseConnected() override { return true; }
	dxtk::GamePadState ReadGamePad(int iPad) override;
	bool SetVibration(int iPad, float fLeftMotor, float fRightMotor) override;

	// Every rumble request per player, in order; the last one is the pad's current rumble.
	std::vector<Rumble> m_Rumble[2];

private:
	struct Step
	{
		int iFrame;
		int iPlayer;
		int iCode;
		float fValue;
		bool bButton;
		bool bApplied;
	};

	ScriptedInput& Add(int iFrame, int iPlayer, int iCode, float fValue, bool bButton);
	void Apply(const Step& step);

	std::vector<Step> m_Steps;
	dxtk::KeyboardState m_Keyboard;
	dxtk::MouseState m_Mouse;
	dxtk::GamePadState m_Pads[2];
	int m_iFrame = 0;
};
} // namespace tes::test
