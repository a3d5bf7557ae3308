#pragma once
#include <string>
#include <unordered_map>

class Application;
class VoxModel;
class FMODSoundReference;
class TextureReference;

template <typename T>
using ResourceCache = std::unordered_map<std::string, T*>;

class ResourceManager
{
public:
	explicit ResourceManager(Application* pApplication) : m_pApplication(pApplication) {}

	// Placeholder: deletes nothing yet (no resource kind exists).
	template <typename T>
	void ClearCache(ResourceCache<T>& cache)
	{
		cache.clear();
	}

	Application* m_pApplication = nullptr;
	ResourceCache<VoxModel> m_VoxModels;
	ResourceCache<FMODSoundReference> m_Sounds;
	ResourceCache<TextureReference> m_Textures;
};
