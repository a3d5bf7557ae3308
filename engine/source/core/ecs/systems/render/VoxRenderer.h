#pragma once
// VoxRenderer: shows one frame of a voxel model at its entity's Transform.
//
// Contract:
// - Draws nothing itself: the render system watches it and its VoxelBaker writes the shown frame into the
//   render grid. m_bModelChanged is set on every change of the shown frame; the render system turns it into a
//   re-bake.
// - Holds one reference to the model of the shown frame: SetModel adopts the caller's, SetFrame with
//   bTakeReference adds one; showing another model or nothing gives the old one back, so does the destructor.
// - SetModel is refused (with a "VoxRenderer" warning) while a visible VoxAnimator sits on the entity: then only
//   the animator changes frames.
// - "Limit Rotation Angle" is stored modulo 360; 0 turns rotation snapping off.
// - Main thread only.
#include "core/Delegate.h"
#include "core/ecs/Component.h"
#include "core/ecs/systems/physics/AABB.h"
#include "core/ecs/systems/render/VoxelBaker.h"
#include "core/resources/VoxModel.h"

#include <cstdint>
#include <string>

// True when the component and its entity with all its ancestors are enabled: what the renderer draws.
bool IsRenderVisible(const Component* pComponent);

class VoxRenderer : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit VoxRenderer(Entity* pOwner);
	~VoxRenderer() override;

	// The "File" setter: loads the model of the path through the resource manager; empty shows nothing.
	void SetFile(std::string sPath);
	std::string GetFile() const { return m_sFile; }
	// Shows the model's first frame (nothing when it has none), adopting the caller's reference.
	void SetModel(VoxModel* pModel);
	// Shows the frame; bTakeReference adds a reference when the frame brings a new model.
	void SetFrame(VoxFrame* pFrame, bool bTakeReference);
	VoxFrame* GetFrame() const { return m_pFrame; }
	VoxModel* GetModel() const;

	unsigned int GetLimitRotationAngle() const { return m_uiLimitRotationAngle; }
	void SetLimitRotationAngle(unsigned int uiDegrees) { m_uiLimitRotationAngle = uiDegrees % 360u; }

	// The world box of the shown frame centred on the entity; a zero box without a frame.
	AABB GetWorldBounds() const;

	Delegate<void(VoxRenderer*)> m_OnModelChanged;
	VoxFrame* m_pFrame = nullptr;
	VoxBakeState m_BakeState;
	uint32_t m_uiColorOverride = 0; // replaces every voxel colour while its top byte is not 0
	uint32_t m_uiLayer = 2;         // low byte + 1 goes into the top byte of baked cells
	std::string m_sFile;
	uint32_t m_uiLimitRotationAngle = 90;
	bool m_bRoundOnAxis = false;
	bool m_bForceRebake = false;
	bool m_bModelChanged = false;
	bool m_bChunkOwned = false;
};
