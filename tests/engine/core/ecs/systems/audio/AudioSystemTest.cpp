// The audio system on the loopback device: playback, finished detection, loops, 3D placement, world pause and
// the music fade.
#include "AudioWorldFixture.h"

#include "core/ecs/Camera.h"

#include <algorithm>

using namespace audiotest;

// Steps the audio system frame by frame and checks its bookkeeping against the sound that comes
// out. A play request becomes a channel in the next Frame(), RenderRms() uses up playing time, and
// a later Frame() notices the end and frees the channel. Tests therefore alternate the two calls,
// and checks made straight after a call show what takes effect without a frame. Music takes
// another path: it plays on the context's music channel, and its fades advance with the time
// passed to Frame(), not with rendered audio.
TEST_F(AudioWorldTest, OneShotSourcePlaysEndsAndReusesItsInstance)
{
	AudioSource* pSource = AddSource("audio/Tone_Short.ogg");
	Frame();
	ASSERT_TRUE(m_pSystem->IsRegistered(pSource));
	pSource->Play();
	Frame();
	EXPECT_GT(RenderRms(0.1), 0.2);
	Frame();
	EXPECT_EQ(pSource->m_ePlayState, AS_PLAYING);
	EXPECT_EQ(LiveChannels(pSource), 1u);

	EXPECT_GT(RenderRms(0.2), 0.0); // plays past its 0.25 s
	Frame();
	EXPECT_EQ(pSource->m_ePlayState, AS_STOPPED);
	// The system keeps its own state for the source beside the source's m_ePlayState, and both
	// must change when the sound ends.
	EXPECT_EQ(m_pSystem->m_Sources[pSource], AS_STOPPED);
	EXPECT_EQ(LiveChannels(pSource), 0u);
	EXPECT_LT(RenderRms(0.1), 1e-4);

	// The freed instance takes the next play: one-shots do not pile up instances.
	pSource->Play();
	Frame();
	EXPECT_EQ(Instances(pSource), 1u);
	EXPECT_GT(RenderRms(0.1), 0.2);
}

TEST_F(AudioWorldTest, OverlappingPlaysGetAChannelEach)
{
	AudioSource* pSource = AddSource("audio/Tone_Short.ogg");
	Frame();
	pSource->Play();
	pSource->Play();
	Frame();
	// Neither instance is free when the second request comes, so it needs one of its own instead
	// of cutting off the first.
	EXPECT_EQ(Instances(pSource), 2u);
	EXPECT_EQ(LiveChannels(pSource), 2u);
	RenderRms(0.3);
	Frame();
	EXPECT_EQ(LiveChannels(pSource), 0u);
	EXPECT_EQ(pSource->m_ePlayState, AS_STOPPED);
}

TEST_F(AudioWorldTest, OnlyAnEndlessLoopEscapesTheFinishedCheck)
{
	struct Case
	{
		bool bLooping;
		int iLoopCount;
		bool bEnds;
	};
	// A looping source with loop count 0 plays once and must be freed like a one-shot; so must a finite loop.
	const Case cases[] = {{false, 0, true}, {true, 0, true}, {true, 1, true}, {true, -1, false}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "looping " << c.bLooping << ", loop count " << c.iLoopCount);
		AudioSource* pSource = AddSource("audio/Tone_Short.ogg");
		pSource->m_bLooping = c.bLooping;
		pSource->SetLoopCount(c.iLoopCount);
		Frame();
		pSource->Play();
		Frame();
		// The finite loop with count 1 lasts two passes, 0.5 s, so after 0.6 s only the count of
		// -1 can still be sounding.
		RenderRms(0.6); // two and a bit passes of the 0.25 s sound
		Frame();
		EXPECT_EQ(pSource->m_ePlayState, c.bEnds ? AS_STOPPED : AS_PLAYING);
		EXPECT_EQ(LiveChannels(pSource), c.bEnds ? 0u : 1u);
		// The endless case never ends by itself; stopping and destroying each source keeps it out
		// of the next case's mix.
		pSource->SetPlay(false);
		pSource->GetOwner()->Destroy();
		Frame();
	}
}

TEST_F(AudioWorldTest, LoopWithLoopPointsRepeatsItsRegion)
{
	AudioSource* pSource = AddSource("audio/Steps.ogg");
	pSource->Set3DAudio(false);
	pSource->m_bLooping = true;
	pSource->SetLoopCount(-1);
	pSource->SetLoopPoints(35999, 24000); // the last step, given in either order
	EXPECT_EQ(pSource->m_uiLoopStart, 24000u);
	EXPECT_EQ(pSource->m_uiLoopEnd, 35999u);
	Frame();
	pSource->Play();
	Frame();
	// The first pass starts at sample 0, not at the loop start, so the three windows hear
	// amplitudes 0.1, 0.6 and 0.3 in turn.
	const double dFirst = RenderRms(0.25);
	const double dSecond = RenderRms(0.25);
	const double dThird = RenderRms(0.25);
	EXPECT_LT(dFirst, dThird);
	EXPECT_GT(dSecond, dThird);
	// From here on only the last step sounds, pass after pass, instead of the sound's start.
	for (int i = 0; i < 4; ++i)
	{
		Frame();
		// The region from 24000 to 35999 is 12000 samples, 0.25 s at 48 kHz, so each window covers
		// one pass. Looping the whole sound would bring back the 0.1 and 0.6 steps and miss the 5%
		// tolerance.
		EXPECT_NEAR(RenderRms(0.25), dThird, dThird * 0.05) << "pass " << i;
	}
	EXPECT_EQ(pSource->m_ePlayState, AS_PLAYING);
	EXPECT_EQ(LiveChannels(pSource), 1u);
}

TEST_F(AudioWorldTest, ThreeDSourcesFadeWithDistanceAndTwoDSourcesStayAtTheListener)
{
	// The camera sits at the origin; 100 units make a metre, and the inverse roll-off starts at one metre.
	AudioSource* pSource = AddSource("audio/Tone440_1s.ogg", glm::vec3(0.0f, 0.0f, 200.0f));
	pSource->m_bLooping = true;
	pSource->SetLoopCount(-1);
	Frame();
	pSource->Play();
	Frame();
	const double dNear = RenderRms(0.2);
	ASSERT_GT(dNear, 0.01);

	pSource->GetOwner()->GetTransform()->SetPosition(glm::vec3(0.0f, 0.0f, 800.0f), false);
	Frame();
	RenderRms(0.05); // let the new placement settle
	const double dFar = RenderRms(0.2);
	EXPECT_NEAR(dNear / dFar, 4.0, 0.4); // gain 100 / 200 against 100 / 800

	// A 2D source is moved to the listener every frame, however far its entity is.
	pSource->Set3DAudio(false);
	Frame();
	RenderRms(0.05);
	// At the listener the gain is 1, against 100 / 200 = 0.5 for the near placement, hence the
	// ratio of 2.
	EXPECT_NEAR(RenderRms(0.2) / dNear, 2.0, 0.2);
}

TEST_F(AudioWorldTest, DisabledEntitySourceDoesNotPlay)
{
	AudioSource* pSource = AddSource("audio/Tone_Short.ogg");
	Frame();
	// The source is registered before its entity is disabled, so the silence comes from the
	// disabled state and not from a missing registration.
	pSource->GetOwner()->SetEnabled(false);
	pSource->Play();
	Frame();
	EXPECT_EQ(LiveChannels(pSource), 0u);
	EXPECT_LT(RenderRms(0.1), 1e-4);
}

TEST_F(AudioWorldTest, WorldPauseSilencesAndResumeStartsAnewWithoutLeavingChannels)
{
	AudioSource* pSource = AddSource("audio/Tone440_1s.ogg");
	pSource->m_bLooping = true;
	pSource->SetLoopCount(-1);
	pSource->m_bAutoPlay = true;
	Frame();
	EXPECT_EQ(pSource->m_ePlayState, AS_PLAYING);
	EXPECT_GT(RenderRms(0.1), 0.1);

	m_pWorld->Pause();
	EXPECT_LT(RenderRms(0.1), 1e-4);
	// The pause silences the channel but keeps the playing state, and the source sounds again
	// after Resume() without a new Play().
	EXPECT_EQ(m_pSystem->m_Sources[pSource], AS_PLAYING);

	// Repeated rounds would make a channel or instance left behind by a pause add up in the
	// counts.
	for (int i = 0; i < 3; ++i)
	{
		m_pWorld->Resume();
		Frame();
		EXPECT_GT(RenderRms(0.1), 0.1);
		EXPECT_EQ(LiveChannels(pSource), 1u) << "round " << i;
		EXPECT_EQ(Instances(pSource), 1u) << "round " << i;
		m_pWorld->Pause();
	}
}

TEST_F(AudioWorldTest, ReEnabledSourceRestartsOnOneChannel)
{
	AudioSource* pSource = AddSource("audio/Tone440_1s.ogg");
	pSource->m_bLooping = true;
	pSource->SetLoopCount(-1);
	Frame();
	pSource->Play();
	Frame();
	pSource->SetEnabled(false);
	EXPECT_LT(RenderRms(0.1), 1e-4);
	// Disabling silences the source before the next frame yet leaves its state at playing, so
	// enabling it is enough to restart it.
	EXPECT_EQ(pSource->m_ePlayState, AS_PLAYING);
	pSource->SetEnabled(true);
	Frame();
	EXPECT_GT(RenderRms(0.1), 0.1);
	EXPECT_EQ(LiveChannels(pSource), 1u);
}

TEST_F(AudioWorldTest, MusicFadesFromTrackToTrack)
{
	AudioSource* pFirst = AddSource("audio/Stereo_BGM.ogg");
	AudioSource* pSecond = AddSource("audio/Tone440_1s.ogg");
	pSecond->SetVolume(0.6f);
	Frame();
	pFirst->PlayAsBGM(0.0f);
	EXPECT_TRUE(pFirst->m_bIsBGM);
	EXPECT_FALSE(pFirst->m_b3DAudio);
	EXPECT_EQ(m_pSystem->m_pCurrentBGM, pFirst);
	EXPECT_EQ(m_pContext->GetCurrentMusic(), pFirst->m_pSound);
	const double dFull = RenderRms(0.1);
	ASSERT_GT(dFull, 0.01);

	pSecond->PlayAsBGM(2.0f);
	pSecond->PlayAsBGM(2.0f); // asking again within the fade keeps the one pending switch
	EXPECT_EQ(m_pSystem->m_pPendingBGM, pSecond);
	EXPECT_FLOAT_EQ(m_pSystem->m_fBGMFadeDuration, 2.0f);
	// Each 0.5 s frame is a quarter of the 2 s fade and takes 0.25 off the volume. The old track
	// stays current until the fourth frame, when the new one takes over at its source's own
	// volume, 0.6.
	for (float fExpected : {0.75f, 0.5f, 0.25f})
	{
		Frame(0.5f);
		EXPECT_NEAR(m_pContext->m_fMusicVolume, fExpected, 1e-5f);
		EXPECT_EQ(m_pContext->GetCurrentMusic(), pFirst->m_pSound);
	}
	EXPECT_NEAR(RenderRms(0.1), dFull * 0.25, dFull * 0.05);

	Frame(0.5f);
	EXPECT_EQ(m_pSystem->m_pCurrentBGM, pSecond);
	EXPECT_EQ(m_pSystem->m_pPendingBGM, nullptr);
	EXPECT_EQ(m_pContext->GetCurrentMusic(), pSecond->m_pSound);
	EXPECT_FLOAT_EQ(m_pContext->m_fMusicVolume, 0.6f);
	EXPECT_GT(RenderRms(0.1), 0.05);
	Frame(0.5f);
	EXPECT_FLOAT_EQ(m_pContext->m_fMusicVolume, 0.6f); // the fade is over
}

TEST_F(AudioWorldTest, ImmediateMusicDuringAFadeSettlesTheFadeFirst)
{
	AudioSource* pFirst = AddSource("audio/Stereo_BGM.ogg");
	AudioSource* pSecond = AddSource("audio/Tone_Short.ogg");
	AudioSource* pThird = AddSource("audio/Tone440_1s.ogg");
	pThird->SetVolume(0.8f);
	Frame();
	pFirst->PlayAsBGM(0.0f);
	pSecond->PlayAsBGM(1.0f);
	Frame(0.25f);
	pThird->PlayAsBGM(0.0f);
	// The pending switch is completed first, which pauses the first source and marks the second as
	// playing; only then does the third take the music channel.
	EXPECT_EQ(pFirst->m_ePlayState, AS_PAUSED);
	EXPECT_EQ(pSecond->m_ePlayState, AS_PLAYING);
	EXPECT_EQ(m_pSystem->m_pPendingBGM, nullptr);
	EXPECT_EQ(m_pSystem->m_pCurrentBGM, pThird);
	EXPECT_EQ(m_pContext->GetCurrentMusic(), pThird->m_pSound);
	// Four frames add up to the full second of the dropped fade, so any remainder of it would have
	// changed the track or the volume by now.
	for (int i = 0; i < 4; ++i)
		Frame(0.25f);
	EXPECT_FLOAT_EQ(m_pContext->m_fMusicVolume, 0.8f);
	EXPECT_EQ(m_pContext->GetCurrentMusic(), pThird->m_pSound);
}

TEST_F(AudioWorldTest, NoAudioContextKeepsSettingsAndPlaysNothing)
{
	// The world from SetUp() was built with an audio context, so a new one is made after the
	// pointer is cleared. m_pSystem still comes from the first world and must not be used in this
	// test, while m_pContext stays alive for the last check.
	m_pWorld->Unload();
	delete m_pWorld;
	m_App.GetPlatform().m_pAudioContext = nullptr;
	m_pWorld = new World(&m_App);
	m_pWorld->Initialize();
	Frame();
	AudioSource* pSource = AddSource("audio/Tone_Short.ogg");
	pSource->SetVolume(12.0f);
	Frame();
	pSource->Play();
	pSource->PlayAsBGM(0.5f);
	// These frames cover 1.5 s, well past the 0.5 s fade, so a switch that was merely waiting
	// would have happened.
	for (int i = 0; i < 3; ++i)
		Frame(0.5f);
	EXPECT_FLOAT_EQ(pSource->m_fVolume, 10.0f);
	EXPECT_EQ(LiveChannels(pSource), 0u);
	EXPECT_EQ(m_pContext->GetCurrentMusic(), nullptr);
}

TEST_F(AudioWorldTest, MusicVolumeSetWhileStoppedHoldsForTheNextTrack)
{
	AudioSource* pFirst = AddSource("audio/Stereo_BGM.ogg");
	AudioSource* pSecond = AddSource("audio/Tone440_1s.ogg");
	Frame();
	pFirst->PlayAsBGM(0.0f);
	m_pContext->SetMusicVolume(0.2f);
	m_pContext->StopMusic();
	m_pContext->SetMusicVolume(0.75f); // for what comes next
	pSecond->PlayAsBGM(0.0f);
	EXPECT_EQ(m_pContext->GetCurrentMusic(), pSecond->m_pSound);
	// The value set while nothing played wins over the 0.2 of the stopped track, and the next line
	// checks that the channel received it too.
	EXPECT_FLOAT_EQ(m_pContext->m_fMusicVolume, 0.75f);
	EXPECT_FLOAT_EQ(m_pContext->GetVolume(m_pContext->GetMusicChannel()), 0.75f);
}

TEST_F(AudioWorldTest, LoadedWorldKeepsTheAudioSystemItsLoaderMade)
{
	World loaded(&m_App);
	// The system is in place before the entity gets its component, as the source takes its pointer
	// while being built. Initialize() must then keep this system, since a second one would leave
	// the source tied to the wrong one.
	loaded.m_pAudioSystem = new AudioSystem(&loaded);
	Entity* pEntity = new Entity(&loaded);
	loaded.AddEntity(pEntity);
	AudioSource* pSource = pEntity->AddComponent<AudioSource>();
	EXPECT_EQ(pSource->m_pAudioSystem, loaded.m_pAudioSystem); // built while the file loads
	loaded.PreLoad();
	loaded.Initialize();
	EXPECT_EQ(loaded.GetSystem<AudioSystem>(), loaded.m_pAudioSystem);
	EXPECT_EQ(std::count(loaded.m_Systems.begin(), loaded.m_Systems.end(), loaded.m_pAudioSystem), 1);
	// TearDown() unloads only m_pWorld, so this local world is unloaded here before it goes out of
	// scope.
	loaded.Unload();
}

TEST_F(AudioWorldTest, AcceptsOnlyAudioSourcesAndAssertsOnAnythingElse)
{
	Entity entity(m_pWorld);
	AudioSource source(&entity);
	Component other(&entity);
	EXPECT_TRUE(m_pSystem->CanProcess(&source));
	EXPECT_FALSE(m_pSystem->CanProcess(&other));
	// A death test runs the statement in a child process and matches its error output against the
	// pattern, so the failed assertion does not end the test run.
	EXPECT_DEATH(m_pSystem->Register(&other), "AudioSource");
}
