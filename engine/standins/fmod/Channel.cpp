/*
 * Implements the calls made on a channel handle. Each call resolves the handle to a slot, checks
 * its arguments and then reads or changes that slot's fields. Nothing is mixed here: the mixer
 * picks up new volumes, positions, modes and loop settings when it renders its next block. Times
 * are stored as frames of the sound at its own sample rate, and milliseconds are converted on the
 * way in and out.
 */
#include "fmod/SystemImpl.h"

#include <algorithm>
#include <cmath>

namespace fmodcore
{
namespace
{
bool IsFinite(const Vector& v)
{
	return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Multiplies in 64 bits, since 32 bits would overflow after about 97 seconds at 44100 Hz. 1500 ms
// at that rate gives 66150 frames. Any unit other than milliseconds is taken as frames, so callers
// check it with IsTimeUnit first.
uint64_t ToFrames(unsigned int uiValue, TimeUnit uiUnit, int iSampleRate)
{
	return uiUnit == TIMEUNIT_MS ? static_cast<uint64_t>(uiValue) * static_cast<uint64_t>(iSampleRate) / 1000
								 : static_cast<uint64_t>(uiValue);
}

// Rounds down, so a round trip can lose frames: 100 frames at 44100 Hz read as 2 ms, which
// converts back to 88. Results too large for the return type are held at its maximum.
unsigned int FromFrames(uint64_t uiFrames, TimeUnit uiUnit, int iSampleRate)
{
	const uint64_t uiValue =
		uiUnit == TIMEUNIT_MS ? uiFrames * 1000 / static_cast<uint64_t>(iSampleRate) : uiFrames;
	return static_cast<unsigned int>(std::min<uint64_t>(uiValue, UINT32_MAX));
}

bool IsTimeUnit(TimeUnit uiUnit)
{
	return uiUnit == TIMEUNIT_MS || uiUnit == TIMEUNIT_PCM;
}

const detail::DecodedSound& PcmOf(const detail::ChannelSlot& slot)
{
	return slot.pSound->GetData()->Pcm;
}
} // namespace

// Every call starts by tracing the handle; a stale one stops there with ERR_INVALID_HANDLE.
// The System stays locked until the call returns.
#define FMOD_RESOLVE(pSlot)                                                         \
	detail::ResolvedChannel resolved = detail::ResolveChannel(this);                \
	System::Impl* pSystem = resolved.pSystem;                                       \
	detail::ChannelSlot* pSlot = resolved.pSlot;                                    \
	(void)pSystem;                                                                  \
	if (!pSlot)                                                                     \
		return ERR_INVALID_HANDLE;

Result Channel::stop()
{
	FMOD_RESOLVE(pSlot);
	// EndSlot takes a slot number, which is the pointer's offset from the start of the slot array.
	pSystem->EndSlot(static_cast<uint32_t>(pSlot - pSystem->Slots.data()));
	return OK;
}

Result Channel::setPaused(bool bPaused)
{
	FMOD_RESOLVE(pSlot);
	pSlot->bPaused = bPaused;
	return OK;
}

Result Channel::getPaused(bool* pPaused)
{
	FMOD_RESOLVE(pSlot);
	if (!pPaused)
		return ERR_INVALID_PARAM;
	*pPaused = pSlot->bPaused;
	return OK;
}

Result Channel::isPlaying(bool* pPlaying)
{
	// Resolved without the macro because a stale handle must still write false before the error is
	// returned.
	const detail::ResolvedChannel resolved = detail::ResolveChannel(this);
	const detail::ChannelSlot* pSlot = resolved.pSlot;
	if (pPlaying)
		*pPlaying = pSlot != nullptr;
	if (!pSlot)
		return ERR_INVALID_HANDLE;
	return pPlaying ? OK : ERR_INVALID_PARAM;
}

Result Channel::setVolume(float fVolume)
{
	FMOD_RESOLVE(pSlot);
	if (!std::isfinite(fVolume))
		return ERR_INVALID_PARAM;
	// Negative gains become silence; there is no upper limit here, as the mixer clips the final
	// sum.
	pSlot->fVolume = std::max(0.0f, fVolume);
	return OK;
}

Result Channel::getVolume(float* pVolume)
{
	FMOD_RESOLVE(pSlot);
	if (!pVolume)
		return ERR_INVALID_PARAM;
	*pVolume = pSlot->fVolume;
	return OK;
}

Result Channel::setMode(Mode uiMode)
{
	FMOD_RESOLVE(pSlot);
	// Contradictory flags are refused before anything is changed.
	if (((uiMode & MODE_2D) && (uiMode & MODE_3D)) || ((uiMode & MODE_LOOP_OFF) && (uiMode & MODE_LOOP_NORMAL)))
		return ERR_INVALID_PARAM;
	// Positioning and looping are separate groups, and a group with no flag in uiMode keeps its
	// setting. Passing MODE_LOOP_NORMAL to a slot holding 0x11 (3D, loop off) gives 0x12. The loop
	// count is not touched, so a channel whose count is 0 still plays once.
	if (uiMode & (MODE_2D | MODE_3D))
		pSlot->uiMode = (pSlot->uiMode & ~(MODE_2D | MODE_3D)) | (uiMode & (MODE_2D | MODE_3D));
	if (uiMode & (MODE_LOOP_OFF | MODE_LOOP_NORMAL))
		pSlot->uiMode =
			(pSlot->uiMode & ~(MODE_LOOP_OFF | MODE_LOOP_NORMAL)) | (uiMode & (MODE_LOOP_OFF | MODE_LOOP_NORMAL));
	return OK;
}

Result Channel::getMode(Mode* pMode)
{
	FMOD_RESOLVE(pSlot);
	if (!pMode)
		return ERR_INVALID_PARAM;
	*pMode = pSlot->uiMode;
	return OK;
}

Result Channel::set3DAttributes(const Vector* pPosition, const Vector* pVelocity)
{
	FMOD_RESOLVE(pSlot);
	// Both vectors are checked before either is stored, so a bad velocity leaves the position
	// unchanged too.
	if ((pPosition && !IsFinite(*pPosition)) || (pVelocity && !IsFinite(*pVelocity)))
		return ERR_INVALID_PARAM;
	if (pPosition)
		pSlot->vPosition = *pPosition;
	if (pVelocity)
		pSlot->vVelocity = *pVelocity;
	return OK;
}

Result Channel::get3DAttributes(Vector* pPosition, Vector* pVelocity)
{
	FMOD_RESOLVE(pSlot);
	if (pPosition)
		*pPosition = pSlot->vPosition;
	if (pVelocity)
		*pVelocity = pSlot->vVelocity;
	return OK;
}

Result Channel::setPosition(unsigned int uiPosition, TimeUnit uiUnit)
{
	FMOD_RESOLVE(pSlot);
	if (!IsTimeUnit(uiUnit))
		return ERR_INVALID_PARAM;
	const detail::DecodedSound& pcm = PcmOf(*pSlot);
	const uint64_t uiFrame = ToFrames(uiPosition, uiUnit, pcm.iSampleRate);
	// The cursor must land on an existing frame; the length itself is refused, and an empty sound
	// accepts no position.
	if (uiFrame >= pcm.Frames())
		return ERR_INVALID_PARAM;
	pSlot->dCursor = static_cast<double>(uiFrame);
	return OK;
}

Result Channel::getPosition(unsigned int* pPosition, TimeUnit uiUnit)
{
	FMOD_RESOLVE(pSlot);
	if (!pPosition || !IsTimeUnit(uiUnit))
		return ERR_INVALID_PARAM;
	*pPosition = FromFrames(static_cast<uint64_t>(pSlot->dCursor), uiUnit, PcmOf(*pSlot).iSampleRate);
	return OK;
}

Result Channel::setLoopPoints(unsigned int uiStart, TimeUnit uiStartUnit, unsigned int uiEnd, TimeUnit uiEndUnit)
{
	FMOD_RESOLVE(pSlot);
	if (!IsTimeUnit(uiStartUnit) || !IsTimeUnit(uiEndUnit))
		return ERR_INVALID_PARAM;
	const detail::DecodedSound& pcm = PcmOf(*pSlot);
	const uint64_t uiStartFrame = ToFrames(uiStart, uiStartUnit, pcm.iSampleRate);
	const uint64_t uiEndFrame = ToFrames(uiEnd, uiEndUnit, pcm.iSampleRate);
	// The end frame is inclusive, so the last one allowed is the length minus 1. For a one-second
	// sound of 44100 frames, an end of 1000 ms converts to 44100 and is refused.
	if (uiStartFrame >= uiEndFrame || uiEndFrame >= pcm.Frames())
		return ERR_INVALID_PARAM;
	pSlot->uiLoopStart = static_cast<uint32_t>(uiStartFrame);
	pSlot->uiLoopEnd = static_cast<uint32_t>(uiEndFrame);
	return OK;
}

Result Channel::getLoopPoints(unsigned int* pStart, TimeUnit uiStartUnit, unsigned int* pEnd, TimeUnit uiEndUnit)
{
	FMOD_RESOLVE(pSlot);
	if ((pStart && !IsTimeUnit(uiStartUnit)) || (pEnd && !IsTimeUnit(uiEndUnit)))
		return ERR_INVALID_PARAM;
	const int iRate = PcmOf(*pSlot).iSampleRate;
	if (pStart)
		*pStart = FromFrames(pSlot->uiLoopStart, uiStartUnit, iRate);
	if (pEnd)
		*pEnd = FromFrames(pSlot->uiLoopEnd, uiEndUnit, iRate);
	return OK;
}

Result Channel::setLoopCount(int iLoopCount)
{
	FMOD_RESOLVE(pSlot);
	// -1 loops without end. The mixer counts positive values down at each jump, so getLoopCount
	// returns the repeats still to come.
	if (iLoopCount < -1)
		return ERR_INVALID_PARAM;
	pSlot->iLoopCount = iLoopCount;
	return OK;
}

Result Channel::getLoopCount(int* pLoopCount)
{
	FMOD_RESOLVE(pSlot);
	if (!pLoopCount)
		return ERR_INVALID_PARAM;
	*pLoopCount = pSlot->iLoopCount;
	return OK;
}

Result Channel::getCurrentSound(Sound** ppSound)
{
	FMOD_RESOLVE(pSlot);
	if (!ppSound)
		return ERR_INVALID_PARAM;
	*ppSound = pSlot->pSound;
	return OK;
}

#undef FMOD_RESOLVE
} // namespace fmodcore
