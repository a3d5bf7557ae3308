// The engine's entity-component classes as the files see them: found by their registered names in this program,
// created through their registered constructors, and read and written through their display names.
#include "core/ecs/BehaviorScript.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Keeps the order in which RTTR lists the properties, since the order test compares it along with
// the names.
std::vector<std::string> PropertyNames(const rttr::type& type)
{
	std::vector<std::string> names;
	for (const rttr::property& property : type.get_properties())
		names.push_back(property.get_name().to_string());
	return names;
}

// Creates an entity class by name for a world, as the world-file reader does.
Entity* CreateEntity(const char* szName, World* pWorld)
{
	// An unknown name or an argument list that fits no registered constructor gives an invalid
	// variant rather than an exception, so the check below covers both.
	rttr::variant created = rttr::type::get_by_name(szName).create({pWorld});
	// A class may be registered to create something other than a raw pointer, such as a value or a
	// smart pointer. That is refused here, because the caller has to be able to delete the result.
	if (!created.is_valid() || !created.get_type().is_pointer())
		return nullptr;
	return created.get_value<Entity*>();
}

// Creates a component class by name for an owner; null when the class cannot be created that way.
Component* CreateComponent(const char* szName, Entity* pOwner)
{
	rttr::variant created = rttr::type::get_by_name(szName).create({pOwner});
	// The variant holds a pointer to the concrete class, for example Transform*. The conversion
	// makes it a Component* and fails for a class that does not derive from Component; get_value
	// itself does not convert, so this has to come first.
	if (!created.is_valid() || !created.convert(rttr::type::get<Component*>()))
		return nullptr;
	return created.get_value<Component*>();
}
} // namespace

TEST(EngineClasses, EveryClassIsFoundByItsName)
{
	// The lookup goes by string, so it also shows that the registration of each class is linked
	// into this program. The assertion stops at the first missing name, because the checks after
	// it need a valid type.
	for (const char* szName : {"Entity", "Component", "Transform", "Camera", "BehaviorScript", "Collider", "BoxCollider",
			 "PhysicsBody", "AudioSource", "AudioPlaylist", "E_AudioState", "InputHandler", "UIComponent", "UIButton",
			 "UISlider", "Canvas", "SpriteRenderer", "TextRenderer", "Orientation", "RenderAlignment"})
	{
		const rttr::type type = rttr::type::get_by_name(szName);
		ASSERT_TRUE(type.is_valid()) << szName;
		EXPECT_EQ(type.get_name().to_string(), szName);
	}
	// Ties the registered name to the C++ type; a name registered for a different class would pass
	// the loop above.
	EXPECT_EQ(rttr::type::get_by_name("Transform"), rttr::type::get<Transform>());
	EXPECT_TRUE(rttr::type::get<Camera>().is_derived_from<Entity>());
	EXPECT_TRUE(rttr::type::get<Transform>().is_derived_from<Component>());
	EXPECT_TRUE(rttr::type::get<BehaviorScript>().is_derived_from<Component>());
	// Compared by name on both sides, so the physics headers are not needed here.
	EXPECT_TRUE(rttr::type::get_by_name("BoxCollider").is_derived_from(rttr::type::get_by_name("Collider")));
	EXPECT_TRUE(rttr::type::get_by_name("E_AudioState").is_enumeration());
	for (const char* szName : {"InputHandler", "UIComponent", "SpriteRenderer", "TextRenderer"})
		EXPECT_TRUE(rttr::type::get_by_name(szName).is_derived_from<Component>()) << szName;
}

TEST(EngineClasses, PropertiesInFileOrderBaseFirst)
{
	// Vector equality checks order as well as content, so moving a registration fails just as
	// removing one does.
	const std::vector<std::string> entity = {"ID", "Name", "Enabled", "Static", "Destructible", "Tags", "Persistent"};
	EXPECT_EQ(PropertyNames(rttr::type::get<Entity>()), entity);

	// Starts from the entity list because inherited properties come first; a property added to
	// Entity then needs a change in one place.
	std::vector<std::string> camera = entity;
	for (const char* szName : {"AspectRatio", "FarPlane", "NearPlane", "FieldOfView", "Orthographic", "IsMainCamera"})
		camera.push_back(szName);
	EXPECT_EQ(PropertyNames(rttr::type::get<Camera>()), camera);

	EXPECT_EQ(PropertyNames(rttr::type::get<Component>()), (std::vector<std::string>{"Enabled", "Component Tags"}));
	EXPECT_EQ(PropertyNames(rttr::type::get<Transform>()),
		(std::vector<std::string>{"Enabled", "Component Tags", "World Position", "World Rotation", "World Scale",
			"Local Position", "Local Rotation", "Local Scale"}));
	// The script class adds no properties of its own, so its list equals that of Component.
	EXPECT_EQ(PropertyNames(rttr::type::get<BehaviorScript>()), (std::vector<std::string>{"Enabled", "Component Tags"}));
}

TEST(EngineClasses, AccessModifierAndTransformModeMetadata)
{
	for (const rttr::property& property : rttr::type::get<Entity>().get_properties())
	{
		const int iExpected = property.get_name() == "ID" ? RAM_PRIVATE : RAM_PUBLIC;
		EXPECT_EQ(property.get_metadata(MakeAccessModifierKey()).to_int(), iExpected) << property.get_name();
		// Metadata that was not registered comes back as an invalid variant, which is how a
		// missing tooltip is recognized.
		EXPECT_FALSE(property.get_metadata(MakeTooltipKey()).is_valid());
	}

	const rttr::type camera = rttr::type::get<Camera>();
	// These two carry no access modifier at all. That differs from carrying RAM_PUBLIC, so the
	// test asks for validity instead of comparing a number.
	EXPECT_FALSE(camera.get_property("AspectRatio").get_metadata(MakeAccessModifierKey()).is_valid());
	EXPECT_FALSE(camera.get_property("IsMainCamera").get_metadata(MakeAccessModifierKey()).is_valid());
	for (const char* szName : {"FarPlane", "NearPlane", "FieldOfView", "Orthographic"})
		EXPECT_EQ(camera.get_property(szName).get_metadata(MakeAccessModifierKey()).to_int(), RAM_PUBLIC) << szName;

	const rttr::type transform = rttr::type::get<Transform>();
	for (const char* szName : {"World Position", "World Rotation", "World Scale"})
	{
		// The enum value itself is the metadata key. A property carries one of the two modes, and
		// the other must be absent rather than false.
		EXPECT_TRUE(transform.get_property(szName).get_metadata(MTM_WORLD).to_bool()) << szName;
		EXPECT_FALSE(transform.get_property(szName).get_metadata(MTM_LOCAL).is_valid()) << szName;
	}
	for (const char* szName : {"Local Position", "Local Rotation", "Local Scale"})
	{
		EXPECT_TRUE(transform.get_property(szName).get_metadata(MTM_LOCAL).to_bool()) << szName;
		EXPECT_FALSE(transform.get_property(szName).get_metadata(MTM_WORLD).is_valid()) << szName;
	}
}

// The plain-pointer constructor comes first, so creation by name hands back an object the caller owns.
TEST(EngineClasses, CreatedByNameWithTheirOwner)
{
	// Declared outside the loop so that it outlives the entities created for it.
	World world(nullptr);
	for (const char* szName : {"Entity", "Camera"})
	{
		Entity* pEntity = CreateEntity(szName, &world);
		ASSERT_NE(pEntity, nullptr) << szName;
		// Asks for the dynamic type, so a Camera reached through an Entity pointer still reports
		// Camera.
		EXPECT_EQ(rttr::type::get(*pEntity).get_name(), szName);
		EXPECT_EQ(pEntity->GetWorld(), &world);
		ASSERT_NE(pEntity->GetTransform(), nullptr);
		delete pEntity;
	}
	// Without an argument no constructor matches: the world has to be passed explicitly.
	EXPECT_FALSE(rttr::type::get_by_name("Entity").create().is_valid());
	EXPECT_FALSE(rttr::type::get_by_name("Camera").create().is_valid());

	Entity owner(nullptr);
	// Includes Collider as well as BoxCollider, so the base class must be creatable by itself too.
	for (const char* szName : {"Component", "Transform", "BehaviorScript", "Collider", "BoxCollider", "PhysicsBody",
			 "AudioSource", "AudioPlaylist"})
	{
		Component* pComponent = CreateComponent(szName, &owner);
		ASSERT_NE(pComponent, nullptr) << szName;
		EXPECT_EQ(rttr::type::get(*pComponent).get_name(), szName);
		EXPECT_EQ(pComponent->GetOwner(), &owner);
		delete pComponent;
	}
	// The argument type must be exactly Entity*: a Camera* does not select the constructor.
	Camera camera(nullptr);
	EXPECT_FALSE(rttr::type::get_by_name("Transform").create({&camera}).is_valid());
}

TEST(EngineClasses, EntityPropertiesGoThroughTheirSetters)
{
	Entity entity(nullptr);
	const rttr::type type = rttr::type::get<Entity>();

	// The literal is wrapped because set_value matches the exact type, and a character array is
	// not a std::string.
	EXPECT_TRUE(type.get_property("Name").set_value(entity, std::string("Crate")));
	EXPECT_EQ(entity.GetName(), "Crate");
	EXPECT_EQ(type.get_property("Name").get_value(entity).to_string(), "Crate");

	// The counter's address doubles as the subscriber key. A registration that wrote the field
	// directly would leave the count at 0, so the 1 below shows that the setter ran.
	int iStaticChanges = 0;
	entity.m_OnStaticChanged.Subscribe(&iStaticChanges, [&iStaticChanges](Entity*, bool) { ++iStaticChanges; });
	EXPECT_TRUE(type.get_property("Static").set_value(entity, true));
	EXPECT_TRUE(entity.IsStatic());
	EXPECT_EQ(iStaticChanges, 1);

	EXPECT_TRUE(type.get_property("Enabled").set_value(entity, false));
	EXPECT_FALSE(entity.IsEnabled());
	EXPECT_FALSE(type.get_property("Enabled").get_value(entity).to_bool());

	EXPECT_TRUE(type.get_property("Tags").set_value(entity, std::vector<std::string>{"Prop"}));
	EXPECT_TRUE(entity.HasTag("Prop"));
	EXPECT_TRUE(type.get_property("Persistent").set_value(entity, true));
	EXPECT_TRUE(entity.m_bPersistent);
	EXPECT_TRUE(type.get_property("ID").set_value(entity, uint64_t(40)));
	EXPECT_EQ(entity.GetID(), 40u);
	// Exact value types only: an int for the 64-bit ID is refused.
	EXPECT_FALSE(type.get_property("ID").set_value(entity, 41));
	// A refused set must leave the earlier value in place.
	EXPECT_EQ(entity.GetID(), 40u);
}

TEST(EngineClasses, CameraPropertiesThroughDisplayNames)
{
	Camera camera(nullptr);
	const rttr::type type = rttr::type::get<Camera>();
	// Read before anything is set, so this checks the camera's default.
	EXPECT_FLOAT_EQ(type.get_property("FieldOfView").get_value(camera).get_value<float>(), 60.0f);
	EXPECT_TRUE(type.get_property("FarPlane").set_value(camera, 500.0f));
	EXPECT_FLOAT_EQ(camera.m_fFarPlane, 500.0f);
	// A double is not a float: the serializer narrows before setting.
	EXPECT_FALSE(type.get_property("NearPlane").set_value(camera, 0.5));
	EXPECT_TRUE(type.get_property("IsMainCamera").set_value(camera, true));
	EXPECT_TRUE(camera.m_bIsMainCamera);
	// Only the perspective projection exists.
	EXPECT_TRUE(type.get_property("Orthographic").set_value(camera, true));
	EXPECT_FALSE(camera.m_bOrthographic);
	// The stored aspect ratio changes; the projection waits for the next resize.
	const glm::mat4 projection = camera.m_Projection;
	EXPECT_TRUE(type.get_property("AspectRatio").set_value(camera, 2.0f));
	EXPECT_FLOAT_EQ(camera.m_fAspectRatio, 2.0f);
	EXPECT_EQ(camera.m_Projection, projection);
	// Base-class properties reach the camera as well.
	EXPECT_TRUE(type.get_property("Name").set_value(camera, std::string("Main Camera")));
	EXPECT_EQ(camera.GetName(), "Main Camera");
}

TEST(EngineClasses, TransformPropertiesDeriveAndPropagate)
{
	Entity parent(nullptr);
	Entity child(nullptr);
	child.SetParent(&parent);
	const rttr::type type = rttr::type::get<Transform>();

	EXPECT_TRUE(type.get_property("World Position").set_value(*parent.GetTransform(), glm::vec3(10.0f, 0.0f, 0.0f)));
	EXPECT_EQ(parent.GetTransform()->m_Position, glm::vec3(10.0f, 0.0f, 0.0f));
	EXPECT_TRUE(type.get_property("Local Position").set_value(*child.GetTransform(), glm::vec3(1.0f, 2.0f, 3.0f)));
	EXPECT_EQ(child.GetTransform()->m_LocalPosition, glm::vec3(1.0f, 2.0f, 3.0f));
	// Derived from both transforms: parent (10, 0, 0) plus local (1, 2, 3) gives (11, 2, 3).
	EXPECT_EQ(type.get_property("World Position").get_value(*child.GetTransform()).get_value<glm::vec3>(),
		glm::vec3(11.0f, 2.0f, 3.0f));

	EXPECT_TRUE(type.get_property("World Scale").set_value(*parent.GetTransform(), glm::vec3(2.0f)));
	EXPECT_TRUE(type.get_property("World Scale").set_value(*child.GetTransform(), glm::vec3(4.0f)));
	// Setting a world scale has to derive the local one: 4 for the child divided by 2 for the
	// parent gives 2 on each axis.
	EXPECT_EQ(type.get_property("Local Scale").get_value(*child.GetTransform()).get_value<glm::vec3>(), glm::vec3(2.0f));

	EXPECT_TRUE(type.get_property("Local Rotation").set_value(*child.GetTransform(), glm::vec3(0.0f, 45.0f, 0.0f)));
	// The child's local angle is checked before the parent is rotated. The tolerance allows for
	// float rounding in the angle that is read back.
	EXPECT_NEAR(child.GetTransform()->GetLocalEulerAngles().y, 45.0f, 1e-4f);
	EXPECT_TRUE(type.get_property("World Rotation").set_value(*parent.GetTransform(), glm::vec3(30.0f, 0.0f, 0.0f)));
	EXPECT_NEAR(parent.GetTransform()->GetEulerAngles().x, 30.0f, 1e-4f);

	// Component properties through the derived class.
	EXPECT_TRUE(type.get_property("Component Tags").set_value(*child.GetTransform(), std::vector<std::string>{"A"}));
	EXPECT_EQ(child.GetTransform()->m_Tags, std::vector<std::string>{"A"});
	// Detached explicitly before both locals go out of scope, so no parent link is left when they
	// are destroyed.
	child.SetParent(nullptr);
}

TEST(EngineClasses, ComponentEnabledRespectsRequiredTypes)
{
	Entity owner(nullptr);
	BehaviorScript script(&owner);
	const rttr::property enabled = rttr::type::get<BehaviorScript>().get_property("Enabled");
	EXPECT_TRUE(enabled.set_value(script, false));
	EXPECT_FALSE(script.m_bEnabled);
	// A required type that is missing keeps the component disabled; the set itself succeeds.
	script.m_RequiredComponents.push_back(rttr::type::get<Camera>());
	// Returns true because the setter ran; the refusal shows only when the property is read back.
	EXPECT_TRUE(enabled.set_value(script, true));
	EXPECT_FALSE(enabled.get_value(script).to_bool());
}
