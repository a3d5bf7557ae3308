// Run coding of one chunk's cells (128 x 128 x 128, 32 MiB of raw cells) on one core: terrain (a smooth
// height field with a ground layer, banded colours and air above) and worst-case noise (every cell differs).
// Bytes processed are raw cells (16 bytes each); "encoded" is the run stream's size and "ratio" raw : encoded.
#include "core/ecs/systems/chunk/VoxelRunCodec.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t W = 128, H = 128, D = 128;

Voxel Cell(uint8_t bActive, uint32_t uiColor, uint64_t uiOwner)
{
	Voxel voxel;
	std::memset(&voxel, 0, sizeof(voxel));
	voxel.m_bActive = bActive;
	voxel.m_uiColor = uiColor;
	voxel.m_uiOwnerID = uiOwner;
	return voxel;
}

std::vector<Voxel> MakeCells(bool bNoise)
{
	std::vector<Voxel> cells(size_t(W) * H * D, Cell(0, 0, 0));
	if (bNoise)
	{
		std::mt19937_64 random(7);
		for (Voxel& voxel : cells)
			voxel = Cell(uint8_t(random() & 1), uint32_t(random()), random());
		return cells;
	}
	for (uint32_t z = 0; z < D; ++z)
		for (uint32_t x = 0; x < W; ++x)
		{
			const uint32_t uiTop = uint32_t(24.0 + 12.0 * std::sin(x / 17.0) * std::cos(z / 23.0));
			for (uint32_t y = 0; y < uiTop; ++y)
			{
				const uint32_t uiColor = y == 0 ? 0xff323232u : (y + 3 >= uiTop ? 0xff30a040u : 0xff204080u + (y / 8));
				cells[x + W * (y + size_t(H) * z)] = Cell(1, uiColor, 0);
			}
		}
	return cells;
}

void SetCounters(benchmark::State& state, const std::vector<Voxel>& cells, size_t uiEncoded)
{
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cells.size() * sizeof(Voxel)));
	state.counters["encoded"] = double(uiEncoded);
	state.counters["ratio"] = double(cells.size() * sizeof(Voxel)) / double(uiEncoded);
}

void BM_ChunkEncode(benchmark::State& state)
{
	const std::vector<Voxel> cells = MakeCells(state.range(0) != 0);
	std::vector<uint8_t> runs;
	runs.reserve(cells.size() * VoxelRunCodec::s_uiRecordSize);
	for (auto _ : state)
	{
		runs.clear();
		VoxelRunCodec::Encode(cells.data(), cells.size(), runs);
		benchmark::DoNotOptimize(runs.data());
	}
	SetCounters(state, cells, runs.size());
}

void BM_ChunkDecode(benchmark::State& state)
{
	const std::vector<Voxel> cells = MakeCells(state.range(0) != 0);
	std::vector<uint8_t> runs;
	VoxelRunCodec::Encode(cells.data(), cells.size(), runs);
	std::vector<Voxel> decoded(cells.size());
	for (auto _ : state)
	{
		if (VoxelRunCodec::Decode(runs.data(), runs.size(), decoded.data(), decoded.size()) != RD_OK)
			state.SkipWithError("decode failed");
		benchmark::DoNotOptimize(decoded.data());
	}
	SetCounters(state, cells, runs.size());
}
} // namespace

// Argument 0: terrain, 1: noise.
BENCHMARK(BM_ChunkEncode)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkDecode)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
