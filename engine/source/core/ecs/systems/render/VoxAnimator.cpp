/*
 * Plays lists of voxel models as frame animations on the entity's VoxRenderer, with a sound per
 * frame through an AudioPlaylist. Choosing an animation shows its first frame and loads its
 * sounds; StepAnimation then adds up time and passes each frame it lands on to SetFrame. Paths and
 * models sit in two parallel vectors that must keep the same length, and each loaded model is
 * given back once when its entry goes. Pointers to sibling components are cached, so
 * DropRemovedComponents has to run before they are used.
 */
#include "core/ecs/systems/render/VoxAnimator.h"

#include "core/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioPlaylist.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/SoundReference.h"
#include "core/resources/VoxModel.h"

#include <cmath>

namespace
{
// Gives null while the component has no owner, world or application. A model returned here holds a
// reference that the caller must return with GiveBack.
VoxModel* LoadModel(const Component* pComponent, const std::string& sPath)
{
	Entity* pOwner = pComponent->GetOwner();
	World* pWorld = pOwner ? pOwner->GetWorld() : nullptr;
	Application* pApplication = pWorld ? pWorld->GetApplication() : nullptr;
	return pApplication ? pApplication->GetResourceManager().GetVoxModel(sPath) : nullptr;
}
} // namespace

VoxAnimator::VoxAnimator(Entity* pOwner) : Component(pOwner)
{
	m_RequiredComponents.push_back(rttr::type::get<VoxRenderer>());
}

VoxAnimator::~VoxAnimator()
{
	// Entries are removed from the end because RemoveAnimation shrinks the list only for the last
	// one; starting at the front would blank entries and never finish.
	while (!m_Animations.empty())
		RemoveAnimation(uint32_t(m_Animations.size() - 1));
	if (m_pModel)
		m_pModel->GiveBack();
	m_pModel = nullptr;
}

void VoxAnimator::Initialize()
{
	m_pRenderer = m_pOwner ? m_pOwner->GetComponent<VoxRenderer>() : nullptr;
}

void VoxAnimator::OnEnable()
{
	m_pRenderer = m_pOwner ? m_pOwner->GetComponent<VoxRenderer>() : nullptr;
}

void VoxAnimator::OnDisable()
{
	// Without a renderer SetFrame does nothing, so no frame is shown or sounded until OnEnable
	// looks it up again.
	m_pRenderer = nullptr;
}

void VoxAnimator::Start()
{
	if (m_pModel)
	{
		// Load the File model afresh.
		const std::string sPath = m_pModel->m_sPath;
		// SetFile ignores a path that is already loaded, so the model is cleared first. The path
		// is copied beforehand because the model may be gone after GiveBack.
		SetFile(std::string());
		SetFile(sPath);
	}
	SetFrame(0);
}

std::string VoxAnimator::GetFile() const
{
	return m_pModel ? m_pModel->m_sPath : std::string();
}

void VoxAnimator::SetFile(std::string sPath)
{
	if (m_pModel && sPath == m_pModel->m_sPath)
		return;
	if (sPath.empty())
		ClearRenderer();
	if (m_pModel)
		m_pModel->GiveBack();
	m_pModel = sPath.empty() ? nullptr : LoadModel(this, sPath);
}

void VoxAnimator::ClearRenderer()
{
	DropRemovedComponents();
	if (m_pRenderer)
		m_pRenderer->SetFrame(nullptr, true);
}

bool VoxAnimator::IsAnimationValid(uint32_t uiIndex) const
{
	return uiIndex < m_Animations.size() && m_Animations[uiIndex] != nullptr;
}

VoxModel* VoxAnimator::GetCurrentAnimation() const
{
	return IsAnimationValid(m_uiAnimationIndex) ? m_Animations[m_uiAnimationIndex] : nullptr;
}

uint32_t VoxAnimator::FindAnimation(const std::string& sPath) const
{
	for (size_t i = 0; i < m_AnimationPaths.size(); ++i)
	{
		if (m_AnimationPaths[i] == sPath)
			return uint32_t(i);
	}
	return kNoAnimation;
}

void VoxAnimator::SetAnimation(const std::string& sPath)
{
	SetAnimationIndex(FindAnimation(sPath));
}

void VoxAnimator::SetAnimationIndex(unsigned int uiIndex)
{
	// The index is kept even when no animation exists there, so an entry that SetAnimationPath
	// later loads at that place starts at once.
	m_uiAnimationIndex = uiIndex;
	m_uiCurrentFrame = 0;
	if (IsAnimationValid(uiIndex))
		StartAnimation(0);
	else
		ClearRenderer();
}

void VoxAnimator::SetAnimations(std::vector<std::string> paths)
{
	// The chosen index survives the exchange of the list, and the last call restarts that
	// animation or clears the renderer if the new list is too short.
	const uint32_t uiIndex = m_uiAnimationIndex;
	while (!m_Animations.empty())
		RemoveAnimation(uint32_t(m_Animations.size() - 1));
	// SetAnimationPath only ever sets this flag, so it has to be reset here once the old
	// animations are gone.
	m_bHasFrameSounds = false;
	for (size_t j = 0; j < paths.size(); ++j)
		SetAnimationPath(paths[j], uint32_t(j));
	SetAnimationIndex(uiIndex);
}

void VoxAnimator::SetAnimationPath(const std::string& sPath, uint32_t uiIndex)
{
	// An index may replace an entry or append one directly at the end; anything further would
	// leave a gap and is ignored.
	if (uiIndex > m_Animations.size())
		return;
	if (uiIndex == m_Animations.size())
	{
		m_AnimationPaths.emplace_back();
		m_Animations.push_back(nullptr);
	}
	else if (m_Animations[uiIndex] || !m_AnimationPaths[uiIndex].empty())
	{
		// The entry is replaced (or blanked by an empty path): its old model goes back.
		RemoveAnimation(uiIndex);
		// Removing the last entry shortened both vectors, so a place is appended again. Of three
		// entries, replacing index 2 leaves two and needs this, while replacing index 1 only
		// blanks the entry.
		if (uiIndex == m_Animations.size())
		{
			m_AnimationPaths.emplace_back();
			m_Animations.push_back(nullptr);
		}
	}
	if (!sPath.empty())
	{
		VoxModel* pModel = LoadModel(this, sPath);
		m_Animations[uiIndex] = pModel;
		if (pModel && pModel->m_bHasFrameSounds)
			m_bHasFrameSounds = true;
	}
	// The path is stored even if the model failed to load, so FindAnimation still finds it and the
	// index is then treated as invalid.
	m_AnimationPaths[uiIndex] = sPath;
	m_uiCurrentFrame = 0;
	// Changing any entry restarts the current animation from frame 0, not only when the current
	// one was changed.
	if (IsAnimationValid(m_uiAnimationIndex))
		StartAnimation(0);
	else
		ClearRenderer();
}

void VoxAnimator::RemoveAnimation(uint32_t uiIndex)
{
	if (uiIndex >= m_Animations.size())
		return;
	VoxModel* pModel = m_Animations[uiIndex];
	if (uiIndex + 1 == m_Animations.size())
	{
		m_Animations.pop_back();
		m_AnimationPaths.pop_back();
	}
	else
	{
		// An inner entry is blanked instead of erased so that the indices of the entries behind it
		// stay the same.
		m_Animations[uiIndex] = nullptr;
		m_AnimationPaths[uiIndex].clear();
	}
	if (pModel)
		pModel->GiveBack();
}

void VoxAnimator::DropRemovedComponents()
{
	// Cached components the entity no longer carries have been deleted: forget them (the pointers are only
	// compared, never followed).
	if (!m_pOwner)
		return;
	if (m_pRenderer && m_pOwner->GetComponentAll<VoxRenderer>() != m_pRenderer)
		m_pRenderer = nullptr;
	if (m_pAudioPlaylist && m_pOwner->GetComponentAll<AudioPlaylist>() != m_pAudioPlaylist)
		m_pAudioPlaylist = nullptr;
	if (m_pAudioSource && m_pOwner->GetComponentAll<AudioSource>() != m_pAudioSource)
		m_pAudioSource = nullptr;
}

void VoxAnimator::SetFrame(uint32_t uiFrame)
{
	DropRemovedComponents();
	VoxModel* pAnimation = GetCurrentAnimation();
	// A frame number past the end is ignored and the renderer keeps its previous frame.
	if (!pAnimation || uiFrame >= pAnimation->m_Frames.size() || !m_pRenderer)
		return;
	m_pRenderer->SetFrame(&pAnimation->m_Frames[uiFrame], true);
	if (m_pAudioPlaylist)
		m_pAudioPlaylist->PlayAudio(uiFrame);
}

void VoxAnimator::StartAnimation(uint32_t uiStartFrame)
{
	VoxModel* pAnimation = GetCurrentAnimation();
	if (!pAnimation)
		return;
	SetFrame(uiStartFrame);
	if (!m_pOwner)
		return;
	DropRemovedComponents();
	if (!m_pAudioSource)
	{
		m_pAudioSource = m_pOwner->GetComponent<AudioSource>();
		if (!m_pAudioSource)
			m_pAudioSource = m_pOwner->AddComponent<AudioSource>();
	}
	if (!m_pAudioPlaylist)
	{
		// The first start finds or adds the playlist and goes on to load this animation's sounds, so the
		// first animation sounds like every later one.
		m_pAudioPlaylist = m_pOwner->GetComponent<AudioPlaylist>();
		if (!m_pAudioPlaylist)
			m_pAudioPlaylist = m_pOwner->AddComponent<AudioPlaylist>();
		if (!m_pAudioPlaylist)
			return;
	}
	LoadFrameSounds(pAnimation);
}

void VoxAnimator::LoadFrameSounds(VoxModel* pAnimation)
{
	// The flag covers the whole list, so a silent animation also clears the sounds left by the one
	// before it.
	if (m_bHasFrameSounds)
		m_pAudioPlaylist->ClearAudio();
	if (!pAnimation->m_bHasFrameSounds || pAnimation->m_Frames.empty())
		return;
	for (size_t i = 0; i < pAnimation->m_Frames.size(); ++i)
	{
		// The playlist takes over one reference of its own; the frame keeps its reference.
		FMODSoundReference* pSound = dynamic_cast<FMODSoundReference*>(pAnimation->m_Frames[i].m_pSound);
		if (pSound)
			pSound->AddRef();
		// A frame without a sound of this type passes null for its index.
		m_pAudioPlaylist->SetAudio(uint32_t(i), pSound);
		m_pAudioPlaylist->SetCurrentAudio(m_pAudioPlaylist->GetCurrentAudio());
	}
}

void VoxAnimator::StepAnimation(float fDeltaTime)
{
	VoxModel* pAnimation = GetCurrentAnimation();
	// No time is added while hidden, so the animation goes on from the same frame and fraction
	// when it is visible again.
	if (!IsRenderVisible(this) || !pAnimation)
		return;
	// At 10 frames per second, speed 1, a step of 0.25 and 0.7 left over, t is 3.2: three frames
	// pass and about 0.2 is kept. With 4 frames and frame 2 showing, the new frame is (3 + 2) % 4
	// = 1.
	const float t = float(m_uiFramesPerSecond) * fDeltaTime * m_fSpeed + m_fFrameTime;
	m_fFrameTime = t;
	const size_t uiFrames = pAnimation->m_Frames.size();
	if (!(t >= 1.0f) || uiFrames == 0)
		return;
	const double dWhole = std::floor(double(t));
	// Whole frames modulo the frame count, so a huge step cannot overflow the frame number.
	const uint64_t uiSteps = uint64_t(std::fmod(dWhole, double(uiFrames)));
	m_uiCurrentFrame = uint32_t((uiSteps + m_uiCurrentFrame) % uiFrames);
	m_fFrameTime = float(double(t) - dWhole);
	// Only the frame landed on is shown and sounded; the sounds of frames that were jumped over
	// are not played.
	SetFrame(m_uiCurrentFrame);
}
