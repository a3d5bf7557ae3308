// Shader compilation from files, include resolution under the engine's shader folder, and the engine's
// own shaders compiling.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/platform/rendering/dx12/DXShader.h"

namespace {

// Runs each test from the source folder, because the shader paths are relative to the current
// directory. That directory belongs to the whole process, so the old one is put back for the tests
// that follow.
class ShaderTest : public ::testing::Test {
protected:
	void SetUp() override {
		m_Previous = std::filesystem::current_path();
		std::filesystem::current_path( TES_SOURCE_DIR );
	}
	void TearDown() override { std::filesystem::current_path( m_Previous ); }
	std::filesystem::path m_Previous;
};

TEST_F( ShaderTest, EngineShadersCompile ) {
	const std::pair<const char*, E_ShaderType> shaders[] = {
		{ "Particles.vs", ST_VERTEX }, { "Particles.ps", ST_PIXEL }, { "VoxelRenderer.vs", ST_VERTEX },
		{ "VoxelRenderer.ps", ST_PIXEL }, { "VoxelRenderer.ShadowLess.ps", ST_PIXEL }, { "UIRenderer.vs", ST_VERTEX },
		{ "UIRenderer.ps", ST_PIXEL }, { "ScreenQuad.vs", ST_VERTEX }, { "PostProcessing.ps", ST_PIXEL } };
	for ( const auto& [pName, eType] : shaders ) {
		// The names carry no .hlsl because DXShader appends it to the path it is given.
		DXShader shader( { std::string( "Engine/Assets/Shaders/" ) + pName, eType } );
		EXPECT_TRUE( shader.HasBytecode() ) << pName;
		EXPECT_GT( shader.GetBytecode().BytecodeLength, 0u ) << pName;
	}
}

TEST_F( ShaderTest, OverlayShadersCompileWithTheirProfiles ) {
	for ( const auto& [pPath, pProfile] : { std::pair{ "Engine/Assets/Shaders/imgui.vs", "vs_5_0" }, std::pair{ "Engine/Assets/Shaders/imgui.ps", "ps_5_0" } } ) {
		d3d12::Blob* pCode = nullptr;
		d3d12::Blob* pErrors = nullptr;
		// This calls the compiler directly, so the file name is used as it stands and the profile
		// is given by hand. No include handler is passed, so these two shaders cannot use
		// #include.
		const auto hr = d3dcompiler::D3DCompileFromFile( pPath, nullptr, nullptr, "main", pProfile, 0, 0, &pCode, &pErrors );
		EXPECT_EQ( hr, d3dcompiler::S_OK ) << pPath << ( pErrors ? static_cast<const char*>( pErrors->GetBufferPointer() ) : "" );
		if ( pCode ) pCode->Release();
		// The error blob can be set even on success, when it holds warnings, so it is released
		// separately from the code.
		if ( pErrors ) pErrors->Release();
	}
}

TEST_F( ShaderTest, ProfilesFollowTheKind ) {
	EXPECT_STREQ( DXShader::ProfileOf( ST_VERTEX ), "vs_5_1" );
	EXPECT_STREQ( DXShader::ProfileOf( ST_PIXEL ), "ps_5_1" );
	EXPECT_STREQ( DXShader::ProfileOf( ST_COMPUTE ), "cs_5_1" );
	// A value that matches no kind falls back to the compute profile.
	EXPECT_STREQ( DXShader::ProfileOf( E_ShaderType( 7 ) ), "cs_5_1" );
}

TEST_F( ShaderTest, MissingOrFaultyFileLeavesNoBytecode ) {
	DXShader missing( { "Engine/Assets/Shaders/NoSuchShader.ps", ST_PIXEL } );
	EXPECT_FALSE( missing.HasBytecode() );
	EXPECT_EQ( missing.GetBytecode().BytecodeLength, 0u );
	EXPECT_EQ( missing.GetPath(), "Engine/Assets/Shaders/NoSuchShader.ps.hlsl" );

	const std::filesystem::path faulty = std::filesystem::temp_directory_path() / "tes_faulty_shader.ps.hlsl";
	// The temporary stream is destroyed at the end of this statement, which closes the file before
	// the compiler opens it.
	std::ofstream( faulty ) << "float4 main() : SV_Target0 { return undefined_name; }";
	DXShader broken( { ( std::filesystem::temp_directory_path() / "tes_faulty_shader.ps" ).string(), ST_PIXEL } );
	EXPECT_FALSE( broken.HasBytecode() );
	std::filesystem::remove( faulty );
}

TEST_F( ShaderTest, IncludesResolveUnderTheShaderFolderWhateverTheIncludingFolder ) {
	DXShaderInclude include;
	for ( auto eType : { d3dcompiler::D3D_INCLUDE_LOCAL, d3dcompiler::D3D_INCLUDE_SYSTEM } ) {
		const void* pData = nullptr;
		uint32_t uiBytes = 0;
		// The parent lies in another folder to show that it has no part in the lookup; both
		// include kinds find the file under the shader folder.
		ASSERT_EQ( include.Open( eType, "CameraData.hlsli", "elsewhere/Parent.hlsl", &pData, &uiBytes ), d3dcompiler::S_OK );
		EXPECT_EQ( uiBytes, std::filesystem::file_size( "Engine/Assets/Shaders/CameraData.hlsli" ) );
		EXPECT_EQ( include.Close( pData ), d3dcompiler::S_OK );
	}
	// Starts as a non-null value that must never be read, so the check below proves that a failed
	// Open() resets the pointer.
	const void* pData = reinterpret_cast<const void*>( 1 );
	uint32_t uiBytes = 7;
	EXPECT_EQ( include.Open( d3dcompiler::D3D_INCLUDE_LOCAL, "NoSuchInclude.hlsli", nullptr, &pData, &uiBytes ), d3dcompiler::E_FAIL );
	EXPECT_EQ( pData, nullptr );
}

TEST_F( ShaderTest, EmptyIncludeIsAZeroLengthBuffer ) {
	const std::filesystem::path empty = "Engine/Assets/Shaders/tes_empty_include_test.hlsli";
	// Creates the empty file and closes it at once. The braces matter: with parentheses this would
	// declare a variable named empty.
	std::ofstream{ empty };
	DXShaderInclude include;
	const void* pData = nullptr;
	// Starts at 9 so that the 0 below must have been written by Open(). An empty file succeeds,
	// unlike a missing one, which gives E_FAIL.
	uint32_t uiBytes = 9;
	EXPECT_EQ( include.Open( d3dcompiler::D3D_INCLUDE_LOCAL, "tes_empty_include_test.hlsli", nullptr, &pData, &uiBytes ), d3dcompiler::S_OK );
	EXPECT_EQ( uiBytes, 0u );
	include.Close( pData );
	std::filesystem::remove( empty );
}

} // namespace
