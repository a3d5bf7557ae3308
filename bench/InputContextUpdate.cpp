// One frame of input: both players' devices and their "Default" maps with the game's usual number of
// actions and axes, driven by injected device state.
#include "core/Application.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/window/NullWindowContext.h"
#include "directxtk/InjectedDeviceSource.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_InputContextUpdate(benchmark::State& state)
{
	dxtk::InjectedDeviceSource devices;
	dxtk::SetDeviceSource(&devices);
	Application application;
	NullWindowContext window(&application.GetPlatform());
	InputContextNew context;
	context.Initialize(&window);

	const int iActions = int(state.range(0));
	int iFired = 0;
	std::vector<uint64_t> ids;
	for (int i = 0; i < iActions; ++i)
	{
		const std::string sAction = "Action" + std::to_string(i);
		for (int iSlot = BS_PRESSED; iSlot <= BS_RELEASED; ++iSlot)
		{
			context.AddActionBindingForAllPlayers(sAction, iSlot, IC_A + i % 26);
			context.AddActionBindingForAllPlayers(sAction, iSlot, IC_PAD_Y + i % 15);
			context.BindActionForAllPlayers("Default", sAction, iSlot, ids, [&iFired] { ++iFired; });
		}
	}
	context.AddAxisBindingForAllPlayers("MoveRight", IC_A, -1.0f);
	context.AddAxisBindingForAllPlayers("MoveRight", IC_D, 1.0f);
	context.AddAxisBindingForAllPlayers("MoveRight", IC_PAD_LEFT_X, 1.0f);

	devices.m_Pads[0].connected = true;
	devices.m_Pads[1].connected = true;
	bool bDown = false;
	for (auto _ : state)
	{
		// Alternate key and button states so that slots keep firing.
		bDown = !bDown;
		devices.m_Keyboard.SetKey('A', bDown);
		devices.m_Pads[0].buttons.y = bDown;
		context.Update();
		benchmark::DoNotOptimize(context.GetAxisValue("Default", "MoveRight"));
	}
	benchmark::DoNotOptimize(iFired);

	context.m_MouseController.Shutdown();
	context.m_KeyboardController.Shutdown();
	for (GamePadController& gamePad : context.m_GamePadControllers)
		gamePad.Shutdown();
	dxtk::SetDeviceSource(nullptr);
}
} // namespace

BENCHMARK(BM_InputContextUpdate)->Arg(8)->Arg(32);
