// Interaction dispatch order and consumption, fresh list copies, console
// commands in and out of lock-step, and the menus host's key handling.
#include "../EngineTestSupport.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/Interactions.h"
#include "engine/Input/LockStepCommands.h"
#include "engine/Input/TarskInteraction.h"

#include "core/Base/Exec.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using enginetest::Narrow;

namespace
{
	// One log shared by all test interactions, so that the order between them can be compared.
	// SetUp clears it, and tests clear it again between steps.
	std::vector<std::string> GSeen;

	// Records what it sees under its tag; consumes when told to, may rewrite the key.
	class UTestInteraction : public UInteraction
	{
		DECLARE_CLASS(UTestInteraction, UInteraction, 0, EngineTest)
		std::string Tag;
		UBOOL Consume = 0;
		// -1 leaves the key alone; 0 or more replaces it for whoever is offered the key next.
		INT RewriteTo = -1;
		UInteraction* AddOnKey = nullptr;
		UBOOL KeyType(BYTE& Key) override { GSeen.push_back(Tag + ":" + std::to_string(Key)); return Consume; }
		UBOOL KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta) override
		{
			(void)Action; (void)Delta;
			// Logged before the rewrite, so the entry shows the key as it arrived, not as it was
			// passed on.
			GSeen.push_back(Tag + ":" + std::to_string(Key));
			if (RewriteTo >= 0) Key = static_cast<BYTE>(RewriteTo);
			// Changes the master's live list in the middle of a dispatch, which is how a test
			// checks that the running walk is not affected.
			if (AddOnKey && Master) Master->GlobalInteractions.AddItem(AddOnKey);
			return Consume;
		}
		void PostRender(UObject*) override { GSeen.push_back(Tag + ":draw"); }
	};
	IMPLEMENT_CLASS(UTestInteraction)

	class InteractionsTest : public ::testing::Test
	{
	protected:
		// Each viewport is kept in two lists: the client's, which the code under test walks, and
		// the fixture's own, which TearDown uses for deletion even if a test empties the client's.
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			GSeen.clear();
			Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
			for (INT i = 0; i < 2; ++i)
			{
				UViewport* V = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), Client));
				Client->Viewports.AddItem(V);
				Viewports.push_back(V);
			}
			Master = static_cast<UInteractionMaster*>(UObject::ConstructObject(UInteractionMaster::StaticClass(), GTransientPackage));
			Master->SetClient(Client);
		}
		void TearDown() override
		{
			// Deletion runs from the users to the used: interactions, master, viewports, client.
			// The lists still hold pointers to what was just deleted, so they are emptied before
			// their owner goes.
			for (UObject* O : Made) delete O;
			delete Master;
			Client->Viewports.Empty();
			for (UViewport* V : Viewports) { V->LocalInteractions.Empty(); delete V; }
			delete Client;
		}
		// A null Local makes the interaction global; otherwise it joins that viewport's own list.
		// Made keeps it for deletion, so a test may take it out of a dispatch list without leaking
		// it.
		UTestInteraction* Make(const char* Tag, UViewport* Local)
		{
			UTestInteraction* I = static_cast<UTestInteraction*>(UObject::ConstructObject(UTestInteraction::StaticClass(), GTransientPackage));
			I->Tag = Tag;
			I->Master = Master;
			I->Viewport = Local;
			if (Local) Local->LocalInteractions.AddItem(I);
			else Master->GlobalInteractions.AddItem(I);
			Made.push_back(I);
			return I;
		}
		// As a fixture member it is built before SetUp runs and outlives TearDown, so it covers
		// the whole life of the objects made here.
		enginetest::FEngineEnvironment Env{""};
		UClient* Client = nullptr;
		std::vector<UViewport*> Viewports;
		UInteractionMaster* Master = nullptr;
		std::vector<UObject*> Made;
	};

	// Stands in for the lock-step channel. It copies the payload bytes, so a test can examine them
	// after the sender's buffer is gone.
	struct FFakeStation : FLockStepCommandChannel
	{
		UBOOL Active = 1;
		std::vector<std::vector<BYTE>> Posted;
		UBOOL IsLockStepActive() override { return Active; }
		void PostEvent(INT Kind, const BYTE* Payload, INT Size) override
		{
			EXPECT_EQ(Kind, LOCKSTEP_EVENT_ConsoleCommand);
			Posted.emplace_back(Payload, Payload + Size);
		}
	};

	// Claims each command as handled, so a false answer from the code under test means that it
	// refused the command itself.
	struct FRecordingExec : FExec
	{
		std::vector<std::string> Commands;
		UBOOL Exec(const TCHAR* Cmd, FOutputDevice&) override { Commands.push_back(Narrow(Cmd)); return 1; }
	};
}

TEST_F(InteractionsTest, KeysGoGlobalFirstAndStopAtTheFirstConsumer)
{
	UTestInteraction* Global = Make("global", nullptr);
	Make("local0", Viewports[0]);
	Make("local1", Viewports[1]);
	// KeyType names no viewport, so the locals of both viewports are offered the character, in the
	// client's order. KeyEvent below names one and skips the other's locals.
	EXPECT_FALSE(Master->KeyType(65));
	EXPECT_EQ(GSeen, (std::vector<std::string>{"global:65", "local0:65", "local1:65"}));

	GSeen.clear();
	EXPECT_FALSE(Master->KeyEvent(66, 1, 1.0f, Viewports[1]));
	EXPECT_EQ(GSeen, (std::vector<std::string>{"global:66", "local1:66"})) << "only the event's own viewport";

	GSeen.clear();
	Global->Consume = 1;
	EXPECT_TRUE(Master->KeyEvent(67, 1, 1.0f, Viewports[0]));
	EXPECT_EQ(GSeen, (std::vector<std::string>{"global:67"}));
}

TEST_F(InteractionsTest, ARewrittenKeyReachesTheLocalInteractions)
{
	// The key is passed by reference along the walk: the global one logs 65 and sets 70, and the
	// local one then receives 70.
	Make("global", nullptr)->RewriteTo = 70;
	Make("local0", Viewports[0]);
	Master->KeyEvent(65, 1, 1.0f, Viewports[0]);
	EXPECT_EQ(GSeen, (std::vector<std::string>{"global:65", "local0:70"}));
}

TEST_F(InteractionsTest, DrawingGoesLocalFirstAndAddsDuringDispatchWaitForTheNextOne)
{
	Make("global", nullptr);
	Make("local0", Viewports[0]);
	Master->PostRender(Viewports[0]);
	EXPECT_EQ(GSeen, (std::vector<std::string>{"local0:draw", "global:draw"}));

	// Make puts it in the global list, so it is taken out again at once. It then exists, owned by
	// Made, but joins the list only when the first interaction adds it during the key event.
	UTestInteraction* Late = Make("late", nullptr);
	Master->GlobalInteractions.RemoveItem(Late);
	Master->GlobalInteractions(0)->Viewport = nullptr;
	static_cast<UTestInteraction*>(Master->GlobalInteractions(0))->AddOnKey = Late;
	GSeen.clear();
	// This viewport has no local interactions, so anything in the log after the global entry would
	// have to be the late one.
	Master->KeyEvent(65, 1, 1.0f, Viewports[1]);
	EXPECT_EQ(GSeen, (std::vector<std::string>{"global:65"})) << "the walk uses its own copy of the list";
	EXPECT_EQ(Master->GlobalInteractions.Num(), 2);
}

TEST_F(InteractionsTest, ConsoleCommandsWithoutAMasterOrInLockStep)
{
	UConsole* Console = static_cast<UConsole*>(UObject::ConstructObject(UConsole::StaticClass(), GTransientPackage));
	Made.push_back(Console);
	EXPECT_FALSE(Console->ConsoleCommand(TEXT("SAY hi")));

	Console->Master = Master;
	FFakeStation Station;
	GLockStepCommands = &Station;
	// All three commands answer true, yet only this one is posted. The longer ones are dropped
	// whole rather than cut short, so a partner never receives half a command.
	EXPECT_TRUE(Console->ConsoleCommand(TEXT("SAY twenty-three chars")));   // 22 characters
	EXPECT_TRUE(Console->ConsoleCommand(TEXT("SAY exactly twenty-four!")));  // 24: no room for the terminator
	EXPECT_TRUE(Console->ConsoleCommand(TEXT("SAY this one is well over thirty-two characters")));
	// The global points at a local object, so it is reset before the ASSERT lines, which can leave
	// the function early.
	GLockStepCommands = nullptr;
	ASSERT_EQ(Station.Posted.size(), 1u);
	ASSERT_EQ(Station.Posted[0].size(), static_cast<size_t>(LOCKSTEP_COMMAND_FIELD));
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(Station.Posted[0].data())), "SAY twenty-three chars");
	// 22 characters in a 24 byte field leave indices 22 and 23, and both must be zero.
	EXPECT_EQ(Station.Posted[0][22], 0);
	EXPECT_EQ(Station.Posted[0][23], 0);
}

TEST(LockStepCommands, TheReceiverRunsOnlyTerminatedAllowedCommands)
{
	{
		BYTE Field[LOCKSTEP_COMMAND_FIELD] = {'S', 'A', 'Y', ' ', 'h', 'i', 0};
		FRecordingExec Exec;
		EXPECT_FALSE(appRunLockStepCommand(Field, LOCKSTEP_COMMAND_FIELD, Exec, *GNull)) << "nothing is allowed until the game names it";
		EXPECT_TRUE(Exec.Commands.empty());
	}
	// The list is global state and replaces the empty default. It is set back to empty at the end
	// so that other tests again start with nothing allowed.
	appSetLockStepCommandList(TEXT("SAY PAUSE"));
	// The first word decides, whatever its case: pause matches PAUSE. An allowed first word is not
	// enough, though, as a separator, a line break or a byte outside printable text refuses the
	// whole field.
	struct { std::string Field; UBOOL Runs; } Cases[] = {
		{"SAY hello", 1},
		{"pause", 1},
		{"OPEN ../../etc/passwd", 0},
		{"EXEC autoexec.txt", 0},
		{"TRAVEL MAPNAME=Other", 0},
		{"SAY a|OPEN x", 0},
		{"SAY a;OPEN x", 0},
		{"SAY a\nOPEN x", 0},
		{"SAY caf\xe9", 0},   // beyond printable text
		{"SUICIDE", 0},       // a gameplay command the game did not name
		{"", 0},
		{std::string(24, 'S'), 0},   // no terminator inside the field
	};
	for (const auto& C : Cases)
	{
		BYTE Field[LOCKSTEP_COMMAND_FIELD] = {};
		// Shorter texts are terminated by the zeros already in the field. The 24 character case
		// fills it completely and so has no terminator.
		for (size_t i = 0; i < C.Field.size() && i < sizeof(Field); ++i) Field[i] = static_cast<BYTE>(C.Field[i]);
		FRecordingExec Exec;
		EXPECT_EQ(appRunLockStepCommand(Field, LOCKSTEP_COMMAND_FIELD, Exec, *GNull), C.Runs) << C.Field;
		// Checks the command interface as well as the answer: a refused command must not have
		// reached it at all.
		EXPECT_EQ(Exec.Commands.size(), C.Runs ? 1u : 0u);
	}
	// Terminated, and its word is on the list, so the size is the one thing left to refuse it for.
	BYTE Short[4] = {'S', 'A', 'Y', 0};
	FRecordingExec Exec;
	EXPECT_FALSE(appRunLockStepCommand(Short, 4, Exec, *GNull)) << "a field of the wrong size";
	appSetLockStepCommandList(TEXT(""));
}

TEST(TarskInteraction, KeyTableWithItsHolesAndTheMenuRemap)
{
	// A UI code of -1 means the key has none. Rows sit on both sides of the points where the shift
	// changes: 133 maps 28 lower, to 105, while 134 maps 22 lower, to 112. The last two rows fall
	// outside the range of a byte.
	struct { INT Engine; INT UI; } Table[] = {
		{8, 8}, {27, 27}, {47, 47}, {48, -1}, {65, -1}, {112, 84}, {133, 105}, {134, 112}, {135, 113},
		{144, 144}, {160, 160}, {192, 192}, {196, 38}, {199, 39}, {200, -1}, {219, 193}, {222, 196},
		{236, 236}, {255, 207}, {1, -1}, {-1, -1}, {256, -1},
	};
	for (const auto& T : Table) EXPECT_EQ(appTarskKeyCode(T.Engine), T.UI) << T.Engine;
	// Key 87 has no code of its own, as the next line shows with the third argument at 0. The 38
	// therefore comes from the name bound to the key, and a fourth argument of 0x100 suppresses it
	// too.
	EXPECT_EQ(appTarskEventKey(87, TEXT("MoveForward"), 1, 0), 38);
	EXPECT_EQ(appTarskEventKey(87, TEXT("MoveForward"), 0, 0), -1);
	EXPECT_EQ(appTarskEventKey(67, TEXT("crouch"), 1, 0), 202);
	EXPECT_EQ(appTarskEventKey(1, TEXT("MoveForward"), 1, 0), -1) << "mouse buttons are never remapped";
	EXPECT_EQ(appTarskEventKey(87, TEXT("MoveForward"), 1, 0x100), -1);
}

TEST(TarskInteraction, DoubleClicksCursorAndTexturePaths)
{
	// The limit lies between 0.29 and 0.31. A negative gap is also below it, so it has to be ruled
	// out separately.
	EXPECT_TRUE(appTarskIsDoubleClick(10.29, 10.0));
	EXPECT_FALSE(appTarskIsDoubleClick(10.31, 10.0));
	EXPECT_FALSE(appTarskIsDoubleClick(9.9, 10.0)) << "a clock that went back";
	// The cursor is held between 0 and the given size, inclusive. Fractions are dropped, so 10
	// plus 2.9 gives 12. A move of 1e30 does not fit an integer, so the limit must be applied
	// before the conversion.
	EXPECT_EQ(appTarskMoveCursor(5, -20.0f, 640), 0);
	EXPECT_EQ(appTarskMoveCursor(630, 20.0f, 640), 640);
	EXPECT_EQ(appTarskMoveCursor(10, 2.9f, 640), 12);
	EXPECT_EQ(appTarskMoveCursor(10, 1e30f, 640), 640);
	FString Folder, File;
	// The file name comes out in upper case, and the extension is added only where it is missing:
	// menu_bg gains one, logo.dds does not get a second.
	appTarskTexturePath(TEXT("Data\\"), TEXT("menu_bg"), 1, Folder, File);
	EXPECT_EQ(Narrow(Folder), "..\\Data\\Tarsk\\DataPC\\Textures");
	EXPECT_EQ(Narrow(File), "MENU_BG.DDS");
	appTarskTexturePath(TEXT(""), TEXT("logo.dds"), 0, Folder, File);
	EXPECT_EQ(Narrow(Folder), "Tarsk\\Data\\Textures");
	EXPECT_EQ(Narrow(File), "LOGO.DDS");
}

TEST_F(InteractionsTest, TravelIsLeftPendingOnTheFirstViewportAndNeedsOne)
{
	// Both fields start nonzero so that the zeros checked below prove that Travel resets them.
	Viewports[0]->TravelType = 2;
	Viewports[0]->TravelItems = 1;
	Master->Travel(TEXT("Courtyard?Game=Tessera"));
	EXPECT_EQ(Narrow(*Viewports[0]->TravelURL), "Courtyard?Game=Tessera");
	EXPECT_EQ(Viewports[0]->TravelType, 0);
	EXPECT_EQ(Viewports[0]->TravelItems, 0);
	EXPECT_EQ(Viewports[1]->TravelURL.Len(), 0) << "only the first viewport travels";

	// Without viewports there is nowhere to travel and no command interface to run a command.
	Client->Viewports.Empty();
	// The viewport is no longer listed by the client but still belongs to the fixture, so its URL
	// can be cleared and checked for an unwanted write.
	Viewports[0]->TravelURL = TEXT("");
	Master->Travel(TEXT("Elsewhere"));
	EXPECT_EQ(Viewports[0]->TravelURL.Len(), 0);
	UConsole* Console = static_cast<UConsole*>(UObject::ConstructObject(UConsole::StaticClass(), GTransientPackage));
	Made.push_back(Console);
	Console->Master = Master;
	EXPECT_FALSE(Console->ConsoleCommand(TEXT("SAY hi")));
	// Goes one step further than an empty viewport list: with no client at all, travel must do
	// nothing and the command must be refused.
	Master->SetClient(nullptr);
	Master->Travel(TEXT("Elsewhere"));
	EXPECT_FALSE(Console->ConsoleCommand(TEXT("SAY hi")));
	// Puts back the state SetUp made, so the fixture is torn down with its client and viewports
	// connected again.
	Master->SetClient(Client);
	for (UViewport* V : Viewports) Client->Viewports.AddItem(V);
}
