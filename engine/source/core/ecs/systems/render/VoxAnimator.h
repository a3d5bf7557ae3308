#pragma once
// VoxAnimator: plays frame animations (".anim.vox" models, one frame per model in the file) on the entity's
// VoxRenderer, and the animation's frame sounds through the entity's AudioPlaylist.
//
// Contract:
// - Requires a VoxRenderer on its entity. Keeps a list of animations (paths and their models, index for index;
//   a blank entry has an empty path and no model) and holds one reference to every model in it and to the
//   "File" model.
// - An animation index is valid when it is below the number of entries and its entry has a model. Selecting an
//   animation (by path or index) restarts it at frame 0; an invalid selection makes the renderer show nothing.
// - StepAnimation advances the current frame by frames per second x dt x speed (the render system calls it on
//   the fixed step); whole frames are added modulo the frame count, the fraction is kept. Animations loop.
// - Showing frame n plays the playlist's entry n, so a frame sound sounds as its frame is reached.
// - A renderer, source or playlist removed from the entity is forgotten before it would be used.
// - Removing an entry in the middle leaves it blank, so the other indices stay; removing the last shortens.
// - Main thread only.
#include "core/ecs/Component.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioPlaylist;
class AudioSource;
class VoxModel;
class VoxRenderer;

class VoxAnimator : public Component
{
	RTTR_ENABLE(Component)
public:
	static constexpr uint32_t kNoAnimation = 0xFFFFFFFFu;

	explicit VoxAnimator(Entity* pOwner);
	~VoxAnimator() override;

	void Initialize() override;
	void Start() override;
	void OnEnable() override;
	void OnDisable() override;

	// "File": a model held (not shown); loaded afresh by Start.
	void SetFile(std::string sPath);
	std::string GetFile() const;

	uint32_t FindAnimation(const std::string& sPath) const;
	void SetAnimation(const std::string& sPath);
	void SetAnimationIndex(unsigned int uiIndex);
	unsigned int GetAnimationIndex() const { return m_uiAnimationIndex; }
	// "Test animations": replaces the whole list, keeping the selected index.
	void SetAnimations(std::vector<std::string> paths);
	std::vector<std::string> GetAnimations() const { return m_AnimationPaths; }
	// Sets entry uiIndex (appends when it equals the entry count; ignored past it).
	void SetAnimationPath(const std::string& sPath, uint32_t uiIndex);
	void RemoveAnimation(uint32_t uiIndex);

	// Shows frame n of the current animation (and plays its sound); frames past the end are ignored.
	void SetFrame(uint32_t uiFrame);
	void StartAnimation(uint32_t uiStartFrame);
	// The fixed-step frame advance: nothing unless visible with a valid animation.
	void StepAnimation(float fDeltaTime);

	bool IsAnimationValid(uint32_t uiIndex) const;
	VoxModel* GetCurrentAnimation() const;

	VoxRenderer* m_pRenderer = nullptr;
	AudioSource* m_pAudioSource = nullptr;
	AudioPlaylist* m_pAudioPlaylist = nullptr;
	std::vector<std::string> m_AnimationPaths;
	std::vector<VoxModel*> m_Animations;
	bool m_bHasFrameSounds = false;
	uint32_t m_uiAnimationIndex = 0;
	uint32_t m_uiCurrentFrame = 0;
	uint32_t m_uiFramesPerSecond = 10;
	float m_fSpeed = 1.0f;
	float m_fFrameTime = 0.0f;
	VoxModel* m_pModel = nullptr;

private:
	void ClearRenderer();
	void DropRemovedComponents();
	void LoadFrameSounds(VoxModel* pAnimation);
};
