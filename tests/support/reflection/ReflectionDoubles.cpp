/*
 * Describes the doubles to RTTR, so that code which knows a class only by its registered name can
 * create it and reach its properties. The registration block fills RTTR's global type registry
 * during static initialization, before main runs, and the tests then share that one registry. Base
 * classes come from the RTTR_ENABLE lines in the class bodies, not from this block.
 */
#include "reflection/ReflectionDoubles.h"

#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Does nothing at run time. A reference to this symbol makes the linker take this object file out
// of a static library; without one the block below could be left out, and lookups by name would
// find nothing.
void tes::test::ForceReflectionDoubles()
{
}

// The strings are the lookup keys, spaces included, so renaming one breaks whatever looks it up.
// The constructor policy sets what a create call returns: a raw pointer the caller must free, a
// shared_ptr, or with as_object the value itself, as for SampleInner. SM_UNNAMED has no entry, so
// 0 converts to SM_CALM while 7 has no name. "Read Only" has a getter and no setter, so setting it
// through RTTR fails.
RTTR_REGISTRATION
{
	using namespace rttr;
	using namespace tes::test;
	registration::class_<MonsterDouble>("MonsterDouble")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Health", &MonsterDouble::m_iHealth)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
	registration::class_<ZombieDouble>("ZombieDouble")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<HealthDouble>("HealthDouble")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<PickupDouble>("PickupDouble")
		.constructor<>()(policy::ctor::as_raw_ptr)
		.constructor<>()(policy::ctor::as_std_shared_ptr);
	registration::class_<HealthPickupDouble>("HealthPickupDouble")
		.constructor<>()(policy::ctor::as_raw_ptr)
		.constructor<>()(policy::ctor::as_std_shared_ptr);
	registration::class_<WeaponManagerDouble::Type>("Weapon Type Double")
		.constructor<>()(policy::ctor::as_object)
		.constructor<>()(policy::ctor::as_std_shared_ptr);
	registration::class_<LevelEntryDouble>("Level Entry Double")
		.constructor<>()(policy::ctor::as_object)
		.constructor<>()(policy::ctor::as_std_shared_ptr);
	registration::class_<SpawnerDouble>("SpawnerDouble")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Monster Class", &SpawnerDouble::m_MonsterClass)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(MakeTooltipKey(), std::string("What spawns")));

	registration::enumeration<E_SampleMood>("E_SampleMood")(value("SM_CALM", SM_CALM), value("SM_ANGRY", SM_ANGRY));
	registration::class_<SampleInner>("SampleInner")
		.constructor<>()(policy::ctor::as_object)
		.property("Count", &SampleInner::m_iCount)
		.property("Label", &SampleInner::m_sLabel);
	registration::class_<ValueSampler>("ValueSampler")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.property("Flag", &ValueSampler::m_bFlag)
		.property("Text", &ValueSampler::m_sText)
		.property("Float", &ValueSampler::m_fFloat)
		.property("Double", &ValueSampler::m_dDouble)
		.property("Small", &ValueSampler::m_usSmall)
		.property("Unsigned", &ValueSampler::m_uiUnsigned)
		.property("Big Unsigned", &ValueSampler::m_uiBig)
		.property("Short", &ValueSampler::m_sShort)
		.property("Int", &ValueSampler::m_iInt)
		.property("Big Int", &ValueSampler::m_iBig)
		.property("Position", &ValueSampler::m_vPosition)
		.property("Cells", &ValueSampler::m_vCells)
		.property("Uv", &ValueSampler::m_vUv)
		.property("Size", &ValueSampler::m_vSize)
		.property("Color", &ValueSampler::m_Color)
		.property("Target", &ValueSampler::m_pTarget)
		.property("Part", &ValueSampler::m_pPart)
		.property("Monster Class", &ValueSampler::m_MonsterClass)
		.property("Mood", &ValueSampler::m_eMood)
		.property("Int Map", &ValueSampler::m_IntMap)
		.property("List Map", &ValueSampler::m_ListMap)
		.property("Pair", &ValueSampler::m_Pair)
		.property("Numbers", &ValueSampler::m_Numbers)
		.property("Targets", &ValueSampler::m_Targets)
		.property("Float Keys", &ValueSampler::m_FloatKeys)
		.property("Inner", &ValueSampler::m_Inner)
		.property("Weapons", &ValueSampler::m_Weapons)
		.property_readonly("Read Only", &ValueSampler::GetReadOnly);
}
