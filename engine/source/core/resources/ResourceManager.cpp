/*
 * Hands out shared textures, models and sounds, with one cache per kind keyed by path. A getter
 * finds or creates the entry through Acquire, sets the contexts the resource needs, then loads it
 * if it is not loaded yet. Holders give references back through m_OnRelease, which leads to
 * OnResourceReleased and, at a count of zero, to deletion. One recursive mutex guards all three
 * caches.
 */
#include "core/resources/ResourceManager.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/platform/audio/AudioContext.h"
#include "core/resources/SoundReference.h"
#include "core/resources/TextureReference.h"
#include "core/resources/VoxModel.h"

#include <utility>

ResourceManager::~ResourceManager()
{
	// Models hold references to sounds, so they go before the sound cache.
	ClearCache(m_Textures);
	ClearCache(m_VoxModels);
	ClearCache(m_Sounds);
}

template <typename T>
T* ResourceManager::Acquire(ResourceCache<T>& cache, const std::string& sPath)
{
	// The getters already hold this mutex when they call here, so it has to be recursive.
	std::lock_guard<std::recursive_mutex> lock(m_Mutex);
	auto it = cache.find(sPath);
	if (it != cache.end())
	{
		// A new resource starts with a count of 1 for its first caller, so only a cache hit adds a
		// reference.
		it->second->AddRef();
		return it->second;
	}
	T* pResource = new T(sPath);
	// The callback keeps a reference to the cache it was made from, which is how a release finds
	// the right map again.
	pResource->m_OnRelease.Subscribe(&cache, [this, &cache](ReferenceObject* pReleased) {
		OnResourceReleased(cache, pReleased);
	});
	cache.emplace(sPath, pResource);
	return pResource;
}

template <typename T>
void ResourceManager::OnResourceReleased(ResourceCache<T>& cache, ReferenceObject* pResource)
{
	std::lock_guard<std::recursive_mutex> lock(m_Mutex);
	if (!pResource)
		return;
	auto it = cache.find(pResource->m_sPath);
	// A resource not in the cache is ignored. This covers releases during ClearCache, whose map is
	// already empty, so nothing is deleted twice.
	if (it == cache.end() || it->second != pResource)
		return;
	pResource->Release();
	// After two Gets the count is 2: the first release leaves 1 and keeps the entry, the second
	// reaches 0. The entry is erased before the delete, so no lookup can find a dying resource.
	if (pResource->m_iRefCount <= 0)
	{
		cache.erase(it);
		delete static_cast<T*>(pResource);
	}
}

template <typename T>
void ResourceManager::ClearCache(ResourceCache<T>& cache)
{
	std::lock_guard<std::recursive_mutex> lock(m_Mutex);
	// Deleting a resource may release others (a model's frame sounds), so the cache is emptied first.
	ResourceCache<T> resources;
	resources.swap(cache);
	for (auto& entry : resources)
		delete entry.second;
}

VoxModel* ResourceManager::GetVoxModel(const std::string& sPath)
{
	// Held through the load, so a second thread asking for the same path waits instead of loading
	// it again.
	std::lock_guard<std::recursive_mutex> lock(m_Mutex);
	VoxModel* pModel = Acquire(m_VoxModels, sPath);
	// A failed load stays cached and is still returned, so callers must check m_bLoaded, not null.
	// The next request for the path tries again.
	if (!pModel->m_bLoaded)
	{
		pModel->m_pRenderContext = GetRenderContext();
		pModel->m_pFileSystem = GetFileSystem();
		pModel->m_pResourceManager = this;
		pModel->Load(sPath);
		if (!pModel->m_bLoaded)
			LogLoadFailure("VoxModel", sPath);
	}
	return pModel;
}

FMODSoundReference* ResourceManager::GetSound(const std::string& sPath)
{
	std::lock_guard<std::recursive_mutex> lock(m_Mutex);
	FMODSoundReference* pSound = Acquire(m_Sounds, sPath);
	AudioContext* pAudio = GetAudioContext();
	// Without an audio context the sound is returned unloaded and nothing is logged; a later
	// request loads it once a context exists.
	if (!pSound->m_bLoaded && pAudio)
	{
		pSound->m_pAudioContext = pAudio;
		pSound->m_pFileSystem = GetFileSystem();
		pSound->Load(sPath);
		pSound->m_fLength = pAudio->GetLength(pSound);
		if (!pSound->m_bLoaded)
			LogLoadFailure("Sound", sPath);
	}
	return pSound;
}

TextureReference* ResourceManager::GetTexture(const std::string& sPath)
{
	std::lock_guard<std::recursive_mutex> lock(m_Mutex);
	TextureReference* pTexture = Acquire(m_Textures, sPath);
	RenderContext* pRenderContext = GetRenderContext();
	// Like sounds without an audio context: with no render context the texture stays unloaded, unlogged.
	if (!pTexture->m_bLoaded && pRenderContext)
	{
		pTexture->m_pRenderContext = pRenderContext;
		pTexture->m_pFileSystem = GetFileSystem();
		pTexture->Load(sPath);
		if (!pTexture->m_bLoaded)
			LogLoadFailure("Texture", sPath);
	}
	return pTexture;
}

void ResourceManager::LogLoadFailure(const std::string& sKind, const std::string& sPath)
{
	if (!m_pApplication)
		return;
	m_pApplication->GetLogger().Log(LL_WARNING, "ResourceManager",
		"Failed to load " + sKind + " resource! Resource doesn't exists or not readable at location: " + sPath);
}

FileSystem* ResourceManager::GetFileSystem() const
{
	// Without an application the three context getters return null, and load failures go unlogged.
	return m_pApplication ? m_pApplication->GetFileSystem() : nullptr;
}

RenderContext* ResourceManager::GetRenderContext() const
{
	return m_pApplication ? m_pApplication->GetPlatform().m_pRenderContext : nullptr;
}

AudioContext* ResourceManager::GetAudioContext() const
{
	return m_pApplication ? m_pApplication->GetPlatform().m_pAudioContext : nullptr;
}

// The template bodies exist only in this source file, so these instantiations let other files link
// against them for the three resource types.
template VoxModel* ResourceManager::Acquire<VoxModel>(ResourceCache<VoxModel>&, const std::string&);
template FMODSoundReference* ResourceManager::Acquire<FMODSoundReference>(
	ResourceCache<FMODSoundReference>&, const std::string&);
template TextureReference* ResourceManager::Acquire<TextureReference>(
	ResourceCache<TextureReference>&, const std::string&);
template void ResourceManager::ClearCache<VoxModel>(ResourceCache<VoxModel>&);
template void ResourceManager::ClearCache<FMODSoundReference>(ResourceCache<FMODSoundReference>&);
template void ResourceManager::ClearCache<TextureReference>(ResourceCache<TextureReference>&);
