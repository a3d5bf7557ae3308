#pragma once
// Transform: the component that places an entity. Every entity owns exactly one, as component 0.
//
// Contract:
// - World and local values are kept side by side. Each setter writes the value given, derives what it
//   derives (position: local->world via the parent's position and rotation only, world->local via the parent's
//   inverse world matrix; scale: per component through the parent's world scale; rotation: not derived through
//   the parent at all), marks itself and its descendants dirty and propagates to the children.
// - The world matrix is always rebuilt from the world values (T * R * S), never as parent * local.
// - Rotations start as the zero quaternion, which converts to the identity matrix and zero Euler angles.
// - m_bChanged: set whenever the matrices are rebuilt or set; cleared at the start of the owner's PreTick unless
//   the rebuild happened in that same PreTick pass (through a parent listed before the owner).
// - Main thread only. Game and engine code read the fields directly.
#include "core/ecs/ComponentPool.h"
#include "core/ecs/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class Transform : public Component
{
	RTTR_ENABLE(Component)
public:
	TES_POOLED_COMPONENT(Transform)

	explicit Transform(Entity* pOwner);

	void SetPosition(const glm::vec3& value, bool bLocal);
	void SetScale(const glm::vec3& value, bool bLocal);
	void SetRotation(const glm::quat& value, bool bLocal);
	void SetEulerAngles(const glm::vec3& degrees, bool bLocal);
	void Translate(const glm::vec3& delta);
	void Rotate(const glm::vec3& degrees, bool bLocal);
	void SetMatrix(const glm::mat4& matrix, bool bLocal);
	void SetDirty(bool bDirty);
	void UpdateMatrices();

	glm::vec3 GetPosition() const { return m_Position; }
	glm::vec3 GetEulerAngles() const { return m_EulerAngles; }
	glm::vec3 GetScale() const { return m_Scale; }
	glm::vec3 GetLocalPosition() const { return m_LocalPosition; }
	glm::vec3 GetLocalEulerAngles() const { return m_LocalEulerAngles; }
	glm::vec3 GetLocalScale() const { return m_LocalScale; }

	// One-argument forms of the setters, for property binding.
	void SetWorldPosition(glm::vec3 value) { SetPosition(value, false); }
	void SetWorldEulerAngles(glm::vec3 value) { SetEulerAngles(value, false); }
	void SetWorldScale(glm::vec3 value) { SetScale(value, false); }
	void SetLocalPosition(glm::vec3 value) { SetPosition(value, true); }
	void SetLocalEulerAngles(glm::vec3 value) { SetEulerAngles(value, true); }
	void SetLocalScale(glm::vec3 value) { SetScale(value, true); }

	glm::quat m_Rotation;
	glm::vec3 m_EulerAngles;
	glm::vec3 m_Position;
	glm::vec3 m_Scale;
	glm::quat m_LocalRotation;
	glm::vec3 m_LocalEulerAngles;
	glm::vec3 m_LocalPosition;
	glm::vec3 m_LocalScale;
	glm::vec3 m_Forward;
	glm::vec3 m_Right;
	glm::vec3 m_Up;
	glm::mat4 m_WorldMatrix;
	glm::mat4 m_LocalMatrix;
	bool m_bDirty = true;
	bool m_bChanged = true;
	// The world's PreTick count when m_bChanged was last set, so that a rebuild made earlier in this PreTick
	// pass (a parent updating its subtree) is not forgotten by the entity's own PreTick.
	uint64_t m_uiChangedInPreTick = 0;

	// Clears m_bChanged unless the transform changed during the given (current) PreTick pass of its world.
	void ClearChangedForNewFrame(uint64_t uiPreTickCount)
	{
		if (m_uiChangedInPreTick != uiPreTickCount || uiPreTickCount == 0)
			m_bChanged = false;
	}

private:
	void MarkChanged();
	Transform* GetParentTransform() const;
	bool IsParentDirty() const;
	void RefreshDirections();
	void RefreshEulerAngles();
	template <typename F>
	void ForEachChild(F&& visit) const;
};
