// The joystick page over a client's joysticks that the test holds: use and choice
// reach the client at once, bindings are a working copy handed back on apply, a
// button press while the prompt is up binds the selected action, and the page
// takes back what it changed live when the settings are left unsaved.
#include "SettingsFixture.h"

#include "menus/JoystickControlsPage.h"

#include "engine/Client/ClientJoysticks.h"
#include "engine/Input/InputKeys.h"
#include "engine/Input/UnInput.h"

#include "core/Base/CharFunctions.h"

#include <map>

namespace menustest {
namespace {

// Two attached pads; the second has shipped defaults.
class FTestJoysticks : public FClientJoysticks
{
public:
	std::vector<FString> Devices = {TEXT("Pad one"), TEXT("Pad two")};
	std::map<INT, std::vector<FString>> Stored, Defaults;
	INT Current = 0;
	UBOOL Enabled = 1;
	INT Saves = 0;
	UBOOL GetJoystickNames(TArray<FString>& Names) const override
	{
		Names.Empty();
		for (const FString& Name : Devices) Names.AddItem(Name);
		return 1;
	}
	INT GetCurrentJoystick() const override { return Current; }
	UBOOL IsJoystickEnabled() const override { return Enabled; }
	void SetJoystickEnabled(UBOOL On) override { Enabled = On; }
	void SelectJoystick(INT Index) override
	{
		if (Index >= 0 && Index < static_cast<INT>(Devices.size())) Current = Index;
	}
	static UBOOL Copy(const std::map<INT, std::vector<FString>>& From, INT Index, TArray<FString>& Out)
	{
		Out.Empty();
		const auto Found = From.find(Index);
		if (Found == From.end()) return 0;
		for (const FString& Text : Found->second) Out.AddItem(Text);
		return 1;
	}
	UBOOL GetJoystickBindings(INT Index, TArray<FString>& Out) const override { return Copy(Stored, Index, Out); }
	void SetJoystickBindings(INT Index, const TArray<FString>& In) override
	{
		std::vector<FString>& Into = Stored[Index];
		Into.clear();
		for (INT i = 0; i < In.Num(); ++i) Into.push_back(In(i));
	}
	UBOOL GetDefaultJoystickBindings(INT Index, TArray<FString>& Out) const override { return Copy(Defaults, Index, Out); }
	void SaveJoystickConfig() override { ++Saves; }
};

std::vector<FString> Buttons(std::initializer_list<std::pair<INT, const TCHAR*>> Bound)
{
	std::vector<FString> Out(20);
	for (const auto& [Button, Action] : Bound) Out[Button] = Action;
	return Out;
}

class JoystickControlsTest : public SettingsFixture {
public:
	void SetUp() override
	{
		SettingsFixture::SetUp();
		Pads.Stored[0] = Buttons({{0, TEXT("Jump")}, {1, TEXT("fire")}});
		Pads.Stored[1] = Buttons({{2, TEXT("Jump")}});
		Pads.Defaults[1] = Buttons({{3, TEXT("Fire")}, {17, TEXT("PauseMenu")}});
		Client->Joysticks = &Pads;
		Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
		viewport->LocalPlayers->SetInput(0, Input);
	}
	void TearDown() override
	{
		CloseMenus();
		Client->Joysticks = nullptr;
		viewport->LocalPlayers->SetInput(0, nullptr);
		delete Input;
		SettingsFixture::TearDown();
	}
	CJoystickControlsPage& Joy() { return *Manager()->GetSettings()->JoystickPage; }
	// The row of the action in the lists, -1 when none shows it.
	static INT RowOf(const TCHAR* Action)
	{
		INT Row = 0;
		for (const CJoystickControlsPage::FRow& R : CJoystickControlsPage::ActionRows())
		{
			Row += R.Title ? 1 : 0;
			if (appStricmp(R.Action, Action) == 0) return Row;
			++Row;
		}
		return -1;
	}
	void OpenPage()
	{
		OpenMenus();
		ASSERT_TRUE(Joy().Show(true));
		ASSERT_TRUE(Manager()->IsPageOnTop("P_Controls_joystick"));
	}
	FTestJoysticks Pads;
	UInput* Input = nullptr;
};

TEST_F(JoystickControlsTest, TheRowsShowTheFirstButtonOfEachActionWhateverItsCase)
{
	OpenPage();
	EXPECT_EQ(Joy().Chosen, 0);
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("Jump"))], 200);
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("Fire"))], 201) << "actions compare without case";
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("Scope"))], 0);
	EXPECT_EQ(Joy().RowCodes[0], 0) << "a title row holds no key";
	// The key codes of the buttons.
	const struct { INT Key, Button; } Codes[] = {{200, 0}, {215, 15}, {151, 16}, {154, 19}, {196, -1}, {199, -1}, {216, -1}, {150, -1}};
	for (const auto& C : Codes)
	{
		EXPECT_EQ(appJoystickButtonOfKey(C.Key), C.Button) << C.Key;
		if (C.Button >= 0) EXPECT_EQ(appJoystickKeyOfButton(C.Button), C.Key);
	}

	// Choosing the second pad reads its bindings and selects it in the client at once.
	Joy().ChooseJoystick(1);
	Joy().RefreshRows();
	EXPECT_EQ(Pads.Current, 1);
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("Jump"))], 202);
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("Fire"))], 0);
	EXPECT_TRUE(Joy().IsModified());
}

TEST_F(JoystickControlsTest, APressedButtonBindsTheSelectedActionAndLeavesItsOldAction)
{
	OpenPage();
	const INT Scope = RowOf(TEXT("Scope"));
	Joy().ButtonNames->Select(static_cast<int16_t>(Scope), true, true);
	ASSERT_TRUE(Joy().StartCapture());
	ASSERT_TRUE(Manager()->IsPageOnTop("P_Controls_Popup_Joy_Selection"));
	// Keyboard keys and presses go on waiting; the release of a joystick button binds it.
	EXPECT_TRUE(Manager()->OfferKeyToHook(65, KA_Release, 0.f));
	EXPECT_TRUE(Manager()->OfferKeyToHook(201, KA_Press, 0.f));
	EXPECT_TRUE(Manager()->IsPageOnTop("P_Controls_Popup_Joy_Selection"));
	EXPECT_TRUE(Manager()->OfferKeyToHook(201, KA_Release, 0.f));
	EXPECT_FALSE(Manager()->IsPageOnTop("P_Controls_Popup_Joy_Selection"));
	EXPECT_EQ(Joy().RowCodes[Scope], 201);
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("Fire"))], 0) << "the button left its old action";
	EXPECT_TRUE(Joy().IsModified());
	// Nothing reaches the client before the page is applied; then the copy goes back and is saved.
	EXPECT_EQ(Pads.Stored[0][1], FString(TEXT("fire")));
	Manager()->GetSettings()->SaveAll();
	EXPECT_EQ(Pads.Stored[0][1], FString(TEXT("Scope")));
	EXPECT_EQ(Pads.Saves, 1);

	// Delete empties the row's button.
	Joy().ButtonNames->Select(static_cast<int16_t>(RowOf(TEXT("Jump"))), true, true);
	EXPECT_TRUE(Joy().OnKeyDown(Joy().ButtonNamesElement->AsInteractive(), 46));
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("Jump"))], 0);
	EXPECT_TRUE(Joy().Bindings(0).Len() == 0);

	// Escape on the prompt ends a capture with nothing changed.
	Joy().ButtonNames->Select(static_cast<int16_t>(Scope), true, true);
	ASSERT_TRUE(Joy().StartCapture());
	EXPECT_TRUE(Joy().OnEscape(nullptr));
	EXPECT_FALSE(Manager()->IsPageOnTop("P_Controls_Popup_Joy_Selection"));
	EXPECT_EQ(Joy().RowCodes[Scope], 201);
}

TEST_F(JoystickControlsTest, UseSwitchesAtOnceAndLeavingUnsavedTakesItBack)
{
	OpenPage();
	tarsk::Element* Cover = FindChild(Joy().Page, "I_Black_disable");
	ASSERT_NE(Cover, nullptr);
	EXPECT_FALSE(Cover->IsVisible());
	appSetSettingsBoxChecked(Joy().UseBox, false);
	Joy().OnActivate(Joy().UseBox->AsInteractive());
	EXPECT_FALSE(Pads.Enabled) << "the client switches at once";
	EXPECT_TRUE(Cover->IsVisible());
	EXPECT_FALSE(Joy().ButtonNamesElement->AsInteractive()->IsEnabled());
	Joy().ChooseJoystick(1);
	EXPECT_EQ(Pads.Current, 1);
	Manager()->RevertSettings();
	EXPECT_TRUE(Pads.Enabled);
	EXPECT_EQ(Pads.Current, 0);
}

TEST_F(JoystickControlsTest, ResetTakesTheShippedButtonsOrSaysThereAreNone)
{
	OpenPage();
	// The first pad ships none: the box says so and the rows stay.
	Joy().ResetToDefaults();
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_JoystickDefaultsNotFound);
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("Jump"))], 200);
	EXPECT_TRUE(Joy().IsModified());
	Manager()->MessageBox.Close(MSGBOX_JoystickDefaultsNotFound);
	Joy().ChooseJoystick(1);
	Joy().ResetToDefaults();
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("Fire"))], 203);
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("PauseMenu"))], 152);
	EXPECT_EQ(Joy().RowCodes[RowOf(TEXT("Jump"))], 0);
	// Without pads a reset changes nothing.
	Pads.Devices.clear();
	OpenPage();
	Joy().ResetToDefaults();
	EXPECT_FALSE(Joy().IsModified());
}

} // namespace
} // namespace menustest
