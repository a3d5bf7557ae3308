/*
 * Mixes the active, unpaused channels into one block of interleaved stereo floats. For each
 * channel it works out a left and right gain, then steps a fractional cursor through the decoded
 * samples, interpolating between neighbouring frames to convert the sample rate. The cursor and
 * loop count live in the slot, so playback continues in the next block where this one stopped. A
 * channel that plays out has its slot ended here.
 */
#include "fmod/SystemImpl.h"

#include <algorithm>
#include <cmath>

namespace fmodcore::detail
{
namespace
{
constexpr float kSampleScale = 1.0f / 32768.0f;

Vector Sub(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector Cross(const Vector& a, const Vector& b)
{
	return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool Loops(const ChannelSlot& slot)
{
	return (slot.uiMode & MODE_LOOP_NORMAL) && slot.iLoopCount != 0;
}

// Left and right gains of a channel: its volume, and for 3D channels the distance roll-off and the pan.
void ChannelGains(const System::Impl& system, const ChannelSlot& slot, float& fLeft, float& fRight)
{
	fLeft = fRight = slot.fVolume;
	if (!(slot.uiMode & MODE_3D))
		return;
	const Listener& listener = system.Listener;
	const Vector offset = Sub(slot.vPosition, listener.vPosition);
	const float fDistance = std::sqrt(Dot(offset, offset));
	const float fMin = system.fDistanceFactor;
	const float fMax = 10000.0f * system.fDistanceFactor;
	const float fClamped = std::clamp(fDistance, fMin, fMax);
	// With a distance factor and roll-off of 1, a source 4 units away gets 1 / (1 + 3) = 0.25.
	// Anything nearer than the minimum stays at full gain.
	const float fAttenuation = fMin / (fMin + system.fRolloffScale * (fClamped - fMin));

	float fPan = 0.0f;
	Vector right = Cross(listener.vUp, listener.vForward);
	const float fRightLength = std::sqrt(Dot(right, right));
	// A source at the listener, or up and forward vectors that are parallel, give no usable
	// direction, so the pan stays centred.
	if (fDistance > 1e-4f && fRightLength > 1e-6f)
		fPan = std::clamp(Dot(offset, right) / (fDistance * fRightLength), -1.0f, 1.0f);
	// Panning only lowers the far side: a pan of 0.5 gives left 0.5 and right 1, before volume and
	// distance.
	fLeft = slot.fVolume * fAttenuation * std::min(1.0f, 1.0f - fPan);
	fRight = slot.fVolume * fAttenuation * std::min(1.0f, 1.0f + fPan);
}

// Moves the cursor on by one output frame; false when the sound has played out.
bool Advance(ChannelSlot& slot, double dStep, size_t uiFrames)
{
	slot.dCursor += dStep;
	const double dLoopEnd = static_cast<double>(slot.uiLoopEnd) + 1.0; // the end sample is still played
	if (Loops(slot) && slot.dCursor >= dLoopEnd)
	{
		const double dLength = dLoopEnd - static_cast<double>(slot.uiLoopStart);
		// Carries the overshoot into the next pass to keep the timing exact. With a loop of 100 to
		// 199, a cursor of 200.5 moves to 100.5. The fmod covers a step longer than the loop.
		slot.dCursor = slot.uiLoopStart + std::fmod(slot.dCursor - dLoopEnd, dLength);
		// Once this reaches 0 the channel no longer loops and plays on past the loop end to the
		// end of the sound.
		if (slot.iLoopCount > 0)
			--slot.iLoopCount;
	}
	return slot.dCursor < static_cast<double>(uiFrames);
}

size_t NextIndex(const ChannelSlot& slot, size_t uiIndex, size_t uiFrames)
{
	// Interpolates across the seam towards the loop start; otherwise the last frame of the sound
	// is its own neighbour, which avoids reading past the end.
	if (Loops(slot) && uiIndex == slot.uiLoopEnd)
		return slot.uiLoopStart;
	return uiIndex + 1 < uiFrames ? uiIndex + 1 : uiIndex;
}
} // namespace

void MixBlock(System::Impl& system, float* pStereo, unsigned uiFrames)
{
	std::fill(pStereo, pStereo + static_cast<size_t>(uiFrames) * 2, 0.0f);
	for (uint32_t uiSlot = 0; uiSlot < system.Slots.size(); ++uiSlot)
	{
		ChannelSlot& slot = system.Slots[uiSlot];
		// A paused channel keeps its slot and cursor, so it cannot end while paused.
		if (!slot.bActive || slot.bPaused)
			continue;
		const DecodedSound& pcm = slot.pSound->GetData()->Pcm;
		const size_t uiSoundFrames = pcm.Frames();
		const bool bStereo = pcm.iChannels == 2;
		const bool b3D = (slot.uiMode & MODE_3D) != 0;
		const double dStep = static_cast<double>(pcm.iSampleRate) / kMixRate;
		float fLeftGain = 0.0f;
		float fRightGain = 0.0f;
		// Gains are computed once per block, so movement and volume changes take effect at block
		// boundaries.
		ChannelGains(system, slot, fLeftGain, fRightGain);
		fLeftGain *= kSampleScale;
		fRightGain *= kSampleScale;

		// Ends an empty sound before any sample is read.
		bool bEnded = slot.dCursor >= static_cast<double>(uiSoundFrames);
		for (unsigned uiFrame = 0; uiFrame < uiFrames && !bEnded; ++uiFrame)
		{
			const size_t uiIndex = static_cast<size_t>(slot.dCursor);
			const size_t uiNext = NextIndex(slot, uiIndex, uiSoundFrames);
			const float fFraction = static_cast<float>(slot.dCursor - static_cast<double>(uiIndex));
			float fLeft = 0.0f;
			float fRight = 0.0f;
			if (bStereo)
			{
				const int16_t* pA = &pcm.Samples[uiIndex * 2];
				const int16_t* pB = &pcm.Samples[uiNext * 2];
				fLeft = pA[0] + (pB[0] - pA[0]) * fFraction;
				fRight = pA[1] + (pB[1] - pA[1]) * fFraction;
				// A positioned sound is folded to mono first, so that only the pan decides the
				// balance.
				if (b3D)
					fLeft = fRight = 0.5f * (fLeft + fRight);
			}
			else
			{
				const float fA = pcm.Samples[uiIndex];
				fLeft = fRight = fA + (pcm.Samples[uiNext] - fA) * fFraction;
			}
			pStereo[uiFrame * 2] += fLeft * fLeftGain;
			pStereo[uiFrame * 2 + 1] += fRight * fRightGain;
			bEnded = !Advance(slot, dStep, uiSoundFrames);
		}
		if (bEnded)
			system.EndSlot(uiSlot);
	}
	// Clipping waits until all channels are summed, because opposite peaks may cancel; non-finite
	// values become silence.
	for (size_t i = 0; i < static_cast<size_t>(uiFrames) * 2; ++i)
		pStereo[i] = std::isfinite(pStereo[i]) ? std::clamp(pStereo[i], -1.0f, 1.0f) : 0.0f;
}
} // namespace fmodcore::detail
