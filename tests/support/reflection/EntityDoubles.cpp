#include "reflection/EntityDoubles.h"

#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"

#include <rttr/registration>

namespace
{
// The engine's own classes, registered as the engine will once it registers them next to their code.
void RegisterEngineStandIns()
{
	using namespace rttr;
	if (!type::get_by_name("Transform").is_valid())
	{
		registration::class_<Transform>("Transform")
			.constructor<Entity*>()(policy::ctor::as_raw_ptr)
			.property("World Position", &Transform::GetPosition, &Transform::SetWorldPosition)
			.property("World Rotation", &Transform::GetEulerAngles, &Transform::SetWorldEulerAngles)
			.property("World Scale", &Transform::GetScale, &Transform::SetWorldScale)
			.property("Local Position", &Transform::GetLocalPosition, &Transform::SetLocalPosition)
			.property("Local Rotation", &Transform::GetLocalEulerAngles, &Transform::SetLocalEulerAngles)
			.property("Local Scale", &Transform::GetLocalScale, &Transform::SetLocalScale);
	}
	if (!type::get_by_name("Camera").is_valid())
	{
		registration::class_<Camera>("Camera")
			.constructor<World*>()(policy::ctor::as_raw_ptr)
			.constructor<World*>()(policy::ctor::as_std_shared_ptr)
			.property("FieldOfView", &Camera::m_fFieldOfView)
			.property("IsMainCamera", &Camera::GetIsMainCamera, &Camera::SetIsMainCamera);
	}
}
} // namespace

void ForceEntityDoubles()
{
	ForceReflectionDoubles();
	RegisterEngineStandIns();
}

RTTR_REGISTRATION
{
	using namespace rttr;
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
