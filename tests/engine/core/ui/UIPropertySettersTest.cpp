/*
 * Sets properties by their registered names and checks that the values go through the same clamps
 * and conversions as the setters, not straight into the fields. Components belong to a live entity
 * because one of them, the text scale, is stored in the entity's transform.
 */
#include "UITestFixture.h"

#include "core/platform/input/InputHandler.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/TextRenderer.h"
#include "core/ui/UISlider.h"

#include <rttr/type>

class UIReflectionWorldTest : public UITest
{
};

TEST_F(UIReflectionWorldTest, PropertySettersApplyTheirRules)
{
	Entity* pEntity = new Entity(m_pWorld);
	m_pWorld->AddEntity(pEntity);
	// The slider is built from its type name alone, with the entity as constructor argument, and
	// then handed to that entity.
	rttr::variant created = rttr::type::get_by_name("UISlider").create({pEntity});
	ASSERT_TRUE(created.is_valid());
	UISlider* pSlider = created.get_value<UISlider*>();
	pEntity->AddComponent(pSlider);
	const rttr::type sliderType = rttr::type::get<UISlider>();
	// The property is in milliseconds and the field in seconds: 50 / 1000 = 0.05.
	EXPECT_TRUE(sliderType.get_property("Step Interval MS").set_value(pSlider, 50.0f));
	EXPECT_FLOAT_EQ(pSlider->m_fStepInterval, 0.05f);
	EXPECT_TRUE(sliderType.get_property("Value").set_value(pSlider, 3.0f));
	EXPECT_EQ(pSlider->m_fValue, 1.0f);

	InputHandler* pHandler = pEntity->AddComponent<InputHandler>();
	// Handles above 2 are lowered to 2.
	EXPECT_TRUE(rttr::type::get<InputHandler>().get_property("Player Handle").set_value(pHandler, 5));
	EXPECT_EQ(pHandler->GetPlayerHandle(), 2);

	SpriteRenderer* pSprite = pEntity->AddComponent<SpriteRenderer>();
	EXPECT_TRUE(rttr::type::get<SpriteRenderer>().get_property("Render Layer").set_value(pSprite, -20000));
	EXPECT_EQ(pSprite->m_iRenderLayer, -9999);

	TextRenderer* pText = pEntity->AddComponent<TextRenderer>();
	EXPECT_TRUE(rttr::type::get<TextRenderer>().get_property("Scale").set_value(pText, 3.0f));
	EXPECT_EQ(pEntity->GetTransform()->GetScale(), glm::vec3(3.0f));
}
