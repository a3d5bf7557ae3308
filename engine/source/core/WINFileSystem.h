#pragma once
// Placeholder for the Windows file system.
#include "core/FileSystem.h"

class WINFileSystem : public FileSystem
{
public:
	explicit WINFileSystem(Application* pApplication) : FileSystem(pApplication) {}
};
