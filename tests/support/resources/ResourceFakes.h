#pragma once
// Fakes behind the resource manager's load seams: the application's file system, audio and render contexts.
#include "core/Application.h"
#include "audio/NullAudioContext.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/managers/ModelManager.h"
#include "resources/MemoryFileSystem.h"

#include <set>
#include <string>
#include <vector>

namespace tes::test
{
// Creates a sound for every path in m_Existing; sound handles are fake addresses, never dereferenced.
class FakeAudioContext : public NullAudioContext
{
public:
	bool CreateSound(const std::string& sPath, fmodcore::Sound** ppSound, bool b3D) override;
	float GetLength(FMODSoundReference* pSound) override;
	void ReleaseSound(fmodcore::Sound* pSound) override;

	std::set<std::string> m_Existing;
	std::vector<std::pair<std::string, bool>> m_Created; // path, 3D
	std::set<fmodcore::Sound*> m_Live;
	int m_iReleased = 0;
	uintptr_t m_uiNextSound = 0x1000;
};

class FakeModelManager : public ModelManager
{
public:
	void RemoveModel(uint32_t uiSlot) override { m_Removed.push_back(uiSlot); }
	std::vector<uint32_t> m_Removed;
};

// Uploads every path in m_Existing: fills view, handle, slot and size.
class FakeRenderContext : public RenderContext
{
public:
	FakeRenderContext() { m_pModelManager = &m_Models; }
	bool LoadTexture(TextureReference* pTexture) override;
	void UnloadTexture(TextureReference* pTexture) override;

	FakeModelManager m_Models;
	std::set<std::string> m_Existing;
	int m_iUnloaded = 0;
	uint32_t m_uiNextSlot = 1;
};

// An application whose resource manager loads from memory and logs into m_Log.
class ResourceTestApp : public Application
{
public:
	ResourceTestApp();
	~ResourceTestApp() override;

	void UseAudio(bool bUse) { m_Platform.m_pAudioContext = bUse ? &m_Audio : nullptr; }
	void UseRenderer(bool bUse) { m_Platform.m_pRenderContext = bUse ? &m_Render : nullptr; }
	std::vector<std::string> Warnings(const std::string& sCategory) const;

	MemoryFileSystem m_Files;
	FakeAudioContext m_Audio;
	FakeRenderContext m_Render;
	std::vector<LogMessage> m_Log;
};
} // namespace tes::test
