// The messages of a training map in a solo mission: a message freezes the
// player's input until he confirms it, one sent meanwhile waits its turn and
// shows in the same page, a queued one shows at the next frame once nothing
// else is up, and every key but the confirming ones is swallowed.
#include "InGameScreensFixture.h"

#include "menus/TrainingMessages.h"

#include "ui/ListInstance.h"
#include "ui/Names.h"

#include "core/System/Localization.h"

namespace menustest {
namespace {

class TrainingMessagesTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		if (HasFatalFailure()) return;
		EXPECT_EQ(InGame()->Training, nullptr) << "the first map is no training map";
		ASSERT_TRUE(InGame()->EnableTraining()) << "the training package has its page";
	}
	CTrainingUI& Ui() const { return *InGame()->Training; }
	void Send(const TCHAR* Text, INT bQueue = 0) { InGame()->HandleTextEvent(MENUEVENT_TrainingMessage, bQueue, Text); }
	// The message as its row's column shows it.
	std::string Shown() const
	{
		const tarsk::ListRow* Row = Ui().List && Ui().List->GetRowCount() > 0 ? Ui().List->GetRow(0) : nullptr;
		return Row && !Row->cells.empty() ? Narrow(Row->cells[0].text) : "<none>";
	}
	void Confirm() { Key(' '); }
	static inline const uint32_t TrainingId = tarsk::NameCrc("P_MsgBox_Training");
	static inline const uint32_t HudId = tarsk::NameCrc("P_hud");
};

TEST_F(TrainingMessagesTest, MessagesSentWhileOneShowsFollowInOrderInTheSamePage)
{
	Send(TEXT("Crouch with C"));
	ASSERT_EQ(Top(), TrainingId);
	EXPECT_EQ(Hud.IgnoreCount, 1) << "the player's input is frozen while a message shows";
	EXPECT_EQ(Shown(), "Crouch with C");
	Send(TEXT("Jump with space"));
	Send(TEXT("Open the organiser"));
	EXPECT_EQ(Shown(), "Crouch with C") << "the later ones wait";
	Confirm();
	EXPECT_EQ(Top(), TrainingId);
	EXPECT_EQ(Shown(), "Jump with space");
	Confirm();
	EXPECT_EQ(Shown(), "Open the organiser");
	EXPECT_EQ(Hud.IgnoreCount, 1);
	Confirm();
	EXPECT_EQ(Top(), HudId);
	EXPECT_FALSE(Ui().IsShowing());
	EXPECT_EQ(Hud.IgnoreCount, 0);
}

TEST_F(TrainingMessagesTest, AQueuedMessageShowsAtTheNextFrameAndOtherKeysAreSwallowed)
{
	Send(TEXT("Look around"), 1);
	EXPECT_NE(Top(), TrainingId) << "asked to wait, it waits for the next frame";
	EXPECT_TRUE(Ui().bPending);
	Mission->Tick(0.1f);
	ASSERT_EQ(Top(), TrainingId);
	EXPECT_EQ(Shown(), "Look around");
	for (INT Code : {KeyC, KeyW, KeyQ, KeyTab, KeyEscape})
	{
		EXPECT_TRUE(Key(Code)) << Code;
		EXPECT_EQ(Top(), TrainingId) << Code;
	}
	EXPECT_FALSE(InGame()->QuickInventory.IsShown());
	Confirm();
	EXPECT_EQ(Top(), HudId);
}

TEST_F(TrainingMessagesTest, AnEmptyMessageSaysItIsUnknownAndALevelChangeDropsTheQueue)
{
	Send(TEXT(""));
	EXPECT_EQ(Shown(), Narrow(std::u16string(*FString(Localize(TEXT("COMMON"), TEXT("Unknown"), TEXT("InGameMenus"))))));
	Send(TEXT("Later"));
	InGame()->OnPostLevelChange();
	EXPECT_FALSE(Ui().IsShowing());
	EXPECT_EQ(Ui().Queue.Num(), 0);
	EXPECT_NE(Top(), TrainingId);
	EXPECT_EQ(Hud.IgnoreCount, 0);
	Mission->Tick(0.1f);
	EXPECT_NE(Top(), TrainingId) << "nothing left to show";
}

} // namespace
} // namespace menustest
