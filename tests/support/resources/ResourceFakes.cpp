/*
 * Stands in for audio and texture loading by checking a path against a set the test fills, then
 * handing out made-up handles and recording the calls. ResourceTestApp wires these fakes and the
 * memory file system into an application and collects its log.
 */
#include "resources/ResourceFakes.h"

#include "core/resources/TextureReference.h"

namespace tes::test
{
bool FakeAudioContext::CreateSound(const std::string& sPath, fmodcore::Sound** ppSound, bool b3D)
{
	// Requests for absent paths are recorded as well; those return false and leave *ppSound
	// untouched.
	m_Created.emplace_back(sPath, b3D);
	if (!m_Existing.count(sPath))
		return false;
	*ppSound = reinterpret_cast<fmodcore::Sound*>(m_uiNextSound);
	// Keeps addresses distinct: 0x1000, then 0x1010.
	m_uiNextSound += 16;
	m_Live.insert(*ppSound);
	return true;
}

float FakeAudioContext::GetLength(FMODSoundReference*)
{
	return 2.5f;
}

void FakeAudioContext::ReleaseSound(fmodcore::Sound* pSound)
{
	m_Live.erase(pSound);
	++m_iReleased;
}

bool FakeRenderContext::LoadTexture(TextureReference* pTexture)
{
	// An already loaded texture returns true without taking a new slot; a null or absent one
	// returns false.
	if (!pTexture || pTexture->m_pView || !m_Existing.count(pTexture->m_sPath))
		return pTexture && pTexture->m_pView;
	// Any non-null address serves as the view; it is never dereferenced.
	pTexture->m_pView = reinterpret_cast<DXView*>(pTexture);
	pTexture->m_uiSlot = m_uiNextSlot++;
	pTexture->m_pGpuHandle = new uint64_t(0x10000 + pTexture->m_uiSlot);
	pTexture->m_uiWidth = 64;
	pTexture->m_uiHeight = 32;
	return true;
}

void FakeRenderContext::UnloadTexture(TextureReference* pTexture)
{
	++m_iUnloaded;
	pTexture->m_pView = nullptr;
}

ResourceTestApp::ResourceTestApp() : m_Files(this)
{
	// Set before any load, so that the application reads from memory.
	m_pFileSystem = &m_Files;
	m_Logger.m_OnMessageLogged.Subscribe(this, [this](LogMessage& message, int) { m_Log.push_back(message); });
}

ResourceTestApp::~ResourceTestApp()
{
	// The caches go while the fakes they point at still exist.
	m_ResourceManager.ClearCache(m_ResourceManager.m_VoxModels);
	m_ResourceManager.ClearCache(m_ResourceManager.m_Textures);
	m_ResourceManager.ClearCache(m_ResourceManager.m_Sounds);
	// Members die before the Application base, so the base destructor must not find a pointer to
	// m_Files.
	m_pFileSystem = nullptr;
}

std::vector<std::string> ResourceTestApp::Warnings(const std::string& sCategory) const
{
	std::vector<std::string> messages;
	for (const LogMessage& message : m_Log)
		if (message.m_iLevel == LL_WARNING && message.m_sCategory == sCategory)
			messages.push_back(message.m_sMessage);
	return messages;
}
} // namespace tes::test
