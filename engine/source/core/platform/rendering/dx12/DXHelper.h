#pragma once
// Result checks for every Direct3D 12 and DXGI call of the renderer. A failure is fatal: the message goes to
// the debugger output (stderr on this platform) and the program stops (abort) -- it never goes on.
#include <string>

#include "d3d12/D3D12.h"

// The system's message text for a result code.
std::string HResultMessage( d3d12::HRESULT hr );

// Success codes return at once; failures write "Failure with HRESULT:  <message>\n" and abort.
void CheckHResult( d3d12::HRESULT hr );

// As CheckHResult; before stopping also writes "Device Removed Reason:  <message>\n". Used on presents.
void CheckDeviceHResult( d3d12::HRESULT hr, d3d12::Device* pDevice );

// Writes text to the debugger output.
void DebugOutput( const std::string& sText );
