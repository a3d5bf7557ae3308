/*
 * Connects an entity's callbacks to the binding maps of the player it follows. BindAction wraps
 * the callback in a guard, registers it with the player and keeps a record holding the returned
 * id. SetPlayerHandle and the destructor work from those records, the first to move the bindings
 * and the second to take them away.
 */
#include "core/platform/input/InputHandler.h"

#include "core/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputContextNew.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

#include <algorithm>

InputHandler::InputHandler(Entity* pOwner) : Component(pOwner)
{
	m_pInputContext = FindInputContext();
}

InputHandler::~InputHandler()
{
	// The registered callbacks capture this, so they have to leave the player's maps before the
	// component is gone.
	if (m_pPlayerController)
	{
		for (const InputHandlerBinding& record : m_Bindings)
		{
			if (record.m_uiId != INVALID_BINDING_ID)
				m_pPlayerController->m_BindingMaps.RemoveActionCallback(record.m_uiId);
		}
	}
	m_pPlayerController = nullptr;
}

InputContextNew* InputHandler::FindInputContext() const
{
	World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
	return pWorld ? pWorld->GetInputContext() : nullptr;
}

PlayerController* InputHandler::ResolvePlayer(int iHandle) const
{
	// Handles other than 1 and 2 follow nobody, even if a player with such an id exists.
	if (!m_pInputContext || (iHandle != 1 && iHandle != 2))
		return nullptr;
	for (PlayerController& player : m_pInputContext->m_PlayerControllers)
	{
		if (player.m_iPlayerId == iHandle)
			return &player;
	}
	return nullptr;
}

void InputHandler::Initialize()
{
	// The owner may have had no world yet when the constructor looked, so the search is repeated.
	if (!m_pInputContext)
		m_pInputContext = FindInputContext();
	m_pPlayerController = ResolvePlayer(m_iPlayerHandle);
}

MouseController* InputHandler::GetMouseController()
{
	return m_pPlayerController ? m_pPlayerController->GetMouseController() : nullptr;
}

KeyboardController* InputHandler::GetKeyboardController()
{
	return m_pPlayerController ? m_pPlayerController->GetKeyboardController() : nullptr;
}

void InputHandler::BindDefaultAction(const std::string& sAction, const InputCallback& callback)
{
	BindAction("Default", sAction, callback);
}

void InputHandler::BindAction(const std::string& sMap, const std::string& sAction, const InputCallback& callback)
{
	InputHandlerBinding record;
	record.m_sMap = sMap;
	record.m_sAction = sAction;
	record.m_iSlot = 0;
	// The record keeps the callback as given, not the guarded one, so each rebinding wraps it just
	// once.
	record.m_Callback = callback;
	RegisterBinding(sMap, sAction, 0, callback, record);
	m_Bindings.push_back(std::move(record));
}

void InputHandler::RegisterBinding(const std::string& sMap, const std::string& sAction, int iSlot,
	const InputCallback& callback, InputHandlerBinding& record)
{
	// BindAction stores the record even then, so a later SetPlayerHandle can try again with the
	// same callback.
	if (!m_pPlayerController)
	{
		record.m_uiId = INVALID_BINDING_ID;
		return;
	}
	WorldManager* pOwner = nullptr;
	if (m_pOwner && m_pOwner->GetWorld() && m_pOwner->GetWorld()->GetApplication())
		pOwner = &m_pOwner->GetWorld()->GetApplication()->GetWorldManager();
	if (!pOwner)
	{
		// A binding needs a world manager to gate it; without one nothing can be bound.
		record.m_uiId = INVALID_BINDING_ID;
		return;
	}
	// The guard keeps the callback quiet while the entity or this component is disabled.
	InputCallback guarded = [this, callback]() {
		// Both enabled flags are read at the moment of firing, so switching them needs no
		// rebinding. An empty callback is skipped here.
		if (m_pOwner->IsEnabled(true) && m_bEnabled && callback)
			callback();
	};
	record.m_uiId = m_pPlayerController->BindAction(sMap, sAction, iSlot, guarded, pOwner);
}

void InputHandler::SetPlayerHandleProperty(int iHandle)
{
	// With two players, 5 becomes 2 and -1 becomes 0. The inner std::max keeps the upper bound
	// from falling below 0, which std::clamp requires.
	const int iMax = m_pInputContext ? m_pInputContext->m_iPlayerCount : 2;
	SetPlayerHandle(std::clamp(iHandle, 0, std::max(iMax, 0)));
}

void InputHandler::SetPlayerHandle(int iHandle)
{
	// Remembered before the switch, because the recorded ids belong to the old player's map set.
	PlayerController* pOld = m_pPlayerController;
	m_iPlayerHandle = iHandle;
	if (!m_pInputContext)
		m_pInputContext = FindInputContext();
	m_pPlayerController = ResolvePlayer(iHandle);
	for (InputHandlerBinding& record : m_Bindings)
	{
		// Removal comes first, since RegisterBinding overwrites the id. Setting the same handle
		// again therefore replaces each binding instead of doubling it.
		if (pOld && record.m_uiId != INVALID_BINDING_ID)
			pOld->m_BindingMaps.RemoveActionCallback(record.m_uiId);
		RegisterBinding(record.m_sMap, record.m_sAction, record.m_iSlot, record.m_Callback, record);
	}
}

float InputHandler::GetAxis(const std::string& sAxis)
{
	if (m_iPlayerHandle == 0 || !m_pPlayerController)
		return 0.0f;
	InputBindingMapSet& maps = m_pPlayerController->m_BindingMaps;
	InputBindingMap* pMap = maps.FindMap(m_pPlayerController->m_sDefaultMapName);
	if (!pMap || pMap != maps.GetActiveMap())
		return 0.0f;
	InputBindingAxis* pAxis = pMap->FindAxis(sAxis);
	if (!pAxis)
		return 0.0f;
	const std::pair<bool, float> value = m_pPlayerController->GetAxisValue(*pAxis);
	// An axis that no controller reports and an axis at rest both come out as 0.
	return value.first ? value.second : 0.0f;
}

void InputHandler::SetVibration(float fLeft, float fRight)
{
	if (!m_pPlayerController)
		return;
	GamePadController* pPad = m_pPlayerController->GetGamePadController();
	if (!pPad)
		return;
	// Only leaves the request on the pad; no motor is driven here.
	pPad->m_fLeftMotor = fLeft;
	pPad->m_fRightMotor = fRight;
	pPad->m_bVibrate = true;
}

// The property goes through the clamping setter, whereas a direct SetPlayerHandle(7) stores 7 and
// follows no player.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<InputHandler>("InputHandler")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Player Handle", &InputHandler::GetPlayerHandle, &InputHandler::SetPlayerHandleProperty)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
