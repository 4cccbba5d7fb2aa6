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

#include "core/Object/UnObject.h"

namespace menustest {
namespace {

using tarsk::NameCrc;

class ExtrasPagesTest : public MenusFixture {
protected:
	CExtrasPage& Extras() const { return static_cast<CPreGameMenusManagerPC*>(Manager())->GameTypePage.SoloPage.ExtrasPage; }
	void OpenRow(const char* List, const char16_t* Row)
	{
		tarsk::ListInstance* Rows = FindList(Manager()->GetTopPage(), List);
		ASSERT_NE(Rows, nullptr) << List;
		for (int i = 0; i < 8 && Rows->GetRow(Rows->GetSelected())->text != Row; ++i) Press(40);
		ASSERT_EQ(Rows->GetRow(Rows->GetSelected())->text, Row);
		Press(13);
	}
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
	EXPECT_EQ(Manager()->VideoPlayer->VideoName, FString::Printf(TEXT("Movie_teaser_PC_%s.bik"), UObject::GetLanguage()));
	EXPECT_EQ(Manager()->VideoPlayer->VideoMode != nullptr, true) << "the movie's end closes the page";
	EXPECT_FALSE(FindChild(Manager()->GetTopPage(), "B_Back")->IsVisible()) << "the teaser has no buttons";
	Press(32);
	EXPECT_EQ(TopPageId(), NameCrc("P_Extras"));
	EXPECT_FALSE(Extras().MoviePage.bPlaying);
	EXPECT_EQ(Manager()->VideoPlayer->VideoName, FString(TEXT("back_menu_PC.bik")));
	EXPECT_EQ(Manager()->VideoPlayer->VideoMode, nullptr);

	// The movie's end closes the page as well.
	OpenRow("Lst_Menu", u"TEASER");
	ASSERT_EQ(TopPageId(), NameCrc("P_Movies"));
	Extras().MoviePage.MovieEnded();
	EXPECT_EQ(TopPageId(), NameCrc("P_Extras"));
}

TEST_F(ExtrasPagesTest, TheBiographyJoinsItsNineParagraphs)
{
	OpenExtras();
	OpenRow("Lst_Menu", u"THE COMPOSER");
	ASSERT_EQ(TopPageId(), NameCrc("P_MusicsBio"));
	tarsk::Instance* Infos = FindControl(Manager()->GetTopPage(), "L_Infos");
	ASSERT_TRUE(Infos && Infos->GetType() == 8);
	const std::u16string Text = static_cast<tarsk::TextInstance*>(Infos)->text;
	EXPECT_EQ(Text.rfind(u"The music of the game", 0), 0u);
	EXPECT_NE(Text.find(u"Thanks for listening.\n\n"), std::u16string::npos);
	EXPECT_EQ(Text.find(u"<?"), std::u16string::npos) << "every paragraph has its text";
	Press(27);
	EXPECT_EQ(TopPageId(), NameCrc("P_Extras"));
}

} // namespace
} // namespace menustest
