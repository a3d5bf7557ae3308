#pragma once
#include <string>

class Application;

enum E_LogLevel : int
{
	LL_INFO = 0,
	LL_WARNING = 1,
	LL_ERROR = 2,
};

class Logger
{
public:
	void Log(int iLevel, const std::string& sCategory, const std::string& sMessage) {}

	Application* m_pApplication = nullptr;
};
