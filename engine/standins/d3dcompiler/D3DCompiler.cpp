/*
 * Compiles HLSL to SPIR-V through shaderc behind a D3DCompile-like interface. The file entry point
 * loads the source and passes it to the in-memory one, which maps the profile to a shader stage,
 * sets the options and runs the compiler. During that run shaderc calls back for #include
 * directives; the callbacks translate between its result records and the caller's Include handler,
 * and keep each answer alive until shaderc releases it. Failures come back as an HRESULT, with
 * text in the error blob where there is a message.
 */
#include "d3dcompiler/D3DCompiler.h"

#include <shaderc/shaderc.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "d3d12/RegisterBindings.h"

namespace d3dcompiler {

namespace {

// Reads a file whole; false when it cannot be opened or read.
bool ReadFile( const std::string& sPath, std::string& sOut ) {
	std::ifstream file( sPath, std::ios::binary );
	if ( !file ) return false;
	std::ostringstream text;
	// An empty file sets the fail bit on text, not on file, so it still counts as read and yields
	// an empty string.
	text << file.rdbuf();
	if ( file.bad() ) return false;
	sOut = text.str();
	return true;
}

// Keeps the trailing slash so a name can be appended directly: "shaders/lit/a.hlsl" gives
// "shaders/lit/", and "a.hlsl" gives an empty string. Just '/' counts as a separator.
std::string DirectoryOf( const std::string& sPath ) {
	const size_t uiSlash = sPath.find_last_of( '/' );
	return uiSlash == std::string::npos ? std::string() : sPath.substr( 0, uiSlash + 1 );
}

// Holds no state, which lets one shared instance serve all callers.
class FileInclude final : public Include {
public:
	HRESULT Open( D3D_INCLUDE_TYPE, const char* pFileName, const void*, const void** ppData, uint32_t* pBytes ) override {
		// The requested name arrives already resolved against the including file's folder.
		std::string sText;
		if ( !ReadFile( pFileName, sText ) ) return E_FAIL;
		// The length travels in pBytes; the extra byte is neither set nor counted, so readers must
		// not expect a terminator.
		char* pData = new char[sText.size() + 1];
		std::memcpy( pData, sText.data(), sText.size() );
		*ppData = pData;
		*pBytes = static_cast<uint32_t>( sText.size() );
		return S_OK;
	}
	// Must be given a buffer from Open above, as the delete[] pairs with its new[].
	HRESULT Close( const void* pData ) override {
		delete[] static_cast<const char*>( pData );
		return S_OK;
	}
};

// One include answered by the handler; kept until shaderc releases it.
struct IncludeAnswer {
	// Points into the strings and data below, so the answer has to stay at one address until
	// ReleaseInclude deletes it.
	shaderc_include_result Result{};
	std::string sName;
	std::string sError;
	const void* pData = nullptr;
	// Null when there is nothing to close.
	Include* pHandler = nullptr;
};

// Lives on the stack of D3DCompile, which outlasts the compile call that uses it.
struct IncludeContext {
	Include* pHandler = nullptr;
	bool bStandard = false;
};

// Asks the handler for one include and wraps the outcome for shaderc. Errors also travel in the
// returned record, never as a null pointer.
shaderc_include_result* ResolveInclude( void* pUser, const char* pRequested, int iType, const char* pRequesting, size_t ) {
	IncludeContext* pContext = static_cast<IncludeContext*>( pUser );
	IncludeAnswer* pAnswer = new IncludeAnswer();
	pAnswer->pHandler = pContext->pHandler;
	const D3D_INCLUDE_TYPE eType = iType == shaderc_include_type_relative ? D3D_INCLUDE_LOCAL : D3D_INCLUDE_SYSTEM;
	// The standard handler resolves names against the including file; a custom handler gets the name as written.
	pAnswer->sName = pContext->bStandard ? DirectoryOf( pRequesting ) + pRequested : std::string( pRequested );
	const void* pData = nullptr;
	uint32_t uiBytes = 0;
	const HRESULT hr = pContext->pHandler->Open( eType, pAnswer->sName.c_str(), nullptr, &pData, &uiBytes );
	// Null data with a zero size is accepted as an empty file; null data with a size counts as a
	// failure.
	if ( hr < 0 || ( pData == nullptr && uiBytes > 0 ) ) {
		pAnswer->sError = "cannot open include file '" + std::string( pRequested ) + "'";
		// An empty source name is how shaderc recognises a failed include; the content is then
		// read as the error message.
		pAnswer->Result.source_name = "";
		pAnswer->Result.source_name_length = 0;
		pAnswer->Result.content = pAnswer->sError.c_str();
		pAnswer->Result.content_length = pAnswer->sError.size();
		// Open failed, so ReleaseInclude must not call Close.
		pAnswer->pHandler = nullptr;
	} else {
		pAnswer->pData = pData;
		// This name comes back as pRequesting for nested includes, so folders build up:
		// "shaders/a.hlsl" including "lib/b.hlsl" gives "shaders/lib/b.hlsl", and "c.hlsl" inside
		// that gives "shaders/lib/c.hlsl".
		pAnswer->Result.source_name = pAnswer->sName.c_str();
		pAnswer->Result.source_name_length = pAnswer->sName.size();
		pAnswer->Result.content = static_cast<const char*>( pData ) ? static_cast<const char*>( pData ) : "";
		pAnswer->Result.content_length = uiBytes;
	}
	// Lets ReleaseInclude get from the record back to the object that owns it.
	pAnswer->Result.user_data = pAnswer;
	return &pAnswer->Result;
}

// Closes the data through the handler that opened it, then frees the answer along with the strings
// its record points to.
void ReleaseInclude( void*, shaderc_include_result* pResult ) {
	IncludeAnswer* pAnswer = static_cast<IncludeAnswer*>( pResult->user_data );
	if ( pAnswer->pHandler != nullptr && pAnswer->pData != nullptr ) pAnswer->pHandler->Close( pAnswer->pData );
	delete pAnswer;
}

// Looks at the first three characters alone, so "ps_5_1" and "ps_5_0" both give the fragment stage
// and the version is not checked. On false eKind is left unset.
bool StageOfProfile( const char* pTarget, shaderc_shader_kind& eKind ) {
	if ( pTarget == nullptr || std::strlen( pTarget ) < 3 || pTarget[2] != '_' ) return false;
	if ( std::strncmp( pTarget, "vs", 2 ) == 0 ) eKind = shaderc_vertex_shader;
	else if ( std::strncmp( pTarget, "ps", 2 ) == 0 ) eKind = shaderc_fragment_shader;
	else if ( std::strncmp( pTarget, "cs", 2 ) == 0 ) eKind = shaderc_compute_shader;
	else return false;
	return true;
}

void SetError( d3d12::Blob** ppErrorMsgs, const std::string& sText ) {
	if ( ppErrorMsgs != nullptr ) *ppErrorMsgs = d3d12::Blob::CreateText( sText );
}

struct CompilerDeleter {
	void operator()( shaderc_compiler* p ) const { shaderc_compiler_release( p ); }
};
struct OptionsDeleter {
	void operator()( shaderc_compile_options* p ) const { shaderc_compile_options_release( p ); }
};
struct ResultDeleter {
	void operator()( shaderc_compilation_result* p ) const { shaderc_result_release( p ); }
};

} // namespace

// The address matters as well: D3DCompile compares against it to decide whether names are resolved
// by folder.
Include* StandardFileInclude() {
	static FileInclude s_Include;
	return &s_Include;
}

// Both outputs are cleared before any check, so a caller never sees stale pointers after an error.
// On success the error blob stays null, even if the compiler had warnings.
HRESULT D3DCompile( const void* pSrcData, size_t uiSrcSize, const char* pSourceName, const ShaderMacro* pDefines,
	Include* pInclude, const char* pEntryPoint, const char* pTarget, uint32_t uiFlags1, uint32_t, d3d12::Blob** ppCode,
	d3d12::Blob** ppErrorMsgs ) {
	if ( ppCode != nullptr ) *ppCode = nullptr;
	if ( ppErrorMsgs != nullptr ) *ppErrorMsgs = nullptr;
	if ( ppCode == nullptr || pEntryPoint == nullptr || ( pSrcData == nullptr && uiSrcSize > 0 ) ) return E_INVALIDARG;
	shaderc_shader_kind eKind;
	if ( !StageOfProfile( pTarget, eKind ) ) {
		SetError( ppErrorMsgs, std::string( "unsupported target profile '" ) + ( pTarget ? pTarget : "" ) + "'" );
		return E_INVALIDARG;
	}

	std::unique_ptr<shaderc_compiler, CompilerDeleter> compiler( shaderc_compiler_initialize() );
	std::unique_ptr<shaderc_compile_options, OptionsDeleter> options( shaderc_compile_options_initialize() );
	if ( !compiler || !options ) return E_OUTOFMEMORY;
	shaderc_compile_options* pOptions = options.get();
	shaderc_compile_options_set_source_language( pOptions, shaderc_source_language_hlsl );
	shaderc_compile_options_set_target_env( pOptions, shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_1 );
	// The HLSL front end still emits BufferBlock decorations, which SPIR-V 1.4 and later reject.
	shaderc_compile_options_set_target_spirv( pOptions, shaderc_spirv_version_1_3 );
	shaderc_compile_options_set_optimization_level( pOptions,
		( uiFlags1 & D3DCOMPILE_SKIP_OPTIMIZATION ) ? shaderc_optimization_level_zero : shaderc_optimization_level_performance );
	if ( uiFlags1 & D3DCOMPILE_DEBUG ) shaderc_compile_options_set_generate_debug_info( pOptions );
	// Registers keep their numbers, shifted per class; cbuffer members keep HLSL packing offsets.
	shaderc_compile_options_set_hlsl_io_mapping( pOptions, true );
	shaderc_compile_options_set_hlsl_offsets( pOptions, true );
	// Gives a binding to resources that the source declares without a register.
	shaderc_compile_options_set_auto_bind_uniforms( pOptions, true );
	shaderc_compile_options_set_hlsl_functionality1( pOptions, true );
	// HLSL counts b, t, u and s registers separately, while the bindings of a Vulkan set share one
	// range. The register number is added to its class base, so t3 lands at kBindingShiftSRV + 3
	// and cannot be confused with b3.
	shaderc_compile_options_set_binding_base( pOptions, shaderc_uniform_kind_buffer, d3d12::kBindingShiftCBV );
	shaderc_compile_options_set_binding_base( pOptions, shaderc_uniform_kind_texture, d3d12::kBindingShiftSRV );
	shaderc_compile_options_set_binding_base( pOptions, shaderc_uniform_kind_storage_buffer, d3d12::kBindingShiftSRV );
	shaderc_compile_options_set_binding_base( pOptions, shaderc_uniform_kind_unordered_access_view, d3d12::kBindingShiftUAV );
	shaderc_compile_options_set_binding_base( pOptions, shaderc_uniform_kind_image, d3d12::kBindingShiftUAV );
	shaderc_compile_options_set_binding_base( pOptions, shaderc_uniform_kind_sampler, d3d12::kBindingShiftSampler );
	// Stops at the entry with a null name. A null definition defines the macro as empty text.
	for ( const ShaderMacro* pMacro = pDefines; pMacro != nullptr && pMacro->Name != nullptr; ++pMacro ) {
		const char* pValue = pMacro->Definition ? pMacro->Definition : "";
		shaderc_compile_options_add_macro_definition( pOptions, pMacro->Name, std::strlen( pMacro->Name ), pValue, std::strlen( pValue ) );
	}
	IncludeContext context;
	// With no handler the callbacks stay unset, and a source that uses #include fails to compile.
	if ( pInclude != nullptr ) {
		context.pHandler = pInclude;
		context.bStandard = pInclude == StandardFileInclude();
		shaderc_compile_options_set_include_callbacks( pOptions, ResolveInclude, ReleaseInclude, &context );
	}

	// The name is also the including file for first-level includes; the fallback has no folder, so
	// the standard handler then opens them relative to the working directory.
	const char* pName = pSourceName ? pSourceName : "shader";
	std::unique_ptr<shaderc_compilation_result, ResultDeleter> result( shaderc_compile_into_spv( compiler.get(),
		static_cast<const char*>( pSrcData ) ? static_cast<const char*>( pSrcData ) : "", uiSrcSize, eKind, pName, pEntryPoint, pOptions ) );
	if ( !result ) return E_OUTOFMEMORY;
	// A result object exists for failed compilations too, so the status decides, not the pointer.
	if ( shaderc_result_get_compilation_status( result.get() ) != shaderc_compilation_status_success ) {
		const char* pMessage = shaderc_result_get_error_message( result.get() );
		SetError( ppErrorMsgs, pMessage && *pMessage ? pMessage : "compilation failed" );
		return E_FAIL;
	}
	*ppCode = d3d12::Blob::Create( shaderc_result_get_bytes( result.get() ), shaderc_result_get_length( result.get() ) );
	return S_OK;
}

HRESULT D3DCompileFromFile( const char* pFileName, const ShaderMacro* pDefines, Include* pInclude, const char* pEntryPoint,
	const char* pTarget, uint32_t uiFlags1, uint32_t uiFlags2, d3d12::Blob** ppCode, d3d12::Blob** ppErrorMsgs ) {
	// Cleared here as well, because the returns below can happen before D3DCompile is reached.
	if ( ppCode != nullptr ) *ppCode = nullptr;
	if ( ppErrorMsgs != nullptr ) *ppErrorMsgs = nullptr;
	if ( pFileName == nullptr ) return E_INVALIDARG;
	std::string sSource;
	if ( !ReadFile( pFileName, sSource ) ) {
		SetError( ppErrorMsgs, std::string( pFileName ) + ": cannot open file" );
		return E_FAIL;
	}
	// Passing the path as the source name makes includes relative to the file: "shaders/post.hlsl"
	// including "common.hlsl" opens "shaders/common.hlsl". The remaining arguments are checked
	// there.
	return D3DCompile( sSource.data(), sSource.size(), pFileName, pDefines, pInclude, pEntryPoint, pTarget, uiFlags1,
		uiFlags2, ppCode, ppErrorMsgs );
}

} // namespace d3dcompiler
