#pragma once
// The one OpenAL source the mixer streams into: a real device (played in real time) or OpenAL Soft's loopback
// device (rendered on demand). Stereo float blocks in, buffers recycled once OpenAL has played them.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace fmodcore::detail
{
class OpenALOutput
{
public:
	OpenALOutput() = default;
	~OpenALOutput() { Close(); }
	OpenALOutput(const OpenALOutput&) = delete;
	OpenALOutput& operator=(const OpenALOutput&) = delete;

	// The default playback device at the given rate; false when there is none.
	bool OpenDevice(int iSampleRate);
	// OpenAL Soft's loopback device (ALC_SOFT_loopback), stereo float at the given rate; false when missing.
	bool OpenLoopback(int iSampleRate);
	void Close();
	bool IsOpen() const { return m_pContext != nullptr; }

	// Takes back the buffers OpenAL has finished playing.
	void Reclaim();
	// Frames queued and not yet reclaimed.
	unsigned QueuedFrames() const { return m_uiQueuedFrames; }
	void Queue(const float* pStereo, unsigned uiFrames);
	// Restarts the source after an underrun (call after Reclaim, with new data queued).
	void EnsurePlaying();
	// Loopback only: renders the next frames of the device's mix.
	void Render(float* pStereo, unsigned uiFrames);

private:
	bool CreateContext(const ALCint* pAttributes);
	void MakeCurrent() const;

	ALCdevice* m_pDevice = nullptr;
	ALCcontext* m_pContext = nullptr;
	ALuint m_uiSource = 0;
	bool m_bFloat = false;
	int m_iSampleRate = 0;
	LPALCRENDERSAMPLESSOFT m_pRenderSamples = nullptr;
	std::vector<ALuint> m_FreeBuffers;
	std::deque<std::pair<ALuint, unsigned>> m_QueuedBuffers;
	unsigned m_uiQueuedFrames = 0;
	std::vector<int16_t> m_Converted;
};
} // namespace fmodcore::detail
