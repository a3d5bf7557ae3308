#pragma once
#include "core/Delegate.h"

#include <cstdint>
#include <string>

class Application;

enum E_LogLevel : int
{
	LL_INFO = 0,
	LL_WARNING = 1,
	LL_ERROR = 2,
};

struct LogMessage
{
	uint8_t m_uHour = 0;
	uint8_t m_uMinute = 0;
	uint8_t m_uSecond = 0;
	int32_t m_iLevel = 0;
	std::string m_sCategory;
	std::string m_sMessage;
};

class Logger
{
public:
	// Placeholder: announces each entry to listeners; keeps nothing.
	void Log(int iLevel, const std::string& sCategory, const std::string& sMessage)
	{
		LogMessage message;
		message.m_iLevel = iLevel;
		message.m_sCategory = sCategory;
		message.m_sMessage = sMessage;
		m_OnMessageLogged.Broadcast(message, m_iStubCount++);
	}

	Delegate<void(LogMessage&, int)> m_OnMessageLogged;
	Application* m_pApplication = nullptr;

private:
	int m_iStubCount = 0;
};
