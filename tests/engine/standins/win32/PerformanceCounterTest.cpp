/*
 * Checks the performance counter functions: a fixed frequency, readings that never go backwards,
 * and failure on null outputs.
 */
#include "win32/PerformanceCounter.h"

#include <gtest/gtest.h>

TEST(PerformanceCounter, CountsHundredNanosecondUnitsMonotonically)
{
	int64_t iFrequency = 0;
	ASSERT_TRUE(tes::win32::QueryPerformanceFrequency(&iFrequency));
	// Ten million ticks per second make one tick 100 ns.
	EXPECT_EQ(iFrequency, 10000000);

	int64_t iPrevious = 0;
	ASSERT_TRUE(tes::win32::QueryPerformanceCounter(&iPrevious));
	for (int i = 0; i < 1000; ++i)
	{
		int64_t iNow = 0;
		ASSERT_TRUE(tes::win32::QueryPerformanceCounter(&iNow));
		// Equal readings are allowed, since two calls can fall within one tick.
		ASSERT_GE(iNow, iPrevious);
		iPrevious = iNow;
	}
}

TEST(PerformanceCounter, NullOutputsFail)
{
	EXPECT_FALSE(tes::win32::QueryPerformanceFrequency(nullptr));
	EXPECT_FALSE(tes::win32::QueryPerformanceCounter(nullptr));
}
