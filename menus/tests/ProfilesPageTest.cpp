// The profile pages driven with keys from the solo menu: a new profile typed
// through the name filter becomes the current one, the list shows only names a
// profile could have, and the last profile and the default one stay.
#include "MenusTestSupport.h"

#include "menus/PageUtilities.h"
#include "menus/ProfilesPage.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/ShapeInstances.h"

#include "engine/Game/SaveGameManager.h"

#include "core/System/FileManager.h"
#include "platform/win32/Win32Layer.h"

#include <algorithm>
#include <vector>

namespace menustest {
namespace {

using tarsk::NameCrc;

// Drives the solo menu's profile pages by keys and checks the outcome in three places: the texts
// on the page, the manager's current profile name and the profile folders on disk. The helpers
// look at whichever page is on top when they are called, so a test first has to reach the right
// one. State builds up inside a test: a profile created early supplies the rows, the selection and
// the name checked later, so the steps depend on their order.
class ProfilesPageTest : public MenusFixture {
protected:
	tarsk::ListInstance* Rows() const { return FindList(Manager()->GetTopPage(), "Lst_Profiles"); }
	// Gives the texts in list order and as displayed, so the profile "Anna" reads "ANNA". A top
	// page without the list gives an empty vector.
	std::vector<std::u16string> RowTexts() const
	{
		std::vector<std::u16string> Out;
		for (int16_t R = 0; Rows() && R < Rows()->GetRowCount(); ++R) Out.push_back(Rows()->GetRow(R)->text);
		return Out;
	}
	// Tries the menu's list before the profile list, which lets SelectRow work on both pages. No
	// list or no selected row gives an empty string.
	std::u16string SelectedRow() const
	{
		tarsk::ListInstance* List = FindList(Manager()->GetTopPage(), "Lst_menu");
		if (!List) List = Rows();
		const tarsk::ListRow* Row = List ? List->GetRow(List->GetSelected()) : nullptr;
		return Row ? Row->text : std::u16string();
	}
	void SelectRow(const std::u16string& Text)
	{
		// Eight presses at most, so a missing row ends in the failure below instead of an endless
		// loop.
		for (int i = 0; i < 8 && SelectedRow() != Text; ++i) Press(40);
		ASSERT_EQ(SelectedRow(), Text);
	}
	// Sets the focus directly, so the test does not depend on how keys travel between the list and
	// the buttons.
	void Activate(const char* Control)
	{
		tarsk::Element* Found = FindChild(Manager()->GetTopPage(), Control);
		ASSERT_NE(Found, nullptr) << Control;
		Manager()->GetTopPage()->SetFocus(Found->AsInteractive());
		Press(13);
	}
	// Sends characters one by one as typed input instead of writing the field's text, so the
	// page's filter sees each of them.
	void Type(const char* Text)
	{
		for (const char* C = Text; *C; ++C)
		{
			BYTE Key = static_cast<BYTE>(*C);
			Host->KeyType(Key);
		}
	}
	bool FolderExists(const TCHAR* Name)
	{
		UBOOL IsFolder = 0;
		// Both conditions count: a plain file of that name is not a profile folder.
		return GFileManager->FileExists(*Manager()->SaveGames().ProfileFolder(Name), &IsFolder) && IsFolder;
	}
};

TEST_F(ProfilesPageTest, ANewProfileBecomesCurrentAndOnlyAProfileBesideTheDefaultOneIsDeleted)
{
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	SelectRow(u"PROFILES");
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_Profiles"));
	EXPECT_EQ(RowTexts(), std::vector<std::u16string>({u"DEFAULT"}));
	Activate("B_Delete");
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_AlwaysOneProfile) << "the last profile stays";
	// The box has to go before the next button can be activated.
	Press(13);

	Activate("B_Create");
	ASSERT_EQ(TopPageId(), NameCrc("P_CreateProfile"));
	EXPECT_EQ(FocusedId(), NameCrc("E_Input"));
	// The dot and the slash are refused; trailing blanks are not part of the name.
	Type("An.n/a  ");
	Press(13);
	EXPECT_EQ(Manager()->ProfileName, FString(TEXT("Anna")));
	EXPECT_TRUE(FolderExists(TEXT("Anna")));
	EXPECT_EQ(TopPageId(), NameCrc("P_Profiles"));
	Press(27);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	tarsk::Instance* Shown = FindControl(Manager()->GetTopPage(), "L_ProfileValue");
	ASSERT_NE(Shown, nullptr);
	EXPECT_EQ(static_cast<tarsk::TextInstance*>(Shown)->text, u"ANNA") << "the solo menu names the new profile";

	// A folder whose name no profile could have is not listed.
	ASSERT_TRUE(GFileManager->MakeDirectory(*Manager()->SaveGames().ProfileFolder(TEXT("x.y")), 1));
	// The stray folder was made while the solo menu was up, so the page opens with it already on
	// disk.
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_Profiles"));
	EXPECT_EQ(RowTexts(), std::vector<std::u16string>({u"ANNA", u"DEFAULT"}));
	EXPECT_EQ(SelectedRow(), u"ANNA") << "the current profile is selected";
	Press(40);
	ASSERT_EQ(SelectedRow(), u"DEFAULT");
	// Two profiles exist now, so this refusal comes from the default profile's own rule, not from
	// the rule about the last one.
	Activate("B_Delete");
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_DefaultProfileStays);
	Press(13);
	EXPECT_EQ(FocusedId(), NameCrc("Lst_Profiles")) << "the list has the focus again once the box is gone";
	// Only key 40 is sent, so getting from the last row to the first relies on the selection
	// wrapping round.
	SelectRow(u"ANNA");
	Activate("B_Delete");
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_DeleteProfile);
	// The refusing boxes above close on 13 alone; this one is sent 37 first, and the deletion
	// follows.
	Press(37);
	Press(13);
	EXPECT_FALSE(FolderExists(TEXT("Anna")));
	EXPECT_EQ(RowTexts(), std::vector<std::u16string>({u"DEFAULT"}));
	EXPECT_EQ(Manager()->ProfileName, FString(TEXT("DEFAULT"))) << "the row that takes the selection is the current profile";
	EXPECT_TRUE(FolderExists(TEXT("x.y"))) << "a folder that is no profile is left alone";
}

// What the create page makes of typed names: blanks alone make no profile, the
// 30th character is refused, and a "%" is a character like any other all the
// way to the player's name.
TEST_F(ProfilesPageTest, BlanksAloneMakeNoProfileTheThirtiethCharacterIsRefusedAndAPercentIsPlain)
{
	Press(13);
	SelectRow(u"PROFILES");
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_Profiles"));
	struct FCase
	{
		const char* Typed;
		// Null when no profile may result; otherwise both the expected current name and the
		// folder's name.
		const TCHAR* Profile;
	} const Cases[] = {
		{"   ", nullptr},
		{"abcdefghijklmnopqrstuvwxyz0123", TEXT("abcdefghijklmnopqrstuvwxyz012")},
		{"50%s%n  ", TEXT("50%s%n")},
	};
	// The second entry is 26 letters and 4 digits, 30 characters, so the final "3" is dropped and
	// 29 remain. The third loses its two trailing blanks but keeps "%s" and "%n", which a
	// printf-style call would treat as directives if the name were its format.
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Typed);
		Activate("B_Create");
		ASSERT_EQ(TopPageId(), NameCrc("P_CreateProfile"));
		const FString Before = Manager()->ProfileName;
		Type(C.Typed);
		Press(13);
		if (!C.Profile)
		{
			EXPECT_EQ(TopPageId(), NameCrc("P_CreateProfile")) << "the page waits for a name";
			EXPECT_EQ(Manager()->ProfileName, Before);
			// Back to the profile list, where the next round looks for B_Create.
			Press(27);
			continue;
		}
		EXPECT_EQ(TopPageId(), NameCrc("P_Profiles"));
		EXPECT_EQ(Manager()->ProfileName, FString(C.Profile));
		EXPECT_TRUE(FolderExists(C.Profile));
	}
	Press(27);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	tarsk::Instance* Shown = FindControl(Manager()->GetTopPage(), "L_ProfileValue");
	ASSERT_NE(Shown, nullptr);
	EXPECT_EQ(static_cast<tarsk::TextInstance*>(Shown)->text, u"50%S%N");
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_Profiles"));
	std::vector<std::u16string> Rows = RowTexts();
	// Row order is not the point here; sorted by code unit, the digit comes before the letters.
	std::sort(Rows.begin(), Rows.end());
	EXPECT_EQ(Rows, std::vector<std::u16string>({u"50%S%N", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012", u"DEFAULT"})) << "no profile of blanks";
}

} // namespace
} // namespace menustest
