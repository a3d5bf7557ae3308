/*
 * Answers queries about a decoded sound and frees it, first ending its plays under the owning
 * System's lock if that System still exists.
 */
#include "fmod/SystemImpl.h"

#include <algorithm>

namespace fmodcore
{
Result Sound::release()
{
	if (m_pSystem)
	{
		System::Impl& system = *m_pSystem->m_pImpl;
		std::lock_guard<std::mutex> lock(system.Lock);
		// Slots point straight at this sound, so those playing it must end before its data is
		// deleted.
		for (uint32_t i = 0; i < system.Slots.size(); ++i)
			if (system.Slots[i].bActive && system.Slots[i].pSound == this)
				system.EndSlot(i);
		system.LiveSounds.erase(this);
	}
	delete m_pData;
	delete this;
	return OK;
}

Result Sound::getLength(unsigned int* pLength, TimeUnit uiUnit)
{
	if (!pLength)
		return ERR_INVALID_PARAM;
	// The product with 1000 needs 64 bits. For example, 66150 frames at 44100 Hz give 1500 ms.
	const uint64_t uiFrames = m_pData->Pcm.Frames();
	uint64_t uiValue = 0;
	if (uiUnit == TIMEUNIT_PCM)
		uiValue = uiFrames;
	else if (uiUnit == TIMEUNIT_MS)
		uiValue = uiFrames * 1000 / static_cast<uint64_t>(m_pData->Pcm.iSampleRate);
	else
		return ERR_INVALID_PARAM;
	*pLength = static_cast<unsigned int>(std::min<uint64_t>(uiValue, UINT32_MAX));
	return OK;
}

Result Sound::getMode(Mode* pMode)
{
	if (!pMode)
		return ERR_INVALID_PARAM;
	*pMode = m_pData->uiMode;
	return OK;
}

Result Sound::getFormat(int* pSampleRate, int* pChannels)
{
	if (pSampleRate)
		*pSampleRate = m_pData->Pcm.iSampleRate;
	if (pChannels)
		*pChannels = m_pData->Pcm.iChannels;
	return OK;
}
} // namespace fmodcore
