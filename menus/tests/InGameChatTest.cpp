// The two players' chat of a co-operative game over the network: the lines
// the HUD shows and how long, the partner's lines as they come from the
// bridge's queue, and the page a line is typed in, which opens only in such a
// game, takes every key while open and sends its line to the partner.
#include "InGameScreensFixture.h"

#include "menus/InGameChat.h"

#include "ui/Element.h"

#include "engine/Session/EngineServices.h"
#include "engine/Session/UnEngine.h"

#include <deque>

namespace menustest {
namespace {

// The bridge's chat queue and the lines sent through it.
class FChatBridge : public FEngineNetworkBridge
{
public:
	std::deque<FString> Queue;
	// A queue that answers a line every time it is asked.
	bool bEndless = false;
	std::vector<std::string> Sent;
	bool bHasName = true;

	UBOOL HasQueuedChatMessage() override { return bEndless || !Queue.empty(); }
	UBOOL PopQueuedChatMessage(FString& Line) override
	{
		if (bEndless)
		{
			Line = TEXT("again");
			return 1;
		}
		if (Queue.empty()) return 0;
		Line = Queue.front();
		Queue.pop_front();
		return 1;
	}
	UBOOL SendChatMessage(const TCHAR* Line) override
	{
		Sent.push_back(Narrow(std::u16string(Line)));
		return 1;
	}
	UBOOL GetSessionPlayerName(UBOOL Remote, FString& Name) override
	{
		if (!bHasName) return 0;
		Name = Remote ? TEXT("Ben") : TEXT("Ada");
		return 1;
	}
};

TEST(InGameChatLines, ALineFromOutsideKeepsNoControlCharacterAndHasItsLengthBound)
{
	const struct { std::u16string In; std::string Out; } Cases[] = {
	    {u"<Ben>: hi\n", "<Ben>: hi\n"},
	    {u"\x02<Ben>\x02: bold\r\n", "<Ben>: bold\n"},
	    {u"", "\n"},
	    {std::u16string(500, u'x'), std::string(INGAMECHAT_MaxLineLength, 'x') + "\n"},
	};
	for (const auto& C : Cases) EXPECT_EQ(Narrow(std::u16string(*appCleanChatLine(FString(C.In.c_str())))), C.Out);
}

class InGameChatTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		if (HasFatalFailure()) return;
		// The bridge the program installed comes back after the test: later tests go through it.
		Installed = appEngineServices().Network;
		appSetNetworkBridge(&Bridge);
		// The chat's lines are on the HUD page of a game over the network.
		Chat().Release();
		ASSERT_TRUE(Chat().Init(dynamic_cast<tarsk::Page*>(InGame()->FindPackage("hud_PC")->FindDefinitionById(tarsk::NameCrc("P_hudCoop")))));
		ASSERT_TRUE(InGame()->ChatPage.bInitialised);
	}
	void TearDown() override
	{
		engine->CoopSession = engine->NetworkSession = 0;
		if (Installed) appSetNetworkBridge(Installed);
		InGameScreensTest::TearDown();
	}
	CInGameChat& Chat() const { return InGame()->Chat; }
	std::string Shown() const { return Narrow(static_cast<tarsk::TextInstance*>(Chat().Text->GetInstance())->text); }
	std::string Typed() const
	{
		tarsk::Area* Look = AreaShownBy(InGame()->ChatPage.Edit);
		tarsk::Element* Caption = Look ? FindChild(Look, "L_Caption") : nullptr;
		return Caption ? Narrow(static_cast<tarsk::TextInstance*>(Caption->GetInstance())->text) : Narrow(std::u16string(*InGame()->ChatPage.Typed));
	}
	void Type(const char* Text)
	{
		for (const char* C = Text; *C; ++C) InGame()->ChatPage.OnTypedCharacter(static_cast<unsigned char>(*C));
	}
	FChatBridge Bridge;
	FEngineNetworkBridge* Installed = nullptr;
};

TEST_F(InGameChatTest, TheSixNewestLinesShowForTenSecondsEach)
{
	for (INT i = 1; i <= 7; ++i) Chat().AddLine(FString::Printf(TEXT("line %i"), i));
	Chat().Update(0.0f);
	EXPECT_EQ(Shown(), "line 2\nline 3\nline 4\nline 5\nline 6\nline 7\n") << "the oldest of seven goes";
	Chat().Update(4.0f);
	Chat().AddLine(TEXT("late"));
	Chat().Update(6.0f);
	EXPECT_EQ(Shown(), "line 3\nline 4\nline 5\nline 6\nline 7\nlate\n") << "ten seconds are still shown";
	Chat().Update(0.01f);
	EXPECT_EQ(Shown(), "late\n");
	Chat().Update(4.0f);
	EXPECT_EQ(Shown(), "");
}

TEST_F(InGameChatTest, ThePartnersLinesComeFromTheQueueButNotToThePartnersControllerAndNeverWithoutEnd)
{
	Bridge.Queue = {TEXT("<Ben>: \x02psst"), TEXT("<Ben>: here")};
	Mission->Tick(0.05f);
	EXPECT_EQ(Shown(), "<Ben>: psst\n<Ben>: here\n");
	EXPECT_TRUE(Bridge.Queue.empty());
	Bridge.bEndless = true;
	Mission->Tick(0.05f);
	EXPECT_EQ(Chat().Lines.size(), static_cast<size_t>(INGAMECHAT_MaxLines)) << "a queue that never empties holds no frame";
	Bridge.bEndless = false;
	Bridge.Queue = {TEXT("<Ben>: for him")};
	Player->bRemotePartner = 1;
	Mission->Tick(0.05f);
	EXPECT_EQ(Bridge.Queue.size(), 1u) << "the partner's controller pulls nothing";
	Player->bRemotePartner = 0;
}

TEST_F(InGameChatTest, TheEntryPageOpensOnlyOverTheNetworkTakesEveryKeyAndSendsItsLine)
{
	InGame()->HandleEvent(MENUEVENT_ChatKey, 0, 0);
	EXPECT_FALSE(InGame()->ChatPage.IsShown()) << "a solo game has no partner to talk to";
	engine->CoopSession = engine->NetworkSession = 1;
	InGame()->HandleEvent(MENUEVENT_ChatKey, 0, 0);
	ASSERT_TRUE(InGame()->ChatPage.IsShown());
	EXPECT_TRUE(InGame()->IsPlayerInputLocked());
	EXPECT_TRUE(Key(KeyW)) << "the movement keys stay with the page";
	EXPECT_TRUE(Key(13)) << "Enter on an empty line";
	EXPECT_TRUE(InGame()->ChatPage.IsShown()) << "sends nothing and stays";
	EXPECT_TRUE(Bridge.Sent.empty());
	Type("go\x01 now");
	InGame()->ChatPage.OnTypedCharacter(8);
	Type("w!");
	EXPECT_EQ(Typed(), "go now!") << "control characters are not typed, backspace takes one back";
	const std::string Long(200, 'y');
	Type(Long.c_str());
	EXPECT_EQ(InGame()->ChatPage.Typed.Len(), INGAMECHAT_MaxLineLength);
	InGame()->ChatPage.Typed = TEXT("go now!");
	EXPECT_TRUE(Key(13));
	EXPECT_EQ(Bridge.Sent, (std::vector<std::string>{"<Ada>: go now!\n"}));
	EXPECT_FALSE(InGame()->ChatPage.IsShown());
	EXPECT_FALSE(InGame()->IsPlayerInputLocked());
	Chat().Update(0.0f);
	EXPECT_EQ(Shown(), "<Ada>: go now!\n") << "the line shows here too";
	// Escape closes it; without the session's record of the player nothing is sent.
	InGame()->HandleEvent(MENUEVENT_ChatKey, 0, 0);
	Bridge.bHasName = false;
	Type("lost");
	EXPECT_TRUE(Key(13));
	EXPECT_TRUE(InGame()->ChatPage.IsShown());
	EXPECT_EQ(Bridge.Sent.size(), 1u);
	EXPECT_TRUE(Key(KeyEscape));
	EXPECT_FALSE(InGame()->ChatPage.IsShown());
	EXPECT_EQ(InGame()->KeyHook, nullptr);
	EXPECT_EQ(InGame()->TextHook, nullptr);
}

} // namespace
} // namespace menustest
