#include "fmod/OggDecoder.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

// stb_vorbis is compiled here, once, with its stdio entry points left out (sounds arrive as memory images).
#define STB_VORBIS_NO_STDIO 1
#if defined(__clang__)
// stb_vorbis casts pow() results to int while sizing codebooks; with hostile dimensions the value is infinite.
// The x86-64 conversion gives INT_MIN, which the code's own range checks then reject or bound, so the check
// is left out for the decoder alone.
#pragma clang attribute push(__attribute__((no_sanitize("float-cast-overflow"))), apply_to = function)
#endif
#include <stb_vorbis.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

namespace fmodcore::detail
{
namespace
{
// Decoder arenas tried in turn; a file whose setup does not fit the largest is refused.
constexpr size_t kArenaSizes[] = {256 << 10, 1 << 20, 4 << 20, 16 << 20, 32 << 20};
constexpr size_t kMaxArena = 32 << 20;
constexpr int kMaxRate = 384000;
// stb_vorbis reads the identification header as one 58-byte first page; the comment header follows.
constexpr size_t kFirstPageSize = 27 + 1 + 30;

int16_t ToPcm(float fSample)
{
	if (!(fSample > -1.0f))
		return fSample <= -1.0f ? int16_t(-32767) : int16_t(0); // NaN is silence
	if (fSample >= 1.0f)
		return 32767;
	return static_cast<int16_t>(fSample * 32767.0f);
}

uint32_t Read32(const uint8_t* p)
{
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Checks the comment header the way stb_vorbis will read it and gives its size. stb_vorbis trusts the
// header's lengths and counts: a vendor length of 0xffffffff makes it write before its buffer, and a comment
// count it cannot allocate makes its clean-up read through a null list. So every length must fit the packet.
bool CheckCommentHeader(const uint8_t* pData, size_t uiSize, size_t& uiPacketSize)
{
	std::vector<uint8_t> packet;
	size_t uiPos = kFirstPageSize;
	bool bComplete = false;
	while (!bComplete)
	{
		if (uiPos + 27 > uiSize || pData[uiPos] != 'O' || pData[uiPos + 1] != 'g' || pData[uiPos + 2] != 'g' ||
			pData[uiPos + 3] != 'S')
			return false;
		const size_t uiSegments = pData[uiPos + 26];
		const uint8_t* pLacing = pData + uiPos + 27;
		if (uiPos + 27 + uiSegments > uiSize)
			return false;
		size_t uiBody = uiPos + 27 + uiSegments;
		for (size_t i = 0; i < uiSegments && !bComplete; ++i)
		{
			if (uiBody + pLacing[i] > uiSize)
				return false;
			packet.insert(packet.end(), pData + uiBody, pData + uiBody + pLacing[i]);
			uiBody += pLacing[i];
			bComplete = pLacing[i] < 255;
		}
		uiPos = uiBody;
	}

	const size_t uiLength = packet.size();
	size_t uiAt = 7; // packet type and "vorbis"
	auto Take32 = [&](uint32_t& uiValue) {
		if (uiAt + 4 > uiLength)
			return false;
		uiValue = Read32(packet.data() + uiAt);
		uiAt += 4;
		return true;
	};
	uint32_t uiVendor = 0, uiCount = 0;
	if (uiLength < 7 || !Take32(uiVendor) || uiVendor > uiLength - uiAt)
		return false;
	uiAt += uiVendor;
	if (!Take32(uiCount) || uiCount > (uiLength - uiAt) / 4)
		return false;
	for (uint32_t i = 0; i < uiCount; ++i)
	{
		uint32_t uiComment = 0;
		if (!Take32(uiComment) || uiComment > uiLength - uiAt)
			return false;
		uiAt += uiComment;
	}
	if (uiAt >= uiLength) // the framing byte
		return false;
	uiPacketSize = uiLength;
	return true;
}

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

	size_t uiCommentSize = 0;
	if (uiSize < kFirstPageSize || !CheckCommentHeader(pData, uiSize, uiCommentSize))
		return ERR_FORMAT;
	// The comments must fit the first arena, so that stb_vorbis never fails half-way through them.
	const size_t uiMinArena = 8 * uiCommentSize + (256 << 10);
	if (uiMinArena > kMaxArena)
		return ERR_MEMORY;

	std::unique_ptr<char[]> pArena;
	std::unique_ptr<stb_vorbis, VorbisCloser> pVorbis;
	for (size_t uiArenaSize : kArenaSizes)
	{
		if (uiArenaSize < uiMinArena && uiArenaSize != kMaxArena)
			continue;
		uiArenaSize = std::max(uiArenaSize, uiMinArena);
		pArena.reset(new char[uiArenaSize]);
		stb_vorbis_alloc arena{pArena.get(), static_cast<int>(uiArenaSize)};
		int iError = 0;
		{
			// Opening rebuilds stb_vorbis's one global table (its CRC table); decoders on several threads
			// must not do that at the same time.
			static std::mutex s_OpenLock;
			std::lock_guard<std::mutex> lock(s_OpenLock);
			pVorbis.reset(stb_vorbis_open_memory(pData, static_cast<int>(uiSize), &iError, &arena));
		}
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

	// Frames come out as float channels and are converted here, with NaN and out-of-range values from
	// hostile streams clamped (stb_vorbis's own integer conversion overflows on them).
	for (;;)
	{
		int iStreamChannels = 0;
		float** ppChannels = nullptr;
		const int iFrames = stb_vorbis_get_frame_float(pVorbis.get(), &iStreamChannels, &ppChannels);
		if (iFrames <= 0 || !ppChannels || iStreamChannels != info.channels)
			break;
		const size_t uiCount = static_cast<size_t>(iFrames) * static_cast<size_t>(decoded.iChannels);
		if (decoded.Samples.size() + uiCount > uiMaxSamples)
			return ERR_MEMORY;
		const size_t uiFirst = decoded.Samples.size();
		decoded.Samples.resize(uiFirst + uiCount);
		int16_t* pOut = decoded.Samples.data() + uiFirst;
		for (int j = 0; j < iFrames; ++j)
		{
			if (iStreamChannels == 1)
			{
				*pOut++ = ToPcm(ppChannels[0][j]);
			}
			else if (iStreamChannels == 2)
			{
				*pOut++ = ToPcm(ppChannels[0][j]);
				*pOut++ = ToPcm(ppChannels[1][j]);
			}
			else
			{
				// Vorbis orders three and more channels left, centre, right, ...: fold the centre into both.
				const float fCentre = 0.7071f * ppChannels[1][j];
				*pOut++ = ToPcm((ppChannels[0][j] + fCentre) * 0.5858f);
				*pOut++ = ToPcm((ppChannels[2][j] + fCentre) * 0.5858f);
			}
		}
	}
	if (decoded.Samples.empty())
		return ERR_FORMAT;
	out = std::move(decoded);
	return OK;
}
} // namespace fmodcore::detail
