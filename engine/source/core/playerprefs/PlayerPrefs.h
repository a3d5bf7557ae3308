#pragma once

class PlayerPrefs
{
public:
	PlayerPrefs() = default;
};
