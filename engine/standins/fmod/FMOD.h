#pragma once
// fmodcore: the engine's sound library. A small FMOD-Core-shaped API (system, sounds, channels, 3D listener)
// implemented over OpenAL Soft, with Ogg Vorbis decoding by stb_vorbis.
//
// Contract:
// - Every call returns a Result; OK on success. Out-parameters are written only on OK unless a call says otherwise.
// - System_Create makes a System; System::release destroys it (every channel stops, every live Sound is detached
//   and stays valid until its own release). Calls may come from any thread: each System has one lock, and
//   createSound reads and decodes outside it, so worker threads can load sounds while the main thread mixes.
//   Releasing a System must not race with other calls on it or its sounds.
// - Output: AUTODETECT opens the default OpenAL device and, when there is none, falls back to NOSOUND, so a
//   machine without sound still loads sounds and plays channels silently, in real time. LOOPBACK_NRT renders
//   through OpenAL Soft's loopback device only when System::renderSamples asks (tests, offline renders).
// - All mixing happens on the calling thread: in System::update (real-time outputs, which keep about 100 ms
//   queued on the device) or in System::renderSamples (LOOPBACK_NRT). Channels end, and their handles go stale,
//   only there.
// - Sounds are decoded whole into memory (16-bit PCM, mono or stereo; more channels are mixed down to stereo).
//   Input files are untrusted: a missing file gives ERR_FILE_NOTFOUND, a malformed one ERR_FORMAT, one too long
//   or too large ERR_MEMORY; nothing crashes or allocates without bound.
// - Channels: `maxChannels` slots (512 in the engine). A Channel* is a handle: once its sound has ended, it was
//   stopped, or its slot was stolen for a newer play (when every slot is busy the oldest play is stolen), every
//   call on it returns ERR_INVALID_HANDLE and does nothing. A handle never dangles while its System lives.
// - Looping: a sound created MODE_LOOP_NORMAL gives channels a loop count of -1 (loop without end) over the whole
//   sound; setLoopCount(0) plays once, n repeats n more times. Loop points are per channel, in PCM samples,
//   start < end < length, and the end sample is inclusive (it is played before jumping back to the start).
// - Volumes are linear gains from 0 up (10 is ten times louder); the final mix is clipped to [-1, 1].
// - 3D: left-handed (forward +z, up +y, right = up x forward). Inverse roll-off, clamped between a minimum
//   distance of 1 and a maximum of 10000 metres, scaled by the distance factor (units per metre):
//   gain = min / (min + rolloff * (clamp(d, min, max) - min)). Panning by the side component of the direction.
//   Doppler is kept but not applied (the engine runs with doppler scale 0).
#include <cstdint>

namespace fmodcore
{
enum Result : int
{
	OK = 0,
	ERR_INVALID_HANDLE,  // null, stale or foreign handle
	ERR_INVALID_PARAM,   // out-of-range or non-finite argument
	ERR_FILE_NOTFOUND,   // the file could not be opened
	ERR_FILE_BAD,        // the file could not be read
	ERR_FORMAT,          // not a playable Ogg Vorbis stream
	ERR_MEMORY,          // the sound is larger than the decoder allows
	ERR_UNINITIALIZED,   // System::init has not run
	ERR_INITIALIZED,     // the call is only allowed before System::init
	ERR_OUTPUT_INIT,     // the requested output could not be opened
	ERR_UNSUPPORTED,     // the call does not apply to this output
};

// A short English description of a result, for log lines.
const char* ErrorString(Result eResult);

using Mode = unsigned int;
constexpr Mode MODE_DEFAULT = 0x0;
constexpr Mode MODE_LOOP_OFF = 0x1;
constexpr Mode MODE_LOOP_NORMAL = 0x2;
constexpr Mode MODE_2D = 0x8;
constexpr Mode MODE_3D = 0x10;
constexpr Mode MODE_CREATESAMPLE = 0x100;
constexpr Mode MODE_OPENMEMORY = 0x800; // createSound's name is a pointer to the file's bytes (exinfo->length)

using TimeUnit = unsigned int;
constexpr TimeUnit TIMEUNIT_MS = 0x1;
constexpr TimeUnit TIMEUNIT_PCM = 0x2;

using InitFlags = unsigned int;
constexpr InitFlags INIT_NORMAL = 0x0;

enum OutputType : int
{
	OUTPUTTYPE_AUTODETECT = 0,
	OUTPUTTYPE_NOSOUND,      // no device; channels advance in real time on update
	OUTPUTTYPE_LOOPBACK_NRT, // OpenAL Soft loopback device, advanced only by renderSamples
	OUTPUTTYPE_OPENAL,       // what AUTODETECT reports when it found a device
};

// Engine world units; the distance factor says how many make one metre.
struct Vector
{
	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;
};

struct CreateSoundExInfo
{
	unsigned int length = 0; // byte count of the memory image for MODE_OPENMEMORY
};

class System;
class Sound;
class Channel;
class ChannelGroup; // not implemented: pass null

Result System_Create(System** ppSystem);

class System
{
public:
	Result release();

	// Before init: choose the output (AUTODETECT by default).
	Result setOutput(OutputType eOutput);
	// The output in use; after init AUTODETECT is resolved to OPENAL or NOSOUND.
	Result getOutput(OutputType* pOutput);
	Result init(int iMaxChannels, InitFlags uiFlags, void* pExtraDriverData);
	Result update();

	Result set3DSettings(float fDopplerScale, float fDistanceFactor, float fRolloffScale);
	Result get3DSettings(float* pDopplerScale, float* pDistanceFactor, float* pRolloffScale);
	// Only listener 0 exists. Null vectors leave that attribute as it is.
	Result set3DListenerAttributes(int iListener, const Vector* pPosition, const Vector* pVelocity,
		const Vector* pForward, const Vector* pUp);

	// Loads and decodes a whole Ogg Vorbis file (or memory image with MODE_OPENMEMORY).
	Result createSound(const char* pNameOrData, Mode uiMode, CreateSoundExInfo* pExInfo, Sound** ppSound);
	// Starts a sound on a free channel slot (stealing the oldest when none is free); the group must be null.
	Result playSound(Sound* pSound, ChannelGroup* pGroup, bool bPaused, Channel** ppChannel);

	Result getChannelsPlaying(int* pChannels);
	// Mix rate of the output, in frames per second.
	Result getSoftwareFormat(int* pSampleRate);
	// LOOPBACK_NRT only: mixes the next `uiFrames` frames and renders them through OpenAL into `pStereo`
	// (interleaved left/right floats, 2 x uiFrames values).
	Result renderSamples(float* pStereo, unsigned int uiFrames);

	struct Impl; // the library's inside

private:
	friend Result System_Create(System**);
	friend class Sound;
	System();
	~System();
	Impl* m_pImpl;
};

class Sound
{
public:
	// Stops every channel playing the sound and frees it.
	Result release();
	Result getLength(unsigned int* pLength, TimeUnit uiUnit);
	Result getMode(Mode* pMode);
	// Decoded format: frames per second and channel count (1 or 2).
	Result getFormat(int* pSampleRate, int* pChannels);

	struct Data; // the library's inside
	Data* GetData() const { return m_pData; }

private:
	friend class System;
	Sound() = default;
	~Sound() = default;
	Data* m_pData = nullptr;
	System* m_pSystem = nullptr;
};

// Handle to one play of a sound. The pointer is never dereferenced by callers; its value names a channel slot
// and the play's generation.
class Channel
{
public:
	Result stop();
	Result setPaused(bool bPaused);
	Result getPaused(bool* pPaused);
	// A stale handle writes false and returns ERR_INVALID_HANDLE.
	Result isPlaying(bool* pPlaying);
	Result setVolume(float fVolume);
	Result getVolume(float* pVolume);
	// MODE_2D / MODE_3D switch positioning; MODE_LOOP_OFF / MODE_LOOP_NORMAL switch looping.
	Result setMode(Mode uiMode);
	Result getMode(Mode* pMode);
	Result set3DAttributes(const Vector* pPosition, const Vector* pVelocity);
	Result get3DAttributes(Vector* pPosition, Vector* pVelocity);
	Result setPosition(unsigned int uiPosition, TimeUnit uiUnit);
	Result getPosition(unsigned int* pPosition, TimeUnit uiUnit);
	Result setLoopPoints(unsigned int uiStart, TimeUnit uiStartUnit, unsigned int uiEnd, TimeUnit uiEndUnit);
	Result getLoopPoints(unsigned int* pStart, TimeUnit uiStartUnit, unsigned int* pEnd, TimeUnit uiEndUnit);
	Result setLoopCount(int iLoopCount);
	Result getLoopCount(int* pLoopCount);
	Result getCurrentSound(Sound** ppSound);

private:
	friend class System;
	Channel() = default;
};
} // namespace fmodcore
