// The message box of the front end's manager, driven with engine keys through
// the front-end interaction: it opens over the main page, takes a key, closes
// and hands its answer to the asking page with the box's id; boxes wait in
// priority order, and a callback may show the next box.
#include "MenusTestSupport.h"

#include "ui/Element.h"
#include "ui/AreaInstance.h"
#include "ui/ShapeInstances.h"


#include <functional>

namespace menustest {
namespace {

using tarsk::NameCrc;

// Every answer a page heard, as "accept 7", "cancel 7" or "key 7 65 down".
struct FRecordingCallback : IMessageBoxCallback {
	std::vector<std::string> Heard;
	// Empty unless a test sets it; calling an empty std::function throws, hence the check before
	// the call.
	std::function<void(INT)> OnAccept;
	void OnMessageBoxAccept(INT Id) override
	{
		// Recorded before OnAccept runs, so a box the callback opens cannot get its answer in
		// front of this one.
		Heard.push_back("accept " + std::to_string(Id));
		if (OnAccept) OnAccept(Id);
	}
	void OnMessageBoxCancel(INT Id) override { Heard.push_back("cancel " + std::to_string(Id)); }
	void OnMessageBoxKey(INT Id, INT Key, bool Pressed) override
	{
		Heard.push_back("key " + std::to_string(Id) + " " + std::to_string(Key) + (Pressed ? " down" : " up"));
	}
};

// Owns the Callback whose address goes to the manager with every box. TearDown destroys the
// managers before the fixture's members go, so the pointer outlasts the boxes that hold it.
class MessageBoxTest : public MenusFixture {
protected:
	bool Show(INT Id, DWORD Flags, DWORD Priority = 0, bool Locked = false, const char16_t* Message = u"Message")
	{
		// The two empty texts leave the button captions to the defaults that the flags select.
		return Manager()->ShowMessageBox(Id, FString(u"Title"), FString(Message), Flags, Priority, &Callback, FString(), FString(), Locked);
	}
	std::u16string Text(const char* Name) const
	{
		tarsk::Element* Child = PageNamed("system_PC", "P_MsgBox")->FindChildById(NameCrc(Name));
		// "(none)" differs from an empty text, so a missing control cannot pass for a blank one.
		// The cast is unchecked: Name has to be a text control.
		return Child ? static_cast<tarsk::TextInstance*>(Child->GetInstance())->text : u"(none)";
	}
	FRecordingCallback Callback;
};

TEST_F(MessageBoxTest, TheDialogsOfTheShippedSystemPackageAreFound)
{
	EXPECT_TRUE(Manager()->bInitialised);
	EXPECT_TRUE(Manager()->MessageBox.IsInitialised());
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType")) << "the front end opens on the main page";
	// -1 is the id reported while no box is shown.
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1);
}

TEST_F(MessageBoxTest, AOneButtonBoxOpensTakesEnterClosesAndAnswersItsCaller)
{
	ASSERT_TRUE(Show(7, MB_OneButton));
	EXPECT_EQ(TopPageId(), NameCrc("P_MsgBox"));
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), 7);
	EXPECT_EQ(FocusedId(), NameCrc("B_OKALONE"));
	EXPECT_EQ(Manager()->MessageBox.GetKeyHints(), FString(u"A,MsgBox_A"));
	EXPECT_EQ(Text("L_Title"), u"Title");
	Press(27);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), 7) << "a one-button box ignores Escape";
	EXPECT_TRUE(Callback.Heard.empty());
	Press(13);
	EXPECT_EQ(Callback.Heard, std::vector<std::string>({"accept 7"}));
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType")) << "the main page is back on top";
}

TEST_F(MessageBoxTest, TwoButtonBoxesAnswerByTheButtonChosen)
{
	// Focus starts on Cancel, so Enter alone (13) gives "cancel 3"; the left arrow (37) has to
	// move it before Enter can accept.
	struct FCase {
		const char* Label;
		std::vector<INT> Keys;
		const char* Heard;
	} const Cases[] = {
		{"Enter on the focused Cancel", {13}, "cancel 3"},
		{"Escape", {27}, "cancel 3"},
		{"Left to OK, then Enter", {37, 13}, "accept 3"},
	};
	for (const FCase& C : Cases) {
		// Without this the second case would find the first case's "cancel 3" in front of its own.
		Callback.Heard.clear();
		ASSERT_TRUE(Show(3, MB_TwoButtons | MB_YesNo)) << C.Label;
		EXPECT_EQ(FocusedId(), NameCrc("B_CANCEL")) << C.Label;
		for (INT Key : C.Keys)
			Press(Key);
		EXPECT_EQ(Callback.Heard, std::vector<std::string>({C.Heard})) << C.Label;
		EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1) << C.Label;
		EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType")) << C.Label;
	}
}

TEST_F(MessageBoxTest, BoxesWaitInPriorityOrderAndTheOlderOfEqualsStaysOnTop)
{
	// Boxes 1 and 2 share priority 5 and box 3 has 9, so the answers come as 3, 1, 2: the highest
	// first, then the equals in the order they were shown.
	ASSERT_TRUE(Show(1, MB_OneButton, 5));
	ASSERT_TRUE(Show(2, MB_OneButton, 5));
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), 1) << "equal priority waits";
	ASSERT_TRUE(Show(3, MB_OneButton, 9));
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), 3) << "a higher priority replaces the shown box at once";
	EXPECT_TRUE(Manager()->IsMessageBoxQueued(1));
	Press(13);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), 1) << "the replaced box comes back";
	Press(13);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), 2);
	Press(13);
	EXPECT_EQ(Callback.Heard, std::vector<std::string>({"accept 3", "accept 1", "accept 2"}));
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
	ASSERT_EQ(Manager()->GetPageStack()->GetEntries().size(), 1u) << "no box page is left behind";
}

TEST_F(MessageBoxTest, ALockedBoxIgnoresItsButtonsAndForwardsItsKeys)
{
	ASSERT_TRUE(Show(4, MB_NoButton, 0, true));
	EXPECT_EQ(FocusedId(), NameCrc("B_OKALONE")) << "a hidden focus keeps the keys coming";
	Press(13);
	Press(27);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), 4);
	// Each Press sends a down and an up, so two presses give four entries; Enter and Escape
	// neither accept nor cancel here.
	EXPECT_EQ(Callback.Heard, std::vector<std::string>({"key 4 13 down", "key 4 13 up", "key 4 27 down", "key 4 27 up"}));
	EXPECT_TRUE(Manager()->MessageBox.Close(4));
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
	EXPECT_EQ(Callback.Heard.size(), 4u) << "closing tells the caller nothing";
}

TEST_F(MessageBoxTest, ACallbackMayShowTheNextBox)
{
	Callback.OnAccept = [&](INT Id) {
		// The check on Id ends the chain: without it, accepting box 2 would show box 2 again.
		if (Id == 1) Show(2, MB_OneButton);
	};
	ASSERT_TRUE(Show(1, MB_OneButton));
	Press(13);
	// The Press that accepted box 1 sent its release as well, and that left box 2 open.
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), 2);
	EXPECT_EQ(TopPageId(), NameCrc("P_MsgBox"));
	Press(13);
	EXPECT_EQ(Callback.Heard, std::vector<std::string>({"accept 1", "accept 2"}));
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
}

TEST_F(MessageBoxTest, TheMessageBreaksLinesAndEmptyButtonTextsTakeTheLocalisedDefaults)
{
	// The literal holds a backslash followed by n or N, not line breaks; both spellings have to
	// come out as real ones.
	ASSERT_TRUE(Show(5, MB_TwoButtons | MB_YesNo, 0, false, u"one\\ntwo\\Nthree"));
	EXPECT_EQ(Text("L_MSG"), u"one\ntwo\nthree");
	auto Caption = [&](const char* Name) {
		tarsk::Element* Child = PageNamed("system_PC", "P_MsgBox")->FindChildById(NameCrc(Name));
		return static_cast<tarsk::AreaInstance*>(Child->GetInstance())->label;
	};
	EXPECT_EQ(Caption("B_OK"), u"Yes");
	EXPECT_EQ(Caption("B_CANCEL"), u"No");
	EXPECT_EQ(Manager()->MessageBox.GetKeyHints(), FString(u"B,MsgBoxNo_B,A,MsgBoxYes_A"));
	// Enter on the focused Cancel closes box 5. Box 6 has the same priority and would otherwise
	// wait behind it, leaving the Yes and No captions in place.
	Press(13);
	ASSERT_TRUE(Show(6, MB_TwoButtons));
	EXPECT_EQ(Caption("B_OK"), u"OK");
	EXPECT_EQ(Caption("B_CANCEL"), u"Cancel");
	EXPECT_EQ(Manager()->MessageBox.GetKeyHints(), FString(u"B,MsgBox_B,A,MsgBox_A"));
}

TEST_F(MessageBoxTest, ClearingTheQueueLeavesNoBoxOnTheStack)
{
	ASSERT_TRUE(Show(1, MB_OneButton));
	ASSERT_TRUE(Show(2, MB_OneButton));
	// CloseAll has to drop the shown box 1 and the waiting box 2 together; closing only the first
	// would bring up the second.
	EXPECT_TRUE(Manager()->CloseAll());
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1);
	EXPECT_FALSE(Manager()->IsMessageBoxQueued(2));
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType")) << "the pages stay open";
	EXPECT_EQ(Manager()->GetPageStack()->GetEntries().size(), 1u);
}

} // namespace
} // namespace menustest
