/*
 * Streams stereo float blocks through one OpenAL source, on a playback device or on OpenAL Soft's
 * loopback device. Both ways of opening end in CreateContext, and a failure leaves the object
 * closed. Buffers go round in a circle: Queue fills a free or new one, and Reclaim takes it back
 * once it has played. m_QueuedBuffers mirrors the source's own queue, oldest first. The working
 * order is Reclaim, Queue, EnsurePlaying, then Render on loopback.
 */
#include "fmod/OpenALOutput.h"

#include <algorithm>
#include <cmath>

namespace fmodcore::detail
{
bool OpenALOutput::OpenDevice(int iSampleRate)
{
	// Opening again first gives back the earlier device, context and buffers.
	Close();
	m_pDevice = alcOpenDevice(nullptr);
	if (!m_pDevice)
		return false;
	const ALCint attributes[] = {ALC_FREQUENCY, iSampleRate, 0};
	m_iSampleRate = iSampleRate;
	if (!CreateContext(attributes))
	{
		Close();
		return false;
	}
	return true;
}

bool OpenALOutput::OpenLoopback(int iSampleRate)
{
	Close();
	// Extension and entry points are looked up on the null device, because they are needed before
	// a device exists.
	if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
		return false;
	auto pOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
	auto pSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
		alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
	m_pRenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
	if (!pOpen || !pSupported || !m_pRenderSamples)
		return false;
	m_pDevice = pOpen(nullptr);
	if (!m_pDevice || !pSupported(m_pDevice, iSampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
	{
		Close();
		return false;
	}
	// Plain stereo out: no HRTF, no limiter, so what is rendered is what was mixed.
	const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
		ALC_FREQUENCY, iSampleRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
	m_iSampleRate = iSampleRate;
	if (!CreateContext(attributes))
	{
		Close();
		return false;
	}
	return true;
}

// Shared second half of both opens. On false the callers run Close, which frees whatever was made
// so far.
bool OpenALOutput::CreateContext(const ALCint* pAttributes)
{
	m_pContext = alcCreateContext(m_pDevice, pAttributes);
	if (!m_pContext)
		return false;
	MakeCurrent();
	// Clears any older error, so that the check below sees only what alGenSources did.
	alGetError();
	alGenSources(1, &m_uiSource);
	if (alGetError() != AL_NO_ERROR)
	{
		// Zero marks "no source", which keeps Close from deleting a name that was never made.
		m_uiSource = 0;
		return false;
	}
	// The mix is already placed: play it as is, at the listener, without spatialisation.
	alSourcei(m_uiSource, AL_SOURCE_RELATIVE, AL_TRUE);
	alSource3f(m_uiSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
	alSourcef(m_uiSource, AL_GAIN, 1.0f);
	if (alIsExtensionPresent("AL_SOFT_direct_channels"))
		alSourcei(m_uiSource, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
	// Without float buffers, Queue converts each block to 16 bits.
	m_bFloat = alIsExtensionPresent("AL_EXT_FLOAT32");
	return true;
}

// The current context is shared by the whole process, so a method selects its own before it makes
// al calls.
void OpenALOutput::MakeCurrent() const
{
	if (m_pContext && alcGetCurrentContext() != m_pContext)
		alcMakeContextCurrent(m_pContext);
}

// The order matters: OpenAL refuses to delete a buffer still attached to a source, so the source
// goes first. The context is made non-current before it is destroyed, and the device closes last.
void OpenALOutput::Close()
{
	if (m_pContext)
	{
		MakeCurrent();
		if (m_uiSource)
		{
			alSourceStop(m_uiSource);
			alSourcei(m_uiSource, AL_BUFFER, 0);
			alDeleteSources(1, &m_uiSource);
		}
		for (const auto& queued : m_QueuedBuffers)
			alDeleteBuffers(1, &queued.first);
		if (!m_FreeBuffers.empty())
			alDeleteBuffers(static_cast<ALsizei>(m_FreeBuffers.size()), m_FreeBuffers.data());
		alcMakeContextCurrent(nullptr);
		alcDestroyContext(m_pContext);
	}
	if (m_pDevice)
		alcCloseDevice(m_pDevice);
	m_pDevice = nullptr;
	m_pContext = nullptr;
	m_uiSource = 0;
	m_FreeBuffers.clear();
	m_QueuedBuffers.clear();
	m_uiQueuedFrames = 0;
}

void OpenALOutput::Reclaim()
{
	if (!m_uiSource)
		return;
	MakeCurrent();
	ALint iProcessed = 0;
	alGetSourcei(m_uiSource, AL_BUFFERS_PROCESSED, &iProcessed);
	while (iProcessed-- > 0 && !m_QueuedBuffers.empty())
	{
		ALuint uiBuffer = 0;
		alSourceUnqueueBuffers(m_uiSource, 1, &uiBuffer);
		// Buffers come off the source in the order they were queued, so the front entry is the
		// matching one. With 1024 and 512 frames queued and one buffer played, the total drops
		// from 1536 to 512.
		m_uiQueuedFrames -= m_QueuedBuffers.front().second;
		m_QueuedBuffers.pop_front();
		m_FreeBuffers.push_back(uiBuffer);
	}
}

void OpenALOutput::Queue(const float* pStereo, unsigned uiFrames)
{
	if (!m_uiSource || uiFrames == 0)
		return;
	MakeCurrent();
	ALuint uiBuffer = 0;
	if (m_FreeBuffers.empty())
	{
		// A buffer is made only when none is free, so their number settles at the longest queue
		// reached.
		alGenBuffers(1, &uiBuffer);
	}
	else
	{
		uiBuffer = m_FreeBuffers.back();
		m_FreeBuffers.pop_back();
	}
	if (m_bFloat)
	{
		alBufferData(uiBuffer, AL_FORMAT_STEREO_FLOAT32, pStereo, static_cast<ALsizei>(uiFrames * 2 * sizeof(float)),
			m_iSampleRate);
	}
	else
	{
		m_Converted.resize(uiFrames * 2);
		// Clamping comes before scaling, so a loud 2.0 becomes 32767 and does not wrap round.
		for (size_t i = 0; i < m_Converted.size(); ++i)
			m_Converted[i] = static_cast<int16_t>(std::lrint(std::clamp(pStereo[i], -1.0f, 1.0f) * 32767.0f));
		alBufferData(uiBuffer, AL_FORMAT_STEREO16, m_Converted.data(),
			static_cast<ALsizei>(m_Converted.size() * sizeof(int16_t)), m_iSampleRate);
	}
	alSourceQueueBuffers(m_uiSource, 1, &uiBuffer);
	m_QueuedBuffers.emplace_back(uiBuffer, uiFrames);
	m_uiQueuedFrames += uiFrames;
}

void OpenALOutput::EnsurePlaying()
{
	if (!m_uiSource || m_QueuedBuffers.empty())
		return;
	MakeCurrent();
	ALint iState = 0;
	alGetSourcei(m_uiSource, AL_SOURCE_STATE, &iState);
	// A source that ran dry has stopped, and playing it again starts at the head of its queue.
	// Reclaim must run first, or blocks already heard would repeat.
	if (iState != AL_PLAYING)
		alSourcePlay(m_uiSource);
}

void OpenALOutput::Render(float* pStereo, unsigned uiFrames)
{
	if (!m_pRenderSamples || !m_pDevice)
		return;
	MakeCurrent();
	// pStereo must have room for two floats per frame.
	m_pRenderSamples(m_pDevice, pStereo, static_cast<ALCsizei>(uiFrames));
}
} // namespace fmodcore::detail
