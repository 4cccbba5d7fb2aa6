// The level information's and the player controller's natives that reach the
// engine, from bytecode: URL texts, rumble, the hooks, the view target, the
// engine's URL options and the saved default player's, and console commands
// with their output.
#include "../Level/ActorNativeTestSupport.h"
#include "engine/Client/UnPlayer.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/GameEngine.h"
#include "engine/Session/SessionNatives.h"
#include "../World/WorldTestSupport.h"
#include "core/Base/CharFunctions.h"

#include <string>
#include <vector>

using namespace nativetest;

// A level information that records the hooks its natives call.
class ARecordingLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(ARecordingLevelInfo, ALevelInfo, 0, EngineTest)
	std::vector<std::string> Calls;
	// A null object gives a different text, so the expected "mark" also proves that the object
	// parameter was decoded and passed on.
	void MarkControllersOf(UObject* Object) override { Calls.push_back(Object ? "mark" : "mark none"); }
	void ForwardToInterface(INT Value) override { Calls.push_back("forward " + std::to_string(Value)); }
	// Key and switch value both go into the text: a key of DoorA with 1 gives "door DoorA 1".
	void ApplyDoorSwitch(FName Key, INT Quiet) override { Calls.push_back("door " + enginetest::Narrow(*Key) + " " + std::to_string(Quiet)); }
	void SendPatternLabel(FName Pattern, FName Label, APawn* Instigator) override
	{
		// The suffix " pawn" appears only for a non-null instigator, so losing the last parameter
		// changes the recorded text.
		Calls.push_back("pattern " + enginetest::Narrow(*Pattern) + " " + enginetest::Narrow(*Label) + (Instigator ? " pawn" : ""));
	}
};
IMPLEMENT_CLASS(ARecordingLevelInfo)

// A player controller that keeps the events it receives.
class ARumbleTestController : public APlayerController
{
	DECLARE_CLASS(ARumbleTestController, APlayerController, 0, EngineTest)
	std::vector<std::string> Events;
	// Reads three INTs from the parameter block whatever the event is. Parms must therefore point
	// at three or more consecutive INTs for each event a test lets through to this controller.
	void DeliverEvent(FName Event, void* Parms) override
	{
		const INT* V = static_cast<const INT*>(Parms);
		Events.push_back(enginetest::Narrow(*Event) + " " + std::to_string(V[0]) + " " + std::to_string(V[1]) + " " + std::to_string(V[2]));
	}
};
IMPLEMENT_CLASS(ARumbleTestController)

// An engine and a player whose command interfaces say who ran a command.
class USessionNativeEngine : public UGameEngine
{
	DECLARE_BASE_CLASS(USessionNativeEngine, UGameEngine, 0, EngineTest)
	explicit USessionNativeEngine(EInternal X) : UGameEngine(X) {}
	// DestroyOnce is called here, while this class's overrides are still in force. Once the
	// UGameEngine destructor runs, virtual calls no longer reach them.
	~USessionNativeEngine() override { DestroyOnce(); }
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
	{
		// Handled, but without output. This gives the console command test a case where the
		// returned text must be empty although the command succeeded. The comparison ignores case.
		if (appStricmp(Cmd, TEXT("quiet")) == 0) return 1;
		// The prefix tells the engine's answer from the player's, which is how the test sees where
		// a command was routed.
		Ar.Log(*(FString(TEXT("engine ran ")) + Cmd));
		return 1;
	}
};
IMPLEMENT_CLASS(USessionNativeEngine)

class USessionNativePlayer : public UPlayer
{
	DECLARE_CLASS(USessionNativePlayer, UPlayer, 0, EngineTest)
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
	{
		Ar.Log(*(FString(TEXT("player ran ")) + Cmd));
		return 1;
	}
};
IMPLEMENT_CLASS(USessionNativePlayer)

namespace
{
	FNativeHandler Named(const char16_t* Symbol)
	{
		// The lookup yields a pointer to a handler variable, not the handler itself, hence the
		// extra dereference. An unknown symbol becomes a null handler, which RunNamed reports.
		FNativeHandler* Found = static_cast<FNativeHandler*>(appFindSessionNativeSymbol(Symbol));
		return Found ? *Found : nullptr;
	}

	// Runs a native bound by name over the code's parameters.
	template <class T> T RunNamed(const char16_t* Symbol, UObject* Self, FScriptAssembler& Code, T Start = T{})
	{
		// Start is what the caller gets back if the native writes no result, or if the symbol is
		// not found.
		T Result = Start;
		FNativeHandler H = Named(Symbol);
		EXPECT_NE(H, nullptr) << enginetest::Narrow(Symbol);
		// EXPECT_NE only records the failure, and ASSERT_NE cannot be used in a function that
		// returns a value, so this return is what keeps a null handler from being called.
		if (!H) return Result;
		// Closes the parameter list before the frame takes the code's address and size, since
		// appending later could leave both out of date. Callers pass the parameters only and must
		// not call EndParms themselves, unlike the code built for StepOn.
		Code.EndParms();
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		H(Self, Frame, &Result);
		EXPECT_FALSE(Frame.Halted);
		// The read position must have reached the end of the code. A native that reads one
		// parameter too few stops short and fails here even if its result happens to be right.
		EXPECT_EQ(Frame.Code - Frame.CodeStart, Code.Size()) << "every parameter read";
		return Result;
	}

	class SessionNatives : public ::testing::Test
	{
	protected:
		// The order matters: Adopt copies the Info member into each actor, so the level
		// information has to be adopted before the controller and before the actors the tests add.
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Engine = static_cast<USessionNativeEngine*>(UObject::ConstructObject(USessionNativeEngine::StaticClass(), GTransientPackage));
			Level = worldtest::NewObject<ULevel>();
			Level->Engine = Engine;
			Info = Adopt(worldtest::NewObject<ARecordingLevelInfo>());
			Info->SetBegunPlay(1);
			PC = Adopt(worldtest::NewObject<ARumbleTestController>());
		}
		// Actors go first, then the other owned objects, then the level and the engine they refer
		// to. The actor list is emptied before the level is deleted, so the level never holds
		// deleted pointers while it is being destroyed.
		void TearDown() override
		{
			for (INT i = 0; i < Level->Actors.Num(); ++i) worldtest::DeleteObject(Level->Actors(i));
			Level->Actors.Empty();
			for (UObject* O : Owned) worldtest::DeleteObject(O);
			worldtest::DeleteObject(Level);
			worldtest::DeleteObject(Engine);
		}
		// Links an actor to the level and hands over its ownership: TearDown deletes whatever is
		// in Level->Actors. An adopted actor must not be put in Owned too, or it would be deleted
		// twice.
		template <class T> T* Adopt(T* A)
		{
			A->Level = Level;
			A->LevelInfo = Info;
			Level->Actors.AddItem(A);
			return A;
		}
		USessionNativeEngine* Engine = nullptr;
		ULevel* Level = nullptr;
		ARecordingLevelInfo* Info = nullptr;
		ARumbleTestController* PC = nullptr;
		// Objects that are not in the level's actor list but still have to be deleted in TearDown,
		// such as the test player.
		std::vector<UObject*> Owned;
	};

	TEST_F(SessionNatives, LevelInformationNativesReachTheirHooksAndTheFirstPlayer)
	{
		APawn* Pawn = Adopt(worldtest::NewObject<APawn>());
		// Parms appends only the parameters; the loop adds the native's number before them and the
		// end mark after them. A null Call means that no hook may be reached.
		struct FCase { INT Native; std::function<void(FScriptAssembler&)> Parms; const char* Call; };
		const FCase Cases[] = {
			{1382, [](FScriptAssembler& C) { C.ByteConst(3).IntConst(9); }, nullptr},
			{1383, [&](FScriptAssembler& C) { C.Token(EX_ObjectConst).Int(H(Pawn)); }, "mark"},
			{1384, [](FScriptAssembler& C) { C.NameConst(FName(TEXT("DoorA")).GetIndex()).IntConst(1); }, "door DoorA 1"},
			{1387, [](FScriptAssembler& C) { C.IntConst(42); }, "forward 42"},
			{1541, [&](FScriptAssembler& C) { C.NameConst(FName(TEXT("Guard")).GetIndex()).NameConst(FName(TEXT("Alert")).GetIndex()).Token(EX_ObjectConst).Int(H(Pawn)); },
				"pattern Guard Alert pawn"},
		};
		for (const FCase& C : Cases)
		{
			// Cleared for each case, so that comparing the whole list below proves exactly one
			// hook call with exactly this text.
			Info->Calls.clear();
			FScriptAssembler Code;
			Code.Native(C.Native);
			C.Parms(Code);
			Code.EndParms();
			const FStepOutcome Out = StepOn(Info, Code, nullptr);
			EXPECT_FALSE(Out.Halted) << C.Native;
			EXPECT_EQ(Out.CodeAt, Code.Size()) << C.Native;
			if (C.Call) EXPECT_EQ(Info->Calls, std::vector<std::string>{C.Call}) << C.Native;
			else EXPECT_TRUE(Info->Calls.empty()) << C.Native;
		}
		// These natives run on the level information, but the event has to arrive at the
		// controller in the level's actor list. Three different values show that their order is
		// kept.
		for (const auto& R : {std::pair<INT, const char*>{1385, "RumbleShake 1 2 3"}, {1386, "RumbleVibrate 1 2 3"}})
		{
			PC->Events.clear();
			FScriptAssembler Code;
			Code.Native(R.first).IntConst(1).IntConst(2).IntConst(3).EndParms();
			StepOn(Info, Code, nullptr);
			EXPECT_EQ(PC->Events, std::vector<std::string>{R.second});
		}
		// Without a player nobody rumbles, and nothing breaks.
		Level->Actors.RemoveItem(PC);
		FScriptAssembler Alone;
		Alone.Native(1385).IntConst(1).IntConst(2).IntConst(3).EndParms();
		EXPECT_FALSE(StepOn(Info, Alone, nullptr).Halted);
		// The controller goes back into the list because TearDown deletes only listed actors; left
		// out, it would never be freed.
		Level->Actors.AddItem(PC);
	}

	TEST_F(SessionNatives, TheLevelsURLAsTextAndTheHeadSetOutsideANetworkedGame)
	{
		Level->URL.Map = TEXT("Courtyard.gh3");
		Level->URL.Host = TEXT("10.0.0.2");
		Level->URL.Port = 7777;
		Level->URL.Op.AddItem(FString(TEXT("Difficulty=2")));
		FScriptAssembler Address;
		EXPECT_EQ(enginetest::Narrow(RunNamed<FString>(u"intALevelInfoexecGetAddressURL", Info, Address)), "10.0.0.2:7777");
		FScriptAssembler Local;
		const std::string Text = enginetest::Narrow(RunNamed<FString>(u"intALevelInfoexecGetLocalURL", Info, Local));
		// The local URL is searched for its map and its option instead of being compared whole, so
		// the test does not fix the rest of its format.
		EXPECT_NE(Text.find("Courtyard.gh3"), std::string::npos) << Text;
		EXPECT_NE(Text.find("?Difficulty=2"), std::string::npos) << Text;
		FScriptAssembler HeadSet;
		HeadSet.Native(2520).EndParms();
		// Starts at 0 so that a native which leaves its result unwritten fails the check.
		UBOOL Present = 0;
		StepOn(Info, HeadSet, &Present);
		EXPECT_TRUE(Present) << "no networked co-operative game runs";
	}

	TEST_F(SessionNatives, SetViewTargetFallsBackToThePawnThenTheController)
	{
		APawn* Pawn = Adopt(worldtest::NewObject<APawn>());
		AActor* Camera = Adopt(worldtest::NewObject<AActor>());
		// Possessed becomes the controller's pawn, and bDying marks the test's pawn as pending
		// destruction. The third case has both, so a pawn that exists but is going away must be
		// passed over for the controller.
		struct FCase { const char* What; AActor* Given; APawn* Possessed; UBOOL bDying; AActor* Expected; };
		const FCase Cases[] = {
			{"a given actor", Camera, Pawn, 0, Camera},
			{"none: the pawn", nullptr, Pawn, 0, Pawn},
			{"none with a pawn being destroyed: the controller", nullptr, Pawn, 1, PC},
			{"none without a pawn: the controller", nullptr, nullptr, 0, PC},
		};
		for (const FCase& C : Cases)
		{
			PC->Pawn = C.Possessed;
			Pawn->ActorFlags1 = C.bDying ? AF1_PendingDestroy : 0;
			// Reset for each case; otherwise the target left by the case before could pass for
			// this one's result, as the last two cases both expect the controller.
			PC->ViewTarget = nullptr;
			FScriptAssembler Code;
			if (C.Given) Code.Token(EX_ObjectConst).Int(H(C.Given));
			else Code.Token(EX_Nothing);
			// The test looks only at ViewTarget, so the INT is just a place for a result and is
			// ignored.
			RunNamed<INT>(u"intAPlayerControllerexecSetViewTarget", PC, Code);
			EXPECT_EQ(PC->ViewTarget, C.Expected) << C.What;
		}
		Pawn->ActorFlags1 = 0;
	}

	TEST_F(SessionNatives, ConsoleCommandsReturnWhatTheyPrinted)
	{
		// The first two cases differ only in bPlayer: the same native and command must be answered
		// by the player when there is one and by the engine when there is none. The actor's native
		// is run on the controller as well, but without a player.
		struct FCase { const char16_t* Symbol; UBOOL bPlayer; const char* Command; const char* Output; };
		const FCase Cases[] = {
			{u"intAPlayerControllerexecConsoleCommand", 1, "stat fps", "player ran stat fps"},
			{u"intAPlayerControllerexecConsoleCommand", 0, "stat fps", "engine ran stat fps"},
			{u"intAActorexecConsoleCommand", 0, "open map", "engine ran open map"},
			{u"intAActorexecConsoleCommand", 0, "quiet", ""},
		};
		USessionNativePlayer* Player = static_cast<USessionNativePlayer*>(UObject::ConstructObject(USessionNativePlayer::StaticClass(), GTransientPackage));
		// The player is no actor, so it has to be listed here to be deleted.
		Owned.push_back(Player);
		for (const FCase& C : Cases)
		{
			PC->Player = C.bPlayer ? Player : nullptr;
			FScriptAssembler Code;
			Code.StringConst(C.Command);
			const std::string Got = enginetest::Narrow(RunNamed<FString>(C.Symbol, PC, Code));
			// Strips trailing line ends before comparing. For empty output find_last_not_of
			// returns npos, and adding 1 wraps it to 0, so substr yields an empty string and the
			// "quiet" case passes.
			EXPECT_EQ(Got.substr(0, Got.find_last_not_of("\r\n") + 1), C.Output) << C.Command;
		}
		PC->Player = nullptr;
	}

	TEST_F(SessionNatives, UpdateURLChangesTheEnginesURLAndAnUnsavedDefaultIsEmpty)
	{
		// Starts from a known list of one option. Setting Name to Sam must turn "Name=Old" into
		// "Name=Sam" and leave the count at 1; appending would make it 2.
		Engine->LastURL.Op.Empty();
		Engine->LastURL.Op.AddItem(FString(TEXT("Name=Old")));
		FScriptAssembler Code;
		Code.Native(546).StringConst("Name").StringConst("Sam").Token(EX_Nothing).EndParms();
		EXPECT_FALSE(StepOn(PC, Code, nullptr).Halted);
		ASSERT_EQ(Engine->LastURL.Op.Num(), 1) << "the option with the same key is replaced";
		EXPECT_EQ(enginetest::Narrow(Engine->LastURL.Op(0)), "Name=Sam");
		FScriptAssembler Default;
		Default.StringConst("NoSuchOption");
		EXPECT_EQ(enginetest::Narrow(RunNamed<FString>(u"intAPlayerControllerexecGetDefaultURL", PC, Default)), "");
		// Without a viewport there are no key bindings to reset.
		FScriptAssembler Reset;
		Reset.Native(544).EndParms();
		EXPECT_FALSE(StepOn(PC, Reset, nullptr).Halted);
	}
}
