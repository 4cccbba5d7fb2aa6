// The screen of a computer the player sits at, over a computer double: the
// computer's event opens its file list (the protected files after the ordinary
// ones once hacked open), a file opens on the page of its kind, the crouch key
// leaves the computer from the list and only closes an open page, and a camera
// control's page waits for its link to be cut, pumped frame by frame.
#include "InGameScreensFixture.h"

#include "menus/ComputerScreen.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"

#include "core/System/Localization.h"

namespace menustest {
namespace {

// Stands in for the computer. It answers from plain fields a test sets beforehand and records each
// request the screen makes. Nothing follows by itself: QuitComputer only counts, so a test has to
// send the closing event that the real computer would cause.
struct FComputerDouble : FComputerTerminal
{
	bool HasComputer = true;
	TArray<FComputerFile> Files;
	bool Offers = false;
	// What each file shows once opened; a file past the end refuses.
	std::vector<FScreenDataView> Views;
	std::vector<INT> Opened, Used;
	INT Hacks = 0, Quits = 0, Sounds = 0, SoundStops = 0;
	bool Feed = true, Streaming = false;

	bool GetFiles(TArray<FComputerFile>& Out) const override
	{
		// The files are handed over even when HasComputer is false; the return value alone tells
		// the caller that no computer is there.
		Out = Files;
		return HasComputer;
	}
	bool OffersSecurityAccess() const override { return Offers; }
	bool OpenFile(INT Index, FScreenDataView& Out) override
	{
		// Recorded before the bounds check, so a refused opening leaves its index too. With one
		// view, index 1 is added to Opened and the call returns false.
		Opened.push_back(Index);
		if (Index < 0 || Index >= static_cast<INT>(Views.size())) return false;
		Out = Views[Index];
		return true;
	}
	void UseFile(INT Index) override { Used.push_back(Index); }
	void StartHacking() override { ++Hacks; }
	void QuitComputer() override { ++Quits; }
	bool CameraHasFeed() const override { return Feed; }
	bool IsStreaming() const override { return Streaming; }
	void PlayFileSound() override { ++Sounds; }
	void StopPlayerSounds() override { ++SoundStops; }
};

FComputerFile File(FComputerFile::EKind Kind, const TCHAR* Name, bool bHacked = false, bool bRead = false)
{
	FComputerFile Out;
	Out.Kind = Kind;
	Out.Name = Name;
	Out.Type = TEXT("TYPE");
	Out.bHacked = bHacked;
	Out.bRead = bRead;
	return Out;
}

class ComputerScreenTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		if (HasFatalFailure()) return;
		ASSERT_TRUE(Screen().bInitialised) << "the computer's package has its pages";
		// Has to be in place before a test sends the computer event, since the list and the
		// openings are answered by this double.
		InGame()->ComputerTerminal = &Computer;
	}
	CComputerScreen& Screen() const { return InGame()->ComputerScreen; }
	void Open() { InGame()->HandleEvent(MENUEVENT_ComputerView, 1, 0); }
	void Close() { InGame()->HandleEvent(MENUEVENT_ComputerView, 0, 0); }
	void Activate(const char* Name)
	{
		tarsk::Element* Control = FindChild(InGame()->GetTopPage(), Name);
		ASSERT_NE(Control, nullptr) << Name;
		// An ASSERT in a helper returns from the helper alone. If the control is missing, the
		// failure is recorded here and the calling test still runs its next line.
		Screen().OnActivate(Control->AsInteractive());
	}
	// Selecting a row does not open its file; the tests activate Lst_files afterwards for that.
	void SelectRow(INT Row) { Screen().FileList->Select(static_cast<int16_t>(Row), true, false); }
	// A mail, a picture and a camera control, the last protected.
	void GiveFiles(bool bHacked)
	{
		// The files are added to what is already there, so a test that calls this twice has to
		// empty Computer.Files in between.
		Computer.Files.AddItem(File(FComputerFile::FILE_Email, TEXT("Memo")));
		Computer.Files.AddItem(File(FComputerFile::FILE_Image, TEXT("Plan"), false, true));
		if (bHacked) Computer.Files.AddItem(File(FComputerFile::FILE_CameraControl, TEXT("Cameras"), true));
		FScreenDataView Mail;
		Mail.Kind = FScreenDataView::VIEW_Email;
		Mail.From = TEXT("Guard");
		Mail.Body = TEXT("The code is 1234");
		// Views are matched to files by index: 0 is the mail, 1 the picture, 2 the camera control.
		// The third view is there even when bHacked is false and just two files are listed.
		Computer.Views = {Mail, FScreenDataView(), FScreenDataView()};
	}
	std::string InfoText() const
	{
		tarsk::Element* Text = Screen().NoiseText;
		return Text && Text->GetInstance() ? Narrow(static_cast<tarsk::TextInstance*>(Text->GetInstance())->text) : "<none>";
	}
	// As a fixture member it is made anew for each test and lives until after TearDown, so the
	// pointer held by the manager stays valid while the menus exist.
	FComputerDouble Computer;
	static inline const uint32_t ComputerId = tarsk::NameCrc("P_Computer");
	static inline const uint32_t EmailId = tarsk::NameCrc("P_Email");
	static inline const uint32_t CamControlId = tarsk::NameCrc("P_CamControl");
	static inline const uint32_t HudId = tarsk::NameCrc("P_hud");
};

TEST_F(ComputerScreenTest, TheComputersEventOpensItsFilesAndTheCrouchKeyLeavesThroughTheController)
{
	GiveFiles(false);
	Open();
	ASSERT_EQ(Top(), ComputerId);
	EXPECT_TRUE(Screen().IsShown());
	EXPECT_EQ(Hud.IgnoreCount, 1);
	EXPECT_TRUE(InGame()->IsMenuBlocking()) << "neither the organiser nor the quick inventory opens over it";
	EXPECT_EQ(Rows(Screen().FileList), (std::vector<std::string>{"Memo", "Plan"}));
	EXPECT_FALSE(Screen().SecurityButton->IsEnabled()) << "nothing is protected";
	Key(KeyC);
	EXPECT_EQ(Computer.Quits, 1) << "the controller leaves the computer, which then closes the screen";
	// The page stays because the double's QuitComputer sends no event back; Close() below plays
	// the computer's answer.
	EXPECT_EQ(Top(), ComputerId);
	Close();
	EXPECT_FALSE(Screen().IsShown());
	EXPECT_EQ(Top(), HudId);
	EXPECT_EQ(Screen().Computer, nullptr);
	EXPECT_EQ(Hud.IgnoreCount, 0);
}

TEST_F(ComputerScreenTest, ProtectedFilesFollowTheOrdinaryOnesOnlyOnceAccessIsGranted)
{
	struct Case
	{
		bool bGranted;
		std::vector<std::string> Rows;
		bool bButton;
	};
	for (const Case& C : {Case{false, {"Memo", "Plan"}, true}, Case{true, {"Memo", "Plan", "Cameras"}, false}})
	{
		// Both cases share one double, so the files of the first have to go before the second adds
		// its own.
		Computer.Files.Empty();
		// A protected file the game lists first still comes after the ordinary ones.
		if (C.bGranted) Computer.Files.AddItem(File(FComputerFile::FILE_CameraControl, TEXT("Cameras"), true));
		Computer.Files.AddItem(File(FComputerFile::FILE_Email, TEXT("Memo")));
		Computer.Files.AddItem(File(FComputerFile::FILE_Image, TEXT("Plan"), false, true));
		// The offer is the reverse of the grant. In the first case the button is enabled and
		// starts the hacking; in the second the access is already given and the button is off.
		Computer.Offers = !C.bGranted;
		Open();
		// In the granted case the double lists Cameras, Memo, Plan and the rows read Memo, Plan,
		// Cameras: the protected file moves to the end while the others keep their order.
		EXPECT_EQ(Rows(Screen().FileList), C.Rows) << C.bGranted;
		EXPECT_EQ(Screen().SecurityButton->IsEnabled(), C.bButton) << C.bGranted;
		if (C.bButton)
		{
			Activate("B_securityaccess");
			EXPECT_EQ(Computer.Hacks, 1);
		}
		Close();
	}
}

TEST_F(ComputerScreenTest, ASplitScreenNameIsCutToTwentyTwoCharactersAndAnEllipsis)
{
	// Twenty-three letters, one over the limit. In split screen the first 22, up to V, are kept
	// and the dots added; a name of exactly 22 passes unchanged, and without split screen all 23
	// stay.
	const FString Long(TEXT("ABCDEFGHIJKLMNOPQRSTUVW"));
	EXPECT_EQ(Narrow(std::u16string(*appComputerFileName(Long, true))), "ABCDEFGHIJKLMNOPQRSTUV...");
	EXPECT_EQ(Narrow(std::u16string(*appComputerFileName(Long.Left(22), true))), "ABCDEFGHIJKLMNOPQRSTUV");
	EXPECT_EQ(Narrow(std::u16string(*appComputerFileName(Long, false))), "ABCDEFGHIJKLMNOPQRSTUVW");
}

TEST_F(ComputerScreenTest, AMailOpensOnItsPageMarkedReadAndTheCrouchKeyOnlyClosesThePage)
{
	GiveFiles(false);
	Open();
	SelectRow(0);
	Activate("Lst_files");
	ASSERT_EQ(Top(), EmailId);
	EXPECT_EQ(Computer.Opened, std::vector<INT>{0});
	EXPECT_NE(TextOf(InGame()->GetTopPage(), "T_datatext").find("THE CODE IS 1234"), std::string::npos) << "the mail shows in upper case";
	// GiveFiles lists the memo as unread, so a set flag can only come from the opening.
	EXPECT_TRUE(Screen().Files(0).bRead);
	EXPECT_EQ(Computer.Sounds, 1);
	Key(KeyC);
	EXPECT_EQ(Top(), ComputerId) << "the crouch key closes the mail, not the computer";
	EXPECT_EQ(Computer.Quits, 0);
	EXPECT_EQ(Computer.Used, std::vector<INT>{0});
	EXPECT_EQ(Computer.SoundStops, 1);
}

TEST_F(ComputerScreenTest, AFileThatRefusesOrARowPastTheFilesOpensNothing)
{
	GiveFiles(false);
	// The picture refuses to open.
	Computer.Views.resize(1);
	Open();
	SelectRow(1);
	Activate("Lst_files");
	EXPECT_EQ(Top(), ComputerId);
	// With a single view left, index 1 fails the double's bound. The recorded 1 shows that the
	// screen did ask and then stayed on the list after the refusal.
	EXPECT_EQ(Computer.Opened, std::vector<INT>{1});
	// A row whose value no longer names a listed file is not trusted.
	const int16_t Stray = Screen().FileList->AddItemText(u"Stray", 7);
	SelectRow(Stray);
	Activate("Lst_files");
	// The stray row carries the value 7 while two files are listed. Opened still holds the one
	// earlier entry, so the screen turned the row down before asking the computer.
	EXPECT_EQ(Computer.Opened, std::vector<INT>{1});
	EXPECT_EQ(Top(), ComputerId);
}

TEST_F(ComputerScreenTest, ClosingTheScreenOverACameraWaitsForTheLinkToBeCut)
{
	GiveFiles(true);
	Open();
	SelectRow(2);
	// Raised before the file opens, so the first frame finds the computer still streaming and the
	// link cannot go live yet.
	Computer.Streaming = true;
	Activate("Lst_files");
	ASSERT_EQ(Top(), CamControlId);
	EXPECT_EQ(Screen().FeedState, FEED_Connecting);
	Mission->Tick(0.1f);
	EXPECT_EQ(Screen().FeedState, FEED_Connecting) << "the picture waits for the streaming";
	Computer.Streaming = false;
	Mission->Tick(0.1f);
	EXPECT_EQ(Screen().FeedState, FEED_Live);
	EXPECT_TRUE(FindChild(InGame()->GetTopPage(), "red")->IsVisible()) << "the recording light is on over a live picture";
	// The computer closes the screen while the camera is in view.
	Computer.Streaming = true;
	Close();
	EXPECT_EQ(Screen().FeedState, FEED_Disconnecting);
	// The expected words are looked up with Localize rather than written out, so the check holds
	// in whatever language the tests run.
	EXPECT_EQ(InfoText(), Narrow(std::u16string(*FString(Localize(TEXT("COMMON"), TEXT("Disconnecting"), TEXT("InGameMenus"))))));
	EXPECT_EQ(Top(), CamControlId);
	EXPECT_TRUE(Screen().IsShown());
	Mission->Tick(0.1f);
	EXPECT_EQ(Top(), CamControlId) << "still cutting the link";
	Computer.Streaming = false;
	Mission->Tick(0.1f);
	EXPECT_EQ(Top(), HudId) << "the camera page and the list are gone once the link is cut";
	EXPECT_FALSE(Screen().IsShown());
	EXPECT_EQ(Computer.Used, std::vector<INT>{2}) << "the camera is left once";
	EXPECT_EQ(Hud.IgnoreCount, 0);
}

TEST_F(ComputerScreenTest, ACameraWithoutFeedSaysSoAndItsPageClosesAtOnceOnBack)
{
	GiveFiles(true);
	Computer.Feed = false;
	Open();
	SelectRow(2);
	Activate("Lst_files");
	ASSERT_EQ(Top(), CamControlId);
	EXPECT_EQ(Screen().FeedState, FEED_None);
	EXPECT_EQ(InfoText(), Narrow(std::u16string(*FString(Localize(TEXT("COMMON"), TEXT("NoFeed"), TEXT("InGameMenus"))))));
	Screen().Back();
	// Back on the camera page cuts the link first, then the page goes at the next frame.
	EXPECT_EQ(Screen().FeedState, FEED_Disconnecting);
	// Streaming is false by default in the double, so a single frame is enough to finish the
	// disconnection.
	Mission->Tick(0.1f);
	EXPECT_EQ(Top(), ComputerId);
}

TEST_F(ComputerScreenTest, ALevelChangeOrTheMissionsEndLeavesNothingOfTheScreen)
{
	// The level change goes first because the screen can be opened again after it. The mission's
	// end has to be last, as it lets no computer open any more.
	for (INT Way = 0; Way < 2; ++Way)
	{
		GiveFiles(false);
		Open();
		SelectRow(0);
		Activate("Lst_files");
		ASSERT_EQ(Top(), EmailId);
		if (Way == 0) InGame()->OnPostLevelChange();
		else InGame()->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
		EXPECT_FALSE(Screen().IsShown()) << Way;
		EXPECT_EQ(Screen().Computer, nullptr) << Way;
		EXPECT_EQ(Screen().FileList->GetRowCount(), 0) << Way;
		if (Way == 1)
		{
			Open();
			EXPECT_NE(Top(), ComputerId) << "an ended mission opens no computer";
		}
		// Without this the second pass would list four files instead of two, as GiveFiles only
		// adds.
		Computer.Files.Empty();
	}
}

} // namespace
} // namespace menustest
