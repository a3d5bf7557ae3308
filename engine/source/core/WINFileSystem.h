#pragma once
// Placeholder for the Windows file system: opens nothing yet.
#include "core/FileSystem.h"

class WINFileSystem : public FileSystem
{
public:
	explicit WINFileSystem(Application* pApplication) { m_pApplication = pApplication; }

	int Open(const char*, int) override { return 0; }
	FSResult Close(int) override { return FSR_INVALID_HANDLE; }
	FSResult Read(int, void*, size_t, size_t, size_t*) override { return FSR_INVALID_HANDLE; }
	FSResult ReadAsync(FSReadRequest*) override { return FSR_INVALID_HANDLE; }
	FSResult Write(int, const void*, size_t, size_t) override { return FSR_INVALID_HANDLE; }
	int64_t GetSize(int) override { return -1; }
	int64_t Tell(int) override { return -1; }
	FSResult Seek(int, int, int, int64_t*) override { return FSR_INVALID_HANDLE; }
	void Initialize() override {}
	void Deinitialize() override {}
};
