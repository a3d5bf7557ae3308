#pragma once
// FileSystem: the engine's interface to files. Open a path with FSOpenFlags, get an int handle (0 = failed open),
// then read, write, seek and close through it. Failures are reported by return values and a message on stdout.
#include <cstddef>
#include <cstdint>
#include <functional>

class Application;

enum FSOpenFlags : int
{
	FSO_READ = 1,
	FSO_WRITE = 2,
	FSO_APPEND = 4,
	FSO_PLUS = 8,
	FSO_BINARY = 16,
};

enum FSResult : int
{
	FSR_OK = 0,
	FSR_INVALID_HANDLE = 2,
	FSR_INVALID_OPEN_FLAGS = 3,
	FSR_READ_INCOMPLETE = 4,
};

// Caller-owned record of an asynchronous read; it must outlive m_OnReadFinished.
struct FSReadRequest
{
	int m_iHandle = 0;
	void* m_pBuffer = nullptr;
	size_t m_uiElementSize = 0;
	size_t m_uiCount = 0;
	size_t m_uiElementsRead = 0;
	std::function<void(FSReadRequest*, FSResult)> m_OnReadFinished;
};

class FileSystem
{
public:
	virtual ~FileSystem() = default;
	virtual int Open(const char* szPath, int iFlags) = 0;
	virtual FSResult Close(int iHandle) = 0;
	virtual FSResult Read(int iHandle, void* pBuffer, size_t uiElementSize, size_t uiCount, size_t* pElementsRead) = 0;
	virtual FSResult ReadAsync(FSReadRequest* pRequest) = 0;
	virtual FSResult Write(int iHandle, const void* pData, size_t uiElementSize, size_t uiCount) = 0;
	virtual int64_t GetSize(int iHandle) = 0;
	virtual int64_t Tell(int iHandle) = 0;
	virtual FSResult Seek(int iHandle, int iOffset, int iOrigin, int64_t* pStatus) = 0;
	virtual void Initialize() = 0;
	virtual void Deinitialize() = 0;

	Application* m_pApplication = nullptr;
	int m_iJobGroupId = 0;
};
