/*
 * Compiles an HLSL file to bytecode while a shader object is being constructed and keeps any
 * failure as a one-line text. The path is checked first; then the compiler runs and calls the
 * include handler, which gives it a heap buffer for an included file and frees that buffer when it
 * is handed back. A failed compile leaves an error text and no blob. The bytecode descriptor
 * points into the blob rather than copying it, so it must not be used after the shader is
 * destroyed.
 */
#include "core/platform/rendering/dx12/DXShader.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>

#include "core/platform/rendering/dx12/DXHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace d3dcompiler;

namespace {

// Why the shader file cannot be read, or empty when it can. Never blocks (a FIFO is refused).
std::string CheckReadable( const std::string& sPath ) {
	// Without O_NONBLOCK, opening a FIFO for reading would wait for a writer before fstat could
	// turn it down.
	const int iFd = open( sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC );
	if ( iFd < 0 ) return std::strerror( errno );
	struct stat info;
	const bool bRegular = fstat( iFd, &info ) == 0 && S_ISREG( info.st_mode );
	close( iFd );
	return bRegular ? std::string() : std::string( "not a regular file" );
}

// The compiler's messages on one line: line ends become "; ", trailing blanks go.
std::string OneLine( const std::string& sText ) {
	std::string sLine;
	for ( const char c : sText ) {
		if ( c == '\n' || c == '\r' ) {
			// A CR LF pair gives one separator: "a\r\nb" becomes "a; b", because the LF finds the
			// blank that the CR left behind. Line ends at the very start add nothing.
			if ( !sLine.empty() && sLine.back() != ' ' ) sLine += "; ";
		} else if ( c != '\0' ) {
			sLine += c;
		}
	}
	while ( !sLine.empty() && ( sLine.back() == ' ' || sLine.back() == ';' ) ) sLine.pop_back();
	return sLine;
}

} // namespace

HRESULT DXShaderInclude::Open( D3D_INCLUDE_TYPE eType, const char* pFileName, const void*, const void** ppData, uint32_t* pBytes ) {
	*ppData = nullptr;
	*pBytes = 0;
	if ( eType != D3D_INCLUDE_LOCAL && eType != D3D_INCLUDE_SYSTEM ) {
		assert( false );
		return E_FAIL;
	}
	// Exceptions, such as a failed allocation, become E_FAIL here so that none travels up through
	// the compiler that made the call.
	try {
		std::ifstream file( std::string( "Engine/Assets/Shaders/" ) + pFileName, std::ios::binary | std::ios::ate );
		if ( !file ) return E_FAIL;
		const std::streamoff iLength = file.tellg();
		if ( iLength < 0 || iLength > 0x7fffffff ) return E_FAIL;
		char* pBuffer = new char[size_t( iLength ) + 1];
		file.seekg( 0 );
		if ( iLength > 0 && !file.read( pBuffer, iLength ) ) {
			delete[] pBuffer;
			return E_FAIL;
		}
		*ppData = pBuffer;
		*pBytes = uint32_t( iLength );
		return S_OK;
	} catch ( const std::exception& ) {
		return E_FAIL;
	}
}

HRESULT DXShaderInclude::Close( const void* pData ) {
	delete[] static_cast<const char*>( pData );
	return S_OK;
}

const char* DXShader::ProfileOf( E_ShaderType eType ) {
	if ( eType == ST_VERTEX ) return "vs_5_1";
	if ( eType == ST_PIXEL ) return "ps_5_1";
	return "cs_5_1";
}

DXShader::DXShader( const ShaderDesc& desc ) : m_sPath( desc.m_sPath + ".hlsl" ), m_Type( desc.m_Type ) {
	m_sError = CheckReadable( m_sPath );
	if ( !m_sError.empty() ) return;
	DXShaderInclude include;
	d3d12::Blob* pErrors = nullptr;
	const HRESULT hr = D3DCompileFromFile( m_sPath.c_str(), nullptr, &include, "main", ProfileOf( m_Type ),
		D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_ENABLE_UNBOUNDED_DESCRIPTOR_TABLES, 0, &m_pBytecode, &pErrors );
	if ( hr < 0 ) {
		if ( m_pBytecode ) m_pBytecode->Release();
		m_pBytecode = nullptr;
		std::string sMessages;
		// The text is taken by the blob's size, which may include a terminating NUL; OneLine skips
		// that character.
		if ( pErrors ) sMessages.assign( static_cast<const char*>( pErrors->GetBufferPointer() ), pErrors->GetBufferSize() );
		if ( !sMessages.empty() ) DebugOutput( sMessages );
		m_sError = OneLine( sMessages );
		// GetError must not be empty after a failure, so the HRESULT's own message fills in when
		// the compiler gave no text.
		if ( m_sError.empty() ) m_sError = HResultMessage( hr );
	}
	if ( pErrors ) pErrors->Release();
}

DXShader::~DXShader() {
	if ( m_pBytecode ) m_pBytecode->Release();
}

d3d12::D3D12_SHADER_BYTECODE DXShader::GetBytecode() const {
	d3d12::D3D12_SHADER_BYTECODE code;
	if ( m_pBytecode ) {
		code.pShaderBytecode = m_pBytecode->GetBufferPointer();
		code.BytecodeLength = m_pBytecode->GetBufferSize();
	}
	return code;
}
