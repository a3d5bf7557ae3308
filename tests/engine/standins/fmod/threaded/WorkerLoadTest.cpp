// Sounds may be created on worker threads (worlds open asynchronously) while the main thread plays and mixes.
#include "fmod/FMOD.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace fmodcore;

TEST(WorkerLoad, CreatingSoundsOnAWorkerWhileTheMainThreadMixes)
{
	System* pSystem = nullptr;
	ASSERT_EQ(System_Create(&pSystem), OK);
	ASSERT_EQ(pSystem->setOutput(OUTPUTTYPE_NOSOUND), OK);
	ASSERT_EQ(pSystem->init(64, INIT_NORMAL, nullptr), OK);
	const std::string sPath = std::string(TES_TEST_DATA_DIR) + "/audio/Tone_Short.ogg";

	std::atomic<bool> bDone{false};
	// Filled by the worker alone and read by the main thread only after join, so it needs no lock.
	std::vector<Sound*> loaded;
	std::thread worker([&] {
		for (int i = 0; i < 20; ++i)
		{
			Sound* pSound = nullptr;
			if (pSystem->createSound(sPath.c_str(), MODE_LOOP_NORMAL | MODE_CREATESAMPLE, nullptr, &pSound) == OK)
				loaded.push_back(pSound);
		}
		bDone = true;
	});

	Sound* pMain = nullptr;
	ASSERT_EQ(pSystem->createSound(sPath.c_str(), MODE_LOOP_NORMAL | MODE_CREATESAMPLE, nullptr, &pMain), OK);
	// Each pass plays, changes, mixes and stops one channel while the worker is still creating
	// sounds. Stopping it frees the slot, so the loop does not fill the 64 channels.
	while (!bDone)
	{
		Channel* pChannel = nullptr;
		pSystem->playSound(pMain, nullptr, false, &pChannel);
		pChannel->setVolume(0.5f);
		pSystem->update();
		pChannel->stop();
	}
	worker.join();
	// All 20 loads have to succeed; one failure during mixing would leave the list short.
	EXPECT_EQ(loaded.size(), 20u);
	for (Sound* pSound : loaded)
		pSound->release();
	pMain->release();
	pSystem->release();
}
