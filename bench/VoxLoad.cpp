// Loading .vox files: a 126^3 model with about 500,000 voxels and a 30-frame animation, read through an
// in-memory file system. Reports voxels per second (records read, bounded, filtered and packed).
#include "core/FileSystem.h"
#include "core/resources/VoxModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include "core/threading/JobManager.h"

#include <utility>
#include <map>
#include <string>
#include <vector>

namespace
{
// Serves files from m_Files with a single open file and a single read position. The handle
// arguments are ignored, so opening a second file before closing the first would redirect reads on
// both.
class BenchFileSystem : public FileSystem
{
public:
	explicit BenchFileSystem(JobManager* pJobManager) : FileSystem(pJobManager) {}

	// Fill this before opening. Open keeps a pointer to the stored vector, which stays valid when
	// other entries are added to the map but not when its own entry is erased.
	std::map<std::string, std::vector<uint8_t>> m_Files;

	// Returns 0 for an unknown path and 1 for any file found; nothing is copied, and reading
	// starts at byte 0.
	int Open(const char* szPath, int) override
	{
		auto it = m_Files.find(szPath);
		if (it == m_Files.end())
			return 0;
		m_pOpen = &it->second;
		m_uiPosition = 0;
		return 1;
	}
	FSResult Close(int) override
	{
		m_pOpen = nullptr;
		return FSR_OK;
	}
	// Copies whole elements only. With 10 bytes left, an element size of 4 and a count of 3, it
	// copies 2 elements, moves on by 8 bytes and returns FSR_READ_INCOMPLETE. It needs an open
	// file and a non-zero element size.
	FSResult Read(int, void* pBuffer, size_t uiElementSize, size_t uiCount, size_t* pRead) override
	{
		const size_t uiElements = std::min(uiCount, (m_pOpen->size() - m_uiPosition) / uiElementSize);
		std::memcpy(pBuffer, m_pOpen->data() + m_uiPosition, uiElements * uiElementSize);
		m_uiPosition += uiElements * uiElementSize;
		if (pRead)
			*pRead = uiElements;
		return uiElements == uiCount ? FSR_OK : FSR_READ_INCOMPLETE;
	}
	// Only synchronous reads are served; asynchronous reads and writes just return an error code.
	FSResult ReadAsync(FSReadRequest*) override { return FSR_INVALID_HANDLE; }
	FSResult Write(int, const void*, size_t, size_t) override { return FSR_INVALID_OPEN_FLAGS; }
	// Also rewinds, so a read that follows starts at the first byte again.
	int64_t GetSize(int) override
	{
		m_uiPosition = 0;
		return int64_t(m_pOpen->size());
	}
	int64_t Tell(int) override { return int64_t(m_uiPosition); }
	// Takes the offset as counted from the start of the file, whatever the third argument says,
	// and leaves the last argument unwritten.
	FSResult Seek(int, int iOffset, int, int64_t*) override
	{
		m_uiPosition = size_t(iOffset);
		return FSR_OK;
	}
	void Initialize() override {}
	void Deinitialize() override {}

private:
	std::vector<uint8_t>* m_pOpen = nullptr;
	size_t m_uiPosition = 0;
};

// Writes the lowest byte first on any host: 150 becomes the bytes 96 00 00 00 in hex.
void PutU32(std::vector<uint8_t>& out, uint32_t uiValue)
{
	for (int i = 0; i < 4; ++i)
		out.push_back(uint8_t(uiValue >> (8 * i)));
}

// Writes a 12-byte header (four id characters without a terminator, the content size and a child
// size of 0), then the content. szId must hold at least four characters.
void PutChunk(std::vector<uint8_t>& out, const char* szId, const std::vector<uint8_t>& content)
{
	out.insert(out.end(), szId, szId + 4);
	PutU32(out, uint32_t(content.size()));
	PutU32(out, 0);
	out.insert(out.end(), content.begin(), content.end());
}

// One model of n^3 cells, each filled when a hash falls under the density; records in x, y, z order.
// With bShuffle the records come in a scrambled order, so the reader has to look for repeated cells.
void PutModel(std::vector<uint8_t>& out, uint32_t uiN, uint32_t uiPercent, uint32_t uiSeed, bool bShuffle,
	uint64_t& uiVoxels)
{
	std::vector<uint8_t> size;
	PutU32(size, uiN);
	PutU32(size, uiN);
	PutU32(size, uiN);
	PutChunk(out, "SIZE", size);
	std::vector<uint8_t> records;
	uint32_t uiCount = 0;
	for (uint32_t x = 0; x < uiN; ++x)
		for (uint32_t y = 0; y < uiN; ++y)
			for (uint32_t z = 0; z < uiN; ++z)
			{
				// The hash depends only on the cell and the seed, so every run builds the same
				// file. With seed 0, cell (0, 0, 0) hashes to 0, which is under any non-zero
				// density, and gets colour 1.
				uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (z * 83492791u) ^ uiSeed;
				h ^= h >> 13;
				h *= 0x5bd1e995u;
				h ^= h >> 15;
				if (h % 100 >= uiPercent)
					continue;
				// Each coordinate takes one byte, so uiN may be at most 256. The colour index
				// stays within 1 to 255 and is never 0.
				records.insert(records.end(), {uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(1 + h % 255)});
				++uiCount;
			}
	if (bShuffle)
	{
		// A Fisher-Yates shuffle with a fixed start state, so the order is the same in every run.
		// Each pass swaps record i - 1 with one at or before it, moving all four bytes together;
		// with no or one record nothing happens.
		uint32_t uiState = 12345;
		for (uint32_t i = uiCount; i > 1; --i)
		{
			uiState = uiState * 1664525u + 1013904223u;
			const uint32_t j = uiState % i;
			for (int b = 0; b < 4; ++b)
				std::swap(records[size_t(i - 1) * 4 + b], records[size_t(j) * 4 + b]);
		}
	}
	// The count comes before the records, and is known only once all cells have been tested; this
	// is why the records are gathered in their own buffer first.
	std::vector<uint8_t> xyzi;
	PutU32(xyzi, uiCount);
	xyzi.insert(xyzi.end(), records.begin(), records.end());
	PutChunk(out, "XYZI", xyzi);
	uiVoxels += uiCount;
}

// Builds the models first, because the MAIN header must state their total size. uiVoxels is added
// to, not set, so the caller starts it at 0. Each frame has its own seed, so the frames differ.
std::vector<uint8_t> MakeFile(uint32_t uiFrames, uint32_t uiN, uint32_t uiPercent, bool bShuffle, uint64_t& uiVoxels)
{
	std::vector<uint8_t> children;
	for (uint32_t f = 0; f < uiFrames; ++f)
		PutModel(children, uiN, uiPercent, f * 2654435761u, bShuffle, uiVoxels);
	std::vector<uint8_t> out = {'V', 'O', 'X', ' '};
	PutU32(out, 150);
	out.insert(out.end(), {'M', 'A', 'I', 'N'});
	PutU32(out, 0);
	PutU32(out, uint32_t(children.size()));
	out.insert(out.end(), children.begin(), children.end());
	return out;
}

void RunLoad(benchmark::State& state, uint32_t uiFrames, uint32_t uiN, uint32_t uiPercent, bool bShuffle = false)
{
	// Declared before the file system that receives its address, so it is destroyed after it.
	JobManager jobs(1, 10);
	BenchFileSystem files(&jobs);
	uint64_t uiVoxels = 0;
	files.m_Files["model.vox"] = MakeFile(uiFrames, uiN, uiPercent, bShuffle, uiVoxels);
	for (auto _ : state)
	{
		// A fresh model in each pass makes every load start from nothing; its construction and
		// destruction are part of the measured time.
		VoxModel model("model.vox");
		model.m_pFileSystem = &files;
		if (!model.Load("model.vox"))
			state.SkipWithError("load failed");
		benchmark::DoNotOptimize(model.m_Frames.data());
	}
	state.counters["voxels"] = double(uiVoxels);
	state.counters["voxels/s"] =
		benchmark::Counter(double(uiVoxels) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VoxLoadModel126(benchmark::State& state)
{
	RunLoad(state, 1, 126, 25);
}

void BM_VoxLoadAnimation30Frames(benchmark::State& state)
{
	// 30 frames of 262,144 cells at 20 percent make about 1.57 million voxels.
	RunLoad(state, 30, 64, 20);
}

void BM_VoxLoadModel126Shuffled(benchmark::State& state)
{
	// The same size, density and seed as BM_VoxLoadModel126 give the same cells and colours, so
	// the two results differ only by record order.
	RunLoad(state, 1, 126, 25, true);
}
} // namespace

BENCHMARK(BM_VoxLoadModel126)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoxLoadAnimation30Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoxLoadModel126Shuffled)->Unit(benchmark::kMillisecond);
