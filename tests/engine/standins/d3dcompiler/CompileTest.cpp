/*
 * Compiles small HLSL sources from memory and from disk and checks the result codes, the SPIR-V
 * output and the error text. Most calls go through CompileText into a Result, which owns the
 * returned blobs and offers the two views the checks need: the error string and the first code
 * word. TempDir supplies real files for the include tests, while FolderInclude plays the caller's
 * include handler and keeps count of what it has open. The register test goes deeper and walks the
 * SPIR-V instructions to find the bindings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "d3dcompiler/D3DCompiler.h"

namespace d3dcompiler::test {

namespace {

// The first word of a SPIR-V module. Reading it as a uint32_t also shows that the words are in the
// byte order of the host.
constexpr uint32_t kSpirvMagic = 0x07230203;

// Holds the outcome of one compile. Use a fresh one for each call and do not copy it: a second
// call would overwrite blobs that were never released, and a copy would release them twice.
struct Result {
	HRESULT hr = E_FAIL;
	d3d12::Blob* pCode = nullptr;
	d3d12::Blob* pErrors = nullptr;
	~Result() {
		if ( pCode ) pCode->Release();
		if ( pErrors ) pErrors->Release();
	}
	// Reads up to the terminating zero, which ErrorsComeBackAsText checks for.
	std::string Errors() const { return pErrors ? static_cast<const char*>( pErrors->GetBufferPointer() ) : ""; }
	uint32_t FirstWord() const {
		uint32_t uiWord = 0;
		// A missing or short blob yields 0, which fails the comparison with the magic number
		// without reading past the end.
		if ( pCode && pCode->GetBufferSize() >= 4 ) std::memcpy( &uiWord, pCode->GetBufferPointer(), 4 );
		return uiWord;
	}
};

void CompileText( Result& r, const std::string& sSource, const char* pTarget, Include* pInclude = nullptr, const char* pName = "test.hlsl" ) {
	r.hr = D3DCompile( sSource.data(), sSource.size(), pName, nullptr, pInclude, "main", pTarget, 0x100800, 0, &r.pCode, &r.pErrors );
}

class TempDir {
public:
	TempDir() {
		// mkdtemp writes the final name over the X characters, so this must be a writable array
		// and not a pointer to a literal.
		char name[] = "/tmp/tes_d3dcompiler_XXXXXX";
		m_Path = mkdtemp( name );
	}
	// Also runs when a failed ASSERT leaves the test early, so the folder does not stay behind.
	~TempDir() { std::filesystem::remove_all( m_Path ); }
	std::string Write( const std::string& sName, const std::string& sText ) const {
		const std::filesystem::path path = m_Path / sName;
		std::filesystem::create_directories( path.parent_path() );
		// The stream is a temporary, closed at the end of this statement, so the text is on disk
		// before the path is returned.
		std::ofstream( path, std::ios::binary ) << sText;
		return path.string();
	}
	std::filesystem::path m_Path;
};

} // namespace

TEST( D3DCompilerTest, ProfilesSelectTheStage ) {
	const struct {
		const char* pTarget;
		const char* pSource;
	} cases[] = {
		{ "vs_5_0", "float4 main( uint id : SV_VertexID ) : SV_Position { return float4( id, 0, 0, 1 ); }" },
		{ "vs_5_1", "float4 main( uint id : SV_VertexID ) : SV_Position { return float4( id, 0, 0, 1 ); }" },
		{ "ps_5_0", "float4 main() : SV_Target0 { return float4( 1, 0, 0, 1 ); }" },
		{ "ps_5_1", "float4 main() : SV_Target0 { return float4( 1, 0, 0, 1 ); }" },
		{ "cs_5_1", "RWBuffer<uint> b : register( u0 ); [numthreads( 1, 1, 1 )] void main() { b[0] = 1; }" },
	};
	for ( const auto& c : cases ) {
		Result r;
		CompileText( r, c.pSource, c.pTarget );
		EXPECT_EQ( r.hr, S_OK ) << c.pTarget << ": " << r.Errors();
		EXPECT_EQ( r.FirstWord(), kSpirvMagic ) << c.pTarget;
		// SPIR-V is a sequence of 4-byte words. The 1u makes a missing blob fail here instead of
		// being dereferenced.
		EXPECT_EQ( r.pCode ? r.pCode->GetBufferSize() % 4 : 1u, 0u );
	}
	Result unknown;
	CompileText( unknown, "float4 main() : SV_Target0 { return 1; }", "gs_5_0" );
	EXPECT_EQ( unknown.hr, E_INVALIDARG );
	EXPECT_NE( unknown.Errors().find( "gs_5_0" ), std::string::npos );
	EXPECT_EQ( unknown.pCode, nullptr );
}

TEST( D3DCompilerTest, ErrorsComeBackAsText ) {
	Result r;
	CompileText( r, "float4 main() : SV_Target0 { return undefined_thing; }", "ps_5_0" );
	EXPECT_EQ( r.hr, E_FAIL );
	EXPECT_EQ( r.pCode, nullptr );
	EXPECT_NE( r.Errors().find( "undefined_thing" ), std::string::npos ) << r.Errors();
	ASSERT_NE( r.pErrors, nullptr );
	// The terminator lies just past the reported size: it is present but not counted.
	EXPECT_EQ( static_cast<const char*>( r.pErrors->GetBufferPointer() )[r.pErrors->GetBufferSize()], '\0' );

	Result noEntry;
	// 41 is the length of the source without its terminator. The text is valid HLSL but defines no
	// main, so only the entry point lookup can fail.
	noEntry.hr = D3DCompile( "float4 other() : SV_Target0 { return 1; }", 41, "x.hlsl", nullptr, nullptr, "main", "ps_5_0", 0, 0, &noEntry.pCode,
		&noEntry.pErrors );
	// Any negative HRESULT is a failure; the exact code is left open.
	EXPECT_LT( noEntry.hr, 0 );
	EXPECT_FALSE( noEntry.Errors().empty() );
}

TEST( D3DCompilerTest, MissingFileFails ) {
	Result r;
	r.hr = D3DCompileFromFile( "/nonexistent/dir/Shader.hlsl", nullptr, nullptr, "main", "ps_5_0", 0, 0, &r.pCode, &r.pErrors );
	EXPECT_EQ( r.hr, E_FAIL );
	EXPECT_NE( r.Errors().find( "/nonexistent/dir/Shader.hlsl" ), std::string::npos );
}

TEST( D3DCompilerTest, FileWithStandardIncludeAndNonAsciiPath ) {
	TempDir dir;
	dir.Write( "sub dir/Common.hlsli", "float4 Colour() { return float4( 0, 1, 0, 1 ); }\n" );
	// The include sits beside the shader and not in the working directory, so it is found only if
	// the name is resolved against the including file's folder.
	const std::string sPath = dir.Write( "sub dir/Schön.ps.hlsl", "#include \"Common.hlsli\"\nfloat4 main() : SV_Target0 { return Colour(); }\n" );
	Result r;
	r.hr = D3DCompileFromFile( sPath.c_str(), nullptr, StandardFileInclude(), "main", "ps_5_1", 0x100800, 0, &r.pCode, &r.pErrors );
	EXPECT_EQ( r.hr, S_OK ) << r.Errors();
	EXPECT_EQ( r.FirstWord(), kSpirvMagic );
}

// A handler that serves files from a fixed folder, as the engine's shader include does.
class FolderInclude final : public Include {
public:
	explicit FolderInclude( std::string sFolder ) : m_sFolder( std::move( sFolder ) ) {}
	HRESULT Open( D3D_INCLUDE_TYPE eType, const char* pFileName, const void*, const void** ppData, uint32_t* pBytes ) override {
		// Noted before the file is tried, so failed requests are recorded as well.
		m_Types.push_back( eType );
		// Opening at the end lets tellg give the size; the seek to 0 below is then needed before
		// reading.
		std::ifstream file( m_sFolder + "/" + pFileName, std::ios::binary | std::ios::ate );
		if ( !file ) return E_FAIL;
		const std::streamsize uiSize = file.tellg();
		// An empty file still gets one byte, so the caller receives a real pointer together with a
		// size of 0.
		char* pData = new char[uiSize > 0 ? uiSize : 1];
		file.seekg( 0 );
		file.read( pData, uiSize );
		*ppData = pData;
		*pBytes = static_cast<uint32_t>( uiSize );
		// Counted only on success: a failed Open hands out nothing, so no Close is due for it.
		++m_iOpen;
		return S_OK;
	}
	HRESULT Close( const void* pData ) override {
		// Must be given the pointer that Open handed out, since it was allocated with new char[].
		delete[] static_cast<const char*>( pData );
		--m_iOpen;
		return S_OK;
	}
	std::string m_sFolder;
	std::vector<D3D_INCLUDE_TYPE> m_Types;
	int m_iOpen = 0;
};

TEST( D3DCompilerTest, CustomIncludeHandlerGetsLocalAndSystemIncludes ) {
	TempDir dir;
	dir.Write( "Shared.hlsli", "#define GREEN float4( 0, 1, 0, 1 )\n" );
	dir.Write( "Empty.hlsli", "" );
	FolderInclude include( dir.m_Path.string() );
	Result r;
	// The source claims to be in /elsewhere, so the includes have to come from the handler's
	// folder.
	CompileText( r, "#include \"Shared.hlsli\"\n#include <Empty.hlsli>\nfloat4 main() : SV_Target0 { return GREEN; }\n", "ps_5_0", &include,
		"/elsewhere/Main.hlsl" );
	EXPECT_EQ( r.hr, S_OK ) << r.Errors();
	// ASSERT, because the lines below index both entries.
	ASSERT_EQ( include.m_Types.size(), 2u );
	EXPECT_EQ( include.m_Types[0], D3D_INCLUDE_LOCAL );
	EXPECT_EQ( include.m_Types[1], D3D_INCLUDE_SYSTEM );
	EXPECT_EQ( include.m_iOpen, 0 ); // every opened file was closed

	Result missing;
	CompileText( missing, "#include \"Missing.hlsli\"\nfloat4 main() : SV_Target0 { return 1; }\n", "ps_5_0", &include );
	EXPECT_EQ( missing.hr, E_FAIL );
	EXPECT_NE( missing.Errors().find( "Missing.hlsli" ), std::string::npos ) << missing.Errors();
}

TEST( D3DCompilerTest, RegistersMapToShiftedBindings ) {
	// b0, t0, u0 and s0 must not share a binding; the d3d12 layer expects the shifts.
	Result r;
	CompileText( r, R"(
cbuffer C : register( b0 ) { float4 c; };
Texture2D t : register( t0 );
RWBuffer<uint> u : register( u0 );
SamplerState s : register( s0 );
float4 main( float4 p : SV_Position ) : SV_Target0 { return c + t.Sample( s, p.xy ) + u[0]; }
)", "ps_5_1" );
	ASSERT_EQ( r.hr, S_OK ) << r.Errors();
	// Collect Binding decorations (OpDecorate id Binding n = 4 words, opcode 71, decoration 33).
	const uint32_t* pWords = static_cast<const uint32_t*>( r.pCode->GetBufferPointer() );
	const size_t uiCount = r.pCode->GetBufferSize() / 4;
	std::vector<uint32_t> bindings;
	// Starts after the five header words. The upper half of an instruction's first word is its
	// length in words, that word included, so adding it leads to the next instruction.
	for ( size_t i = 5; i < uiCount; i += pWords[i] >> 16 ) {
		// A length of zero would keep the loop in place for good.
		if ( ( pWords[i] >> 16 ) == 0 ) break;
		// A matching instruction begins with 0x00040047: length 4, opcode 71. Its last word is the
		// binding number.
		if ( ( pWords[i] & 0xFFFF ) == 71 && ( pWords[i] >> 16 ) == 4 && pWords[i + 2] == 33 ) bindings.push_back( pWords[i + 3] );
	}
	std::sort( bindings.begin(), bindings.end() );
	// Sorted first, so the order of the decorations does not matter. This proves four separate
	// bindings 16 apart, but not which register class has which.
	EXPECT_EQ( bindings, ( std::vector<uint32_t>{ 0, 16, 32, 48 } ) );
}

} // namespace d3dcompiler::test
