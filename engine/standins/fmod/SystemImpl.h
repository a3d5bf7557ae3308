#pragma once
// Inside of the sound library: sound data, channel slots and the System's state. Not for engine code.
#include "fmod/FMOD.h"
#include "fmod/OggDecoder.h"
#include "fmod/OpenALOutput.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace fmodcore
{
struct Sound::Data
{
	detail::DecodedSound Pcm;
	Mode uiMode = MODE_DEFAULT;
};

namespace detail
{
// One play of a sound. The cursor counts source frames (fractional, for resampling).
struct ChannelSlot
{
	Sound* pSound = nullptr;
	bool bActive = false;
	bool bPaused = false;
	uint32_t uiGeneration = 0;
	uint64_t uiStartSerial = 0;
	float fVolume = 1.0f;
	Mode uiMode = MODE_DEFAULT; // MODE_2D or MODE_3D, and MODE_LOOP_OFF or MODE_LOOP_NORMAL
	Vector vPosition;
	Vector vVelocity;
	uint32_t uiLoopStart = 0;
	uint32_t uiLoopEnd = 0; // inclusive
	int iLoopCount = -1;
	double dCursor = 0.0;
};

struct Listener
{
	Vector vPosition;
	Vector vVelocity;
	Vector vForward{0.0f, 0.0f, 1.0f};
	Vector vUp{0.0f, 1.0f, 0.0f};
};

constexpr int kMixRate = 48000;
constexpr unsigned kMixBlockFrames = 1024;
constexpr unsigned kDeviceLeadFrames = kMixRate / 10; // queued ahead on a real device
constexpr size_t kMaxSoundFileBytes = size_t(256) << 20;
constexpr size_t kHandleSpace = size_t(1) << 21; // channel handles per System (slots x generations)

// Adds one block of every playing channel into pStereo (cleared first), advances the channels and ends those
// that ran out; the result is clipped to [-1, 1].
void MixBlock(System::Impl& system, float* pStereo, unsigned uiFrames);
} // namespace detail

struct System::Impl
{
	// Guards everything below: sounds may be created on worker threads while the main thread mixes.
	std::mutex Lock;
	System* pOwner = nullptr;
	bool bInitialized = false;
	OutputType eRequestedOutput = OUTPUTTYPE_AUTODETECT;
	OutputType eOutput = OUTPUTTYPE_AUTODETECT;

	std::vector<detail::ChannelSlot> Slots;
	std::deque<uint32_t> FreeSlots; // oldest freed first, so a slot's generation turns over slowly
	std::unique_ptr<Channel[]> pHandles;
	uint32_t uiGenerations = 0;
	uint64_t uiSerial = 0;

	float fDopplerScale = 1.0f;
	float fDistanceFactor = 1.0f;
	float fRolloffScale = 1.0f;
	detail::Listener Listener;

	std::unordered_set<Sound*> LiveSounds;
	detail::OpenALOutput Output;
	std::vector<float> MixBuffer;
	std::chrono::steady_clock::time_point LastUpdate;
	double dPendingFrames = 0.0;

	Channel* HandleOf(uint32_t uiSlot) const;
	// The live slot a handle names, or null when the handle is null, stale or not this System's.
	detail::ChannelSlot* Resolve(const Channel* pChannel);
	void EndSlot(uint32_t uiSlot);
	void StopAll();
	void MixAndQueue(unsigned uiFrames);
};

namespace detail
{
// The System and live slot a channel handle names, from every living System, with that System locked;
// pSlot is null when the handle is stale.
struct ResolvedChannel
{
	System::Impl* pSystem = nullptr;
	ChannelSlot* pSlot = nullptr;
	std::unique_lock<std::mutex> Lock;
};
ResolvedChannel ResolveChannel(const Channel* pChannel);
} // namespace detail
} // namespace fmodcore
