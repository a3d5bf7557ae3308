#pragma once
// Decodes a whole Ogg Vorbis memory image into 16-bit PCM. The bytes are untrusted: every failure is a result,
// the decoder's memory comes from a bounded arena (no alloca, no unbounded malloc) and the output is capped.
#include "fmod/FMOD.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fmodcore::detail
{
struct DecodedSound
{
	int iSampleRate = 0;
	int iChannels = 0;               // 1 or 2; streams with more channels are mixed down to stereo
	std::vector<int16_t> Samples;    // interleaved
	size_t Frames() const { return iChannels > 0 ? Samples.size() / static_cast<size_t>(iChannels) : 0; }
};

// Default cap on decoded samples (frames x channels): about 23 minutes of 48 kHz stereo, 256 MiB.
constexpr size_t kMaxDecodedSamples = size_t(1) << 27;

// OK with the decoded sound; ERR_FORMAT for anything that is not a playable stream (also one that decodes
// to no audio); ERR_MEMORY when the stream needs more decoder memory than allowed or decodes to more than
// uiMaxSamples samples.
Result DecodeOgg(const uint8_t* pData, size_t uiSize, size_t uiMaxSamples, DecodedSound& out);
} // namespace fmodcore::detail
