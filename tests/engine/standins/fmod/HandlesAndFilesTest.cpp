// Channel handles stay harmless once stale; bad sound files fail cleanly; outputs without a device.
#include "LoopbackFixture.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using namespace fmodcore;
using fmodtest::LoopbackTest;

namespace
{
// Reads a whole file as raw bytes. A file that cannot be opened gives an empty vector, so callers
// check the size or content before indexing.
std::vector<char> ReadBytes(const std::string& sPath)
{
	std::ifstream file(sPath, std::ios::binary);
	return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class HandlesTest : public LoopbackTest
{
};

TEST_F(HandlesTest, StaleHandleDoesNotReachTheNextPlayOfItsSlot)
{
	// Replaces the fixture's 512-channel system with one that has a single slot, so the second
	// play has to reuse the first one's. It comes before Load because a system refuses sounds made
	// by another.
	Open(1);
	Sound* pSound = Load("Tone440_1s.ogg");
	Channel* pFirst = Play(pSound);
	ASSERT_EQ(pFirst->stop(), OK);
	Channel* pSecond = Play(pSound);
	// Both plays use the same slot yet get different pointers: a Channel* identifies one play, not
	// a slot.
	EXPECT_NE(pFirst, pSecond);

	EXPECT_EQ(pFirst->stop(), ERR_INVALID_HANDLE);
	EXPECT_EQ(pFirst->setVolume(0.0f), ERR_INVALID_HANDLE);
	bool bPlaying = false;
	EXPECT_EQ(pSecond->isPlaying(&bPlaying), OK);
	EXPECT_TRUE(bPlaying);
	float fVolume = 0.0f;
	pSecond->getVolume(&fVolume);
	// The stale setVolume(0) above must not have reached the new play, which keeps the default
	// volume.
	EXPECT_FLOAT_EQ(fVolume, 1.0f);
}

TEST_F(HandlesTest, WhenEverySlotIsBusyTheOldestPlayIsStolen)
{
	Open(2);
	Sound* pSound = Load("Tone440_1s.ogg");
	Channel* pOldest = Play(pSound);
	Channel* pMiddle = Play(pSound);
	// With two slots taken, the third play still succeeds and ends the oldest one, whose handle
	// then goes stale like that of a finished channel.
	Channel* pNewest = Play(pSound);
	bool bPlaying = true;
	EXPECT_EQ(pOldest->isPlaying(&bPlaying), ERR_INVALID_HANDLE);
	EXPECT_FALSE(bPlaying);
	EXPECT_EQ(pMiddle->isPlaying(&bPlaying), OK);
	EXPECT_EQ(pNewest->isPlaying(&bPlaying), OK);
}

TEST_F(HandlesTest, HandlesOfAnotherSystemStayItsOwn)
{
	System* pOther = nullptr;
	ASSERT_EQ(System_Create(&pOther), OK);
	ASSERT_EQ(pOther->setOutput(OUTPUTTYPE_NOSOUND), OK);
	ASSERT_EQ(pOther->init(512, INIT_NORMAL, nullptr), OK);
	Sound* pOtherSound = nullptr;
	ASSERT_EQ(pOther->createSound(fmodtest::DataPath("Tone440_1s.ogg").c_str(), MODE_DEFAULT, nullptr, &pOtherSound), OK);
	EXPECT_EQ(m_pSystem->playSound(pOtherSound, nullptr, false, nullptr), ERR_INVALID_HANDLE);
	Channel* pOtherChannel = nullptr;
	ASSERT_EQ(pOther->playSound(pOtherSound, nullptr, false, &pOtherChannel), OK);

	// Each channel is the first play of its own system, so handles told apart only by slot would
	// collide here and 0.25 would land on pMine.
	Channel* pMine = Play(Load("Tone440_1s.ogg"));
	EXPECT_EQ(pOtherChannel->setVolume(0.25f), OK);
	float fVolume = 0.0f;
	pMine->getVolume(&fVolume);
	EXPECT_FLOAT_EQ(fVolume, 1.0f);

	pOther->release();
	EXPECT_EQ(pOtherChannel->stop(), ERR_INVALID_HANDLE);
	EXPECT_EQ(pMine->setVolume(0.5f), OK);
	// The sound is released after the system that made it, which is a permitted order.
	pOtherSound->release();
	EXPECT_EQ(m_pSystem->playSound(nullptr, nullptr, false, nullptr), ERR_INVALID_HANDLE);
}

TEST_F(HandlesTest, ReleasingASoundStopsItsChannels)
{
	Sound* pSound = Load("Tone440_1s.ogg");
	Channel* pChannel = Play(pSound);
	Release(pSound);
	bool bPlaying = true;
	EXPECT_EQ(pChannel->isPlaying(&bPlaying), ERR_INVALID_HANDLE);
	const fmodtest::Rendered out = Render(0.05);
	EXPECT_LT(out.Rms(0, out.Frames()), 1e-6);
}

TEST_F(HandlesTest, SoundsAndHandlesOutliveTheirSystemSafely)
{
	Sound* pSound = Load("Tone440_1s.ogg");
	Channel* pChannel = Play(pSound);
	m_pSystem->release();
	// Cleared so that TearDown does not release the system a second time.
	m_pSystem = nullptr;
	EXPECT_EQ(pChannel->stop(), ERR_INVALID_HANDLE);
	unsigned int uiLength = 0;
	EXPECT_EQ(pSound->getLength(&uiLength, TIMEUNIT_PCM), OK);
	// One second at the file's own 44100 Hz: length in PCM units counts source samples, not
	// samples at the 48 kHz mixing rate.
	EXPECT_EQ(uiLength, 44100u);
	Release(pSound);
}

class SoundFilesTest : public LoopbackTest
{
protected:
	// Creates a sound from an image in memory. The result bypasses the fixture's m_Loaded list, so
	// the caller has to release it.
	Result CreateFromBytes(const std::vector<char>& bytes, Sound** ppSound)
	{
		CreateSoundExInfo info;
		info.length = static_cast<unsigned int>(bytes.size());
		// data() of an empty vector may be null. A real address with length 0 makes sure the empty
		// image is what gets tested, not a null pointer.
		static const char kEmpty = 0;
		return m_pSystem->createSound(bytes.empty() ? &kEmpty : bytes.data(), MODE_OPENMEMORY | MODE_CREATESAMPLE, &info,
			ppSound);
	}
};

TEST_F(SoundFilesTest, MissingOrMalformedFilesFailWithoutTouchingTheSlot)
{
	// A recognisable marker that is never dereferenced; if it survives, the failed call did not
	// write to its output.
	Sound* const pUntouched = reinterpret_cast<Sound*>(uintptr_t(0x1234));
	Sound* pSound = pUntouched;
	EXPECT_EQ(m_pSystem->createSound(fmodtest::DataPath("NoSuchFile.ogg").c_str(), MODE_DEFAULT, nullptr, &pSound),
		ERR_FILE_NOTFOUND);
	EXPECT_EQ(m_pSystem->createSound(TES_TEST_DATA_DIR, MODE_DEFAULT, nullptr, &pSound), ERR_FILE_BAD);

	const std::vector<char> good = ReadBytes(fmodtest::DataPath("Tone440_1s.ogg"));
	ASSERT_GT(good.size(), 200u);
	std::vector<char> flipped = good;
	// XOR with a nonzero constant changes every one of these bytes.
	for (size_t i = 0; i < 120; ++i) // the identification and comment headers
		flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
	const std::vector<std::vector<char>> bad = {
		{},
		std::vector<char>(good.begin(), good.begin() + 40),  // cut inside the first header
		std::vector<char>(good.begin(), good.begin() + 200), // headers, no audio
		flipped,
		std::vector<char>(4096, 'x'),
	};
	for (size_t i = 0; i < bad.size(); ++i)
	{
		const Result eResult = CreateFromBytes(bad[i], &pSound);
		EXPECT_TRUE(eResult == ERR_FORMAT || eResult == ERR_MEMORY) << "case " << i << ": " << ErrorString(eResult);
		EXPECT_EQ(pSound, pUntouched) << "case " << i;
	}

	// Nothing else broke: a good image from memory loads and plays.
	pSound = nullptr;
	ASSERT_EQ(CreateFromBytes(good, &pSound), OK);
	Play(pSound);
	const fmodtest::Rendered out = Render(0.1);
	EXPECT_GT(out.Rms(Frames(0.01), Frames(0.08)), 0.3);
	pSound->release();
}

// The comment header's lengths are checked before the decoder trusts them: a vendor length of 0xffffffff
// or a comment count it cannot allocate once made it write out of its buffer or read through a null list.
TEST_F(SoundFilesTest, CommentHeadersWithImpossibleLengthsAreRefused)
{
	const std::vector<char> good = ReadBytes(fmodtest::DataPath("Tone_Short.ogg"));
	const size_t uiPage = 58; // the first page: 27 + 1 + 30 bytes
	// Byte 26 of an Ogg page header holds the number of segment table entries. The table follows
	// the 27 header bytes, and the packet starts right after it.
	const size_t uiPacket = uiPage + 27 + static_cast<uint8_t>(good[uiPage + 26]);
	// Packet type 3 is the Vorbis comment header; this confirms the offsets before bytes are
	// patched through them.
	ASSERT_EQ(good[uiPacket], 3);
	// Writes a 32-bit value in little-endian order, as Vorbis stores its header lengths.
	auto Put32 = [](std::vector<char>& bytes, size_t uiAt, uint32_t uiValue) {
		for (int i = 0; i < 4; ++i)
			bytes[uiAt + i] = static_cast<char>(uiValue >> (8 * i));
	};
	// The vendor length follows the type byte and the six letters "vorbis", hence offset 7.
	// Reading two of its four bytes is enough for a string shorter than 65536.
	const uint32_t uiVendor = static_cast<uint8_t>(good[uiPacket + 7]) | static_cast<uint8_t>(good[uiPacket + 8]) << 8;

	std::vector<char> vendor = good;
	Put32(vendor, uiPacket + 7, 0xffffffffu);
	std::vector<char> count = good;
	// The comment count comes after the 7-byte prefix, the 4-byte length and the vendor string; a
	// 10-byte vendor string would put it at offset 21.
	Put32(count, uiPacket + 11 + uiVendor, 0x7fffffffu);
	for (const std::vector<char>* pBytes : {&vendor, &count})
	{
		Sound* pSound = nullptr;
		EXPECT_EQ(CreateFromBytes(*pBytes, &pSound), ERR_FORMAT);
		EXPECT_EQ(pSound, nullptr);
	}
}

TEST_F(SoundFilesTest, SoundsNeedAnInitializedSystem)
{
	System* pSystem = nullptr;
	ASSERT_EQ(System_Create(&pSystem), OK);
	Sound* pSound = nullptr;
	EXPECT_EQ(pSystem->createSound(fmodtest::DataPath("Tone440_1s.ogg").c_str(), MODE_DEFAULT, nullptr, &pSound),
		ERR_UNINITIALIZED);
	EXPECT_EQ(pSystem->update(), ERR_UNINITIALIZED);
	pSystem->release();
}

TEST(NoDeviceOutput, ChannelsAdvanceInRealTimeAndEnd)
{
	System* pSystem = nullptr;
	ASSERT_EQ(System_Create(&pSystem), OK);
	ASSERT_EQ(pSystem->setOutput(OUTPUTTYPE_NOSOUND), OK);
	ASSERT_EQ(pSystem->init(512, INIT_NORMAL, nullptr), OK);
	float out[2];
	// Only an output that the caller renders accepts renderSamples; the array holds the one stereo
	// frame asked for.
	EXPECT_EQ(pSystem->renderSamples(out, 1), ERR_UNSUPPORTED);

	Sound* pSound = nullptr;
	ASSERT_EQ(pSystem->createSound(fmodtest::DataPath("Tone_Short.ogg").c_str(), MODE_LOOP_NORMAL | MODE_CREATESAMPLE,
				  nullptr, &pSound),
		OK);
	Channel* pChannel = nullptr;
	ASSERT_EQ(pSystem->playSound(pSound, nullptr, false, &pChannel), OK);
	pChannel->setLoopCount(0);

	bool bPlaying = true;
	// The sound lasts 0.25 s; the deadline turns a channel that never ends into a failure instead
	// of a hang.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (bPlaying && std::chrono::steady_clock::now() < deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
		pSystem->update();
		// Once the channel has ended its handle is stale, but isPlaying still writes false, which
		// ends the loop.
		pChannel->isPlaying(&bPlaying);
	}
	EXPECT_FALSE(bPlaying);
	pSound->release();
	pSystem->release();
}

TEST(NoDeviceOutput, AutodetectAlwaysGivesAWorkingSystem)
{
	System* pSystem = nullptr;
	ASSERT_EQ(System_Create(&pSystem), OK);
	ASSERT_EQ(pSystem->init(512, INIT_NORMAL, nullptr), OK);
	OutputType eOutput = OUTPUTTYPE_AUTODETECT;
	pSystem->getOutput(&eOutput);
	// Init replaces AUTODETECT with the output really chosen; a machine without an audio device
	// gets NOSOUND.
	EXPECT_TRUE(eOutput == OUTPUTTYPE_OPENAL || eOutput == OUTPUTTYPE_NOSOUND);
	EXPECT_EQ(pSystem->update(), OK);
	// The output can only be chosen before init.
	EXPECT_EQ(pSystem->setOutput(OUTPUTTYPE_NOSOUND), ERR_INITIALIZED);
	pSystem->release();
}
} // namespace
