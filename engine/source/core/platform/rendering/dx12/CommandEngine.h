#pragma once
// A command engine: one GPU queue with what it takes to record work for it and to know when it is done.
// Engines are used from the main thread only.
//
// Recording pattern: when the fence value is not 0, WaitAndRewind; Reset; Begin; record; FlushBarriers
// before work that depends on queued transitions; Execute; then WaitForCompletion or WaitAndRewind where
// the CPU must know the work is done.
#include <cstdint>
#include <string>

class CommandEngine {
public:
	virtual ~CommandEngine() = default;
	// CPU wait for the last signal, then the allocator starts over.
	virtual void Reset() = 0;
	// Opens the command list; does nothing while it is already open.
	virtual void Begin() = 0;
	// Closes and submits the list, then signals.
	virtual void Execute() = 0;
	// The GPU queue waits until the other engine's fence reaches uiValue.
	virtual void WaitForEngine( CommandEngine* pOther, uint64_t uiValue ) = 0;
	// Records all pending barriers in one call.
	virtual void FlushBarriers() = 0;
	// Blocks until the fence reaches the fence value.
	virtual void WaitForCompletion() = 0;
	// Adds 1 to the fence value.
	virtual void Signal() { ++m_uiFenceValue; }
	// CPU wait, then fence and fence value back to 0.
	virtual void WaitAndRewind() = 0;

	bool m_bRecording = false;
	int m_iType = 0; // 1 copy, 2 compute, anything else direct
	std::string m_sName = "Unnamed";
	uint64_t m_uiFenceValue = 0; // last signalled, or to be waited for
};
