// The audio context over the sound library, rendered through the loopback device.
#include "core/platform/audio/FMODContext.h"

#include "core/Logger.h"
#include "core/Platform.h"
#include "core/resources/SoundReference.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
// Rendering goes through the loopback output, so sound time moves on when a test calls Render and
// not with the wall clock. Tests can therefore compare positions and levels with fixed numbers.
// The platform and logger are declared before the context, which is given pointers to them,
// because members are destroyed in reverse order.
class FMODContextTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The trailing slash is needed: the context joins this directory and the sound path
		// without adding a separator.
		m_Platform.m_sWorkingDirectory = std::string(TES_TEST_DATA_DIR) + "/";
		m_Logger.m_OnMessageLogged.Subscribe(this, [this](LogMessage& message, int) { m_Log.push_back(message); });
		m_pContext = std::make_unique<FMODContext>(&m_Platform, &m_Logger, fmodcore::OUTPUTTYPE_LOOPBACK_NRT);
		m_pContext->Initialize();
		// A fatal failure in SetUp makes the framework skip the test body, so tests may use
		// m_pSystem without checking it.
		ASSERT_NE(m_pContext->m_pSystem, nullptr);
	}

	void TearDown() override
	{
		m_Sounds.clear(); // the references release their sounds through the context
		m_pContext.reset();
	}

	// The fixture keeps ownership, and the returned pointer stays valid while m_Sounds grows,
	// since the vector moves the unique_ptrs and not the sounds. A failed load still returns an
	// object, with m_bLoaded false.
	FMODSoundReference* Sound(const std::string& sPath)
	{
		auto pSound = std::make_unique<FMODSoundReference>(sPath);
		// Load takes just a path, so the reference must know its context first.
		pSound->m_pAudioContext = m_pContext.get();
		pSound->Load(sPath);
		// Records the address on release. The object itself stays in m_Sounds, so a test can still
		// compare the pointer afterwards.
		pSound->m_OnRelease.Subscribe(this, [this](ReferenceObject* pObject) { m_Released.push_back(pObject); });
		m_Sounds.push_back(std::move(pSound));
		return m_Sounds.back().get();
	}

	// Advances the sound system by the given time and returns what it mixed. The buffer holds
	// interleaved stereo while renderSamples counts frames, hence the division by 2: Render(0.1)
	// asks for 4800 frames and returns 9600 floats.
	std::vector<float> Render(double dSeconds)
	{
		std::vector<float> stereo(static_cast<size_t>(dSeconds * 48000) * 2);
		m_pContext->m_pSystem->renderSamples(stereo.data(), static_cast<unsigned>(stereo.size() / 2));
		return stereo;
	}

	// Root mean square over both channels together; squaring keeps the two halves of a wave from
	// cancelling out. An empty buffer gives 0 instead of a division by zero.
	static double Rms(const std::vector<float>& stereo)
	{
		double dSum = 0.0;
		for (float f : stereo)
			dSum += double(f) * f;
		return stereo.empty() ? 0.0 : std::sqrt(dSum / double(stereo.size()));
	}

	Platform m_Platform{nullptr};
	Logger m_Logger;
	std::vector<LogMessage> m_Log;
	std::vector<ReferenceObject*> m_Released;
	std::unique_ptr<FMODContext> m_pContext;
	std::vector<std::unique_ptr<FMODSoundReference>> m_Sounds;
};

TEST_F(FMODContextTest, LoadsFromTheWorkingDirectoryAndReportsLengths)
{
	FMODSoundReference* pSound = Sound("audio/Tone440_1s.ogg");
	ASSERT_TRUE(pSound->m_bLoaded);
	EXPECT_NEAR(m_pContext->GetLength(pSound), 1.0f, 1e-6f);
	fmodcore::Mode uiMode = 0;
	pSound->m_pSound->getMode(&uiMode);
	// Compared as a whole and not bit by bit, so an extra or missing flag fails too.
	EXPECT_EQ(uiMode, fmodcore::MODE_LOOP_NORMAL | fmodcore::MODE_CREATESAMPLE | fmodcore::MODE_3D);

	FMODSoundReference* pMusic = Sound("audio/Stereo_BGM.ogg");
	pMusic->m_pSound->getMode(&uiMode);
	EXPECT_EQ(uiMode & fmodcore::MODE_3D, 0u);
	EXPECT_TRUE(m_Log.empty());
}

TEST_F(FMODContextTest, MissingOrCorruptFilesFailTheirLoadWithALogLine)
{
	const std::string sCorrupt = ::testing::TempDir() + "Corrupt.ogg";
	{
		// The inner scope closes the stream, so the bytes are on disk before the context opens the
		// file.
		std::ofstream file(sCorrupt, std::ios::binary);
		file << "OggS this is not a vorbis stream";
	}
	struct Case
	{
		std::string sPath;
		std::string sReason;
	};
	// The working directory is put in front; "../" climbs out of the test data to the temporary file.
	const std::string sFromData = std::string(std::filesystem::relative(sCorrupt, TES_TEST_DATA_DIR));
	for (const Case& c : {Case{"audio/Missing.ogg", "File not found."}, Case{sFromData, "Unsupported file or audio format."}})
	{
		m_Log.clear();
		fmodcore::Sound* pSlot = nullptr;
		EXPECT_FALSE(m_pContext->CreateSound(c.sPath, &pSlot, true)) << c.sPath;
		EXPECT_EQ(pSlot, nullptr);
		// A fatal check because m_Log[0] is read next; the exact count also shows that one failure
		// isn't reported twice.
		ASSERT_EQ(m_Log.size(), 1u) << c.sPath;
		EXPECT_EQ(m_Log[0].m_iLevel, LL_WARNING);
		EXPECT_EQ(m_Log[0].m_sCategory, "Audio");
		EXPECT_EQ(m_Log[0].m_sMessage, "Couldn't create sound " + m_Platform.m_sWorkingDirectory + c.sPath + ": " + c.sReason);
	}

	// An unloaded reference plays nothing; the next good sound is unaffected.
	FMODSoundReference* pMissing = Sound("audio/Missing.ogg");
	EXPECT_FALSE(pMissing->m_bLoaded);
	EXPECT_EQ(m_pContext->GetLength(pMissing), 0.0f);
	AudioChannel* pChannel = nullptr;
	m_pContext->Play(pMissing, pChannel, glm::vec3(0.0f), 1.0f, false);
	EXPECT_EQ(pChannel, nullptr);
	m_pContext->PlayMusic(pMissing, 1.0f, 0, 0);
	EXPECT_EQ(m_pContext->GetCurrentMusic(), nullptr);

	m_pContext->Play(Sound("audio/Tone440_1s.ogg"), pChannel, glm::vec3(0.0f), 1.0f, false);
	ASSERT_NE(pChannel, nullptr);
	EXPECT_GT(Rms(Render(0.1)), 0.2);
}

TEST_F(FMODContextTest, PlayPlacesEffectsIn3DAndKeepsMusicFilesIn2D)
{
	FMODSoundReference* pEffect = Sound("audio/Tone440_1s.ogg");
	AudioChannel* pChannel = nullptr;
	// Starts paused, so the un-pausing by the second Play further down can be seen.
	m_pContext->Play(pEffect, pChannel, glm::vec3(300.0f, 0.0f, 0.0f), 0.5f, true);
	ASSERT_NE(pChannel, nullptr);
	fmodcore::Mode uiMode = 0;
	pChannel->getMode(&uiMode);
	EXPECT_TRUE(uiMode & fmodcore::MODE_3D);
	fmodcore::Vector position;
	pChannel->get3DAttributes(&position, nullptr);
	EXPECT_EQ(position.x, 300.0f);
	EXPECT_FLOAT_EQ(m_pContext->GetVolume(pChannel), 0.5f);
	bool bPaused = false;
	pChannel->getPaused(&bPaused);
	EXPECT_TRUE(bPaused);

	// Playing again on the channel only un-pauses it; the position is ignored.
	AudioChannel* pSame = pChannel;
	m_pContext->Play(pEffect, pSame, glm::vec3(-900.0f, 0.0f, 0.0f), 1.0f, false);
	EXPECT_EQ(pSame, pChannel);
	pChannel->get3DAttributes(&position, nullptr);
	EXPECT_EQ(position.x, 300.0f);
	pChannel->getPaused(&bPaused);
	EXPECT_FALSE(bPaused);

	AudioChannel* pMusicChannel = nullptr;
	m_pContext->Play(Sound("audio/Stereo_BGM.ogg"), pMusicChannel, glm::vec3(300.0f, 0.0f, 0.0f), 1.0f, false);
	pMusicChannel->getMode(&uiMode);
	EXPECT_TRUE(uiMode & fmodcore::MODE_2D);
}

TEST_F(FMODContextTest, EndedOneShotReportsPastItsLengthAndStaysHarmless)
{
	FMODSoundReference* pSound = Sound("audio/Tone_Short.ogg");
	AudioChannel* pChannel = nullptr;
	m_pContext->Play(pSound, pChannel, glm::vec3(0.0f), 1.0f, false);
	// Sounds are created looping, so without a loop count of 0 this channel would never end.
	m_pContext->SetLoopCount(pChannel, 0);
	Render(0.1);
	EXPECT_NEAR(m_pContext->GetPosition(pChannel), 0.1f, 0.002f);
	EXPECT_TRUE(m_pContext->IsPlaying(pChannel));

	// 0.1 s and 0.2 s make 0.3 s, past the end of a sound of about 0.25 s.
	Render(0.2);
	EXPECT_FALSE(m_pContext->IsPlaying(pChannel));
	// An ended channel doesn't fall back to position 0, so code waiting for a time within the
	// sound still sees it as passed.
	EXPECT_GE(m_pContext->GetPosition(pChannel), m_pContext->GetLength(pSound));
	EXPECT_EQ(m_pContext->GetVolume(pChannel), 1.0f);
	// Arbitrary non-zero marks: on an ended channel GetLoopPoints must leave its outputs as they
	// were.
	unsigned int uiStart = 7, uiEnd = 9;
	m_pContext->GetLoopPoints(pChannel, uiStart, uiEnd);
	EXPECT_EQ(uiStart, 7u);
	EXPECT_EQ(uiEnd, 9u);
	// Nothing is asserted about these calls; the test passes when they return normally for a
	// channel that has ended.
	m_pContext->Stop(pChannel);
	m_pContext->Pause(pChannel);
	m_pContext->Set3DAttributes(pChannel, glm::vec3(1.0f), glm::vec3(0.0f));
	m_pContext->SetVolume(pChannel, 2.0f);
	m_pContext->SetPosition(pChannel, 0.0f);

	// Null channels give the neutral values.
	EXPECT_EQ(m_pContext->GetPosition(nullptr), 0.0f);
	EXPECT_EQ(m_pContext->GetVolume(nullptr), 1.0f);
	EXPECT_FALSE(m_pContext->IsPlaying(nullptr));
}

TEST_F(FMODContextTest, PositionsAndLoopPointsAreExchangedInSecondsAndSamples)
{
	FMODSoundReference* pSound = Sound("audio/Steps.ogg");
	AudioChannel* pChannel = nullptr;
	m_pContext->Play(pSound, pChannel, glm::vec3(0.0f), 1.0f, true);
	// Positions are kept in whole milliseconds and cut, not rounded: 0.3456 s becomes 345 ms,
	// where rounding would give 346.
	m_pContext->SetPosition(pChannel, 0.3456f);
	EXPECT_FLOAT_EQ(m_pContext->GetPosition(pChannel), 0.345f);
	m_pContext->SetPosition(pChannel, -2.0f); // starts over, rather than wrapping to a huge time
	EXPECT_EQ(m_pContext->GetPosition(pChannel), 0.0f);

	// Loop points must come back to the exact sample. A detour through milliseconds would lose
	// this: at 48 kHz, 23999 would be cut to 499 ms and return as 23952.
	m_pContext->SetLoopPoints(pChannel, 12000, 23999);
	unsigned int uiStart = 0, uiEnd = 0;
	m_pContext->GetLoopPoints(pChannel, uiStart, uiEnd);
	EXPECT_EQ(uiStart, 12000u);
	EXPECT_EQ(uiEnd, 23999u);
}

TEST_F(FMODContextTest, MusicLoopsWithoutEndOnItsOwnChannel)
{
	FMODSoundReference* pMusic = Sound("audio/Tone_Short.ogg");
	m_pContext->PlayMusic(pMusic, 0.8f, 0, 0);
	EXPECT_EQ(m_pContext->GetCurrentMusic(), pMusic);
	// The context takes a count of its own on the current music, which brings the total to 2.
	EXPECT_EQ(pMusic->m_iRefCount, 2);
	EXPECT_FLOAT_EQ(m_pContext->m_fMusicVolume, 0.8f);
	Render(1.0); // four times its length
	EXPECT_TRUE(m_pContext->IsMusicPlaying());
	EXPECT_FLOAT_EQ(m_pContext->GetVolume(m_pContext->GetMusicChannel()), 0.8f);
}

TEST_F(FMODContextTest, PlayMusicWithTheCurrentMusicChangesNothing)
{
	FMODSoundReference* pMusic = Sound("audio/Steps.ogg");
	m_pContext->PlayMusic(pMusic, 1.0f, 12000, 23999);
	AudioChannel* pChannel = m_pContext->GetMusicChannel();
	unsigned int uiStart = 0, uiEnd = 0;
	m_pContext->GetLoopPoints(pChannel, uiStart, uiEnd);
	EXPECT_EQ(uiStart, 12000u);
	EXPECT_EQ(uiEnd, 23999u);

	// The same track again is ignored as a whole: the new volume and loop points are dropped and
	// the channel plays on. A running track's volume is changed through SetMusicVolume instead.
	m_pContext->PlayMusic(pMusic, 0.25f, 0, 0);
	EXPECT_EQ(m_pContext->GetMusicChannel(), pChannel);
	EXPECT_FLOAT_EQ(m_pContext->GetVolume(pChannel), 1.0f);
	EXPECT_FLOAT_EQ(m_pContext->m_fMusicVolume, 1.0f);
	// Still 2: a second count here would never be matched by the single release when the music
	// changes.
	EXPECT_EQ(pMusic->m_iRefCount, 2);
}

TEST_F(FMODContextTest, NewMusicReleasesTheOldAndStopsItsChannel)
{
	FMODSoundReference* pFirst = Sound("audio/Tone440_1s.ogg");
	FMODSoundReference* pSecond = Sound("audio/Stereo_BGM.ogg");
	m_pContext->PlayMusic(pFirst, 1.0f, 0, 0);
	AudioChannel* pFirstChannel = m_pContext->GetMusicChannel();
	// The negative volume is raised to 0 before it is stored.
	m_pContext->PlayMusic(pSecond, -3.0f, 0, 0);
	ASSERT_EQ(m_Released.size(), 1u);
	EXPECT_EQ(m_Released[0], pFirst);
	// The old channel pointer may still be queried after the switch and simply reports that it
	// isn't playing.
	EXPECT_FALSE(m_pContext->IsPlaying(pFirstChannel));
	EXPECT_EQ(m_pContext->GetCurrentMusic(), pSecond);
	EXPECT_EQ(m_pContext->m_fMusicVolume, 0.0f);
}

TEST_F(FMODContextTest, MusicVolumePauseAndStop)
{
	m_pContext->SetMusicVolume(0.3f); // no music channel: kept for the next track
	EXPECT_FLOAT_EQ(m_pContext->m_fMusicVolume, 0.3f);

	FMODSoundReference* pMusic = Sound("audio/Tone440_1s.ogg");
	m_pContext->PlayMusic(pMusic, 1.0f, 0, 0);
	// The 1.0 given to PlayMusic doesn't replace the 0.3 set earlier; the new channel starts at
	// 0.3.
	EXPECT_FLOAT_EQ(m_pContext->GetVolume(m_pContext->GetMusicChannel()), 0.3f);
	m_pContext->SetMusicVolume(-0.5f);
	EXPECT_EQ(m_pContext->m_fMusicVolume, 0.0f);
	EXPECT_EQ(m_pContext->GetVolume(m_pContext->GetMusicChannel()), 0.0f);
	// Full volume again, so that the silence measured below comes from the pause and not from a
	// volume of 0.
	m_pContext->SetMusicVolume(1.0f);

	// Moves the position away from 0 first; otherwise a pause that rewound the track would go
	// unnoticed.
	Render(0.1);
	m_pContext->PauseMusic();
	const float fPaused = m_pContext->GetPosition(m_pContext->GetMusicChannel());
	EXPECT_LT(Rms(Render(0.1)), 1e-6);
	EXPECT_EQ(m_pContext->GetPosition(m_pContext->GetMusicChannel()), fPaused);
	m_pContext->ResumeMusic();
	EXPECT_GT(Rms(Render(0.1)), 0.2);

	m_pContext->StopMusic();
	EXPECT_EQ(m_pContext->GetMusicChannel(), nullptr);
	EXPECT_EQ(m_pContext->GetCurrentMusic(), nullptr);
	EXPECT_FALSE(m_pContext->IsMusicPlaying());
	ASSERT_EQ(m_Released.size(), 1u);
	// A second stop has no music left, so it must not release the old track again.
	m_pContext->StopMusic();
	EXPECT_EQ(m_Released.size(), 1u);
}

TEST_F(FMODContextTest, TheListenerPlacesThreeDimensionalChannels)
{
	FMODSoundReference* pSound = Sound("audio/Tone440_1s.ogg");
	AudioChannel* pChannel = nullptr;
	m_pContext->Play(pSound, pChannel, glm::vec3(0.0f, 0.0f, 400.0f), 1.0f, false);
	const double dFar = Rms(Render(0.1));
	// Moving from the origin to z = 300 leaves 100 of the 400 units to the sound. Gain falls as
	// one over the distance, so 1/4 against 1/1 gives 0.25. Source and listener stay on the
	// forward axis, so panning doesn't disturb the ratio.
	m_pContext->SetListener(glm::vec3(0.0f, 0.0f, 300.0f), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f),
		glm::vec3(0.0f, 1.0f, 0.0f));
	const double dNear = Rms(Render(0.1));
	EXPECT_NEAR(dFar / dNear, 0.25, 0.02); // 4 m against 1 m, with 100 units per metre
}

TEST(FMODContextNoSystem, EveryCallIsHarmlessBeforeInitialize)
{
	// Platform and logger are null as well, so each call has to notice the absent system before it
	// reaches for either of them.
	FMODContext context(nullptr, nullptr);
	fmodcore::Sound* pSlot = nullptr;
	EXPECT_FALSE(context.CreateSound("audio/Tone440_1s.ogg", &pSlot, true));
	context.Update();
	context.StopMusic();
	context.PauseMusic();
	context.ResumeMusic();
	context.SetMusicVolume(0.5f);
	context.SetListener(glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
	EXPECT_FALSE(context.IsMusicPlaying());
	EXPECT_EQ(context.GetCurrentMusic(), nullptr);
	// Without a system the 0.5 is dropped. An initialized context without music differs: it keeps
	// the value for the next track.
	EXPECT_EQ(context.m_fMusicVolume, 1.0f);
}

// Uses the default output in place of the loopback, so it depends on the machine. It therefore
// checks settings and loading, not rendered sound.
TEST(FMODContextDevice, InitializesWithOrWithoutAnOutputDevice)
{
	Platform platform(nullptr);
	platform.m_sWorkingDirectory = std::string(TES_TEST_DATA_DIR) + "/";
	FMODContext context(&platform, nullptr);
	context.Initialize();
	ASSERT_NE(context.m_pSystem, nullptr);
	// These starting values differ from the expected ones, so a query that wrote nothing would
	// fail. A Doppler factor of 0 turns pitch shifts off, and 100 is the number of units per
	// metre.
	float fDoppler = 1.0f, fDistance = 0.0f, fRolloff = 0.0f;
	context.m_pSystem->get3DSettings(&fDoppler, &fDistance, &fRolloff);
	EXPECT_EQ(fDoppler, 0.0f);
	EXPECT_EQ(fDistance, 100.0f);
	EXPECT_EQ(fRolloff, 1.0f);

	fmodcore::Sound* pSound = nullptr;
	ASSERT_TRUE(context.CreateSound("audio/Tone_Short.ogg", &pSound, true));
	context.Update();
	// Created directly and not through a reference, so nothing else would release this sound.
	context.ReleaseSound(pSound);
}
} // namespace
