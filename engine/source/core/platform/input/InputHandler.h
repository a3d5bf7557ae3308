#pragma once
// InputHandler: the component through which an entity listens to one player.
//
// Contract:
// - "Player Handle" 0 follows no player; 1 and 2 follow the PlayerController with that m_iPlayerId.
// - Every BindAction is recorded (id INVALID_BINDING_ID while it could not be bound), so changing the handle
//   moves all bindings to the new player and the destructor removes them from the followed one.
// - A bound callback runs only while the owner entity is enabled in its hierarchy and the component is enabled.
// - GetAxis reads the followed player's "Default" map only while it is that player's active map; else 0.
// - Main thread only.
#include "core/ecs/Component.h"
#include "core/platform/input/InputBinding.h"
#include "core/platform/input/InputInterfaces.h"

#include <string>
#include <vector>

class InputContextNew;
class PlayerController;

struct InputHandlerBinding
{
	uint64_t m_uiId = INVALID_BINDING_ID;
	std::string m_sMap;
	std::string m_sAction;
	int m_iSlot = 0;
	InputCallback m_Callback;
};

class InputHandler : public Component, public MouseControllerInterface, public KeyboardControllerInterface
{
	RTTR_ENABLE(Component)
public:
	explicit InputHandler(Entity* pOwner);
	~InputHandler() override;

	void Initialize() override;

	MouseController* GetMouseController() override;
	KeyboardController* GetKeyboardController() override;

	void BindDefaultAction(const std::string& sAction, const InputCallback& callback);
	void BindAction(const std::string& sMap, const std::string& sAction, const InputCallback& callback);
	void RegisterBinding(const std::string& sMap, const std::string& sAction, int iSlot, const InputCallback& callback,
		InputHandlerBinding& record);

	void SetPlayerHandle(int iHandle);
	int GetPlayerHandle() const { return m_iPlayerHandle; }
	// The "Player Handle" property setter: clamps to [0, the context's player count] first.
	void SetPlayerHandleProperty(int iHandle);

	float GetAxis(const std::string& sAxis);
	void SetVibration(float fLeft, float fRight);

	InputContextNew* m_pInputContext = nullptr;
	PlayerController* m_pPlayerController = nullptr;
	int m_iPlayerHandle = 0;
	std::vector<InputHandlerBinding> m_Bindings;

private:
	InputContextNew* FindInputContext() const;
	PlayerController* ResolvePlayer(int iHandle) const;
};
