/*
 * Runs a System from creation to release: it opens the output, loads sounds, starts plays on a
 * fixed set of channel slots and drives the mixing. init builds the slots; playSound fills one and
 * hands out a Channel pointer whose address encodes generation and slot. ResolveChannel turns that
 * pointer back into a locked slot, or finds it stale. Each Impl's Lock guards that System's state,
 * while g_SystemsLock guards the list of Systems. Code that holds both takes the list lock first.
 */
#include "fmod/SystemImpl.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fmodcore
{
namespace
{
// Every living System, so that a channel handle can be traced to its owner (or found stale).
std::mutex g_SystemsLock;
// init adds an entry and release removes it, so a System not yet initialised is not listed.
std::vector<System::Impl*> g_Systems;

bool IsFinite(const Vector& v)
{
	return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Result ReadFile(const char* pPath, std::vector<uint8_t>& bytes)
{
	// Only regular files: a directory cannot be read, and opening a pipe could block for good.
	std::error_code error;
	const std::filesystem::file_status status = std::filesystem::status(pPath, error);
	if (error || !std::filesystem::exists(status))
		return ERR_FILE_NOTFOUND;
	if (!std::filesystem::is_regular_file(status))
		return ERR_FILE_BAD;
	// Opening at the end makes tellg give the file size.
	std::ifstream file(pPath, std::ios::binary | std::ios::ate);
	if (!file)
		return ERR_FILE_NOTFOUND;
	const std::streamoff size = file.tellg();
	if (size < 0)
		return ERR_FILE_BAD;
	// The size is checked before the buffer grows, so an oversized file costs no allocation.
	if (static_cast<uint64_t>(size) > detail::kMaxSoundFileBytes)
		return ERR_MEMORY;
	bytes.resize(static_cast<size_t>(size));
	file.seekg(0);
	// An empty file succeeds with no bytes; DecodeOgg then answers ERR_FORMAT.
	if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size))
		return ERR_FILE_BAD;
	return OK;
}
} // namespace

const char* ErrorString(Result eResult)
{
	switch (eResult)
	{
	case OK: return "No errors.";
	case ERR_INVALID_HANDLE: return "An invalid object handle was used.";
	case ERR_INVALID_PARAM: return "An invalid parameter was passed to this function.";
	case ERR_FILE_NOTFOUND: return "File not found.";
	case ERR_FILE_BAD: return "Error loading file.";
	case ERR_FORMAT: return "Unsupported file or audio format.";
	case ERR_MEMORY: return "Not enough memory or resources.";
	case ERR_UNINITIALIZED: return "This command failed because System::init was not called.";
	case ERR_INITIALIZED: return "Cannot call this command after System::init.";
	case ERR_OUTPUT_INIT: return "Error initializing output device.";
	case ERR_UNSUPPORTED: return "A command issued was not supported by this object.";
	}
	return "Unknown error.";
}

// The caller owns the new System and ends it with release, which deletes the object.
Result System_Create(System** ppSystem)
{
	if (!ppSystem)
		return ERR_INVALID_PARAM;
	*ppSystem = new System();
	return OK;
}

System::System() : m_pImpl(new Impl())
{
	m_pImpl->pOwner = this;
}

System::~System()
{
	delete m_pImpl;
}

Result System::release()
{
	{
		// Leaving the list first means that no new channel lookup can reach this System. The list
		// lock is dropped before the System's own lock is taken.
		std::lock_guard<std::mutex> lock(g_SystemsLock);
		g_Systems.erase(std::remove(g_Systems.begin(), g_Systems.end(), m_pImpl), g_Systems.end());
	}
	// Waits for a channel call that still holds this lock through its ResolvedChannel.
	std::unique_lock<std::mutex> lock(m_pImpl->Lock);
	m_pImpl->StopAll();
	// Sounds outlive the System until their own release; they just stop belonging to it.
	for (Sound* pSound : m_pImpl->LiveSounds)
		pSound->m_pSystem = nullptr;
	m_pImpl->LiveSounds.clear();
	m_pImpl->Output.Close();
	// The mutex lives in the Impl that the destructor deletes, so it must be unlocked before that.
	lock.unlock();
	delete this;
	return OK;
}

Result System::setOutput(OutputType eOutput)
{
	std::lock_guard<std::mutex> lock(m_pImpl->Lock);
	if (m_pImpl->bInitialized)
		return ERR_INITIALIZED;
	if (eOutput != OUTPUTTYPE_AUTODETECT && eOutput != OUTPUTTYPE_NOSOUND && eOutput != OUTPUTTYPE_LOOPBACK_NRT &&
		eOutput != OUTPUTTYPE_OPENAL)
		return ERR_INVALID_PARAM;
	// The request is kept apart from eOutput, which init overwrites with what was really opened.
	// AUTODETECT, for example, ends up as OPENAL or NOSOUND.
	m_pImpl->eRequestedOutput = eOutput;
	m_pImpl->eOutput = eOutput;
	return OK;
}

Result System::getOutput(OutputType* pOutput)
{
	std::lock_guard<std::mutex> lock(m_pImpl->Lock);
	if (!pOutput)
		return ERR_INVALID_PARAM;
	*pOutput = m_pImpl->eOutput;
	return OK;
}

Result System::init(int iMaxChannels, InitFlags, void*)
{
	Impl& impl = *m_pImpl;
	std::unique_lock<std::mutex> lock(impl.Lock);
	if (impl.bInitialized)
		return ERR_INITIALIZED;
	if (iMaxChannels < 1 || iMaxChannels > 4096)
		return ERR_INVALID_PARAM;

	// A failed open returns before bInitialized is set, so setOutput and init can be called again.
	switch (impl.eRequestedOutput)
	{
	case OUTPUTTYPE_LOOPBACK_NRT:
		if (!impl.Output.OpenLoopback(detail::kMixRate))
			return ERR_OUTPUT_INIT;
		impl.eOutput = OUTPUTTYPE_LOOPBACK_NRT;
		break;
	case OUTPUTTYPE_OPENAL:
		if (!impl.Output.OpenDevice(detail::kMixRate))
			return ERR_OUTPUT_INIT;
		impl.eOutput = OUTPUTTYPE_OPENAL;
		break;
	case OUTPUTTYPE_AUTODETECT:
		// No device is no error: the game still runs, silently.
		impl.eOutput = impl.Output.OpenDevice(detail::kMixRate) ? OUTPUTTYPE_OPENAL : OUTPUTTYPE_NOSOUND;
		break;
	case OUTPUTTYPE_NOSOUND:
		impl.eOutput = OUTPUTTYPE_NOSOUND;
		break;
	}

	const uint32_t uiSlots = static_cast<uint32_t>(iMaxChannels);
	impl.Slots.assign(uiSlots, detail::ChannelSlot{});
	impl.FreeSlots.clear();
	// Slots are queued in order, so the first plays take 0, 1, 2 and so on.
	for (uint32_t i = 0; i < uiSlots; ++i)
		impl.FreeSlots.push_back(i);
	// The handle space is shared out evenly: the more slots there are, the fewer plays it takes
	// before a slot's handles repeat.
	impl.uiGenerations = static_cast<uint32_t>(detail::kHandleSpace / uiSlots);
	// One-byte objects that are never written: handles point at real memory, and their address says
	// (generation, slot).
	impl.pHandles.reset(new Channel[static_cast<size_t>(impl.uiGenerations) * uiSlots]);
	impl.MixBuffer.assign(detail::kMixBlockFrames * 2, 0.0f);
	// The clock starts here, so the first update counts only the time since init.
	impl.LastUpdate = std::chrono::steady_clock::now();
	impl.bInitialized = true;
	// ResolveChannel takes the list lock and then a System's lock. Holding this one while taking
	// the list lock would reverse that order and could deadlock.
	lock.unlock();
	{
		std::lock_guard<std::mutex> systems(g_SystemsLock);
		g_Systems.push_back(m_pImpl);
	}
	return OK;
}

Result System::update()
{
	std::lock_guard<std::mutex> lock(m_pImpl->Lock);
	Impl& impl = *m_pImpl;
	if (!impl.bInitialized)
		return ERR_UNINITIALIZED;
	const auto now = std::chrono::steady_clock::now();
	const double dSeconds = std::chrono::duration<double>(now - impl.LastUpdate).count();
	impl.LastUpdate = now;

	// A loopback System mixes nothing here; its channels advance only through renderSamples.
	if (impl.eOutput == OUTPUTTYPE_OPENAL)
	{
		// Keep the device fed about 100 ms ahead, so a slow frame does not starve it.
		impl.Output.Reclaim();
		// Each pass adds one block to the queued count, so the lead is overshot by less than a
		// block.
		while (impl.Output.QueuedFrames() < detail::kDeviceLeadFrames)
			impl.MixAndQueue(detail::kMixBlockFrames);
		impl.Output.EnsurePlaying();
	}
	else if (impl.eOutput == OUTPUTTYPE_NOSOUND)
	{
		// No device: advance the channels by the time that passed (at most a second per update).
		impl.dPendingFrames += std::min(dSeconds, 1.0) * detail::kMixRate;
		// Only whole frames are mixed and the fraction waits for the next update: 2.5 pending
		// frames mix 2 and keep 0.5, so short updates lose no time.
		while (impl.dPendingFrames >= 1.0)
		{
			const unsigned uiFrames =
				static_cast<unsigned>(std::min<double>(impl.dPendingFrames, detail::kMixBlockFrames));
			detail::MixBlock(impl, impl.MixBuffer.data(), uiFrames);
			impl.dPendingFrames -= uiFrames;
		}
	}
	return OK;
}

Result System::renderSamples(float* pStereo, unsigned int uiFrames)
{
	std::lock_guard<std::mutex> lock(m_pImpl->Lock);
	Impl& impl = *m_pImpl;
	if (!impl.bInitialized)
		return ERR_UNINITIALIZED;
	if (impl.eOutput != OUTPUTTYPE_LOOPBACK_NRT)
		return ERR_UNSUPPORTED;
	if (!pStereo && uiFrames > 0)
		return ERR_INVALID_PARAM;
	while (uiFrames > 0)
	{
		// MixBuffer holds one block, so longer requests are split. Each pass queues and renders
		// the same number of frames, which keeps the source's queue in step with the output.
		const unsigned uiChunk = std::min(uiFrames, detail::kMixBlockFrames);
		impl.Output.Reclaim();
		impl.MixAndQueue(uiChunk);
		impl.Output.EnsurePlaying();
		impl.Output.Render(pStereo, uiChunk);
		pStereo += static_cast<size_t>(uiChunk) * 2;
		uiFrames -= uiChunk;
	}
	return OK;
}

Result System::set3DSettings(float fDopplerScale, float fDistanceFactor, float fRolloffScale)
{
	std::lock_guard<std::mutex> lock(m_pImpl->Lock);
	// All three values are checked before one is stored, so a refused call changes nothing. Zero
	// is allowed for Doppler and rolloff but not for the distance factor.
	if (!std::isfinite(fDopplerScale) || !std::isfinite(fDistanceFactor) || !std::isfinite(fRolloffScale) ||
		fDopplerScale < 0.0f || fDistanceFactor <= 0.0f || fRolloffScale < 0.0f)
		return ERR_INVALID_PARAM;
	m_pImpl->fDopplerScale = fDopplerScale;
	m_pImpl->fDistanceFactor = fDistanceFactor;
	m_pImpl->fRolloffScale = fRolloffScale;
	return OK;
}

Result System::get3DSettings(float* pDopplerScale, float* pDistanceFactor, float* pRolloffScale)
{
	std::lock_guard<std::mutex> lock(m_pImpl->Lock);
	if (pDopplerScale)
		*pDopplerScale = m_pImpl->fDopplerScale;
	if (pDistanceFactor)
		*pDistanceFactor = m_pImpl->fDistanceFactor;
	if (pRolloffScale)
		*pRolloffScale = m_pImpl->fRolloffScale;
	return OK;
}

Result System::set3DListenerAttributes(
	int iListener, const Vector* pPosition, const Vector* pVelocity, const Vector* pForward, const Vector* pUp)
{
	if (iListener != 0)
		return ERR_INVALID_PARAM;
	// Every vector given is checked before the listener changes. A null one leaves its old value
	// in place.
	for (const Vector* pVector : {pPosition, pVelocity, pForward, pUp})
		if (pVector && !IsFinite(*pVector))
			return ERR_INVALID_PARAM;
	std::lock_guard<std::mutex> lock(m_pImpl->Lock);
	detail::Listener& listener = m_pImpl->Listener;
	if (pPosition)
		listener.vPosition = *pPosition;
	if (pVelocity)
		listener.vVelocity = *pVelocity;
	if (pForward)
		listener.vForward = *pForward;
	if (pUp)
		listener.vUp = *pUp;
	return OK;
}

Result System::createSound(const char* pNameOrData, Mode uiMode, CreateSoundExInfo* pExInfo, Sound** ppSound)
{
	{
		// The lock covers only this check, so other calls are not held up while a file is read and
		// decoded.
		std::lock_guard<std::mutex> lock(m_pImpl->Lock);
		if (!m_pImpl->bInitialized)
			return ERR_UNINITIALIZED;
	}
	if (!pNameOrData || !ppSound)
		return ERR_INVALID_PARAM;

	std::vector<uint8_t> fileBytes;
	const uint8_t* pBytes = nullptr;
	size_t uiSize = 0;
	if (uiMode & MODE_OPENMEMORY)
	{
		if (!pExInfo)
			return ERR_INVALID_PARAM;
		pBytes = reinterpret_cast<const uint8_t*>(pNameOrData);
		// A memory image carries no size of its own, so the caller's length is the bound for
		// decoding.
		uiSize = pExInfo->length;
	}
	else
	{
		const Result eRead = ReadFile(pNameOrData, fileBytes);
		if (eRead != OK)
			return eRead;
		pBytes = fileBytes.data();
		uiSize = fileBytes.size();
	}

	// The unique_ptr frees the data if decoding fails. On success ownership passes to the Sound,
	// whose release deletes it.
	auto pData = std::make_unique<Sound::Data>();
	const Result eDecoded = detail::DecodeOgg(pBytes, uiSize, detail::kMaxDecodedSamples, pData->Pcm);
	if (eDecoded != OK)
		return eDecoded;
	// Only the playback bits are kept; MODE_OPENMEMORY means nothing once the samples are decoded.
	pData->uiMode = uiMode & (MODE_LOOP_OFF | MODE_LOOP_NORMAL | MODE_2D | MODE_3D | MODE_CREATESAMPLE);

	// Reading and decoding ran unlocked; only the registration needs the System.
	Sound* pSound = new Sound();
	pSound->m_pData = pData.release();
	pSound->m_pSystem = this;
	std::lock_guard<std::mutex> lock(m_pImpl->Lock);
	m_pImpl->LiveSounds.insert(pSound);
	*ppSound = pSound;
	return OK;
}

Result System::playSound(Sound* pSound, ChannelGroup* pGroup, bool bPaused, Channel** ppChannel)
{
	std::lock_guard<std::mutex> lock(m_pImpl->Lock);
	Impl& impl = *m_pImpl;
	if (!impl.bInitialized)
		return ERR_UNINITIALIZED;
	// A sound plays only on the System that made it, because Sound::release ends slots in that
	// System alone.
	if (!pSound || pSound->m_pSystem != this || !impl.LiveSounds.count(pSound))
		return ERR_INVALID_HANDLE;
	if (pGroup)
		return ERR_UNSUPPORTED;

	uint32_t uiSlot = 0;
	if (!impl.FreeSlots.empty())
	{
		// Slots are taken from the front and EndSlot returns them at the back, so a freed slot
		// rests as long as possible before reuse.
		uiSlot = impl.FreeSlots.front();
		impl.FreeSlots.pop_front();
	}
	else
	{
		// Every slot busy: the oldest play gives way (its handle goes stale).
		uiSlot = 0;
		for (uint32_t i = 1; i < impl.Slots.size(); ++i)
			if (impl.Slots[i].uiStartSerial < impl.Slots[uiSlot].uiStartSerial)
				uiSlot = i;
		// EndSlot is not used here: it would put the slot on the free list although it is about to
		// play again.
		impl.Slots[uiSlot].bActive = false;
	}

	detail::ChannelSlot& slot = impl.Slots[uiSlot];
	const Sound::Data& data = *pSound->m_pData;
	// Read before the slot is reset below. Moving on by one makes the slot's earlier handles
	// stale; after the last generation it wraps to 0.
	const uint32_t uiGeneration = (slot.uiGeneration + 1) % impl.uiGenerations;
	slot = detail::ChannelSlot{};
	slot.uiGeneration = uiGeneration;
	slot.pSound = pSound;
	slot.bActive = true;
	slot.bPaused = bPaused;
	slot.uiStartSerial = ++impl.uiSerial;
	// Reduces the sound's bits to one choice of each kind: 3D wins over 2D and looping over not
	// looping. With none set, the play is 2D without a loop.
	slot.uiMode = ((data.uiMode & MODE_3D) ? MODE_3D : MODE_2D) |
		((data.uiMode & MODE_LOOP_NORMAL) ? MODE_LOOP_NORMAL : MODE_LOOP_OFF);
	slot.uiLoopStart = 0;
	// The loop end is the last frame itself, so 48000 frames give 47999. Frames() is at least 1
	// here, since DecodeOgg refuses a stream without audio.
	slot.uiLoopEnd = static_cast<uint32_t>(std::min<size_t>(data.Pcm.Frames() - 1, UINT32_MAX));
	slot.iLoopCount = -1;
	if (ppChannel)
		*ppChannel = impl.HandleOf(uiSlot);
	return OK;
}

Result System::getChannelsPlaying(int* pChannels)
{
	std::lock_guard<std::mutex> lock(m_pImpl->Lock);
	if (!pChannels)
		return ERR_INVALID_PARAM;
	int iCount = 0;
	// Paused plays count too, since only bActive is tested.
	for (const detail::ChannelSlot& slot : m_pImpl->Slots)
		iCount += slot.bActive ? 1 : 0;
	*pChannels = iCount;
	return OK;
}

Result System::getSoftwareFormat(int* pSampleRate)
{
	if (!pSampleRate)
		return ERR_INVALID_PARAM;
	*pSampleRate = detail::kMixRate;
	return OK;
}

Channel* System::Impl::HandleOf(uint32_t uiSlot) const
{
	// With 64 slots, generation 3 of slot 5 is element 3 * 64 + 5 = 197.
	return &pHandles[static_cast<size_t>(Slots[uiSlot].uiGeneration) * Slots.size() + uiSlot];
}

// Undoes HandleOf by comparing addresses as integers. The pointer is never read through, so one
// from another System can be tested as well.
detail::ChannelSlot* System::Impl::Resolve(const Channel* pChannel)
{
	if (!pChannel || !pHandles)
		return nullptr;
	const uintptr_t uiBase = reinterpret_cast<uintptr_t>(pHandles.get());
	const uintptr_t uiAddress = reinterpret_cast<uintptr_t>(pChannel);
	const size_t uiCount = static_cast<size_t>(uiGenerations) * Slots.size();
	if (uiAddress < uiBase || uiAddress - uiBase >= uiCount)
		return nullptr;
	// Handles are one byte each, so the distance in bytes is the index. With 64 slots, 197 gives
	// slot 197 % 64 = 5 and generation 197 / 64 = 3.
	const size_t uiIndex = uiAddress - uiBase;
	detail::ChannelSlot& slot = Slots[uiIndex % Slots.size()];
	// The slot has ended, or a later play has taken it over.
	if (!slot.bActive || slot.uiGeneration != uiIndex / Slots.size())
		return nullptr;
	return &slot;
}

void System::Impl::EndSlot(uint32_t uiSlot)
{
	detail::ChannelSlot& slot = Slots[uiSlot];
	// Ending a slot twice would list it as free twice, and two plays could then share it.
	if (!slot.bActive)
		return;
	slot.bActive = false;
	slot.pSound = nullptr;
	// The generation stays as it is, so that the next play can count on from it.
	FreeSlots.push_back(uiSlot);
}

void System::Impl::StopAll()
{
	for (uint32_t i = 0; i < Slots.size(); ++i)
		EndSlot(i);
}

void System::Impl::MixAndQueue(unsigned uiFrames)
{
	// uiFrames must not exceed kMixBlockFrames, the size MixBuffer was given in init.
	detail::MixBlock(*this, MixBuffer.data(), uiFrames);
	Output.Queue(MixBuffer.data(), uiFrames);
}

namespace detail
{
// Finds the System and slot behind a handle. The result is empty for a null, stale or unknown one.
ResolvedChannel ResolveChannel(const Channel* pChannel)
{
	ResolvedChannel resolved;
	if (!pChannel)
		return resolved;
	// Lock order: the System list, then one System.
	std::lock_guard<std::mutex> systems(g_SystemsLock);
	for (System::Impl* pImpl : g_Systems)
	{
		// A System that does not know the handle is unlocked again before the next one is tried.
		std::unique_lock<std::mutex> lock(pImpl->Lock);
		if (ChannelSlot* pSlot = pImpl->Resolve(pChannel))
		{
			resolved.pSystem = pImpl;
			resolved.pSlot = pSlot;
			// The lock travels with the result, so the slot cannot end or be reused while the
			// caller holds it.
			resolved.Lock = std::move(lock);
			return resolved;
		}
	}
	return resolved;
}
} // namespace detail
} // namespace fmodcore
