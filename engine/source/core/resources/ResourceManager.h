#pragma once
// ResourceManager: three reference-counted caches keyed by path (voxel models, sounds, textures).
//
// Contract:
// - Get* returns the cached resource for a path with one more reference, or creates, caches and loads it (count 1).
//   A resource that is not loaded is loaded again on every Get*; a failed load logs a "ResourceManager" warning
//   and the unloaded resource is still returned.
// - A holder gives a reference back with ReferenceObject::GiveBack; at count 0 the resource is deleted and
//   dropped from its cache. Releasing a resource that is no longer cached does nothing.
// - Paths are compared byte for byte: case and slash direction make different resources.
// - The caches are guarded by one lock, so a world opened on a job thread may acquire and release resources.
//   Loading itself uses the file system, audio and render contexts of the caller's thread.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class Application;
class AudioContext;
class FileSystem;
class FMODSoundReference;
class ReferenceObject;
class RenderContext;
class TextureReference;
class VoxModel;

// 64-bit FNV-1a over the path's bytes.
struct ResourcePathHash
{
	size_t operator()(const std::string& sPath) const noexcept
	{
		uint64_t uiHash = 0xcbf29ce484222325ull;
		for (unsigned char c : sPath)
		{
			uiHash ^= c;
			uiHash *= 0x100000001b3ull;
		}
		return static_cast<size_t>(uiHash);
	}
};

template <typename T>
using ResourceCache = std::unordered_map<std::string, T*, ResourcePathHash>;

class ResourceManager
{
public:
	explicit ResourceManager(Application* pApplication) : m_pApplication(pApplication) {}
	~ResourceManager();

	ResourceManager(const ResourceManager&) = delete;
	ResourceManager& operator=(const ResourceManager&) = delete;

	VoxModel* GetVoxModel(const std::string& sPath);
	FMODSoundReference* GetSound(const std::string& sPath);
	TextureReference* GetTexture(const std::string& sPath);

	// Cache lookup without loading: a hit adds a reference, a miss creates an unloaded resource (count 1).
	template <typename T>
	T* Acquire(ResourceCache<T>& cache, const std::string& sPath);

	// Deletes every resource of the cache, whatever its count, and empties it.
	template <typename T>
	void ClearCache(ResourceCache<T>& cache);

	void LogLoadFailure(const std::string& sKind, const std::string& sPath);

	Application* m_pApplication = nullptr;
	ResourceCache<VoxModel> m_VoxModels;
	ResourceCache<FMODSoundReference> m_Sounds;
	ResourceCache<TextureReference> m_Textures;

private:
	template <typename T>
	void OnResourceReleased(ResourceCache<T>& cache, ReferenceObject* pResource);

	FileSystem* GetFileSystem() const;
	RenderContext* GetRenderContext() const;
	AudioContext* GetAudioContext() const;

	std::recursive_mutex m_Mutex;
};
