// Playback through the loopback device: one-shots, loops and loop points, pause, volume.
#include "LoopbackFixture.h"

using namespace fmodcore;
using fmodtest::LoopbackTest;

namespace
{
class ChannelPlaybackTest : public LoopbackTest
{
};

TEST_F(ChannelPlaybackTest, OneShotPlaysOnceThenItsHandleGoesStale)
{
	Sound* pSound = Load("Tone_Short.ogg"); // 0.25 s, 48 kHz, amplitude 0.5
	Channel* pChannel = Play(pSound);
	// Load's default mode loops, so a count of 0 is what makes this play a one-shot. Nothing is
	// mixed before Render, so setting it after Play loses no samples.
	ASSERT_EQ(pChannel->setLoopCount(0), OK);

	const fmodtest::Rendered out = Render(0.5);
	// A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. The window covers 0.02 to
	// 0.22 s, inside the 0.25 s tone; the next one starts at 0.26 s, after its end.
	EXPECT_NEAR(out.Rms(Frames(0.02), Frames(0.2)), 0.5 / std::sqrt(2.0), 0.05);
	EXPECT_LT(out.Rms(Frames(0.26), Frames(0.2)), 1e-4);

	bool bPlaying = true;
	// isPlaying still writes false through a stale handle, so callers that ignore the result see a
	// finished channel. getPosition, in contrast, leaves its output as it was.
	EXPECT_EQ(pChannel->isPlaying(&bPlaying), ERR_INVALID_HANDLE);
	EXPECT_FALSE(bPlaying);
	unsigned int uiPosition = 1234;
	EXPECT_EQ(pChannel->getPosition(&uiPosition, TIMEUNIT_MS), ERR_INVALID_HANDLE);
	EXPECT_EQ(uiPosition, 1234u);
	EXPECT_EQ(pChannel->stop(), ERR_INVALID_HANDLE);
	EXPECT_EQ(pChannel->setPaused(false), ERR_INVALID_HANDLE);
	const Vector position{1.0f, 2.0f, 3.0f};
	EXPECT_EQ(pChannel->set3DAttributes(&position, nullptr), ERR_INVALID_HANDLE);
	int iPlaying = -1;
	m_pSystem->getChannelsPlaying(&iPlaying);
	EXPECT_EQ(iPlaying, 0);
}

TEST_F(ChannelPlaybackTest, LoopNormalSoundRepeatsWithoutEndByDefault)
{
	Channel* pChannel = Play(Load("Tone_Short.ogg"));
	int iLoopCount = 0;
	ASSERT_EQ(pChannel->getLoopCount(&iLoopCount), OK);
	EXPECT_EQ(iLoopCount, -1);

	const fmodtest::Rendered out = Render(1.0);
	// 0.8 to 0.95 s falls inside the fourth pass of the 0.25 s sound.
	EXPECT_GT(out.Rms(Frames(0.8), Frames(0.15)), 0.3);
	bool bPlaying = false;
	EXPECT_EQ(pChannel->isPlaying(&bPlaying), OK);
	EXPECT_TRUE(bPlaying);
}

TEST_F(ChannelPlaybackTest, LoopOffSoundEndsWhateverItsLoopCount)
{
	Channel* pChannel = Play(Load("Tone_Short.ogg", MODE_LOOP_OFF | MODE_CREATESAMPLE));
	Render(0.3);
	bool bPlaying = true;
	pChannel->isPlaying(&bPlaying);
	EXPECT_FALSE(bPlaying);
}

// Steps.ogg: three quarter seconds of a 500 Hz tone at amplitudes 0.1, 0.6 and 0.3.
TEST_F(ChannelPlaybackTest, LoopPointsRepeatTheirSegmentLoopCountTimes)
{
	Channel* pChannel = Play(Load("Steps.ogg"), true);
	// Started paused so that the loop is in place before the first sample. The end is inclusive:
	// 12000..23999 is 12000 samples, 0.25 s at 48 kHz. A loop count of 2 means two repeats after
	// the first pass, three passes in all.
	ASSERT_EQ(pChannel->setLoopPoints(12000, TIMEUNIT_PCM, 23999, TIMEUNIT_PCM), OK);
	ASSERT_EQ(pChannel->setLoopCount(2), OK);
	pChannel->setPaused(false);

	// Expected: A, B, B, B, C, then silence (each 0.25 s).
	const fmodtest::Rendered out = Render(1.75);
	const double dAmplitudes[] = {0.1, 0.6, 0.6, 0.6, 0.3, 0.0};
	for (int i = 0; i < 6; ++i)
	{
		// Each window starts 30 ms into its quarter and stops 30 ms before its end, which keeps
		// the amplitude steps out of the measurement.
		const double dRms = out.Rms(Frames(0.25 * i + 0.03), Frames(0.19));
		EXPECT_NEAR(dRms, dAmplitudes[i] / std::sqrt(2.0), 0.03) << "quarter " << i;
	}
}

TEST_F(ChannelPlaybackTest, LoopEndSampleIsPlayedBeforeTheJump)
{
	Channel* pChannel = Play(Load("Steps.ogg"), true);
	ASSERT_EQ(pChannel->setLoopPoints(1000, TIMEUNIT_PCM, 2000, TIMEUNIT_PCM), OK);
	ASSERT_EQ(pChannel->setPosition(1990, TIMEUNIT_PCM), OK);
	pChannel->setPaused(false);

	Render(11.0 / kRate); // samples 1990 .. 2000
	unsigned int uiPosition = 0;
	ASSERT_EQ(pChannel->getPosition(&uiPosition, TIMEUNIT_PCM), OK);
	// Eleven samples take the channel through 2000 and back to 1000. If the end were exclusive,
	// sample 1000 would already have been played and the position would be 1001.
	EXPECT_EQ(uiPosition, 1000u);

	unsigned int uiStart = 0, uiEnd = 0;
	ASSERT_EQ(pChannel->getLoopPoints(&uiStart, TIMEUNIT_PCM, &uiEnd, TIMEUNIT_PCM), OK);
	EXPECT_EQ(uiStart, 1000u);
	EXPECT_EQ(uiEnd, 2000u);
}

TEST_F(ChannelPlaybackTest, BadLoopPointsAndPositionsAreRefused)
{
	Channel* pChannel = Play(Load("Steps.ogg"), true); // 36000 samples
	struct Case
	{
		unsigned int uiStart, uiEnd;
	};
	// A loop needs start < end < length. With 36000 samples the last valid end is 35999, so 36000
	// is refused just like the huge value.
	for (const Case& c : {Case{500, 500}, Case{600, 500}, Case{0, 36000}, Case{0, 4000000000u}})
		EXPECT_EQ(pChannel->setLoopPoints(c.uiStart, TIMEUNIT_PCM, c.uiEnd, TIMEUNIT_PCM), ERR_INVALID_PARAM)
			<< c.uiStart << ".." << c.uiEnd;
	EXPECT_EQ(pChannel->setPosition(36000, TIMEUNIT_PCM), ERR_INVALID_PARAM);
	// 750 ms at 48 samples per millisecond is sample 36000, again one past the last.
	EXPECT_EQ(pChannel->setPosition(750, TIMEUNIT_MS), ERR_INVALID_PARAM);
	// -1 means endless, so -2 is the first value outside the range.
	EXPECT_EQ(pChannel->setLoopCount(-2), ERR_INVALID_PARAM);
	EXPECT_EQ(pChannel->setVolume(NAN), ERR_INVALID_PARAM);

	// The refused calls must leave the default loop over the whole sound, with its inclusive end
	// at 35999.
	unsigned int uiStart = 1, uiEnd = 1;
	pChannel->getLoopPoints(&uiStart, TIMEUNIT_PCM, &uiEnd, TIMEUNIT_PCM);
	EXPECT_EQ(uiStart, 0u);
	EXPECT_EQ(uiEnd, 35999u);
}

TEST_F(ChannelPlaybackTest, PauseHoldsThePositionAndSilencesTheChannel)
{
	Channel* pChannel = Play(Load("Tone440_1s.ogg"));
	Render(0.1);
	ASSERT_EQ(pChannel->setPaused(true), OK);
	unsigned int uiPaused = 0;
	pChannel->getPosition(&uiPaused, TIMEUNIT_MS);
	EXPECT_NEAR(uiPaused, 100u, 2u);

	const fmodtest::Rendered paused = Render(0.2);
	EXPECT_LT(paused.Rms(0, paused.Frames()), 1e-6);
	unsigned int uiStill = 0;
	pChannel->getPosition(&uiStill, TIMEUNIT_MS);
	EXPECT_EQ(uiStill, uiPaused);

	ASSERT_EQ(pChannel->setPaused(false), OK);
	const fmodtest::Rendered resumed = Render(0.2);
	EXPECT_GT(resumed.Rms(Frames(0.01), Frames(0.18)), 0.3);
	unsigned int uiResumed = 0;
	pChannel->getPosition(&uiResumed, TIMEUNIT_MS);
	EXPECT_NEAR(uiResumed, uiPaused + 200u, 2u);
}

TEST_F(ChannelPlaybackTest, VolumeScalesLinearlyUpToTen)
{
	// Started paused so the gain holds from the first frame: 0.05 * 10 gives the amplitude of 0.5
	// expected below.
	Channel* pChannel = Play(Load("Quiet.ogg"), true); // amplitude 0.05
	ASSERT_EQ(pChannel->setVolume(10.0f), OK);
	float fVolume = 0.0f;
	pChannel->getVolume(&fVolume);
	EXPECT_FLOAT_EQ(fVolume, 10.0f);
	pChannel->setPaused(false);
	const fmodtest::Rendered out = Render(0.2);
	EXPECT_NEAR(out.Rms(Frames(0.02), Frames(0.15)), 0.5 / std::sqrt(2.0), 0.04);
}

TEST_F(ChannelPlaybackTest, OtherRatesAreResampledAndLastTheirLength)
{
	Sound* pSound = Load("Stereo_BGM.ogg", MODE_LOOP_OFF | MODE_CREATESAMPLE); // 0.5 s at 22050 Hz, stereo
	int iRate = 0, iChannels = 0;
	pSound->getFormat(&iRate, &iChannels);
	EXPECT_EQ(iRate, 22050);
	EXPECT_EQ(iChannels, 2);
	unsigned int uiLength = 0;
	pSound->getLength(&uiLength, TIMEUNIT_MS);
	EXPECT_EQ(uiLength, 500u);

	Channel* pChannel = Play(pSound);
	const fmodtest::Rendered out = Render(0.6);
	// The sides are measured separately because the two-argument Rms returns the louder one and
	// would hide a silent side.
	EXPECT_GT(out.Rms(Frames(0.05), Frames(0.4), 0), 0.2);
	EXPECT_GT(out.Rms(Frames(0.05), Frames(0.4), 1), 0.2);
	// Played at the mixer's rate without resampling, the 11025 source frames would last only about
	// 0.23 s; resampled they fill 0.5 s, and silence follows.
	EXPECT_LT(out.Rms(Frames(0.51), Frames(0.08)), 1e-4);
	bool bPlaying = true;
	pChannel->isPlaying(&bPlaying);
	EXPECT_FALSE(bPlaying);
}
} // namespace
