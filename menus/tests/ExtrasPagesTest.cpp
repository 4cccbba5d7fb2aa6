// The extras from the solo menu: the composer's biography, and the teaser on the
// movie page, which space ends and after which the background video loops again.
#include "MenusTestSupport.h"

#include "menus/ExtrasPages.h"
#include "menus/MenuVideoPlayer.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/ShapeInstances.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Input/TarskInteraction.h"
#include "core/Object/UnObject.h"
#include "platform/win32/Win32Layer.h"

#include <string>
#include <vector>

// Every music stop and every sound played, with its kind.
class UExtrasTestAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UExtrasTestAudio, UAudioSubsystem, 0, MenusTest)
	std::vector<std::string> Calls;
	// Each call becomes one line of text, so a test can compare the whole list at once and check
	// the order of stops and sounds as well as their kinds.
	void StopAllSoundsType(BYTE Kind) override { Calls.push_back("stop " + std::to_string(Kind)); }
	UBOOL PlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT, INT, FLOAT, INT) override
	{
		(void)Actor;
		// The name comes first and the kind after it: SongA played with kind 4 is logged as "SongA
		// 4". A null sound is logged as "none" instead of being dereferenced.
		Calls.push_back(plat::ToUtf8(Sound ? Sound->GetName() : TEXT("none")) + " " + std::to_string(Kind));
		return 1;
	}
};
IMPLEMENT_CLASS(UExtrasTestAudio)

namespace menustest {
namespace {

using tarsk::NameCrc;

class ExtrasPagesTest : public MenusFixture {
protected:
	// The page is a member nested inside the manager's own pages, so the reference is good only as
	// long as the manager lives.
	CExtrasPage& Extras() const { return static_cast<CPreGameMenusManagerPC*>(Manager())->GameTypePage.SoloPage.ExtrasPage; }
	// Steps down (key 40) until the selected row carries the wanted text, then presses Enter (key
	// 13). The limit of eight steps ends the loop when no row matches, and the assertion after it
	// reports the row reached. An ASSERT here leaves only this helper and not the test, so callers
	// check the top page afterwards.
	void OpenRow(const char* List, const char16_t* Row)
	{
		tarsk::ListInstance* Rows = FindList(Manager()->GetTopPage(), List);
		ASSERT_NE(Rows, nullptr) << List;
		for (int i = 0; i < 8 && Rows->GetRow(Rows->GetSelected())->text != Row; ++i) Press(40);
		ASSERT_EQ(Rows->GetRow(Rows->GetSelected())->text, Row);
		Press(13);
	}
	// Expects the main menu on top with its first row selected, as the fixture leaves it. The solo
	// menu's list is spelled Lst_menu, the one on the extras page Lst_Menu.
	void OpenExtras()
	{
		Press(13);
		ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
		OpenRow("Lst_menu", u"EXTRAS");
		ASSERT_EQ(TopPageId(), NameCrc("P_Extras"));
	}
};

TEST_F(ExtrasPagesTest, TheTeaserPlaysInThePlayersLanguageUntilSpaceAndTheBackgroundVideoComesBack)
{
	OpenExtras();
	OpenRow("Lst_Menu", u"TEASER");
	ASSERT_EQ(TopPageId(), NameCrc("P_Movies"));
	EXPECT_TRUE(Extras().MoviePage.bPlaying);
	// The expected name is built from the running language, so the check holds in whatever
	// language the tests run.
	EXPECT_EQ(Manager()->VideoPlayer->VideoName, FString::Printf(TEXT("Movie_teaser_PC_%s.bik"), UObject::GetLanguage()));
	EXPECT_EQ(Manager()->VideoPlayer->VideoMode != nullptr, true) << "the movie's end closes the page";
	EXPECT_FALSE(FindChild(Manager()->GetTopPage(), "B_Back")->IsVisible()) << "the teaser has no buttons";
	// Key 32 is the space bar; the same press must close the page, clear bPlaying and put the
	// looping video back.
	Press(32);
	EXPECT_EQ(TopPageId(), NameCrc("P_Extras"));
	EXPECT_FALSE(Extras().MoviePage.bPlaying);
	EXPECT_EQ(Manager()->VideoPlayer->VideoName, FString(TEXT("back_menu_PC.bik")));
	EXPECT_EQ(Manager()->VideoPlayer->VideoMode, nullptr);

	// The movie's end closes the page as well.
	OpenRow("Lst_Menu", u"TEASER");
	ASSERT_EQ(TopPageId(), NameCrc("P_Movies"));
	// The end is reported by a direct call, so no video has to run to its end.
	Extras().MoviePage.MovieEnded();
	EXPECT_EQ(TopPageId(), NameCrc("P_Extras"));
}

TEST_F(ExtrasPagesTest, TheBiographyJoinsItsNineParagraphs)
{
	OpenExtras();
	OpenRow("Lst_Menu", u"THE COMPOSER");
	ASSERT_EQ(TopPageId(), NameCrc("P_MusicsBio"));
	tarsk::Instance* Infos = FindControl(Manager()->GetTopPage(), "L_Infos");
	// The type is checked before the static_cast below, which would not notice a control of
	// another kind.
	ASSERT_TRUE(Infos && Infos->GetType() == 8);
	const std::u16string Text = static_cast<tarsk::TextInstance*>(Infos)->text;
	// rfind with position 0 looks only at the very start, so this asks whether the text begins
	// with these words.
	EXPECT_EQ(Text.rfind(u"The music of the game", 0), 0u);
	EXPECT_NE(Text.find(u"Thanks for listening.\n\n"), std::u16string::npos);
	EXPECT_EQ(Text.find(u"<?"), std::u16string::npos) << "every paragraph has its text";
	Press(27);
	EXPECT_EQ(TopPageId(), NameCrc("P_Extras"));
}

TEST_F(ExtrasPagesTest, TheSoundtrackListsTheSongsOfTheProfilesMissionsAndPlaysOnlyTheUnlockedOnes)
{
	UAudioSubsystem* const SavedAudio = engine->Audio;
	// Stands in for the engine's audio, so that the page's calls can be read back. The old pointer
	// is kept and put back at the end.
	auto* Audio = static_cast<UExtrasTestAudio*>(UObject::ConstructObject(UExtrasTestAudio::StaticClass(), GTransientPackage));
	engine->Audio = Audio;
	// Three songs: one of an unlocked mission, one of a locked one, one of a mission the profile lacks.
	const struct { INT Identity; const TCHAR* Key; const TCHAR* Sound; } Songs[] = {
	    {7, TEXT("SongCourtyard"), TEXT("SongA")}, {9, TEXT("SongCourtyard"), TEXT("SongB")}, {11, TEXT("SongCourtyard"), TEXT("SongC")}};
	// All three entries share one key, so the rows can be told apart only by their value and
	// state, not by their caption.
	for (const auto& S : Songs)
	{
		UGHTarskInteraction::FSoundtrackEntry& Entry = Host->Soundtrack(Host->Soundtrack.Add());
		Entry.MapIdentity = S.Identity;
		Entry.SongKey = S.Key;
		Entry.Sound = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage, FName(S.Sound)));
	}
	OpenExtras();
	ASSERT_TRUE(Manager()->HasProfileRecord());
	// Replaced after the solo menu has made a profile current and before the soundtrack page
	// opens, because the rows are expected to reflect these missions.
	Manager()->ProfileData.SoloMissions.Empty();
	// The missions are given in the opposite order to the songs. Row 0 must still be the song of
	// mission 7, which is unlocked (1), and row 1 that of mission 9, which is locked (0): the rows
	// follow the soundtrack and not the profile.
	for (const FProfileMission M : {FProfileMission{9, 0}, FProfileMission{7, 1}}) Manager()->ProfileData.SoloMissions.AddItem(M);
	OpenRow("Lst_Menu", u"SOUNDTRACK");
	ASSERT_EQ(TopPageId(), NameCrc("P_MusicsList"));
	CMusicsListPage& Page = Extras().SoundtrackPage;
	ASSERT_EQ(Page.List->GetRowCount(), 2) << "the mission the profile lacks has no row";
	EXPECT_EQ(Page.List->GetRow(0)->value, 0);
	EXPECT_EQ(Page.List->GetRow(1)->value, 1);
	EXPECT_FALSE(Page.List->GetRow(0)->disabled);
	EXPECT_TRUE(Page.List->GetRow(1)->disabled) << "the locked mission's song is greyed";
	ASSERT_GE(Page.SongColumn, 0);
	ASSERT_GT(Page.List->GetRow(0)->cells.size(), size_t(Page.SongColumn));

	const struct { int16_t Row; bool Plays; } Cases[] = {{0, true}, {1, false}};
	for (const auto& C : Cases)
	{
		// Forgets what was logged before this case, so the comparison sees only the calls of this
		// selection.
		Audio->Calls.clear();
		Page.List->Select(C.Row, true, true);
		Page.PlaySelected();
		// The stop has to come before the song, since both use kind 4 and a later stop would hit
		// the new song too. For the locked row the log stays empty, so even the music already
		// playing is not stopped.
		EXPECT_EQ(Audio->Calls, C.Plays ? std::vector<std::string>({"stop 4", "SongA 4"}) : std::vector<std::string>()) << C.Row;
	}
	Press(27);
	EXPECT_EQ(TopPageId(), NameCrc("P_Extras"));

	// The engine gets its own audio back before the recorder is deleted, or it would be left with
	// a dangling pointer.
	engine->Audio = SavedAudio;
	// The entries hold plain pointers to sounds made by this test, so the sounds are deleted while
	// the list can still reach them, and the list is emptied after that.
	for (INT i = 0; i < Host->Soundtrack.Num(); ++i) delete Host->Soundtrack(i).Sound;
	Host->Soundtrack.Empty();
	delete Audio;
}

} // namespace
} // namespace menustest
