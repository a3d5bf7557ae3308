#pragma once

class Settings
{
public:
	Settings() = default;
	virtual ~Settings() = default;
};
