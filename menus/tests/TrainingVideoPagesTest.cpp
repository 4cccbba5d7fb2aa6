// The training videos from the solo menu: the list names the videos of the
// training configuration up to its first gap, the player page plays them in
// list order and hands the background video back at the end.
#include "MenusTestSupport.h"

#include "menus/MenuVideoPlayer.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"
#include "menus/SoloMenuPage.h"
#include "menus/TrainingVideoPages.h"

#include "ui/ListInstance.h"

#include "platform/win32/Win32Layer.h"

#include <fstream>

namespace menustest {
namespace {

using tarsk::NameCrc;

// Lets a test write its own training configuration before the front end exists, since the list is
// built from the files present when the menus are made.
class TrainingVideoPagesTest : public MenusFixture {
protected:
	void SetUp() override
	{
		// Must be set before the base SetUp runs, because the host is made later by OpenFrontEnd.
		OpenHost = false;
		MenusFixture::SetUp();
	}
	// The training configuration and its names, then the front end that reads them.
	void OpenFrontEnd(const char* Training)
	{
		const std::filesystem::path System = std::filesystem::path(env.Dir.Path) / "System";
		// The unnamed stream closes at the end of its statement, so the text is on disk before the
		// menus are created.
		std::ofstream(System / "Training.ini") << Training;
		std::ofstream(System / "00_Training.int") << "[Moving]\nName=Moving about\n[Hiding]\nName=Staying unseen\n[Climbing]\nName=Climbing\n";
		Host = static_cast<UGHTarskInteractionPREGame*>(UObject::ConstructObject(UGHTarskInteractionPREGame::StaticClass(), GTransientPackage));
		Host->Viewport = viewport;
		ASSERT_TRUE(Host->CreateMenusManagers(engine));
	}
	CTrainingVideoMainPage* TrainingPage() const
	{
		// The cast holds only while the front end's manager is the current one, so OpenFrontEnd
		// must have run. The returned page is part of that manager and goes with it.
		auto* Front = static_cast<CPreGameMenusManagerPC*>(Manager());
		return &Front->GameTypePage.SoloPage.TrainingPage;
	}
	std::vector<FString> Rows() const
	{
		std::vector<FString> Out;
		// A page without a list gives no rows, which is what the case with an empty name compares
		// against.
		for (INT R = 0; TrainingPage()->List && R < TrainingPage()->List->GetRowCount(); ++R) Out.push_back(appListItemText(TrainingPage()->List, R));
		return Out;
	}
};

TEST_F(TrainingVideoPagesTest, TheListEndsAtTheFirstMissingKeyOrFileName)
{
	// In the first case indexes 0 and 1 are listed and the search stops at 2, so Climbing at index
	// 3 stays out although it has a file. The expected texts are the names from the .int file in
	// capitals.
	const struct { const char* Ini; std::vector<FString> Rows; const char* Why; } Cases[] = {
	    {"[VIDEOS]\nVideo[0]=Moving\nVideo[1]=Hiding\nVideo[3]=Climbing\n[Moving]\nFilename=a.bik\n[Hiding]\nFilename=b.bik\n[Climbing]\nFilename=c.bik\n",
	        {FString(TEXT("MOVING ABOUT")), FString(TEXT("STAYING UNSEEN"))}, "no key for index 2"},
	    {"[VIDEOS]\nVideo[0]=Moving\nVideo[1]=Hiding\n[Moving]\nFilename=a.bik\n", {FString(TEXT("MOVING ABOUT"))}, "the second video has no file"},
	    {"[VIDEOS]\nVideo[0]=\n", {}, "an empty name ends the list at once"},
	};
	for (const auto& C : Cases)
	{
		OpenFrontEnd(C.Ini);
		EXPECT_EQ(Rows(), C.Rows) << C.Why;
		EXPECT_EQ(TrainingPage()->bInitialised, !C.Rows.empty()) << C.Why;
		Host->DestroyMenusManagers();
		delete Host;
		Host = nullptr;
		// Drops the cached configuration so that the next case reads the file it has just written
		// and not the previous text.
		GConfig->Flush(1, TEXT("Training"));
	}
}

TEST_F(TrainingVideoPagesTest, AConfigurationOfEndlessVideosListsOnlyTheFirstOnes)
{
	std::string Ini = "[VIDEOS]\n";
	// The entries all name the same section, so repeated videos are not merged: the length is cut
	// by the limit alone, 44 entries before the end.
	for (int i = 0; i < TRAINING_MaxVideos + 44; ++i) Ini += "Video[" + std::to_string(i) + "]=Moving\n";
	OpenFrontEnd((Ini + "[Moving]\nFilename=a.bik\n").c_str());
	EXPECT_EQ(Rows().size(), static_cast<size_t>(TRAINING_MaxVideos));
	EXPECT_EQ(TrainingPage()->FileNames.size(), static_cast<size_t>(TRAINING_MaxVideos));
}

TEST_F(TrainingVideoPagesTest, EveryVideoPlaysInListOrderAndTheBackgroundVideoComesBack)
{
	OpenFrontEnd("[VIDEOS]\nVideo[0]=Moving\nVideo[1]=Hiding\n[Moving]\nFilename=Training_Moving.bik\n[Hiding]\nFilename=Training_Hiding.bik\n");
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	tarsk::ListInstance* Solo = FindList(Manager()->GetTopPage(), "Lst_menu");
	// Moves down until the wanted row is selected, eight steps at most. A missing row then fails
	// the page check below instead of looping forever.
	for (int i = 0; i < 8 && Solo->GetRow(Solo->GetSelected())->text != u"TRAINING VIDEOS"; ++i) Press(40);
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_TrainingVideoMain"));
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_TrainingVideo"));
	CTrainingVideoMainPage& List = *TrainingPage();
	EXPECT_EQ(List.PlayerPage.FileName, FString(TEXT("Training_Moving.bik")));
	EXPECT_EQ(Manager()->VideoPlayer->VideoName, FString(TEXT("Training_Moving.bik")));
	// Called directly, so the test need not wait for a video to run out. The title, the file and
	// the list's selection must move on together.
	List.NextVideo();
	EXPECT_EQ(List.PlayerPage.Title, FString(TEXT("STAYING UNSEEN")));
	EXPECT_EQ(Manager()->VideoPlayer->VideoName, FString(TEXT("Training_Hiding.bik")));
	EXPECT_EQ(List.List->GetSelected(), 1);
	// Row 1 is the last of two, so this call does not wrap round to the first video but closes the
	// player page.
	List.NextVideo();
	EXPECT_EQ(TopPageId(), NameCrc("P_TrainingVideoMain")) << "after the last video the list is back";
	EXPECT_EQ(Manager()->VideoPlayer->VideoName, FString(TEXT("back_menu_PC.bik")));
	EXPECT_EQ(Manager()->VideoPlayer->VideoMode, nullptr);
}

} // namespace
} // namespace menustest
