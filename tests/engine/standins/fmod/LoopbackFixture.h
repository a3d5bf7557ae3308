/*
 * Base for the sound tests: LoopbackTest opens a system whose output the test pulls by hand, so
 * time moves only when Render is called. Tests go from Load to Play to Render and then measure the
 * returned frames with Rms. Sounds made by Load are kept in a list and released at TearDown, ahead
 * of the system.
 */
#pragma once
// A sound system on OpenAL Soft's loopback device: tests render the mix themselves and measure it.
#include "fmod/FMOD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace fmodtest
{
inline std::string DataPath(const std::string& sName)
{
	return std::string(TES_TEST_DATA_DIR) + "/audio/" + sName;
}

struct Rendered
{
	// Interleaved left and right samples, two floats per frame.
	std::vector<float> Stereo;
	size_t Frames() const { return Stereo.size() / 2; }
	// Root mean square of one side (0 left, 1 right) over [uiFirst, uiFirst + uiCount).
	double Rms(size_t uiFirst, size_t uiCount, int iSide) const
	{
		// The range is not checked: it has to lie within Frames(), and uiCount must not be 0,
		// since the sum is divided by it.
		double dSum = 0.0;
		for (size_t i = uiFirst; i < uiFirst + uiCount; ++i)
			dSum += double(Stereo[i * 2 + iSide]) * Stereo[i * 2 + iSide];
		return std::sqrt(dSum / double(uiCount));
	}
	double Rms(size_t uiFirst, size_t uiCount) const { return std::max(Rms(uiFirst, uiCount, 0), Rms(uiFirst, uiCount, 1)); }
};

class LoopbackTest : public ::testing::Test
{
protected:
	static constexpr size_t kRate = 48000;

	void SetUp() override { Open(512); }
	void TearDown() override
	{
		for (fmodcore::Sound* pSound : m_Loaded)
			pSound->release();
		if (m_pSystem)
			m_pSystem->release();
	}

	// Releases a sound Load made, before the end of the test.
	void Release(fmodcore::Sound* pSound)
	{
		// Taken off the list first, so TearDown does not release the sound again.
		m_Loaded.erase(std::remove(m_Loaded.begin(), m_Loaded.end(), pSound), m_Loaded.end());
		EXPECT_EQ(pSound->release(), fmodcore::OK);
	}

	void Open(int iChannels)
	{
		// Tests call Open again for a different channel count; the previous system is released
		// first.
		if (m_pSystem)
			m_pSystem->release();
		ASSERT_EQ(fmodcore::System_Create(&m_pSystem), fmodcore::OK);
		ASSERT_EQ(m_pSystem->setOutput(fmodcore::OUTPUTTYPE_LOOPBACK_NRT), fmodcore::OK);
		ASSERT_EQ(m_pSystem->init(iChannels, fmodcore::INIT_NORMAL, nullptr), fmodcore::OK);
		// 100 units per metre, which puts the minimum distance of 3D sounds at 100 units.
		ASSERT_EQ(m_pSystem->set3DSettings(0.0f, 100.0f, 1.0f), fmodcore::OK);
	}

	fmodcore::Sound* Load(const std::string& sName, fmodcore::Mode uiMode = fmodcore::MODE_LOOP_NORMAL | fmodcore::MODE_CREATESAMPLE)
	{
		fmodcore::Sound* pSound = nullptr;
		EXPECT_EQ(m_pSystem->createSound(DataPath(sName).c_str(), uiMode, nullptr, &pSound), fmodcore::OK) << sName;
		if (pSound)
			m_Loaded.push_back(pSound);
		return pSound;
	}

	fmodcore::Channel* Play(fmodcore::Sound* pSound, bool bPaused = false)
	{
		fmodcore::Channel* pChannel = nullptr;
		EXPECT_EQ(m_pSystem->playSound(pSound, nullptr, bPaused, &pChannel), fmodcore::OK);
		return pChannel;
	}

	Rendered Render(double dSeconds)
	{
		Rendered rendered;
		// The frame count is truncated before doubling, so the buffer always holds whole frames:
		// 0.25 s gives 12000 frames, 24000 floats.
		rendered.Stereo.resize(static_cast<size_t>(dSeconds * kRate) * 2);
		EXPECT_EQ(m_pSystem->renderSamples(rendered.Stereo.data(), static_cast<unsigned>(rendered.Frames())), fmodcore::OK);
		return rendered;
	}

	static size_t Frames(double dSeconds) { return static_cast<size_t>(dSeconds * kRate); }

	fmodcore::System* m_pSystem = nullptr;
	std::vector<fmodcore::Sound*> m_Loaded;
};
} // namespace fmodtest
