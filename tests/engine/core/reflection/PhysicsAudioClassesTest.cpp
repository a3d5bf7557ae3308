// The physics and audio components through their display names, as world files set them.
#include "core/ecs/Entity.h"
#include "core/ecs/systems/AudioPlaylist.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/reflection/ReflectionKeys.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> PropertyNames(const rttr::type& type)
{
	std::vector<std::string> names;
	for (const rttr::property& property : type.get_properties())
		names.push_back(property.get_name().to_string());
	return names;
}

// Expects RAM_PUBLIC on each property, except that the one named by szException must carry
// iExceptionValue. Leaving out the name means no exception.
void ExpectAccessModifiers(const rttr::type& type, const char* szException = nullptr, int iExceptionValue = 0)
{
	for (const rttr::property& property : type.get_properties())
	{
		// The null test has to come first, since the comparison needs a real string.
		const bool bException = szException && property.get_name() == szException;
		EXPECT_EQ(property.get_metadata(MakeAccessModifierKey()).to_int(), bException ? iExceptionValue : RAM_PUBLIC)
			<< type.get_name() << " " << property.get_name();
		EXPECT_FALSE(property.get_metadata(MakeTooltipKey()).is_valid());
	}
}
} // namespace

TEST(PhysicsAudioClasses, PropertiesInFileOrderWithTheirMetadata)
{
	// The first two names are inherited from Component, and the rest follow in registration order.
	// Spelling and spaces count, because the lookup by display name uses these exact strings.
	EXPECT_EQ(PropertyNames(rttr::type::get<BoxCollider>()),
		(std::vector<std::string>{"Enabled", "Component Tags", "Ignore Voxels", "Trigger", "Continuous Voxel Collision",
			"Continuous Collision", "Voxel Precise Collision", "Size", "Auto Fit"}));
	EXPECT_EQ(PropertyNames(rttr::type::get<PhysicsBody>()),
		(std::vector<std::string>{"Enabled", "Component Tags", "Gravity Enabled", "Mass", "Velocity", "Step Height"}));
	EXPECT_EQ(PropertyNames(rttr::type::get<AudioSource>()),
		(std::vector<std::string>{"Enabled", "Component Tags", "File", "Looping", "Loop Count", "Loop Start", "Loop End",
			"Volume", "Play", "Playback Position", "3D Audio", "Auto Play", "Is BGM"}));
	EXPECT_EQ(PropertyNames(rttr::type::get<AudioPlaylist>()),
		(std::vector<std::string>{"Enabled", "Component Tags", "Current Audio"}));

	ExpectAccessModifiers(rttr::type::get<BoxCollider>());
	ExpectAccessModifiers(rttr::type::get<PhysicsBody>(), "Velocity", RAM_PROTECTED);
	ExpectAccessModifiers(rttr::type::get<AudioSource>());
	ExpectAccessModifiers(rttr::type::get<AudioPlaylist>());
	// The extension is stored without its dot.
	EXPECT_EQ(rttr::type::get<AudioSource>().get_property("File").get_metadata(RPT_FILE_EXTENSION).to_string(), "ogg");
	EXPECT_TRUE(rttr::type::get<AudioSource>().get_property("Loop Start").is_readonly());
	EXPECT_TRUE(rttr::type::get<AudioSource>().get_property("Loop End").is_readonly());

	// Enum values convert both ways between value and name, and an unprefixed name such as PAUSED
	// would not match.
	const rttr::enumeration state = rttr::type::get<E_AudioState>().get_enumeration();
	EXPECT_EQ(state.value_to_name(AS_PAUSED), "AS_PAUSED");
	EXPECT_EQ(state.name_to_value("AS_STOPPED").get_value<E_AudioState>(), AS_STOPPED);
}

TEST(PhysicsAudioClasses, ColliderPropertiesGoThroughTheirSetters)
{
	Entity entity(nullptr);
	BoxCollider collider(&entity);
	const rttr::type type = rttr::type::get<BoxCollider>();

	// The setter takes the absolute value on each axis and derives the half size from it: (-4, 2,
	// 0) becomes size (4, 2, 0) and half size (2, 1, 0). A zero axis is kept.
	EXPECT_TRUE(type.get_property("Size").set_value(collider, glm::vec3(-4.0f, 2.0f, 0.0f)));
	EXPECT_EQ(collider.m_vSize, glm::vec3(4.0f, 2.0f, 0.0f));
	EXPECT_EQ(collider.m_vHalfSize, glm::vec3(2.0f, 1.0f, 0.0f));
	EXPECT_EQ(type.get_property("Size").get_value(collider).get_value<glm::vec3>(), glm::vec3(4.0f, 2.0f, 0.0f));

	EXPECT_TRUE(type.get_property("Trigger").set_value(collider, true));
	EXPECT_TRUE(collider.m_bTrigger);

	// Turning voxel-precise collision off makes the entity no longer destructible.
	entity.m_bDestructible = true;
	// Switched on first, so that switching it off below is a real change.
	EXPECT_TRUE(type.get_property("Voxel Precise Collision").set_value(collider, true));
	EXPECT_TRUE(collider.m_bVoxelPreciseCollision);
	EXPECT_TRUE(type.get_property("Voxel Precise Collision").set_value(collider, false));
	EXPECT_FALSE(collider.m_bVoxelPreciseCollision);
	EXPECT_FALSE(entity.IsDestructible());

	// The property always reads false, whatever was set.
	EXPECT_TRUE(type.get_property("Auto Fit").set_value(collider, true));
	EXPECT_FALSE(type.get_property("Auto Fit").get_value(collider).to_bool());
}

TEST(PhysicsAudioClasses, BodyMassIgnoresNonPositiveValues)
{
	Entity entity(nullptr);
	PhysicsBody body(&entity);
	const rttr::property mass = rttr::type::get<PhysicsBody>().get_property("Mass");
	// Zero has no inverse and a negative mass is not accepted, so both leave the initial mass 1
	// and inverse 1 in place. The set still returns true, because the setter was called.
	for (float fIgnored : {0.0f, -1.0f})
	{
		EXPECT_TRUE(mass.set_value(body, fIgnored));
		EXPECT_FLOAT_EQ(body.m_fMass, 1.0f);
		EXPECT_FLOAT_EQ(body.m_fInverseMass, 1.0f);
	}
	EXPECT_TRUE(mass.set_value(body, 4.0f));
	EXPECT_FLOAT_EQ(mass.get_value(body).get_value<float>(), 4.0f);
	// The inverse is kept in step with the mass: 1 / 4 = 0.25.
	EXPECT_FLOAT_EQ(body.m_fInverseMass, 0.25f);

	// Velocity is marked RAM_PROTECTED, but that is metadata for readers of the property and does
	// not stop set_value.
	EXPECT_TRUE(rttr::type::get<PhysicsBody>().get_property("Velocity").set_value(body, glm::vec3(1.0f, 2.0f, 3.0f)));
	EXPECT_EQ(body.m_Velocity, glm::vec3(1.0f, 2.0f, 3.0f));
	// The field is unsigned, and the exact type match would refuse a plain int 2.
	EXPECT_TRUE(rttr::type::get<PhysicsBody>().get_property("Step Height").set_value(body, 2u));
	EXPECT_EQ(body.m_uiStepHeight, 2u);
}

// Without a world the source has no audio system: its setters keep their rules and nothing sounds.
TEST(PhysicsAudioClasses, AudioSourcePropertiesKeepTheirRules)
{
	Entity entity(nullptr);
	AudioSource source(&entity);
	const rttr::type type = rttr::type::get<AudioSource>();

	EXPECT_TRUE(type.get_property("File").set_value(source, std::string("Content/Sounds/Hit.ogg")));
	EXPECT_EQ(type.get_property("File").get_value(source).to_string(), "Content/Sounds/Hit.ogg");
	// Volume is clamped to the range 0 to 10: 12 becomes 10, and -1 below becomes 0.
	EXPECT_TRUE(type.get_property("Volume").set_value(source, 12.0f));
	EXPECT_FLOAT_EQ(source.m_fVolume, 10.0f);
	EXPECT_TRUE(type.get_property("Volume").set_value(source, -1.0f));
	EXPECT_FLOAT_EQ(source.m_fVolume, 0.0f);
	// Values below -1 are raised to -1.
	EXPECT_TRUE(type.get_property("Loop Count").set_value(source, -5));
	EXPECT_EQ(source.m_iLoopCount, -1);
	// Loop Start is read-only, so the set itself fails, unlike the clamped properties above, and
	// the value stays 0.
	EXPECT_FALSE(type.get_property("Loop Start").set_value(source, 7u));
	EXPECT_EQ(type.get_property("Loop Start").get_value(source).get_value<unsigned int>(), 0u);

	// BGM and 3D audio exclude each other: switching one on clears the other, checked in both
	// directions.
	EXPECT_TRUE(type.get_property("Is BGM").set_value(source, true));
	EXPECT_TRUE(source.m_bIsBGM);
	EXPECT_FALSE(source.m_b3DAudio);
	EXPECT_TRUE(type.get_property("3D Audio").set_value(source, true));
	EXPECT_FALSE(source.m_bIsBGM);

	EXPECT_TRUE(type.get_property("Auto Play").set_value(source, true));
	EXPECT_TRUE(source.m_bAutoPlay);
	// Auto Play records the wish without starting playback, so Play still reads false and the
	// position stays 0.
	EXPECT_FALSE(type.get_property("Play").get_value(source).to_bool());
	EXPECT_FLOAT_EQ(type.get_property("Playback Position").get_value(source).get_value<float>(), 0.0f);
}

TEST(PhysicsAudioClasses, PlaylistSelectsThroughItsSetter)
{
	Entity entity(nullptr);
	AudioPlaylist playlist(&entity);
	const rttr::property current = rttr::type::get<AudioPlaylist>().get_property("Current Audio");
	// No entry was added to the playlist, yet index 2 is kept: the setter does not check it
	// against the entries.
	EXPECT_TRUE(current.set_value(playlist, 2u));
	EXPECT_EQ(playlist.m_uiCurrentAudio, 2u);
	EXPECT_EQ(current.get_value(playlist).get_value<unsigned int>(), 2u);
}
