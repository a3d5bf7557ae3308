#pragma once
// A named block of per-frame data filled on the CPU: either pushed field by field (one record) or set
// from an array of equal-sized records. The GPU side (DXBuffer) uploads it each frame.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <glm/glm.hpp>

enum E_GpuAccess : int { GA_READ = 0, GA_READ_WRITE = 1 };
enum E_BufferType : int { BT_CONSTANT = 0, BT_STRUCTURED = 1 };

struct BufferDesc {
	E_GpuAccess m_Access = GA_READ;
	E_BufferType m_Type = BT_CONSTANT;
	std::string m_sName = "Unnamed";
	bool m_bShrinkOnReset = false;
};

class Buffer {
public:
	explicit Buffer( const BufferDesc& desc )
		: m_Access( desc.m_Access ), m_Type( desc.m_Type ), m_sName( desc.m_sName ), m_bShrinkOnReset( desc.m_bShrinkOnReset ) {}
	virtual ~Buffer() = default;

	// Starts a new frame's contents. The staging bytes are kept (so pushes allocate nothing) unless shrinking.
	void Reset() {
		if ( m_bShrinkOnReset ) m_Staging.clear();
		m_uiTotalSize = 0;
		m_uiInstanceCount = 0;
		m_uiInstanceSize = 0;
	}

	// Appends one field to the single record.
	void Push( const glm::mat4& value ) { PushBytes( &value, sizeof( value ) ); }
	void Push( const glm::vec4& value ) { PushBytes( &value, sizeof( value ) ); }
	void Push( uint32_t value ) { PushBytes( &value, sizeof( value ) ); }
	void Push( int32_t value ) { PushBytes( &value, sizeof( value ) ); }
	void Push( float value ) { PushBytes( &value, sizeof( value ) ); }

	// Points the upload at the caller's records; the caller keeps them alive until the upload.
	// (The parameter keeps the name the assertion message reports.)
	void SetData( const void* pData, uint32_t instanceSize, uint32_t uiCount ) {
		assert( m_uiInstanceSize == 0 || m_uiInstanceSize == instanceSize );
		m_uiInstanceCount += uiCount;
		m_uiTotalSize += uiCount * instanceSize;
		m_uiInstanceSize = instanceSize;
		m_pData = pData;
	}

	E_GpuAccess GetAccess() const { return m_Access; }
	E_BufferType GetType() const { return m_Type; }
	const std::string& GetName() const { return m_sName; }
	const void* GetData() const { return m_pData; }

	uint32_t m_uiTotalSize = 0;
	uint32_t m_uiInstanceCount = 0;
	uint32_t m_uiInstanceSize = 0;

protected:
	void PushBytes( const void* pValue, uint32_t uiSize ) {
		m_uiTotalSize += uiSize;
		m_uiInstanceSize = m_uiTotalSize;
		if ( m_Staging.size() < m_uiTotalSize ) m_Staging.resize( m_uiTotalSize );
		std::memcpy( m_Staging.data() + ( m_uiTotalSize - uiSize ), pValue, uiSize );
		m_pData = m_Staging.data();
		m_uiInstanceCount = 1;
	}

	E_GpuAccess m_Access;
	E_BufferType m_Type;
	std::string m_sName;
	bool m_bShrinkOnReset;
	std::vector<uint8_t> m_Staging;
	const void* m_pData = nullptr;
};
