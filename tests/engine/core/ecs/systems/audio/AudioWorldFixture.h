#pragma once
// A world whose audio system plays on the sound library's loopback device: tests drive frames, render the
// mix themselves and measure it.
#include "ecs/EcsTestSupport.h"

#include "core/Platform.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/platform/audio/FMODContext.h"
#include "core/resources/SoundReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace audiotest
{
// Tone_Short.ogg: 0.25 s of 48 kHz tone at amplitude 0.5. Tone440_1s.ogg: one second of 440 Hz.
// Steps.ogg: three 0.25 s steps of a 500 Hz tone at amplitudes 0.1, 0.6 and 0.3 (36000 samples).
// Stereo_BGM.ogg: 0.5 s of stereo at 22050 Hz, played 2D.
class AudioWorldTest : public ::testing::Test
{
protected:
	static constexpr size_t kRate = 48000;

	void SetUp() override
	{
		Platform& platform = m_App.GetPlatform();
		platform.m_sWorkingDirectory = std::string(TES_TEST_DATA_DIR) + "/";
		m_pContext = std::make_unique<FMODContext>(&platform, &m_App.GetLogger(), fmodcore::OUTPUTTYPE_LOOPBACK_NRT);
		m_pContext->Initialize();
		ASSERT_NE(m_pContext->m_pSystem, nullptr);
		platform.m_pAudioContext = m_pContext.get();
		m_pWorld = new World(&m_App);
		m_pWorld->Initialize();
		m_pSystem = m_pWorld->GetSystem<AudioSystem>();
		ASSERT_NE(m_pSystem, nullptr);
		Frame(); // the main camera becomes active
	}

	void TearDown() override
	{
		m_pWorld->Unload();
		delete m_pWorld;
		m_App.GetPlatform().m_pAudioContext = nullptr;
	}

	// A source on a new entity at vPosition, active after the next frame.
	AudioSource* AddSource(const std::string& sFile, const glm::vec3& vPosition = glm::vec3(0.0f))
	{
		Entity* pEntity = new Entity(m_pWorld);
		pEntity->GetTransform()->SetPosition(vPosition, false);
		m_pWorld->AddEntity(pEntity);
		AudioSource* pSource = pEntity->AddComponent<AudioSource>();
		pSource->SetFile(sFile);
		return pSource;
	}

	void Frame(float fDeltaTime = 1.0f / 60.0f) { tes::test::RunWorldFrame(*m_pWorld, fDeltaTime, m_Timer); }

	// Mixes the next dSeconds; the root mean square over both sides.
	double RenderRms(double dSeconds)
	{
		std::vector<float> stereo(static_cast<size_t>(dSeconds * kRate) * 2);
		EXPECT_EQ(m_pContext->m_pSystem->renderSamples(stereo.data(), static_cast<unsigned>(stereo.size() / 2)), fmodcore::OK);
		double dSum = 0.0;
		for (float f : stereo)
			dSum += double(f) * f;
		return stereo.empty() ? 0.0 : std::sqrt(dSum / double(stereo.size()));
	}

	static size_t LiveChannels(const AudioSource* pSource)
	{
		size_t uiCount = 0;
		for (const auto& entry : pSource->m_Instances)
		{
			for (const AudioInstance& instance : entry.second)
				uiCount += instance.m_pChannel != nullptr;
		}
		return uiCount;
	}

	static size_t Instances(const AudioSource* pSource)
	{
		size_t uiCount = 0;
		for (const auto& entry : pSource->m_Instances)
			uiCount += entry.second.size();
		return uiCount;
	}

	std::unique_ptr<FMODContext> m_pContext; // outlives the application, whose sound cache releases through it
	tes::test::TestApplication m_App;
	World* m_pWorld = nullptr;
	AudioSystem* m_pSystem = nullptr;
	tes::test::FakeGameTimer m_Timer;
};
} // namespace audiotest
