/*
 * Four threads take and give back sounds and textures through one ResourceManager, while a
 * reference taken beforehand holds one sound. After the joins the caches must hold that sound
 * alone, with a count of one.
 */
#include "core/resources/ResourceManager.h"
#include "core/resources/SoundReference.h"
#include "core/resources/TextureReference.h"
#include "resources/ResourceFakes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// A world opened on a job thread acquires and gives back resources while the main thread does the same.
TEST(ResourceCacheThreads, ConcurrentAcquireAndReleaseKeepCountsExact)
{
	tes::test::ResourceTestApp app;
	ResourceManager& resources = app.GetResourceManager();
	FMODSoundReference* pKept = resources.GetSound("Sounds/Kept.ogg");

	auto work = [&resources](int iThread) {
		for (int i = 0; i < 2000; ++i)
		{
			// The thread index shifts the sequence, so the threads share seven names but ask for
			// them at different moments: at i = 6, thread 0 wants 6.ogg while thread 1 wants
			// 0.ogg.
			const std::string sPath = "Sounds/" + std::to_string((i + iThread) % 7) + ".ogg";
			FMODSoundReference* pSound = resources.GetSound(sPath);
			FMODSoundReference* pKept = resources.GetSound("Sounds/Kept.ogg");
			TextureReference* pTexture = resources.GetTexture("Sprites/" + std::to_string(i % 5) + ".png");
			pTexture->GiveBack();
			pKept->GiveBack();
			pSound->GiveBack();
		}
	};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; ++t)
		threads.emplace_back(work, t);
	for (std::thread& thread : threads)
		thread.join();

	ASSERT_EQ(resources.m_Sounds.size(), 1u);
	EXPECT_EQ(resources.m_Sounds.at("Sounds/Kept.ogg"), pKept);
	EXPECT_EQ(pKept->m_iRefCount, 1);
	EXPECT_TRUE(resources.m_Textures.empty());
}
