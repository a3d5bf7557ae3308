// Fuzzes the sound loading path: an Ogg Vorbis memory image through createSound, then a short mix of it
// with loop points, so decoding and playback both see hostile data.
#include "fmod/FMOD.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
fmodcore::System* SharedSystem()
{
	// The lambda runs once per process and every later input reuses the same system. If the
	// loopback output or its init fails, a second system is set up without sound output.
	static fmodcore::System* s_pSystem = [] {
		fmodcore::System* pSystem = nullptr;
		fmodcore::System_Create(&pSystem);
		if (pSystem->setOutput(fmodcore::OUTPUTTYPE_LOOPBACK_NRT) != fmodcore::OK ||
			pSystem->init(512, fmodcore::INIT_NORMAL, nullptr) != fmodcore::OK)
		{
			pSystem->release();
			fmodcore::System_Create(&pSystem);
			pSystem->setOutput(fmodcore::OUTPUTTYPE_NOSOUND);
			pSystem->init(512, fmodcore::INIT_NORMAL, nullptr);
		}
		pSystem->set3DSettings(0.0f, 100.0f, 1.0f);
		return pSystem;
	}();
	return s_pSystem;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uiSize)
{
	fmodcore::System* pSystem = SharedSystem();
	fmodcore::CreateSoundExInfo info;
	info.length = static_cast<unsigned int>(uiSize);
	std::vector<char> bytes(pData, pData + uiSize); // exact-size copy, so over-reads are caught
	// data() of an empty vector may be null, so empty input passes this byte's address with a
	// length of 0.
	static const char kEmpty = 0;
	fmodcore::Sound* pSound = nullptr;
	// The input size picks the mode, so both get exercised: 5 bytes load as a 3D sound, 4 bytes do
	// not.
	const fmodcore::Mode uiMode = fmodcore::MODE_OPENMEMORY | fmodcore::MODE_CREATESAMPLE | fmodcore::MODE_LOOP_NORMAL |
		(uiSize % 2 ? fmodcore::MODE_3D : 0u);
	if (pSystem->createSound(bytes.empty() ? &kEmpty : bytes.data(), uiMode, &info, &pSound) != fmodcore::OK)
		return 0;

	unsigned int uiLength = 0;
	pSound->getLength(&uiLength, fmodcore::TIMEUNIT_PCM);
	fmodcore::Channel* pChannel = nullptr;
	if (pSystem->playSound(pSound, nullptr, false, &pChannel) == fmodcore::OK)
	{
		// The guard keeps uiLength - 1 from wrapping at 0 and the start below the end: a length of
		// 3 loops from 1 to 2.
		if (uiLength > 2)
			pChannel->setLoopPoints(uiLength / 3, fmodcore::TIMEUNIT_PCM, uiLength - 1, fmodcore::TIMEUNIT_PCM);
		pChannel->setLoopCount(3);
		pChannel->setVolume(10.0f);
		const fmodcore::Vector position{150.0f, 0.0f, 20.0f};
		pChannel->set3DAttributes(&position, nullptr);
		// Two interleaved channels of 2048 frames, matching the count passed to renderSamples.
		float stereo[2 * 2048];
		pSystem->renderSamples(stereo, 2048);
	}
	// The system outlives this input, so the sound must be released here or memory would grow with
	// each run.
	pSound->release();
	return 0;
}
