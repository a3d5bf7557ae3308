#pragma once
// Collider: collision flags, layer mask, events and current contacts of a physics shape.
// BoxCollider: the only concrete kind, an axis-aligned box centred on the entity's world position.
//
// Contract:
// - The physics system accepts BoxColliders only. A collider's contacts are those in which it is collider A;
//   the system keeps them from one step to the next and reports enter, stay and exit from them.
// - "Trigger" pairs get every callback but are never separated.
// - Turning voxel-precise collision off also makes the owner not destructible.
// - Main thread only.
#include "core/ecs/ComponentPool.h"
#include "core/Delegate.h"
#include "core/ecs/Component.h"
#include "core/ecs/systems/physics/AABB.h"
#include "core/ecs/systems/physics/Manifold.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

struct Voxel;
struct VoxFrame;

class Collider : public Component
{
	RTTR_ENABLE(Component)
public:
	struct Contact
	{
		bool m_bTouched = false;
		Manifold m_Manifold;
	};

	explicit Collider(Entity* pOwner) : Component(pOwner) {}
	~Collider() override = default;

	// The entity position's cell (-1, -1, -1 outside the grid).
	void Initialize() override;

	void SetVoxelPreciseCollision(bool bVoxelPrecise);
	bool GetVoxelPreciseCollision() const { return m_bVoxelPreciseCollision; }

	Delegate<void(Collider*, const Manifold&)> m_OnCollisionEnter;
	Delegate<void(Collider*, const Manifold&)> m_OnCollisionStay;
	Delegate<void(Collider*, const Manifold&)> m_OnCollisionExit;
	// Listeners set the flag to suppress the push-out against the touched cells.
	Delegate<void(Voxel**, unsigned, bool&)> m_OnVoxelCollision;
	uint32_t m_uiLayerMask = 2;
	bool m_bTrigger = false;
	bool m_bContinuousVoxelCollision = false;
	glm::vec3 m_vVoxelPosition{0.0f};
	bool m_bIgnoreVoxels = false;
	bool m_bContinuousCollision = false;
	bool m_bVoxelPreciseCollision = false;
	std::vector<Contact> m_Contacts;
	// Set while the physics system holds the collider in its list.
	bool m_bRegistered = false;
};

class BoxCollider : public Collider
{
	RTTR_ENABLE(Collider)
public:
	TES_POOLED_COMPONENT(BoxCollider)

	explicit BoxCollider(Entity* pOwner) : Collider(pOwner) {}
	~BoxCollider() override = default;

	// Stores the absolute value of each axis; the half size follows.
	void SetSize(glm::vec3 size);
	glm::vec3 GetSize() const { return m_vSize; }
	// With true, fits the box to the world bounds of the entity's voxel model. When the entity shows no model
	// yet (a file sets the flag before the model's component exists), the request waits and is tried again when
	// the collider starts; FitToFrame and FitToBounds settle it as well. The property always reads false.
	void SetAutoFit(bool bAutoFit);
	bool GetAutoFit() const { return false; }
	bool IsAutoFitPending() const { return m_bAutoFitPending; }
	// Fits the box to a voxel model frame's size; null does nothing.
	void FitToFrame(const VoxFrame* pFrame);
	// Fits the box to the size of the bounds.
	void FitToBounds(const AABB& bounds);
	void Start() override;

	// Gives the world bounds of the voxel model the entity shows; false when it shows none. The engine installs
	// one that reads the entity's VoxRenderer (ColliderModelBounds.cpp); tests may swap it.
	using ModelBoundsSource = bool (*)(const Entity& entity, AABB& bounds);
	static void SetModelBoundsSource(ModelBoundsSource source) { s_ModelBoundsSource = source; }
	static ModelBoundsSource GetModelBoundsSource() { return s_ModelBoundsSource; }

	glm::vec3 GetMin() const;
	glm::vec3 GetMax() const;

	glm::vec3 m_vSize{0.0f};
	glm::vec3 m_vHalfSize{0.0f};

private:
	bool TryAutoFit();

	bool m_bAutoFitPending = false;
	static inline ModelBoundsSource s_ModelBoundsSource = nullptr;
};
