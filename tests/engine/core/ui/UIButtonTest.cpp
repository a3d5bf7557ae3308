/*
 * Drives buttons through key input and direct calls, and checks which state object is shown, which
 * events fire and which sound is set. BuildButton wires a button completely and subscribes to its
 * events, which all append to one shared list, so order across buttons can be compared. Focus is
 * given by the Canvas during a frame, so tests run a Frame before they rely on it and clear the
 * list before the part they measure.
 */
#include "UITestFixture.h"

#include "core/ecs/systems/AudioSource.h"
#include "core/ui/UIButton.h"

#include <string>
#include <vector>

namespace
{
class UIButtonTest : public UITest
{
protected:
	// A button under a Canvas with its four state objects as children, all shown at first.
	UIButton* BuildButton(const char* szName)
	{
		UIButton* pButton = AddUnder<UIButton>(m_pCanvas, szName);
		Entity* pEntity = pButton->GetOwner();
		// Addresses of the button's own fields, so the loop below fills them in place.
		Entity** ppObjects[] = {&pButton->m_pNormalObject, &pButton->m_pFocusedObject, &pButton->m_pPressedObject,
			&pButton->m_pDisabledObject};
		for (Entity** ppObject : ppObjects)
		{
			*ppObject = new Entity(m_pWorld);
			(*ppObject)->SetParent(pEntity);
			m_pWorld->AddEntity(*ppObject);
		}
		for (const char* szEvent : {"Clicked", "Pressed", "Released", "Selected", "Deselected"})
		{
			Delegate<void(UIButton*)>& event = Event(pButton, szEvent);
			std::string sRecord = std::string(szName) + "." + szEvent;
			// The record name is captured by copy because the local string is gone by the time the
			// event fires.
			event.Subscribe(this, [this, sRecord](UIButton*) { m_Events.push_back(sRecord); });
		}
		return pButton;
	}

	// A name that matches none of the four tests yields the Deselected event, so a misspelt name
	// is not reported.
	static Delegate<void(UIButton*)>& Event(UIButton* pButton, const std::string& sName)
	{
		if (sName == "Clicked") return pButton->m_OnClicked;
		if (sName == "Pressed") return pButton->m_OnPressed;
		if (sName == "Released") return pButton->m_OnReleased;
		if (sName == "Selected") return pButton->m_OnSelected;
		return pButton->m_OnDeselected;
	}

	// Which of Normal, Focused, Pressed, Disabled are shown, as four letters (a dot for hidden).
	static std::string States(const UIButton* pButton)
	{
		// All four objects are dereferenced, so this works only for buttons from BuildButton, not
		// for one without state objects.
		std::string s;
		const Entity* objects[] = {pButton->m_pNormalObject, pButton->m_pFocusedObject, pButton->m_pPressedObject,
			pButton->m_pDisabledObject};
		const char letters[] = "NFPD";
		for (int i = 0; i < 4; ++i)
			s += objects[i]->IsEnabled() ? letters[i] : '.';
		return s;
	}

	void SetUp() override
	{
		UITest::SetUp();
		m_pCanvas = AddCanvas();
	}

	Canvas* m_pCanvas = nullptr;
	std::vector<std::string> m_Events;
};
} // namespace

TEST_F(UIButtonTest, APressAndReleaseOnTheFocusedButtonClicksItOnceWithItsStatesAndSounds)
{
	UIButton* pPlay = BuildButton("Play");
	UIButton* pQuit = BuildButton("Quit");
	pPlay->m_pNavigationDown = pQuit;
	pQuit->m_pNavigationUp = pPlay;
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, pPlay);
	// Start ran before the first focus, so the first selection played no sound; the next one does.
	ASSERT_NE(pPlay->m_pAudioSource, nullptr);
	Frame(); // the added AudioSource becomes active
	EXPECT_EQ(pPlay->GetOwner()->GetComponent<AudioSource>(), pPlay->m_pAudioSource);
	EXPECT_FALSE(pPlay->m_pAudioSource->m_bLooping);
	EXPECT_FALSE(pPlay->m_pAudioSource->m_b3DAudio);
	EXPECT_EQ(States(pPlay), ".F..");

	// S moves the focus down to Quit and W brings it back, so Play is selected a second time, now
	// with its audio source in place.
	TapKey(IC_S);
	TapKey(IC_W);
	EXPECT_EQ(m_pCanvas->m_pFocused, pPlay);
	EXPECT_EQ(States(pQuit), "N...");
	EXPECT_EQ(pPlay->m_pAudioSource->m_sFile, "Content/SFX/Menu/ButtonNavigation.ogg");
	EXPECT_EQ(pPlay->m_pAudioSource->m_ePlayState, AS_PLAYING);
	// Stopped by hand so that the playing state seen after Enter can only come from the click
	// sound.
	pPlay->m_pAudioSource->m_ePlayState = AS_STOPPED;

	m_Events.clear();
	SetKey(IC_ENTER, true);
	Frame();
	EXPECT_EQ(States(pPlay), "..P.");
	EXPECT_EQ(pPlay->m_pAudioSource->m_sFile, "Content/SFX/Menu/ButtonClick.ogg");
	EXPECT_EQ(pPlay->m_pAudioSource->m_ePlayState, AS_PLAYING);
	// Two more frames with the key held must add no further Pressed record; the exact list below
	// would show one.
	Frame();
	Frame();
	SetKey(IC_ENTER, false);
	Frame();
	Frame();
	EXPECT_EQ(m_Events, (std::vector<std::string>{"Play.Pressed", "Play.Released", "Play.Clicked"}));
	EXPECT_EQ(States(pPlay), ".F..");
}

TEST_F(UIButtonTest, ANonFocusableButtonShowsDisabledAndIgnoresFocus)
{
	UIButton* pButton = BuildButton("Locked");
	Frame();
	m_Events.clear();
	pButton->SetFocusable(false);
	EXPECT_EQ(States(pButton), "...D");
	// Hidden by hand so that a repeated SetFocusable(false) would reveal itself by showing the
	// object again.
	pButton->m_pDisabledObject->SetEnabled(false);
	pButton->SetFocusable(false);
	EXPECT_EQ(States(pButton), "....") << "an unchanged value switches nothing";

	// The handlers are called directly, bypassing the Canvas. The selected flag still follows
	// them, but no state object switches and no event fires.
	pButton->OnSelect();
	EXPECT_TRUE(pButton->m_bSelected);
	pButton->OnPress();
	pButton->OnRelease();
	pButton->OnClick();
	pButton->OnDeselect(nullptr);
	EXPECT_FALSE(pButton->m_bSelected);
	EXPECT_EQ(States(pButton), "....");
	EXPECT_TRUE(m_Events.empty());

	// The button was deselected above, so it returns to Normal and not to Focused.
	pButton->SetFocusable(true);
	EXPECT_EQ(States(pButton), "N...");
}

TEST_F(UIButtonTest, MissingStateObjectsAndAnExistingSourceAreFine)
{
	UIButton* pButton = AddUnder<UIButton>(m_pCanvas, "Bare");
	AudioSource* pSource = pButton->GetOwner()->AddComponent<AudioSource>();
	// Set against what the button wants, to show that it adopts the existing source and resets its
	// looping flag.
	pSource->m_bLooping = true;
	Frame();
	EXPECT_EQ(pButton->m_pAudioSource, pSource);
	EXPECT_FALSE(pSource->m_bLooping);
	EXPECT_FALSE(pSource->m_b3DAudio);
	// All state object pointers are null here, so each of these calls must cope with having
	// nothing to show or hide.
	pButton->OnPress();
	pButton->SetFocusable(false);
	pButton->SetFocusable(true);
	EXPECT_EQ(pSource->m_sFile, "Content/SFX/Menu/ButtonClick.ogg");
}
