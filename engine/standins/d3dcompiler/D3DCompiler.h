#pragma once
// HLSL to SPIR-V compilation, shaped like D3DCompileFromFile. The HLSL front end of shaderc compiles the
// file; registers are shifted per class as d3d12/RegisterBindings.h states. The result is a blob of SPIR-V
// words that the d3d12 layer takes as shader bytecode; failures give a negative HRESULT and, when there is
// anything to say, an error blob with the compiler's text.
#include <cstdint>
#include <string>

#include "d3d12/Blob.h"

namespace d3dcompiler {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>( 0x80004005u );
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>( 0x80070057u );
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>( 0x8007000Eu );

// Accepted for source compatibility: strictness and unbounded tables change nothing in the HLSL front end.
constexpr uint32_t D3DCOMPILE_ENABLE_STRICTNESS = 0x800;
constexpr uint32_t D3DCOMPILE_ENABLE_UNBOUNDED_DESCRIPTOR_TABLES = 0x100000;
constexpr uint32_t D3DCOMPILE_DEBUG = 0x1;
constexpr uint32_t D3DCOMPILE_SKIP_OPTIMIZATION = 0x4;

enum D3D_INCLUDE_TYPE : int { D3D_INCLUDE_LOCAL = 0, D3D_INCLUDE_SYSTEM = 1 };

// Resolves #include directives. Open returns the whole file in a buffer that Close later frees.
class Include {
public:
	virtual ~Include() = default;
	virtual HRESULT Open( D3D_INCLUDE_TYPE eType, const char* pFileName, const void* pParentData, const void** ppData,
		uint32_t* pBytes ) = 0;
	virtual HRESULT Close( const void* pData ) = 0;
};

// Pass as the include handler to resolve includes relative to the including file.
Include* StandardFileInclude();

struct ShaderMacro {
	const char* Name;
	const char* Definition;
};

// pFileName is UTF-8. pTarget is a profile such as "vs_5_0", "ps_5_1" or "cs_5_1" (vs/ps/cs only).
// pDefines, when given, ends with a { nullptr, nullptr } entry.
HRESULT D3DCompileFromFile( const char* pFileName, const ShaderMacro* pDefines, Include* pInclude,
	const char* pEntryPoint, const char* pTarget, uint32_t uiFlags1, uint32_t uiFlags2, d3d12::Blob** ppCode,
	d3d12::Blob** ppErrorMsgs );

// Same, from source text in memory; pSourceName names it in messages and for relative includes.
HRESULT D3DCompile( const void* pSrcData, size_t uiSrcSize, const char* pSourceName, const ShaderMacro* pDefines,
	Include* pInclude, const char* pEntryPoint, const char* pTarget, uint32_t uiFlags1, uint32_t uiFlags2,
	d3d12::Blob** ppCode, d3d12::Blob** ppErrorMsgs );

} // namespace d3dcompiler
