#pragma once
// The description of a static sampler: the passes turn it into a static sampler of their root signature.
#include <cstdint>

class Sampler {
public:
	Sampler( uint32_t uiFilter, uint32_t uiAddressMode ) : m_uiFilter( uiFilter ), m_uiAddressMode( uiAddressMode ) {}
	virtual ~Sampler() = default;

	uint32_t m_uiFilter;      // D3D12_FILTER: 0 point, 0x15 linear
	uint32_t m_uiAddressMode; // D3D12_TEXTURE_ADDRESS_MODE for U, V and W: 1 wrap
};
