#pragma once
// Chooses the adapter the device is created on: the first hardware adapter (by GPU preference) on which a
// feature level 11_0 device can be created, else the WARP (software) adapter, announced on the debugger
// output. Throws std::runtime_error when there is none. sDescription receives the adapter's description.
#include <string>

#include "d3d12/D3D12.h"

d3d12::DXGIAdapter* ChooseAdapter( d3d12::DXGIFactory* pFactory, std::string& sDescription );
