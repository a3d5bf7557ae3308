/*
 * Registers the test component and entity types with RTTR, so that they can be created and their
 * properties set by name at run time.
 */
#include "reflection/EntityDoubles.h"

#include <rttr/registration>

// Calling this makes the linker keep this object file, whose registration block runs at static
// initialisation and is otherwise referenced by nothing.
void tes::test::ForceEntityDoubles()
{
	ForceReflectionDoubles();
}

RTTR_REGISTRATION
{
	using namespace rttr;
	using namespace tes::test;
	registration::class_<MoverComponent>("MoverComponent")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Speed", &MoverComponent::m_fSpeed)
		.property("Goal", &MoverComponent::m_pGoal);
	registration::class_<ArmorComponent>("ArmorComponent")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Armor", &ArmorComponent::m_iArmor);
	registration::class_<RefTest>("RefTest")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Label", &RefTest::m_sLabel)
		.property("Other", &RefTest::m_pOther)
		.property("Monster", &RefTest::m_pMonster)
		.property("Part", &RefTest::m_pPart)
		.property("Mover", &RefTest::m_pMover)
		.property("Friends", &RefTest::m_Friends);
}
