/*
 * Pins down the reflected surface of the UI classes: property names, their order, their metadata
 * and the display names of enumerators. It looks types up by name and needs neither a world nor an
 * instance. Adding, renaming or reordering a registered property means changing the table here
 * too.
 */
#include "core/platform/input/InputHandler.h"
#include "core/reflection/ReflectionKeys.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/TextRenderer.h"
#include "core/ui/UIButton.h"
#include "core/ui/UISlider.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <string>
#include <vector>

namespace
{
// RTTR also lists properties inherited from base classes. Comparing the declaring type drops
// those, so UIButton yields its four objects without the ones from UIComponent, and registration
// order is kept.
std::vector<std::string> OwnPropertyNames(const rttr::type& type)
{
	std::vector<std::string> names;
	for (const rttr::property& property : type.get_properties())
	{
		if (property.get_declaring_type() == type)
			names.push_back(property.get_name().to_string());
	}
	return names;
}
} // namespace

TEST(UIReflectionTest, ClassesRegisterTheirPropertiesInOrderWithTheAccessKey)
{
	struct Case
	{
		const char* szType;
		std::vector<std::string> properties;
	};
	const Case cases[] = {
		{"UIComponent", {"Is Focusable", "Default Focus", "Navigation Next", "Navigation Previous", "Navigation Up",
							"Navigation Down", "Navigation Left", "Navigation Right"}},
		{"Canvas", {"Is Navigatable"}},
		{"UIButton", {"Normal Object", "Focused Object", "Pressed Object", "Disabled Object"}},
		{"UISlider", {"Is ProgressBar", "Value", "StepSize", "Step Interval MS", "Orientation", "Inverted",
						 "Slider Background", "Slider Bar", "Slider Handle", "Slider Handle Focused",
						 "Slider Handle Disabled"}},
		{"SpriteRenderer", {"File", "Color", "Alignment", "Screen Alignment", "Use Screen Space", "Scale with Screen",
							   "Enable Billboard", "Render Layer", "Tiling", "Culling Start", "Culling End"}},
		{"TextRenderer", {"Text", "Color", "Wrap", "Alignment", "Screen Alignment", "Scale with Screen", "Scale"}},
		{"InputHandler", {"Player Handle"}},
	};
	for (const Case& c : cases)
	{
		const rttr::type type = rttr::type::get_by_name(c.szType);
		// An unknown name gives an invalid type, so the test stops here before querying it.
		ASSERT_TRUE(type.is_valid()) << c.szType;
		EXPECT_EQ(OwnPropertyNames(type), c.properties) << c.szType;
		for (const rttr::property& property : type.get_properties())
		{
			// Only the presence of the key is checked, not its value; inherited properties are
			// checked under the class that declares them.
			if (property.get_declaring_type() == type)
				EXPECT_TRUE(property.get_metadata(std::string("RttrAccessModifier")).is_valid()) << property.get_name();
		}
	}
	// This metadata is keyed by an enumerator, unlike the access key above, which is a string.
	const rttr::variant fileType =
		rttr::type::get<SpriteRenderer>().get_property("File").get_metadata(RttrPropertyType::RPT_FILE_EXTENSION);
	EXPECT_EQ(fileType.to_string(), "png");
	// The registered name is a display text with a space, not the enumerator's spelling.
	EXPECT_EQ(rttr::type::get_by_name("RenderAlignment").get_enumeration().value_to_name(BottomCenter), "Bottom Center");
	EXPECT_EQ(rttr::type::get_by_name("Orientation").get_enumeration().value_to_name(Vertical), "Vertical");
}
