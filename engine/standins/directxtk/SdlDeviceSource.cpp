/*
 * Reads keyboard, mouse and game controllers through SDL and chooses which device source the rest
 * of the code sees. Keyboard and mouse are polled on demand, but wheel steps and hot-plug changes
 * arrive through an SDL event watch that only adds to a total or sets a flag. Controllers are
 * opened and closed later, inside ReadGamePad, when that flag is set. Pads read as disconnected
 * until AcquirePads has run, and the last matching ReleasePads closes them.
 */
#include "directxtk/SdlDeviceSource.h"

#include "win32/VirtualKeys.h"

#include <algorithm>

namespace dxtk
{
namespace
{
// Not owned: an installed source must outlive its use here, and null selects the SDL source.
DeviceSource* s_pInstalledSource = nullptr;

float StickAxis(SDL_GameController* pPad, SDL_GameControllerAxis eAxis, bool bFlip)
{
	const float fValue = float(SDL_GameControllerGetAxis(pPad, eAxis));
	// SDL axes run from -32768 to 32767, so each sign is divided by its own extreme and both ends
	// land exactly on -1 and 1.
	const float fNormal = fValue < 0.0f ? fValue / 32768.0f : fValue / 32767.0f;
	return bFlip ? -fNormal : fNormal;
}

float TriggerAxis(SDL_GameController* pPad, SDL_GameControllerAxis eAxis)
{
	return std::clamp(float(SDL_GameControllerGetAxis(pPad, eAxis)) / 32767.0f, 0.0f, 1.0f);
}

bool Button(SDL_GameController* pPad, SDL_GameControllerButton eButton)
{
	return SDL_GameControllerGetButton(pPad, eButton) != 0;
}
} // namespace

DeviceSource& GetDeviceSource() { return s_pInstalledSource ? *s_pInstalledSource : GetSdlDeviceSource(); }

void SetDeviceSource(DeviceSource* pSource) { s_pInstalledSource = pSource; }

SdlDeviceSource& GetSdlDeviceSource()
{
	// Never destroyed: game pads owned by other static objects may still release it during exit.
	static SdlDeviceSource* s_pSource = new SdlDeviceSource();
	return *s_pSource;
}

SdlDeviceSource::SdlDeviceSource() = default;

SdlDeviceSource::~SdlDeviceSource() = default;

void SdlDeviceSource::EnsureEventWatch()
{
	// SDL drops its watchers when its event loop stops, so the watch is set again once events run.
	if (!SDL_WasInit(SDL_INIT_EVENTS))
	{
		m_bWatching = false;
		return;
	}
	if (m_bWatching)
		return;
	// Removing first keeps a single registration; a second one would count every wheel step twice.
	SDL_DelEventWatch(&SdlDeviceSource::OnEvent, this);
	SDL_AddEventWatch(&SdlDeviceSource::OnEvent, this);
	m_bWatching = true;
}

int SdlDeviceSource::OnEvent(void* pUserData, SDL_Event* pEvent)
{
	auto* pSource = static_cast<SdlDeviceSource*>(pUserData);
	switch (pEvent->type)
	{
	case SDL_CONTROLLERDEVICEADDED:
	case SDL_CONTROLLERDEVICEREMOVED:
		// Only marks the table as stale; the next ReadGamePad does the opening and closing.
		pSource->m_bPadsDirty = true;
		break;
	case SDL_MOUSEWHEEL:
		// The total only grows or shrinks by events seen while the watch is set: a wheel.y of -2
		// subtracts 240.
		pSource->m_iWheelTotal += pEvent->wheel.y * 120;
		break;
	default:
		break;
	}
	return 1;
}

KeyboardState SdlDeviceSource::ReadKeyboard()
{
	KeyboardState state;
	int iCount = 0;
	const Uint8* pKeys = SDL_GetKeyboardState(&iCount);
	if (pKeys == nullptr)
		return state;
	for (int iVirtualKey = 0; iVirtualKey < 256; ++iVirtualKey)
	{
		const SDL_Scancode eScancode = w32::ScancodeFromVirtualKey(iVirtualKey);
		// The count check keeps the index inside SDL's array, and keys without a scancode stay up.
		if (eScancode != SDL_SCANCODE_UNKNOWN && eScancode < iCount && pKeys[eScancode])
			state.SetKey(iVirtualKey, true);
	}
	return state;
}

MouseState SdlDeviceSource::ReadMouse()
{
	EnsureEventWatch();
	MouseState state;
	const Uint32 uiButtons = SDL_GetMouseState(&state.x, &state.y);
	state.leftButton = (uiButtons & SDL_BUTTON_LMASK) != 0;
	state.middleButton = (uiButtons & SDL_BUTTON_MMASK) != 0;
	state.rightButton = (uiButtons & SDL_BUTTON_RMASK) != 0;
	state.xButton1 = (uiButtons & SDL_BUTTON_X1MASK) != 0;
	state.xButton2 = (uiButtons & SDL_BUTTON_X2MASK) != 0;
	state.scrollWheelValue = m_iWheelTotal;
	return state;
}

void SdlDeviceSource::AcquirePads()
{
	if (m_iPadUsers++ == 0)
	{
		SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
		// Forgets any registration from an earlier event loop, so the call below sets the watch
		// anew.
		m_bWatching = false;
		EnsureEventWatch();
		// Forces a scan on the first read, which finds controllers that were already plugged in.
		m_bPadsDirty = true;
	}
}

void SdlDeviceSource::ReleasePads()
{
	// An unmatched release leaves the count at 0 instead of making it negative.
	if (m_iPadUsers == 0 || --m_iPadUsers > 0)
		return;
	for (SDL_GameController*& pPad : m_pPads)
	{
		if (pPad != nullptr)
			SDL_GameControllerClose(pPad);
		pPad = nullptr;
	}
	SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
	// Events may stop together with the subsystem, so the watch must be registered again before it
	// is relied on.
	m_bWatching = false;
}

void SdlDeviceSource::RefreshPads()
{
	// Cleared before the scan, so that a change reported during it triggers another one.
	m_bPadsDirty = false;
	// Detached pads go first, which frees their numbers for the devices found below.
	for (SDL_GameController*& pPad : m_pPads)
	{
		if (pPad != nullptr && !SDL_GameControllerGetAttached(pPad))
		{
			SDL_GameControllerClose(pPad);
			pPad = nullptr;
		}
	}
	const int iCount = SDL_NumJoysticks();
	for (int iDevice = 0; iDevice < iCount; ++iDevice)
	{
		if (!SDL_IsGameController(iDevice))
			continue;
		// Device indices shift as controllers come and go; the instance id is what tells whether
		// this one is already open.
		const SDL_JoystickID iId = SDL_JoystickGetDeviceInstanceID(iDevice);
		bool bOpen = false;
		for (SDL_GameController* pPad : m_pPads)
			bOpen = bOpen || (pPad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pPad)) == iId);
		if (bOpen)
			continue;
		// Takes the lowest free number: if pad 0 was unplugged and pad 1 stayed, the new
		// controller becomes pad 0. With both taken, further controllers wait for a later refresh.
		SDL_GameController** ppFree = std::find(std::begin(m_pPads), std::end(m_pPads), nullptr);
		if (ppFree == std::end(m_pPads))
			break;
		*ppFree = SDL_GameControllerOpen(iDevice);
	}
}

GamePadState SdlDeviceSource::ReadGamePad(int iPad)
{
	GamePadState state;
	if (m_iPadUsers == 0 || iPad < 0 || iPad > 1)
		return state;
	// Runs before the flag is tested, so that a hot-plug event it raises is handled in this same
	// read.
	SDL_GameControllerUpdate();
	if (m_bPadsDirty)
		RefreshPads();
	SDL_GameController* pPad = m_pPads[iPad];
	if (pPad == nullptr || !SDL_GameControllerGetAttached(pPad))
		return state;

	state.connected = true;
	state.buttons.a = Button(pPad, SDL_CONTROLLER_BUTTON_A);
	state.buttons.b = Button(pPad, SDL_CONTROLLER_BUTTON_B);
	state.buttons.x = Button(pPad, SDL_CONTROLLER_BUTTON_X);
	state.buttons.y = Button(pPad, SDL_CONTROLLER_BUTTON_Y);
	state.buttons.leftStick = Button(pPad, SDL_CONTROLLER_BUTTON_LEFTSTICK);
	state.buttons.rightStick = Button(pPad, SDL_CONTROLLER_BUTTON_RIGHTSTICK);
	state.buttons.leftShoulder = Button(pPad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
	state.buttons.rightShoulder = Button(pPad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
	state.buttons.back = Button(pPad, SDL_CONTROLLER_BUTTON_BACK);
	state.buttons.start = Button(pPad, SDL_CONTROLLER_BUTTON_START);
	state.dpad.up = Button(pPad, SDL_CONTROLLER_BUTTON_DPAD_UP);
	state.dpad.down = Button(pPad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
	state.dpad.left = Button(pPad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
	state.dpad.right = Button(pPad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
	// SDL's y axes grow downwards; the pad state has y positive upwards.
	state.thumbSticks.leftX = StickAxis(pPad, SDL_CONTROLLER_AXIS_LEFTX, false);
	state.thumbSticks.leftY = StickAxis(pPad, SDL_CONTROLLER_AXIS_LEFTY, true);
	state.thumbSticks.rightX = StickAxis(pPad, SDL_CONTROLLER_AXIS_RIGHTX, false);
	state.thumbSticks.rightY = StickAxis(pPad, SDL_CONTROLLER_AXIS_RIGHTY, true);
	state.triggers.left = TriggerAxis(pPad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
	state.triggers.right = TriggerAxis(pPad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
	return state;
}

bool SdlDeviceSource::SetVibration(int iPad, float fLeftMotor, float fRightMotor)
{
	// Pads are opened by ReadGamePad, so a request made before the first read returns false.
	if (iPad < 0 || iPad > 1 || m_pPads[iPad] == nullptr)
		return false;
	// Maps 0..1 to SDL's 16-bit range, dropping the fraction: 0.5 becomes 32767.
	const auto ToMotor = [](float f) { return Uint16(std::clamp(f, 0.0f, 1.0f) * 65535.0f); };
	// The rumble lasts until the next request; speeds of 0 stop it.
	return SDL_GameControllerRumble(m_pPads[iPad], ToMotor(fLeftMotor), ToMotor(fRightMotor), SDL_HAPTIC_INFINITY) == 0;
}
} // namespace dxtk
