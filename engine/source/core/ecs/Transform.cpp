/*
 * Keeps an entity's world and local placement in step, in two directions. The position, rotation
 * and scale setters write parts first and matrices are composed from them later, while SetMatrix
 * writes matrices first and decomposes them into parts. A change runs down the tree through
 * ForEachChild, and the dirty flag both requests a rebuild and forces children to accept a local
 * value they already hold. A parent must therefore be marked, and its matrix rebuilt where
 * children read it, before the children are visited.
 */
#include "core/ecs/Transform.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"

#include <glm/gtc/matrix_transform.hpp>
#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/gtx/matrix_decompose.hpp>

#include <cmath>

namespace
{
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kDegreesToRadians = 0.017453292f;

// The rightmost factor acts first: scale, then rotation, then translation. With scale 2, no
// rotation and position (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0).
glm::mat4 Compose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
{
	return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
}
} // namespace

// The direction vectors start at what RefreshDirections yields for the zero quaternion, so they
// agree with the rotation before any setter runs.
Transform::Transform(Entity* pOwner)
	: Component(pOwner)
	, m_Rotation(0.0f, 0.0f, 0.0f, 0.0f)
	, m_EulerAngles(0.0f)
	, m_Position(0.0f)
	, m_Scale(1.0f)
	, m_LocalRotation(0.0f, 0.0f, 0.0f, 0.0f)
	, m_LocalEulerAngles(0.0f)
	, m_LocalPosition(0.0f)
	, m_LocalScale(1.0f)
	, m_Forward(0.0f, 0.0f, 1.0f)
	, m_Right(1.0f, 0.0f, 0.0f)
	, m_Up(0.0f, 1.0f, 0.0f)
	, m_WorldMatrix(1.0f)
	, m_LocalMatrix(1.0f)
{
}

// Null means there is no owner or no parent; the setters then skip the conversion between world
// and local.
Transform* Transform::GetParentTransform() const
{
	return (m_pOwner && m_pOwner->m_pParent) ? m_pOwner->m_pParent->m_pTransform : nullptr;
}

// Defeats the equality shortcut in the setters. A parent hands a child its own unchanged local
// value, and without this test the child would return early and keep an outdated world value.
bool Transform::IsParentDirty() const
{
	const Transform* pParent = GetParentTransform();
	return pParent && pParent->m_bDirty;
}

template <typename F>
void Transform::ForEachChild(F&& visit) const
{
	if (!m_pOwner)
		return;
	// Walks the live list by reference, so a visitor must not detach children. Each child must
	// already have its transform, which is dereferenced unchecked.
	const std::vector<Entity*>& children = m_pOwner->m_Children;
	for (size_t i = 0; i < children.size(); ++i)
		visit(*children[i]->m_pTransform);
}

void Transform::RefreshDirections()
{
	m_Forward = m_Rotation * glm::vec3(0.0f, 0.0f, 1.0f);
	m_Right = m_Rotation * glm::vec3(1.0f, 0.0f, 0.0f);
	m_Up = m_Rotation * glm::vec3(0.0f, 1.0f, 0.0f);
}

void Transform::RefreshEulerAngles()
{
	m_EulerAngles = glm::eulerAngles(m_Rotation) * kRadiansToDegrees;
	m_LocalEulerAngles = glm::eulerAngles(m_LocalRotation) * kRadiansToDegrees;
}

// Updates the parts only; the matrices stay as they are until UpdateMatrices finds the dirty flag.
void Transform::SetPosition(const glm::vec3& value, bool bLocal)
{
	if (value == (bLocal ? m_LocalPosition : m_Position) && !IsParentDirty())
		return;
	m_Position = value;
	m_LocalPosition = value;
	if (const Transform* pParent = GetParentTransform())
	{
		// With an unrotated parent at (10, 0, 0), a local value of (1, 0, 0) gives the world
		// position (11, 0, 0).
		if (bLocal)
			m_Position = pParent->m_Position + pParent->m_Rotation * value;
		else
			m_LocalPosition = glm::vec3(glm::inverse(pParent->m_WorldMatrix) * glm::vec4(value, 1.0f));
	}
	m_bDirty = true;
	// The whole subtree is marked before any child is moved, so each level finds its parent dirty
	// and does not return early.
	ForEachChild([](Transform& child) { child.SetDirty(true); });
	ForEachChild([](Transform& child) { child.SetPosition(child.m_LocalPosition, true); });
}

void Transform::SetScale(const glm::vec3& value, bool bLocal)
{
	if (value == (bLocal ? m_LocalScale : m_Scale) && !IsParentDirty())
		return;
	m_Scale = value;
	m_LocalScale = value;
	if (const Transform* pParent = GetParentTransform())
	{
		// Per component: under a parent of world scale 2, local 3 gives world 6, and world 6 gives
		// local 3. The division needs a parent scale without zero components.
		if (bLocal)
			m_Scale = pParent->m_Scale * value;
		else
			m_LocalScale = value / pParent->m_Scale;
	}
	m_bDirty = true;
	ForEachChild([](Transform& child) { child.SetDirty(true); });
	// Must run before the SetMatrix calls: they multiply this world matrix by each child's local
	// matrix, and both are composed here because the subtree was just marked dirty.
	UpdateMatrices();
	ForEachChild([](Transform& child) { child.SetMatrix(child.m_LocalMatrix, true); });
}

void Transform::SetRotation(const glm::quat& value, bool bLocal)
{
	if (value == m_Rotation && !IsParentDirty())
		return;
	if (!bLocal)
		m_Rotation = value;
	m_LocalRotation = value;
	RefreshDirections();
	RefreshEulerAngles();
	m_bDirty = true;
	ForEachChild([](Transform& child) { child.SetDirty(true); });
	// Same order as in SetScale, so the children combine with a matrix that already holds the new
	// rotation.
	UpdateMatrices();
	ForEachChild([](Transform& child) { child.SetMatrix(child.m_LocalMatrix, true); });
}

void Transform::SetEulerAngles(const glm::vec3& degrees, bool bLocal)
{
	if (degrees == (bLocal ? m_LocalEulerAngles : m_EulerAngles) && !IsParentDirty())
		return;
	if (bLocal)
	{
		// The degrees are stored as given and not read back from the quaternion, so 270 about X
		// stays 270 here, where RefreshEulerAngles would turn it into -90.
		m_LocalEulerAngles = degrees;
		m_LocalRotation = glm::quat(degrees * kDegreesToRadians);
	}
	else
	{
		m_EulerAngles = degrees;
		m_Rotation = glm::quat(degrees * kDegreesToRadians);
	}
	RefreshDirections();
	m_bDirty = true;
	ForEachChild([](Transform& child) { child.SetDirty(true); });
	UpdateMatrices();
	ForEachChild([](Transform& child) { child.SetMatrix(child.m_LocalMatrix, true); });
}

void Transform::Translate(const glm::vec3& delta)
{
	// A zero delta returns before the subtree is marked, which spares a needless rebuild.
	if (glm::length(delta) == 0.0f)
		return;
	m_Position += delta;
	m_LocalPosition += delta;
	SetDirty(true);
	ForEachChild([](Transform& child) { child.SetPosition(child.m_LocalPosition, true); });
}

void Transform::Rotate(const glm::vec3& degrees, bool bLocal)
{
	if (glm::length(degrees) == 0.0f)
		return;
	const glm::quat q(degrees * kDegreesToRadians);
	if (bLocal)
	{
		// The zero quaternion of a transform never rotated stands for the identity, here as everywhere.
		const glm::quat zero(0.0f, 0.0f, 0.0f, 0.0f);
		m_Rotation = m_Rotation == zero ? q : m_Rotation * q;
		m_LocalRotation = m_LocalRotation == zero ? q : m_LocalRotation * q;
	}
	else
	{
		const glm::quat inv = glm::inverse(m_Rotation);
		// Inverting the zero quaternion divides zero by zero and makes all four components NaN.
		// That marks a transform never rotated, so q becomes its rotation outright.
		if (std::isnan(inv.x) && std::isnan(inv.y) && std::isnan(inv.z) && std::isnan(inv.w))
		{
			m_Rotation = q;
			m_LocalRotation = q;
		}
		else
		{
			// The first two factors cancel, leaving q * m_Rotation: the turn is applied about the
			// world axes, after the existing rotation.
			m_Rotation = m_Rotation * inv * q * m_Rotation;
			m_LocalRotation = m_LocalRotation * inv * q * m_LocalRotation;
		}
	}
	RefreshDirections();
	RefreshEulerAngles();
	SetDirty(true);
	ForEachChild([](Transform& child) { child.SetRotation(child.m_LocalRotation, true); });
}

// Here the matrices are the source and the parts follow, the reverse of UpdateMatrices.
void Transform::SetMatrix(const glm::mat4& matrix, bool bLocal)
{
	if (!bLocal)
		m_WorldMatrix = matrix;
	m_LocalMatrix = matrix;
	if (const Transform* pParent = GetParentTransform())
	{
		if (bLocal)
			m_WorldMatrix = pParent->m_WorldMatrix * m_LocalMatrix;
		else
			m_LocalMatrix = glm::inverse(pParent->m_WorldMatrix) * m_WorldMatrix;
	}
	glm::vec3 skew;
	glm::vec4 perspective;
	// Skew and perspective are required outputs of decompose and are dropped; only scale, rotation
	// and position are kept.
	glm::decompose(m_WorldMatrix, m_Scale, m_Rotation, m_Position, skew, perspective);
	glm::decompose(m_LocalMatrix, m_LocalScale, m_LocalRotation, m_LocalPosition, skew, perspective);
	RefreshEulerAngles();
	RefreshDirections();
	// Parts and matrices now agree. Leaving the flag set would make UpdateMatrices compose them
	// again.
	m_bDirty = false;
	MarkChanged();
	ForEachChild([](Transform& child) { child.SetMatrix(child.m_LocalMatrix, true); });
}

void Transform::SetDirty(bool bDirty)
{
	m_bDirty = bDirty;
	// Only true travels down; false clears this transform alone, since descendants may still need
	// their own rebuild.
	if (bDirty)
		ForEachChild([](Transform& child) { child.SetDirty(true); });
}

void Transform::UpdateMatrices()
{
	if (m_bDirty)
	{
		m_WorldMatrix = Compose(m_Position, m_Rotation, m_Scale);
		m_LocalMatrix = Compose(m_LocalPosition, m_LocalRotation, m_LocalScale);
		m_bDirty = false;
		MarkChanged();
	}
	// Clean transforms are descended through as well, because a child's setter marks the child and
	// its subtree but not its parent.
	ForEachChild([](Transform& child) { child.UpdateMatrices(); });
}

void Transform::MarkChanged()
{
	m_bChanged = true;
	const World* pWorld = m_pOwner ? m_pOwner->m_pWorld : nullptr;
	// Without a world the count is 0, which matches no running pass because World::PreTick
	// increments before it calls entities.
	m_uiChangedInPreTick = pWorld ? pWorld->m_uiPreTickCount : 0;
}
