// World file loading: a generated flat world of 10,000 entities, each with a Transform and two more components
// and two entity references. BM_ParseOnly is the JSON parse alone; BM_WholeLoad reads the file, parses it,
// creates the entities and components, sets their properties and resolves the references. Both report the
// file's bytes per second.
#include "core/Logger.h"
#include "core/Settings.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/serialization/JsonSerializer.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rttr/registration>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int s_iEntityCount = 10000;

// The file gives m_pOther and m_Friends as entity IDs; they become pointers when ResolveReferences
// runs after the load.
class BenchEntity : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit BenchEntity(World* pWorld) : Entity(pWorld) {}
	std::string m_sLabel;
	Entity* m_pOther = nullptr;
	std::vector<Entity*> m_Friends;
};

class BenchMover : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit BenchMover(Entity* pOwner) : Component(pOwner) {}
	float m_fSpeed = 0.0f;
	glm::vec3 m_vDirection{0.0f};
	bool m_bActive = false;
};

class BenchHealth : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit BenchHealth(Entity* pOwner) : Component(pOwner) {}
	int m_iHealth = 0;
	int m_iArmor = 0;
	std::string m_sTeam;
};

// The test classes a world file names (the engine registers its own).
void RegisterClasses()
{
	using namespace rttr;
	// The class and property names here must match the EntityType, ComponentType and property keys
	// that GenerateWorld writes. The as_raw_ptr policy makes RTTR hand out plain pointers instead
	// of shared ones.
	registration::class_<BenchEntity>("BenchEntity")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.property("Label", &BenchEntity::m_sLabel)
		.property("Other", &BenchEntity::m_pOther)
		.property("Friends", &BenchEntity::m_Friends);
	registration::class_<BenchMover>("BenchMover")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.property("Speed", &BenchMover::m_fSpeed)
		.property("Direction", &BenchMover::m_vDirection)
		.property("Active", &BenchMover::m_bActive);
	registration::class_<BenchHealth>("BenchHealth")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.property("Health", &BenchHealth::m_iHealth)
		.property("Armor", &BenchHealth::m_iArmor)
		.property("Team", &BenchHealth::m_sTeam);
}

std::string GenerateWorld()
{
	std::string sText = R"({"Version": 1.02, "World": {"GroundTexture": "Content/Textures/Ground.png",
	"Physics": {"MaxParticles": 1000, "VoxelSize": 1, "GridSize": [512.0, 128.0, 512.0]}, "RootEntities": [)";
	// Must hold one whole formatted entity: snprintf cuts off longer text, which would leave
	// broken JSON.
	char szEntity[1536];
	for (int i = 0; i < s_iEntityCount; ++i)
	{
		// IDs run from 100 to 10099, and the modulo wraps the references so that each has a target
		// other than itself. The last entity, i = 9999, has ID 10099 and refers to 100 and 106.
		// Most references point to entities further on in the file, so they cannot be resolved
		// while reading in order.
		const int iId = 100 + i;
		const int iOther = 100 + (i + 1) % s_iEntityCount;
		const int iFriend = 100 + (i + 7) % s_iEntityCount;
		// 100 entities per row, 4 units apart: i = 250 gives x = 200 and z = 8.
		const float fX = float(i % 100) * 4.0f, fZ = float(i / 100) * 4.0f;
		// The separator goes in front of every entity but the first, so the array has no trailing
		// comma. Arguments must keep the order of the format; iOther appears twice, as Other and
		// as the second friend.
		std::snprintf(szEntity, sizeof(szEntity),
			R"(%s{"EntityType": "BenchEntity", "ID": %d, "Name": "Entity %d", "Label": "Crate", "Other": %d,
	"Friends": [%d, %d], "Components": [
		{"ComponentType": "Transform", "World Position": [%.1f, 1.0, %.1f], "World Rotation": [0.0, 45.0, 0.0],
		 "World Scale": [1.0, 1.0, 1.0], "Local Position": [%.1f, 1.0, %.1f], "Local Rotation": [0.0, 45.0, 0.0],
		 "Local Scale": [1.0, 1.0, 1.0]},
		{"ComponentType": "BenchMover", "Speed": 2.5, "Direction": [1.0, 0.0, 0.5], "Active": true},
		{"ComponentType": "BenchHealth", "Health": 100, "Armor": 5, "Team": "Red"}],
	"Children": []})",
			i ? ",\n" : "", iId, iId, iOther, iFriend, iOther, fX, fZ, fX, fZ);
		sText += szEntity;
	}
	// Closes the RootEntities array, the World object and the outer object, which the opening text
	// left open.
	sText += "]}}";
	return sText;
}

struct WorldFixture
{
	WorldFixture()
	{
		RegisterClasses();
		m_sText = GenerateWorld();
		m_Path = std::filesystem::temp_directory_path() / "tes_bench_world_load.wld";
		// The temporary stream closes at the end of this statement, so the file is complete before
		// a load opens it. Binary mode keeps the line breaks as they are, so the file size equals
		// m_sText.size().
		std::ofstream(m_Path, std::ios::binary) << m_sText;
	}
	~WorldFixture() { std::filesystem::remove(m_Path); }
	std::string m_sText;
	std::filesystem::path m_Path;
};

// Built on first use and shared by both benchmarks, so the classes are registered and the text
// generated once. The file is removed when the static is destroyed at program exit. Call it before
// the timed loop.
WorldFixture& Fixture()
{
	static WorldFixture s_Fixture;
	return s_Fixture;
}
} // namespace

static void BM_ParseOnly(benchmark::State& state)
{
	const std::string& sText = Fixture().m_sText;
	for (auto _ : state)
	{
		rapidjson::Document document;
		// The iterative flag makes RapidJSON parse without recursion. The source text is not
		// changed, so every pass can parse the same string.
		document.Parse<rapidjson::kParseIterativeFlag>(sText.data(), sText.size());
		benchmark::DoNotOptimize(document.IsObject());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sText.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

static void BM_WholeLoad(benchmark::State& state)
{
	const WorldFixture& fixture = Fixture();
	Logger logger;
	Settings settings;
	JsonSerializer serializer(&settings, &logger);
	const std::string sPath = fixture.m_Path.string();
	for (auto _ : state)
	{
		// A new world for each pass, so entities of the previous load cannot add to the count
		// checked below.
		World world(nullptr);
		if (!serializer.LoadWorld(&world, sPath))
		{
			state.SkipWithError("the world did not load");
			break;
		}
		world.PreTick(); // activates the entities and their components
		// Runs after PreTick, when all entities have been created and activated, so that every ID
		// can be matched to its entity.
		serializer.ResolveReferences(&world);
		// The count check and Unload are kept off the clock. The world's destructor runs at the
		// end of the pass, after ResumeTiming, and so is still timed.
		state.PauseTiming();
		if (world.m_Entities.size() != size_t(s_iEntityCount))
			state.SkipWithError("wrong entity count");
		world.Unload();
		state.ResumeTiming();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.m_sText.size()));
}
BENCHMARK(BM_WholeLoad)->Unit(benchmark::kMillisecond);
