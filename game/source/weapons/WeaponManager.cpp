/*
 * Keeps the list of weapon types, the index of the one in use and the link between unlock flags
 * and player preferences. Values read through reflection are only stored at first. SetTypes and
 * Initialize then put the catch ranges in order, and Initialize also writes pending unlocks before
 * reading the flags back. Code that changes a type directly uses the Set methods, which apply
 * limits or save at once.
 */
#include "weapons/WeaponManager.h"

#include "core/playerprefs/PlayerPrefs.h"
#include "core/playerprefs/PrefAccessor.h"

#include <rttr/type>

#include <algorithm>
#include <limits>

namespace
{
// Zero, negative values and NaN all fail the comparison and become the smallest normal float, so a
// range is never zero.
float AtLeastSmallestNormal(float fValue)
{
	const float fMin = std::numeric_limits<float>::min();
	return fValue > fMin ? fValue : fMin;
}

template <typename E>
std::string RegisteredName(E eValue)
{
	// The result serves as a preference key, so it depends on the names given when the
	// enumerations are registered.
	return rttr::type::get<E>().get_enumeration().value_to_name(eValue).to_string();
}
} // namespace

// --- WeaponManager::Type ---------------------------------------------------------------------------------------

void WeaponManager::Type::SetCatchRange(float fValue)
{
	// The negated test also catches NaN, which a plain "less or equal" would let through.
	if (!(fValue > m_fPerfectCatchRange))
		fValue = m_fPerfectCatchRange;
	m_fCatchRange = AtLeastSmallestNormal(fValue);
}

void WeaponManager::Type::SetAutoCatchRange(float fValue)
{
	if (!(fValue > m_fCatchRange))
		fValue = m_fCatchRange;
	m_fAutoCatchRange = AtLeastSmallestNormal(fValue);
}

void WeaponManager::Type::SetPerfectCatchRange(float fValue)
{
	// Capped by the current catch range, so raise that one first: with both at 20, asking for 25
	// here leaves 20.
	if (!(fValue < m_fCatchRange))
		fValue = m_fCatchRange;
	m_fPerfectCatchRange = AtLeastSmallestNormal(fValue);
}

void WeaponManager::Type::SetMinimumPerfectCatchSpeed(float fValue)
{
	m_fMinimumPerfectCatchSpeed = fValue > 0.0f ? fValue : 0.0f;
}

void WeaponManager::Type::StoreCatchRange(float fValue)
{
	// No comparison with the other ranges, as they may not be loaded yet. A catch range of 10 read
	// while the perfect range is still 20 would otherwise turn into 20.
	m_fCatchRange = AtLeastSmallestNormal(fValue);
}

void WeaponManager::Type::StoreAutoCatchRange(float fValue)
{
	m_fAutoCatchRange = AtLeastSmallestNormal(fValue);
}

void WeaponManager::Type::StorePerfectCatchRange(float fValue)
{
	m_fPerfectCatchRange = AtLeastSmallestNormal(fValue);
}

void WeaponManager::Type::ApplyCatchLimits()
{
	// Works from the smallest range outwards, each step using the one just settled: perfect 30,
	// catch 20 and auto 25 become 30, 30 and 30.
	m_fPerfectCatchRange = AtLeastSmallestNormal(m_fPerfectCatchRange);
	m_fCatchRange = AtLeastSmallestNormal(std::max(m_fCatchRange, m_fPerfectCatchRange));
	m_fAutoCatchRange = AtLeastSmallestNormal(std::max(m_fAutoCatchRange, m_fCatchRange));
	SetMinimumPerfectCatchSpeed(m_fMinimumPerfectCatchSpeed);
}

std::string WeaponManager::Type::MovementKindName() const
{
	return m_eMovementType > 0 ? RegisteredName(m_eMovementType) : std::string();
}

std::string WeaponManager::Type::ActivatedKindName() const
{
	return m_eActivatedType > 0 ? RegisteredName(m_eActivatedType) : std::string();
}

void WeaponManager::Type::SetUnlocked(bool bValue)
{
	// An unchanged flag returns early, which avoids a needless save.
	if (bValue == m_bUnlocked)
		return;
	m_bUnlocked = bValue;
	m_bUnlockPending = true;
	ApplyPendingUnlock();
}

void WeaponManager::Type::StoreUnlocked(bool bValue)
{
	if (bValue == m_bUnlocked)
		return;
	m_bUnlocked = bValue;
	m_bUnlockPending = true;
}

void WeaponManager::Type::ApplyPendingUnlock()
{
	if (!m_bUnlockPending)
		return;
	m_bUnlockPending = false;
	// Both kinds share one flag, so a type with Sine and ActiveTest writes the same value under
	// two keys.
	if (m_eMovementType > 0)
		g_BoolPrefAccessor.Set(MovementKindName(), m_bUnlocked);
	if (m_eActivatedType > 0)
		g_BoolPrefAccessor.Set(ActivatedKindName(), m_bUnlocked);
	PlayerPrefs::Save();
}

// --- WeaponManager ----------------------------------------------------------------------------------------------

WeaponManager::WeaponManager(World* pWorld) : Entity(pWorld)
{
	SetName("Weapon Manager");
}

void WeaponManager::Initialize()
{
	if (m_Types.empty())
	{
		Type type;
		type.m_uiMaxAmmo = 1;
		type.m_bIsCurrent = true;
		type.m_pEntityRef = this;
		m_Types.push_back(type);
	}
	else
	{
		for (Type& type : m_Types)
		{
			if (!type.m_pEntityRef)
				type.m_pEntityRef = this;
			type.ApplyCatchLimits();
			// Must come before the reads below, or the old preference would overwrite the flag
			// that is waiting to be written.
			type.ApplyPendingUnlock();
			if (type.m_eMovementType > 0)
			{
				type.m_bUnlocked = g_BoolPrefAccessor.Get(type.MovementKindName(), false);
				if (!type.m_bUnlocked)
					type.m_eMovementType = Type::Straight;
			}
			// For a type with both kinds this read comes last and decides the flag. The movement
			// kind was already settled by its own key.
			if (type.m_eActivatedType > 0)
				type.m_bUnlocked = g_BoolPrefAccessor.Get(type.ActivatedKindName(), false);
		}
	}
	FixFirstTypeComboModels();
	AddTag("WeaponManager");
	m_bPersistent = true;
}

void WeaponManager::Start()
{
	Entity::Start();
	// SetTypes may have replaced the list since Initialize, and it does not set these models
	// itself.
	FixFirstTypeComboModels();
}

void WeaponManager::FixFirstTypeComboModels()
{
	if (m_Types.empty())
		return;
	Type& first = m_Types.front();
	first.m_sCombo0Model = COMBO_MODELS[0];
	first.m_sCombo1Model = COMBO_MODELS[1];
	first.m_sCombo2Model = COMBO_MODELS[2];
	first.m_sCombo3Model = COMBO_MODELS[3];
}

void WeaponManager::SetCurrentType(uint64_t uiIndex)
{
	// An index given while the list is empty is dropped, so the types have to be set first.
	if (m_Types.empty())
		return;
	// The old index can lie past the end after SetTypes brought a shorter list.
	if (m_uiCurrentType < m_Types.size())
		m_Types[m_uiCurrentType].m_bIsCurrent = false;
	// With three types, index 7 selects entry 2.
	m_uiCurrentType = std::min<uint64_t>(uiIndex, m_Types.size() - 1);
	m_Types[m_uiCurrentType].m_bIsCurrent = true;
}

void WeaponManager::SetTypes(std::vector<Type> types)
{
	// Links just the last entry; Initialize links the others that are still without one.
	if (!types.empty() && !types.back().m_pEntityRef)
		types.back().m_pEntityRef = this;
	for (Type& type : types)
		type.ApplyCatchLimits();
	m_Types = std::move(types);
}

WeaponManager::Type* WeaponManager::GetCurrentTypeEntry()
{
	// The pointer leads into the vector, so do not keep it across a SetTypes call. It is also null
	// when the index lies past the end of a shortened list.
	return m_uiCurrentType < m_Types.size() ? &m_Types[m_uiCurrentType] : nullptr;
}

const WeaponManager::Type* WeaponManager::GetCurrentTypeEntry() const
{
	return m_uiCurrentType < m_Types.size() ? &m_Types[m_uiCurrentType] : nullptr;
}
