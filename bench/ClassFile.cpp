// Class file costs: building the text of the engine settings, and parsing and applying it.
#include "core/Logger.h"
#include "core/Settings.h"
#include "core/serialization/JsonSerializer.h"

#include <benchmark/benchmark.h>

static void BM_WriteSettingsText(benchmark::State& state)
{
	Logger logger;
	JsonSerializer serializer(nullptr, &logger);
	Settings settings;
	for (auto _ : state)
		benchmark::DoNotOptimize(serializer.WriteClassText(settings));
}
BENCHMARK(BM_WriteSettingsText);

static void BM_ApplySettingsText(benchmark::State& state)
{
	Logger logger;
	JsonSerializer serializer(nullptr, &logger);
	Settings source;
	// Built once outside the loop, so that only parsing and applying the text are timed.
	const std::string sText = serializer.WriteClassText(source);
	for (auto _ : state)
	{
		// A fresh object each time makes every pass start from the default values, not from those
		// just applied; constructing it is part of the measured time.
		Settings settings;
		benchmark::DoNotOptimize(serializer.ApplyClassText(&settings, sText, "bench"));
	}
}
BENCHMARK(BM_ApplySettingsText);
