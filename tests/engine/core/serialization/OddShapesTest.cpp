// Value shapes outside the everyday ones: maps with keys that have no text form, and references inside
// values that are only temporaries while they are read.
#include "core/serialization/JsonSerializer.h"
#include "reflection/ReflectionDoubles.h"
#include "serialization/SerializationHelpers.h"

#include <rapidjson/document.h>
#include <rttr/registration>

#include <gtest/gtest.h>

using namespace tes::test;

namespace
{
struct Holder
{
	Entity* m_pTarget = nullptr;
	RTTR_ENABLE()
};

struct OddShapes
{
	std::map<std::vector<int>, int> m_ListKeys = {{{1}, 2}};
	Holder m_Holder;
	RTTR_ENABLE()
};
} // namespace

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Holder>("Holder").constructor<>()(policy::ctor::as_object).property("Target", &Holder::m_pTarget);
	registration::class_<OddShapes>("OddShapes")
		.constructor<>()(policy::ctor::as_object)
		.property("List Keys", &OddShapes::m_ListKeys)
		.property("Holder", &OddShapes::m_Holder);
}

TEST(OddShapes, MapKeyWithoutTextFormIsWrittenEmpty)
{
	Logger logger;
	LogRecorder log(logger);
	JsonSerializer serializer(nullptr, &logger);
	OddShapes shapes;
	rapidjson::Document document;
	document.Parse(serializer.WriteClassText(shapes).c_str());
	EXPECT_TRUE(document["Data"]["List Keys"].IsObject());
	EXPECT_EQ(document["Data"]["List Keys"].MemberCount(), 0u);
	EXPECT_EQ(log.Count("Invalid key type for map, key type must be arithmetic or string"), 1u);
}

// The holder of a reference read inside a by-value class is a temporary copy, so nothing is recorded.
TEST(OddShapes, NoReferenceIntoATemporaryValue)
{
	ForceReflectionDoubles();
	int iRecorded = 0;
	tes::serialization::GetReferenceHooks().m_AddPendingReference = [&](World*, PendingReference&&) { ++iRecorded; };
	Logger logger;
	JsonSerializer serializer(nullptr, &logger);
	World world(nullptr);
	OddShapes shapes;
	rapidjson::Document json;
	json.Parse(R"({"Target": 12})");
	serializer.ReadProperty(&world, json, rttr::type::get<OddShapes>().get_property("Holder"), shapes);
	EXPECT_EQ(iRecorded, 0);
	EXPECT_EQ(shapes.m_Holder.m_pTarget, nullptr);
	tes::serialization::GetReferenceHooks() = ReferenceHooks();
}
