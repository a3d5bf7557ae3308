// The game's classes are registered in every program that links the game: found by the names world files use and
// built through reflection with the argument the loader passes.
#include "core/Application.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"

#include <gtest/gtest.h>

#include <rttr/type>

#include <memory>
#include <string>

TEST(GameClassRegistration, GameEntityClassesAreFoundByNameAndBuiltForAWorld)
{
	Application application;
	World world(&application);
	for (const char* pName : {"Humanoid", "Particle Corpse", "AimPrefab", "RecallPrefab"})
	{
		const rttr::type type = rttr::type::get_by_name(pName);
		ASSERT_TRUE(type.is_valid()) << pName;
		EXPECT_TRUE(type.is_derived_from<Entity>()) << pName;
		rttr::variant instance = type.create({&world});
		ASSERT_TRUE(instance.is_valid()) << pName;
		std::unique_ptr<Entity> pEntity(instance.get_value<Entity*>());
		EXPECT_EQ(rttr::type::get(*pEntity), type) << pName;
	}
}

TEST(GameClassRegistration, GameComponentClassesAreFoundByNameAndBuiltForAnEntity)
{
	Application application;
	World world(&application);
	Entity owner(&world);
	const rttr::type type = rttr::type::get_by_name("FlashBehavior");
	ASSERT_TRUE(type.is_valid());
	EXPECT_TRUE(type.is_derived_from<Component>());
	rttr::variant instance = type.create({static_cast<Entity*>(&owner)});
	ASSERT_TRUE(instance.is_valid());
	std::unique_ptr<Component> pComponent(instance.get_value<Component*>());
	EXPECT_EQ(rttr::type::get(*pComponent), type);
}
