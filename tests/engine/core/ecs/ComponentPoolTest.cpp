#include "ecs/EcsTestSupport.h"

#include "core/ecs/ComponentPool.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
class PooledProbe : public Component
{
	RTTR_ENABLE(Component)
public:
	TES_POOLED_COMPONENT(PooledProbe)

	explicit PooledProbe(Entity* pOwner) : Component(pOwner) {}
	int m_iLeftUnset;
};

// A subclass of another size: its objects come from the global heap, through the inherited operators.
class LargerPooledProbe : public PooledProbe
{
	RTTR_ENABLE(PooledProbe)
public:
	explicit LargerPooledProbe(Entity* pOwner) : PooledProbe(pOwner) {}
	char m_Extra[200] = {};
};

std::uintptr_t Address(const void* p)
{
	return reinterpret_cast<std::uintptr_t>(p);
}
} // namespace

TEST(ComponentPool, ObjectsMadeOneAfterAnotherLieSideBySideAndFreedSlotsAreReused)
{
#ifdef TES_COMPONENT_POOL_DISABLED
	GTEST_SKIP() << "sanitizer builds give every object its own heap allocation";
#endif
	std::vector<std::unique_ptr<PooledProbe>> probes;
	for (int i = 0; i < 4; ++i)
		probes.push_back(std::make_unique<PooledProbe>(nullptr));
	const std::uintptr_t uiStride = Address(probes[1].get()) - Address(probes[0].get());
	EXPECT_GE(uiStride, sizeof(PooledProbe));
	EXPECT_LT(uiStride, sizeof(PooledProbe) + alignof(std::max_align_t));
	EXPECT_EQ(Address(probes[2].get()) - Address(probes[1].get()), uiStride);

	const void* pFreed = probes[2].get();
	probes[2].reset();
	probes[2] = std::make_unique<PooledProbe>(nullptr);
	EXPECT_EQ(probes[2].get(), pFreed);
}

TEST(ComponentPool, AddComponentAndPlainNewMeetTheMatchingDelete)
{
	tes::test::TestApplication app;
	World world(&app);
	Entity* pEntity = new Entity(&world);
	world.AddEntity(pEntity);
	// A reused slot still holds the last object's bytes: AddComponent zero-fills it all the same.
	auto* pDirty = new PooledProbe(pEntity);
	pDirty->m_iLeftUnset = 12345;
	delete pDirty;
	auto* pAdded = pEntity->AddComponent<PooledProbe>();
	ASSERT_NE(pAdded, nullptr);
	EXPECT_EQ(pAdded->m_iLeftUnset, 0);
	auto* pLarger = new LargerPooledProbe(pEntity);
	pEntity->AddComponent(pLarger);
	world.PreTick();
	pEntity->RemoveComponent(pLarger);
	world.PreTick();
	EXPECT_EQ(pEntity->GetComponent<LargerPooledProbe>(), nullptr);
	// The entity deletes its pooled component when the world unloads.
	world.Unload();
}
