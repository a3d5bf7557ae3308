#pragma once
// A reference-counted byte buffer: compiled shader bytecode, serialized root signatures and error text.
// Header-only so that the compiler layer can hand blobs to the device layer without a link dependency.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace d3d12 {

class Blob {
public:
	static Blob* Create( const void* pData, size_t uiSize ) {
		Blob* pBlob = new Blob();
		pBlob->m_Bytes.resize( uiSize );
		if ( uiSize > 0 ) std::memcpy( pBlob->m_Bytes.data(), pData, uiSize );
		return pBlob;
	}
	// Text blobs keep a terminating zero (not counted in the size) so they can be printed directly.
	static Blob* CreateText( const std::string& sText ) {
		Blob* pBlob = Create( sText.c_str(), sText.size() + 1 );
		pBlob->m_uiTextSize = sText.size();
		pBlob->m_bText = true;
		return pBlob;
	}

	void* GetBufferPointer() { return m_Bytes.data(); }
	size_t GetBufferSize() const { return m_bText ? m_uiTextSize : m_Bytes.size(); }

	unsigned long AddRef() { return ++m_uiRefs; }
	unsigned long Release() {
		const unsigned long uiLeft = --m_uiRefs;
		if ( uiLeft == 0 ) delete this;
		return uiLeft;
	}

private:
	Blob() = default;
	std::vector<uint8_t> m_Bytes;
	size_t m_uiTextSize = 0;
	bool m_bText = false;
	std::atomic<unsigned long> m_uiRefs{ 1 };
};

} // namespace d3d12
