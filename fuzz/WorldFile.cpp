// World files are outside input: any bytes must give a clean failure or a built world, never a crash, a hang
// or an unbounded allocation. Each input is parsed as a world document; a built world then has its entities
// activated and its references resolved before it is torn down.
#include "core/Logger.h"
#include "core/Settings.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/serialization/JsonSerializer.h"

#include <rapidjson/document.h>
#include <rttr/registration>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// An entity class with references of each kind, so resolving has work to do.
class FuzzEntity : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit FuzzEntity(World* pWorld) : Entity(pWorld) {}
	Entity* m_pOther = nullptr;
	Component* m_pPart = nullptr;
	std::vector<Entity*> m_Friends;
};

class FuzzComponent : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit FuzzComponent(Entity* pOwner) : Component(pOwner) {}
	float m_fSpeed = 0.0f;
	Entity* m_pGoal = nullptr;
};

// The test classes a world file names (the engine registers its own).
bool RegisterClasses()
{
	using namespace rttr;
	registration::class_<FuzzEntity>("FuzzEntity")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.property("Other", &FuzzEntity::m_pOther)
		.property("Part", &FuzzEntity::m_pPart)
		.property("Friends", &FuzzEntity::m_Friends);
	registration::class_<FuzzComponent>("FuzzComponent")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.property("Speed", &FuzzComponent::m_fSpeed)
		.property("Goal", &FuzzComponent::m_pGoal);
	return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uiSize)
{
	static const bool s_bRegistered = RegisterClasses();
	(void)s_bRegistered;
	Logger logger;
	// Refused values are logged by the thousand; standard error would slow every run down.
	logger.SetEchoToStandardError(false);
	Settings settings;
	JsonSerializer serializer(&settings, &logger);

	rapidjson::Document document;
	document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(pData), uiSize);
	if (document.HasParseError())
		return 0;

	World world(nullptr);
	if (serializer.ParseWorld(&world, document))
	{
		// What the world's first PreTick does with a loaded file: activate, then connect references.
		world.PreTick();
		serializer.ResolveReferences(&world);
	}
	world.Unload();
	return 0;
}
