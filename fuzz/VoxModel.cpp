// Feeds arbitrary bytes to the .vox reader and checks what it builds stays inside its frames.
#include "core/resources/ResourceFile.h"
#include "core/resources/VoxModel.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// The reader prints its errors on stdout; keep the fuzzer's output readable.
	if (!std::freopen("/dev/null", "w", stdout))
		std::abort();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uiSize)
{
	VoxModel model("fuzz.vox");
	if (model.Parse(pData, uiSize))
	{
		for (const VoxFrame& frame : model.m_Frames)
		{
			if (frame.m_uiVisibleCount > frame.m_uiVoxelCount)
				std::abort();
			for (uint32_t i = 0; i < frame.m_uiVisibleCount; ++i)
			{
				const uint32_t uiPacked = frame.m_pPositions[i];
				if ((uiPacked & 0xff) >= frame.m_Size.x || ((uiPacked >> 8) & 0xff) >= frame.m_Size.y ||
					((uiPacked >> 16) & 0xff) >= frame.m_Size.z || (uiPacked >> 24) != 0 ||
					frame.m_pColors[i] <= 0xFFFFFFu)
					std::abort();
			}
		}
	}
	else if (!model.m_Frames.empty())
	{
		std::abort();
	}

	// The same bytes as a ".cfg" sidecar.
	const std::vector<uint8_t> cfg(pData, pData + uiSize);
	tes::resources::SplitTokens(cfg, 64);
	return 0;
}
