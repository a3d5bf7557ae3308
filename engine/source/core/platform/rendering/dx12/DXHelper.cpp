/*
 * Turns result codes into text and ends the program on a failed one. Both checks write to stderr
 * through DebugOutput before they abort.
 */
#include "core/platform/rendering/dx12/DXHelper.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

std::string HResultMessage( d3d12::HRESULT hr ) {
	// HRESULT is signed and failures are negative, so the cast lets them match the unsigned
	// labels.
	switch ( static_cast<uint32_t>( hr ) ) {
	case 0x00000000u: return "The operation completed successfully.";
	case 0x80004005u: return "Unspecified error";
	case 0x80070057u: return "The parameter is incorrect.";
	case 0x8007000Eu: return "Not enough memory resources are available to complete this operation.";
	case 0x80004002u: return "No such interface supported";
	case 0x887A0001u: return "The application made a call that is invalid.";
	case 0x887A0002u: return "The object was not found.";
	case 0x887A0004u: return "The specified device interface or feature level is not supported on this system.";
	case 0x887A0005u: return "The GPU device instance has been suspended.";
	default: {
		char text[48];
		std::snprintf( text, sizeof( text ), "Unknown error 0x%08" PRIX32, static_cast<uint32_t>( hr ) );
		return text;
	}
	}
}

void DebugOutput( const std::string& sText ) {
	std::fputs( sText.c_str(), stderr );
	// Flushed at once because abort may end the program without writing buffered output.
	std::fflush( stderr );
}

void CheckHResult( d3d12::HRESULT hr ) {
	// Only negative codes are failures: S_FALSE (1) passes, while 0x887A0005 has its top bit set
	// and stops the program.
	if ( hr >= 0 ) return;
	DebugOutput( "Failure with HRESULT:  " + HResultMessage( hr ) + "\n" );
	std::abort();
}

void CheckDeviceHResult( d3d12::HRESULT hr, d3d12::Device* pDevice ) {
	if ( hr >= 0 ) return;
	DebugOutput( "Failure with HRESULT:  " + HResultMessage( hr ) + "\n" );
	// The present's own code often says only that the device is gone; this adds the cause.
	if ( pDevice != nullptr ) DebugOutput( "Device Removed Reason:  " + HResultMessage( pDevice->GetDeviceRemovedReason() ) + "\n" );
	std::abort();
}
