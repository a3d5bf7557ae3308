// The game-flow classes (managers, HUD, level exits, world switch) are found by the names world files use and built
// through reflection with the argument the loader passes.
#include "core/Application.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"

#include <gtest/gtest.h>

#include <rttr/type>

#include <memory>

// Checks through rttr alone that each listed name resolves to a registered type with the right
// base class, and that the type can be built from a single pointer: the World for entities, the
// owning Entity for components. A last group of names only has to resolve. An invalid type or
// instance stops the test at once, because the steps after it would use it.
TEST(GameClassRegistration, FlowEntityAndComponentClassesAreFoundByNameAndBuilt)
{
	Application application;
	World world(&application);
	for (const char* pName : {"GameManager", "Weapon Manager", "ComboUI", "ComboSliderUI", "ComboIcon", "HighScoreUI",
			 "HighScoreShowUI", "Level Completed Trigger", "DoorPrefab"})
	{
		const rttr::type type = rttr::type::get_by_name(pName);
		ASSERT_TRUE(type.is_valid()) << pName;
		EXPECT_TRUE(type.is_derived_from<Entity>()) << pName;
		rttr::variant instance = type.create({&world});
		ASSERT_TRUE(instance.is_valid()) << pName;
		// The unique_ptr takes over the raw pointer and deletes the instance at the end of each
		// pass.
		std::unique_ptr<Entity> pEntity(instance.get_value<Entity*>());
		// Dereferencing makes rttr report the most derived type, so an instance of another class
		// would fail.
		EXPECT_EQ(rttr::type::get(*pEntity), type) << pName;
	}
	Entity owner(&world);
	for (const char* pName : {"World Switch", "LoadOut"})
	{
		const rttr::type type = rttr::type::get_by_name(pName);
		ASSERT_TRUE(type.is_valid()) << pName;
		EXPECT_TRUE(type.is_derived_from<Component>()) << pName;
		rttr::variant instance = type.create({static_cast<Entity*>(&owner)});
		ASSERT_TRUE(instance.is_valid()) << pName;
		std::unique_ptr<Component> pComponent(instance.get_value<Component*>());
		EXPECT_EQ(rttr::type::get(*pComponent), type) << pName;
	}
	for (const char* pName : {"Weapon Type", "GameState", "Movement Type", "Activated Type"})
		EXPECT_TRUE(rttr::type::get_by_name(pName).is_valid()) << pName;
}
