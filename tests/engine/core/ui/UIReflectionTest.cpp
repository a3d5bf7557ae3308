#include "UITestFixture.h"

#include "core/platform/input/InputHandler.h"
#include "core/reflection/ReflectionKeys.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/TextRenderer.h"
#include "core/ui/UIButton.h"
#include "core/ui/UISlider.h"

#include <rttr/type>

#include <string>
#include <vector>

namespace
{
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
		ASSERT_TRUE(type.is_valid()) << c.szType;
		EXPECT_EQ(OwnPropertyNames(type), c.properties) << c.szType;
		for (const rttr::property& property : type.get_properties())
		{
			if (property.get_declaring_type() == type)
				EXPECT_TRUE(property.get_metadata(std::string("RttrAccessModifier")).is_valid()) << property.get_name();
		}
	}
	const rttr::variant fileType =
		rttr::type::get<SpriteRenderer>().get_property("File").get_metadata(RttrPropertyType::RPT_FILE_EXTENSION);
	EXPECT_EQ(fileType.to_string(), "png");
	EXPECT_EQ(rttr::type::get_by_name("RenderAlignment").get_enumeration().value_to_name(BottomCenter), "Bottom Center");
	EXPECT_EQ(rttr::type::get_by_name("Orientation").get_enumeration().value_to_name(Vertical), "Vertical");
}

class UIReflectionWorldTest : public UITest
{
};

TEST_F(UIReflectionWorldTest, PropertySettersApplyTheirRules)
{
	Entity* pEntity = new Entity(m_pWorld);
	m_pWorld->AddEntity(pEntity);
	rttr::variant created = rttr::type::get_by_name("UISlider").create({pEntity});
	ASSERT_TRUE(created.is_valid());
	UISlider* pSlider = created.get_value<UISlider*>();
	pEntity->AddComponent(pSlider);
	const rttr::type sliderType = rttr::type::get<UISlider>();
	EXPECT_TRUE(sliderType.get_property("Step Interval MS").set_value(pSlider, 50.0f));
	EXPECT_FLOAT_EQ(pSlider->m_fStepInterval, 0.05f);
	EXPECT_TRUE(sliderType.get_property("Value").set_value(pSlider, 3.0f));
	EXPECT_EQ(pSlider->m_fValue, 1.0f);

	InputHandler* pHandler = pEntity->AddComponent<InputHandler>();
	EXPECT_TRUE(rttr::type::get<InputHandler>().get_property("Player Handle").set_value(pHandler, 5));
	EXPECT_EQ(pHandler->GetPlayerHandle(), 2);

	SpriteRenderer* pSprite = pEntity->AddComponent<SpriteRenderer>();
	EXPECT_TRUE(rttr::type::get<SpriteRenderer>().get_property("Render Layer").set_value(pSprite, -20000));
	EXPECT_EQ(pSprite->m_iRenderLayer, -9999);

	TextRenderer* pText = pEntity->AddComponent<TextRenderer>();
	EXPECT_TRUE(rttr::type::get<TextRenderer>().get_property("Scale").set_value(pText, 3.0f));
	EXPECT_EQ(pEntity->GetTransform()->GetScale(), glm::vec3(3.0f));
}
