// 3D channels: inverse roll-off from the minimum distance (100 units), panning by side, the listener's frame.
#include "LoopbackFixture.h"

using namespace fmodcore;
using fmodtest::LoopbackTest;

namespace
{
class SpatialTest : public LoopbackTest
{
protected:
	// Left and right RMS of the 3D tone placed at vPosition.
	std::pair<double, double> Measure(const Vector& vPosition)
	{
		// Paused until mode and position are set, so no frame is mixed at the wrong place.
		Channel* pChannel = Play(m_pTone, true);
		pChannel->setMode(MODE_3D);
		pChannel->set3DAttributes(&vPosition, nullptr);
		pChannel->setPaused(false);
		const fmodtest::Rendered out = Render(0.1);
		// Stopped so that repeated measurements in one test do not add up.
		pChannel->stop();
		return {out.Rms(Frames(0.01), Frames(0.08), 0), out.Rms(Frames(0.01), Frames(0.08), 1)};
	}

	// The base SetUp has to run first because Load needs the open system. Load also registers the
	// tone, so the base TearDown releases it.
	void SetUp() override
	{
		LoopbackTest::SetUp();
		m_pTone = Load("Tone440_1s.ogg", MODE_LOOP_NORMAL | MODE_CREATESAMPLE | MODE_3D);
	}

	Sound* m_pTone = nullptr;
	const double kFull = 0.5 / std::sqrt(2.0); // RMS of the tone at full volume
};

TEST_F(SpatialTest, VolumeFallsInverselyWithDistanceBeyondTheMinimum)
{
	struct Case
	{
		float fDistance;
		double dGain;
	};
	// The gain is 100 / max(distance, 100): 400 units give 0.25, and anything within 100 units
	// stays at full volume.
	for (const Case& c : {Case{0.0f, 1.0}, Case{50.0f, 1.0}, Case{100.0f, 1.0}, Case{200.0f, 0.5}, Case{400.0f, 0.25},
			 Case{1000.0f, 0.1}})
	{
		const auto [dLeft, dRight] = Measure({0.0f, 0.0f, c.fDistance});
		// The fixed 0.002 keeps the tolerance usable for the faintest case, where about 0.035 is
		// expected.
		EXPECT_NEAR(dLeft, kFull * c.dGain, 0.02 * kFull + 0.002) << "distance " << c.fDistance;
		EXPECT_NEAR(dRight, kFull * c.dGain, 0.02 * kFull + 0.002) << "distance " << c.fDistance;
	}
}

TEST_F(SpatialTest, RollOffFollowsTheDistanceFactor)
{
	// The minimum distance shrinks from 100 units to 1, so 4 units away now gives a gain of 1/4.
	ASSERT_EQ(m_pSystem->set3DSettings(0.0f, 1.0f, 1.0f), OK); // one unit per metre
	const auto [dLeft, dRight] = Measure({0.0f, 0.0f, 4.0f});
	EXPECT_NEAR(dLeft, kFull * 0.25, 0.01);
	EXPECT_NEAR(dRight, kFull * 0.25, 0.01);
}

TEST_F(SpatialTest, SideSourcesPanTowardsTheirSide)
{
	// At exactly the minimum distance there is no roll-off, so the difference between the sides
	// comes from panning alone.
	const auto [dRightLeft, dRightRight] = Measure({100.0f, 0.0f, 0.0f});
	EXPECT_LT(dRightLeft, 0.01);
	EXPECT_NEAR(dRightRight, kFull, 0.02);

	const auto [dLeftLeft, dLeftRight] = Measure({-100.0f, 0.0f, 0.0f});
	EXPECT_NEAR(dLeftLeft, kFull, 0.02);
	EXPECT_LT(dLeftRight, 0.01);
}

TEST_F(SpatialTest, PlacementIsRelativeToTheListener)
{
	// Listener at (1000, 0, 0) looking down -z: world +x is now on its left.
	const Vector position{1000.0f, 0.0f, 0.0f}, velocity{}, forward{0.0f, 0.0f, -1.0f}, up{0.0f, 1.0f, 0.0f};
	ASSERT_EQ(m_pSystem->set3DListenerAttributes(0, &position, &velocity, &forward, &up), OK);
	// The source is 200 units from the listener, so its gain is 100 / 200 = 0.5, all of it on the
	// left.
	const auto [dLeft, dRight] = Measure({1200.0f, 0.0f, 0.0f});
	EXPECT_NEAR(dLeft, kFull * 0.5, 0.02);
	EXPECT_LT(dRight, 0.01);

	const Vector bad{NAN, 0.0f, 0.0f};
	EXPECT_EQ(m_pSystem->set3DListenerAttributes(0, &bad, nullptr, nullptr, nullptr), ERR_INVALID_PARAM);
	// Index 0 is the only listener; 1 is refused even with a valid position.
	EXPECT_EQ(m_pSystem->set3DListenerAttributes(1, &position, nullptr, nullptr, nullptr), ERR_INVALID_PARAM);
}

TEST_F(SpatialTest, TwoDimensionalChannelsIgnorePlacement)
{
	Channel* pChannel = Play(m_pTone, true);
	pChannel->setMode(MODE_2D);
	// As a 3D source this would be down to 100 / 5000 = 0.02 and on the right only; in 2D both
	// sides stay at full volume.
	const Vector far{5000.0f, 0.0f, 0.0f};
	pChannel->set3DAttributes(&far, nullptr);
	pChannel->setPaused(false);
	const fmodtest::Rendered out = Render(0.1);
	EXPECT_NEAR(out.Rms(Frames(0.01), Frames(0.08), 0), kFull, 0.02);
	EXPECT_NEAR(out.Rms(Frames(0.01), Frames(0.08), 1), kFull, 0.02);
}
} // namespace
