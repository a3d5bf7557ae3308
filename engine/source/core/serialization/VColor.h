#pragma once
// VColor: four 8-bit channels. Files store it as one unsigned 32-bit number with r in the lowest byte.
#include <cstdint>

struct VColor
{
	uint8_t r = 0;
	uint8_t g = 0;
	uint8_t b = 0;
	uint8_t a = 0;

	uint32_t Pack() const
	{
		return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
	}
	static VColor Unpack(uint32_t uiValue)
	{
		return VColor{uint8_t(uiValue & 0xffu), uint8_t((uiValue >> 8) & 0xffu), uint8_t((uiValue >> 16) & 0xffu),
			uint8_t((uiValue >> 24) & 0xffu)};
	}
	bool operator==(const VColor& other) const { return Pack() == other.Pack(); }
};
