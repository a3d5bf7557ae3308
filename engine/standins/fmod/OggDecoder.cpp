#include "fmod/OggDecoder.h"

#include <climits>
#include <memory>

// stb_vorbis is compiled here, once, with its stdio entry points left out (sounds arrive as memory images).
#define STB_VORBIS_NO_STDIO 1
#include <stb_vorbis.h>

namespace fmodcore::detail
{
namespace
{
// Decoder arenas tried in turn; a file whose setup does not fit the largest is refused.
constexpr int kArenaSizes[] = {256 << 10, 1 << 20, 4 << 20, 16 << 20};
constexpr int kMaxRate = 384000;

struct VorbisCloser
{
	void operator()(stb_vorbis* pVorbis) const { stb_vorbis_close(pVorbis); }
};
} // namespace

Result DecodeOgg(const uint8_t* pData, size_t uiSize, size_t uiMaxSamples, DecodedSound& out)
{
	if (!pData || uiSize == 0)
		return ERR_FORMAT;
	if (uiSize > static_cast<size_t>(INT_MAX))
		return ERR_MEMORY;

	std::unique_ptr<char[]> pArena;
	std::unique_ptr<stb_vorbis, VorbisCloser> pVorbis;
	for (int iArenaSize : kArenaSizes)
	{
		pArena.reset(new char[static_cast<size_t>(iArenaSize)]);
		stb_vorbis_alloc arena{pArena.get(), iArenaSize};
		int iError = 0;
		pVorbis.reset(stb_vorbis_open_memory(pData, static_cast<int>(uiSize), &iError, &arena));
		if (pVorbis)
			break;
		if (iError != VORBIS_outofmem)
			return ERR_FORMAT;
	}
	if (!pVorbis)
		return ERR_MEMORY;

	const stb_vorbis_info info = stb_vorbis_get_info(pVorbis.get());
	if (info.channels < 1 || info.sample_rate < 1 || info.sample_rate > static_cast<unsigned>(kMaxRate))
		return ERR_FORMAT;

	DecodedSound decoded;
	decoded.iSampleRate = static_cast<int>(info.sample_rate);
	decoded.iChannels = info.channels >= 2 ? 2 : 1;

	constexpr int kChunkFrames = 4096;
	short chunk[kChunkFrames * 2];
	for (;;)
	{
		const int iFrames = stb_vorbis_get_samples_short_interleaved(
			pVorbis.get(), decoded.iChannels, chunk, kChunkFrames * decoded.iChannels);
		if (iFrames <= 0)
			break;
		const size_t uiCount = static_cast<size_t>(iFrames) * static_cast<size_t>(decoded.iChannels);
		if (decoded.Samples.size() + uiCount > uiMaxSamples)
			return ERR_MEMORY;
		decoded.Samples.insert(decoded.Samples.end(), chunk, chunk + uiCount);
	}
	if (decoded.Samples.empty())
		return ERR_FORMAT;
	out = std::move(decoded);
	return OK;
}
} // namespace fmodcore::detail
