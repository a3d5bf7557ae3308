#pragma once
// One HLSL shader compiled from a file when constructed ("<path>.hlsl", entry point "main"). A shader that
// cannot be read or compiled has no bytecode and GetError says why (the compiler's messages also go to the
// debugger output); the render context stops start-up on it. Includes resolve under the engine's shader folder.
#include <string>

#include "d3d12/D3D12.h"
#include "d3dcompiler/D3DCompiler.h"

enum E_ShaderType : int { ST_VERTEX = 0, ST_PIXEL = 1, ST_COMPUTE = 2 };

struct ShaderDesc {
	std::string m_sPath; // without ".hlsl"
	E_ShaderType m_Type = ST_VERTEX;
};

// Resolves both "local" and <system> includes as "Engine/Assets/Shaders/" + the name, whatever folder the
// including file lies in.
class DXShaderInclude : public d3dcompiler::Include {
public:
	d3dcompiler::HRESULT Open( d3dcompiler::D3D_INCLUDE_TYPE eType, const char* pFileName, const void* pParentData,
		const void** ppData, uint32_t* pBytes ) override;
	d3dcompiler::HRESULT Close( const void* pData ) override;
};

class DXShader {
public:
	explicit DXShader( const ShaderDesc& desc );
	~DXShader();
	DXShader( const DXShader& ) = delete;
	DXShader& operator=( const DXShader& ) = delete;

	// Empty when the compilation failed.
	d3d12::D3D12_SHADER_BYTECODE GetBytecode() const;
	bool HasBytecode() const { return m_pBytecode != nullptr; }
	const std::string& GetPath() const { return m_sPath; }
	// Why there is no bytecode, on one line; empty when the shader compiled.
	const std::string& GetError() const { return m_sError; }
	E_ShaderType GetType() const { return m_Type; }

	// Profile of a kind: vs_5_1, ps_5_1, and cs_5_1 for every other value.
	static const char* ProfileOf( E_ShaderType eType );

private:
	std::string m_sPath;
	std::string m_sError;
	E_ShaderType m_Type;
	d3d12::Blob* m_pBytecode = nullptr;
};
