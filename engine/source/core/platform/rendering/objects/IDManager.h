#pragma once
// Hands out numbered slots from a fixed range: the lowest free slot first, freed slots are reused.
// Running out of slots is a programming error and stops at an assertion.
#include <cassert>
#include <cstdint>
#include <vector>

class IDManager {
public:
	explicit IDManager( uint32_t uiMaxCount ) : m_uiMaxCount( uiMaxCount ), m_Free( uiMaxCount, true ) {}

	uint32_t Allocate() {
		uint32_t uiID = 0xFFFFFFFFu;
		for ( uint32_t i = 0; i < m_uiMaxCount; ++i ) {
			if ( m_Free[i] ) {
				uiID = i;
				break;
			}
		}
		assert( uiID < m_uiMaxCount );
		if ( uiID < m_uiMaxCount ) m_Free[uiID] = false;
		return uiID;
	}

	// Freeing a slot outside the range or one already free changes nothing.
	void Free( uint32_t uiID ) {
		if ( uiID < m_uiMaxCount ) m_Free[uiID] = true;
	}

	bool IsFree( uint32_t uiID ) const { return uiID < m_uiMaxCount && m_Free[uiID]; }
	uint32_t GetMaxCount() const { return m_uiMaxCount; }

private:
	uint32_t m_uiMaxCount;
	std::vector<bool> m_Free; // set = free
};
