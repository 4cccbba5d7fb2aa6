// The keypad in the box room: codes typed on its keys in a table of cases,
// the clear key, presses it ignores, the grant that opens its door for the
// player and reaches the far side and the keypad a copy mirrors, the entry
// timer of an NPC's entry, and its natives reached from bytecode.
#include "GameplayTestSupport.h"

#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PopObjectInteractions.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshBox.h"
#include "engine/Render/Material.h"
#include "engine/Render/MaterialClasses.h"
#include "gameplay/Objects/EKeyPad.h"
#include "gameplay/Objects/ESwingingDoor.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

#include <functional>
#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A keypad that counts the sounds its script would play.
class AGameplayTestKeyPad : public AEKeyPad
{
	// Neither this class nor the other event recorders here pass events on to the base class, so
	// script code for an event does not run and the counters are all that is left of it.
	DECLARE_CLASS(AGameplayTestKeyPad, AEKeyPad, 0, GameplayTest)
	INT OkSounds = 0;
	INT ButtonSounds = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		if (Event == FName(TEXT("PlayOkSound"))) ++OkSounds;
		if (Event == FName(TEXT("PlayButtonSound"))) ++ButtonSounds;
	}
};
IMPLEMENT_CLASS(AGameplayTestKeyPad)

// A target of an opener that records what it was told.
class AGameplayTestKeyPadTarget : public AActor
{
	DECLARE_CLASS(AGameplayTestKeyPadTarget, AActor, 0, GameplayTest)
	std::string Last;
	INT Triggers = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// This struct lays a typed view over the raw parameter block of a Trigger event, so the
		// order and types of its fields must match what the sender packs. Of the three, just Kind
		// is read.
		struct FParms { AActor* Other; APawn* EventInstigator; FName Kind; };
		// An event with another name may carry another parameter layout, so the name is checked
		// before the cast, along with a null block.
		if (Event != FName(NAME_Trigger) || !Parms) return;
		Last = coretest::Narrow(*static_cast<FParms*>(Parms)->Kind);
		++Triggers;
	}
};
IMPLEMENT_CLASS(AGameplayTestKeyPadTarget)

class KeyPadTest : public GameplayRoomTest
{
protected:
	// The code is set before PostBeginPlay, and by the time the pad is returned its keys, display
	// places and indicators exist. All pads land at the origin on top of one another, so a test
	// that cares about position has to move its pad itself.
	AGameplayTestKeyPad* NewPad(const TCHAR* Code)
	{
		AGameplayTestKeyPad* Pad = static_cast<AGameplayTestKeyPad*>(Place(AGameplayTestKeyPad::StaticClass(), FVector(0.f, 0.f, 0.f)));
		Pad->AccessCode = Code;
		Pad->PostBeginPlay();
		return Pad;
	}
	// The key of a label, in the keypad's fixed order.
	static INT KeyOf(TCHAR Label)
	{
		// The index in this string is the key number: '1' gives 0, '9' gives 8, '*' gives 9, '0'
		// gives 10 and '#' gives 11. The zero does not come first, so a digit's value is not its
		// key number.
		const TCHAR* const Order = TEXT("123456789*0#");
		for (INT i = 0; Order[i]; ++i)
			if (Order[i] == Label) return i;
		// A label that no key carries gives -1, which PressSelectedKey ignores, so a typing
		// mistake in a test shows up as KPE_Ignored.
		return -1;
	}
	// Selects and presses one key after another, writing SelectedKey directly instead of moving
	// the cursor. The results of earlier presses are dropped and the last one is returned. An
	// empty string presses nothing and gives KPE_Ignored. The last key typed stays selected
	// afterwards.
	EKeyPadEntry Type(AEKeyPad* Pad, const TCHAR* Keys)
	{
		EKeyPadEntry Last = KPE_Ignored;
		for (INT i = 0; Keys[i]; ++i)
		{
			Pad->SelectedKey = KeyOf(Keys[i]);
			Last = Pad->PressSelectedKey();
		}
		return Last;
	}
	static std::string Text(const FString& S) { return coretest::Narrow(*S); }
};

TEST_F(KeyPadTest, TwelveKeysInGridOrderAndAHiddenDisplayOfSixPlaces)
{
	AEKeyPad* Pad = NewPad(TEXT("4711"));
	ASSERT_EQ(Pad->Buttons.Num(), KEYPAD_KEY_COUNT);
	// The labels are spelled out here instead of being taken from KeyOf, so this test also guards
	// the order that KeyOf relies on. If the keypad reordered its keys, KeyOf would select the
	// wrong ones.
	const char* Labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
	for (INT i = 0; i < KEYPAD_KEY_COUNT; ++i)
	{
		EXPECT_EQ(Text(Pad->Buttons(i)->Label), Labels[i]) << i;
		EXPECT_EQ(Pad->Buttons(i)->Owner, Pad);
		EXPECT_FALSE(Pad->Buttons(i)->IsCollidingActors()) << i;
	}
	ASSERT_EQ(Pad->DisplayDigits.Num(), KEYPAD_DISPLAY_PLACES);
	for (INT i = 0; i < KEYPAD_DISPLAY_PLACES; ++i)
	{
		EXPECT_TRUE(Pad->DisplayDigits(i)->ActorFlags3 & AF3_Hidden) << i;
		EXPECT_EQ(Pad->DisplayDigits(i)->Base, Pad) << i;
	}
	ASSERT_NE(Pad->IndicatorA, nullptr);
	ASSERT_NE(Pad->IndicatorB, nullptr);
	// NewPad has already run PostBeginPlay once, so this is the second call on the same pad.
	Pad->PostBeginPlay();
	EXPECT_EQ(Pad->Buttons.Num(), KEYPAD_KEY_COUNT) << "a second begin makes no second set of keys";
}

TEST_F(KeyPadTest, ACodeIsCheckedWhenItHasTheCodesLengthAndNotBefore)
{
	// Entered is the text left on the pad after the last key. In the row "9*4711" the 9 is
	// entered, the star empties the text and the next four keys make a full code. Had the star
	// cleared nothing, the check would have come at four characters, "9471" at the latest, and
	// failed. The "0#" rows show that '#' is an ordinary code character and that order counts.
	struct FCase { const TCHAR* Code; const TCHAR* Keys; EKeyPadEntry Result; const char* Entered; } const Cases[] = {
		{TEXT("4711"), TEXT("4711"), KPE_Granted, "4711"},
		{TEXT("4711"), TEXT("4712"), KPE_Denied, "4712"},
		{TEXT("4711"), TEXT("471"), KPE_Entered, "471"},
		{TEXT("4711"), TEXT("47*"), KPE_Cleared, ""},
		{TEXT("4711"), TEXT("9*4711"), KPE_Granted, "4711"},
		{TEXT("4711"), TEXT("*"), KPE_Cleared, ""},
		{TEXT("0#"), TEXT("0#"), KPE_Granted, "0#"},
		{TEXT("0#"), TEXT("#0"), KPE_Denied, "#0"},
		{TEXT("123456"), TEXT("12345"), KPE_Entered, "12345"},
		{TEXT("123456"), TEXT("123456"), KPE_Granted, "123456"},
		{TEXT("5"), TEXT("5"), KPE_Granted, "5"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(coretest::Narrow(Case.Keys));
		// A fresh pad for each row starts with no text, no result on display and a sound count of
		// zero.
		AGameplayTestKeyPad* Pad = NewPad(Case.Code);
		EXPECT_EQ(Type(Pad, Case.Keys), Case.Result);
		EXPECT_EQ(Text(Pad->EnteredCode), Case.Entered);
		// The star makes a button sound like the other keys, so "9*4711" must count six sounds
		// although the text ends with four characters.
		EXPECT_EQ(Pad->ButtonSounds, (INT)std::char_traits<TCHAR>::length(Case.Keys));
	}
}

TEST_F(KeyPadTest, TheCheckIgnoresCaseAndADeniedCodeIsLeftForTheScript)
{
	AEKeyPad* Pad = NewPad(TEXT("AbC"));
	// The text is written straight into the pad because no key carries a letter. CheckCode then
	// compares by length first: "ab" is shorter than "AbC" and counts as still being entered,
	// while "abd" has the full three characters and is denied.
	Pad->EnteredCode = TEXT("aBc");
	EXPECT_EQ(Pad->CheckCode(), KPE_Granted);
	Pad->EnteredCode = TEXT("ab");
	EXPECT_EQ(Pad->CheckCode(), KPE_Entered);
	Pad->EnteredCode = TEXT("abd");
	EXPECT_EQ(Pad->CheckCode(), KPE_Denied);
	EXPECT_EQ(Text(Pad->EnteredCode), "abd") << "a wrong code is not cleared here";
}

TEST_F(KeyPadTest, PressesOutsideTheKeysOrWhileAResultShowsAreIgnored)
{
	AGameplayTestKeyPad* Pad = NewPad(TEXT("4711"));
	// The values are one below the first key, one past the last key (12, as the keys run from 0 to
	// 11) and one far outside.
	for (INT Selected : {-1, INT(KEYPAD_KEY_COUNT), 1000})
	{
		Pad->SelectedKey = Selected;
		EXPECT_EQ(Pad->PressSelectedKey(), KPE_Ignored) << Selected;
	}
	// A visible indicator means that a result is still on display. The press made meanwhile must
	// leave no trace at all, neither a sound nor a character, until ClearCode hides the indicator
	// again.
	Pad->IndicatorB->ActorFlags3 &= ~AF3_Hidden;
	EXPECT_EQ(Type(Pad, TEXT("4")), KPE_Ignored);
	EXPECT_EQ(Pad->ButtonSounds, 0);
	EXPECT_EQ(Text(Pad->EnteredCode), "");
	Pad->ClearCode();
	EXPECT_EQ(Type(Pad, TEXT("4")), KPE_Entered) << "clearing hides the result again";
}

TEST_F(KeyPadTest, APlayersEntryShowsItsDigitsAndAnNpcsStartsTheEntryTimer)
{
	APlayerController* C = LogInPlayerAt(FVector(-30, 0, 0));
	ASSERT_NE(C, nullptr);
	AEKeyPad* Pad = NewPad(TEXT("4711"));
	AEInteractObject* Use = static_cast<AEInteractObject*>(Place(AEInteractObject::StaticClass(), FVector(0.f, 0.f, 0.f)));
	// The pad learns who is typing through its InteractionZone: a zone with a UserController makes
	// it a player's entry. The second pad below gets no zone, and its entry is therefore treated
	// as an NPC's.
	Pad->InteractionZone = Use;
	Use->UserController = C;
	Type(Pad, TEXT("47"));
	// Two characters are entered, so places 0 and 1 are visible and place 2 is the first one still
	// hidden.
	EXPECT_FALSE(Pad->DisplayDigits(0)->ActorFlags3 & AF3_Hidden);
	EXPECT_FALSE(Pad->DisplayDigits(1)->ActorFlags3 & AF3_Hidden);
	EXPECT_TRUE(Pad->DisplayDigits(2)->ActorFlags3 & AF3_Hidden);
	EXPECT_EQ(Pad->KeypadFlags & KPF_TimerRunning, 0u) << "a player's entry has no timer";

	// An NPC types: the timer starts on the first key and marks the keys 5 s before its limit, once.
	AEKeyPad* Npc = NewPad(TEXT("4711"));
	Npc->EntryTimeLimit = 8.f;
	// KeyGlow goes by the position of the character in the entry and not by key number. The values
	// run 0.1, 0.2, 0.3 and so on, so '4', typed first, must end with opacity 0.1 and '7', typed
	// second, with 0.2.
	for (INT i = 0; i < KEYPAD_DISPLAY_PLACES; ++i) Npc->KeyGlow[i] = 0.1f * (i + 1);
	Type(Npc, TEXT("47"));
	EXPECT_NEAR(Npc->Buttons(KeyOf('4'))->Opacity, 0.1f, 1e-6f);
	EXPECT_NEAR(Npc->Buttons(KeyOf('7'))->Opacity, 0.2f, 1e-6f);
	EXPECT_TRUE(Npc->DisplayDigits(0)->ActorFlags3 & AF3_Hidden) << "an NPC's entry shows no digits";
	ASSERT_NE(Npc->KeypadFlags & KPF_TimerRunning, 0u);
	// With a limit of 8 seconds the keys are marked at 3. The steps add up to 2.9 (not marked),
	// 3.1 (marked), 7.1 (still running) and 8.1 (stopped). The mark outlives the timer, which is
	// why the last row expects it with the timer no longer running.
	struct FStep { FLOAT Dt; UBOOL bExpired; UBOOL bRunning; } const Steps[] = {
		{2.9f, 0, 1}, {0.2f, 1, 1}, {4.0f, 1, 1}, {1.0f, 1, 0},
	};
	for (const FStep& S : Steps)
	{
		Npc->Tick(S.Dt, 0);
		EXPECT_EQ((Npc->KeypadFlags & KPF_KeysExpired) != 0, S.bExpired) << Npc->EntryTimer;
		EXPECT_EQ((Npc->KeypadFlags & KPF_TimerRunning) != 0, S.bRunning) << Npc->EntryTimer;
		// Key 0 is '1', which was not typed, so this shows that the mark is not confined to the
		// keys of the entry.
		EXPECT_EQ((Npc->Buttons(0)->KeyFlags & KBF_Expired) != 0, S.bExpired) << Npc->EntryTimer;
	}
}

TEST_F(KeyPadTest, AGrantOpensTheDoorForThePlayerAndReachesTheFarSideAndTheMirroredKeypadOnce)
{
	APlayerController* C = LogInPlayerAt(FVector(-30, 0, 0));
	ASSERT_NE(C, nullptr);
	AGameplayTestKeyPad* Front = NewPad(TEXT("4711"));
	AGameplayTestKeyPad* Back = NewPad(TEXT("4711"));
	AGameplayTestKeyPadTarget* Light = static_cast<AGameplayTestKeyPadTarget*>(Place(AGameplayTestKeyPadTarget::StaticClass(), FVector(0.f, 0.f, 0.f)));
	// The light is a target of the front pad alone. Its single trigger at the end therefore shows
	// that the grant given to the copy arrived at the front pad, and arrived once.
	Front->Targets.AddItem(Light);
	AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
	Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	Door->FrontOpener = Front;
	Door->BackOpener = Back;
	Door->LockSide = 3;
	Door->PostBeginPlay();
	Front->HackLevel = 2;
	// The close-up copy the interaction made of the front keypad.
	AGameplayTestKeyPad* Copy = NewPad(TEXT("4711"));
	// The two pads point at each other, the copy through NextKeypad and the front pad through
	// CloseUpKeypad. A grant that followed both links without a stop would come back to where it
	// started.
	Copy->NextKeypad = Front;
	Front->CloseUpKeypad = Copy;

	// Typing the right code merely reports KPE_Granted. Access is given by the GrantAccess call
	// that follows: if the last press had granted as well, the sound counts below would be 2.
	Type(Copy, TEXT("4711"));
	// The grant plays its sound on the copy, follows NextKeypad to the front pad and goes from
	// there to the back pad, the door's other opener. Each of the three must end with one sound.
	Copy->GrantAccess(C, 1);
	EXPECT_EQ(Copy->OkSounds, 1);
	EXPECT_EQ(Front->OkSounds, 1) << "the copy's grant grants the keypad it mirrors";
	EXPECT_EQ(Back->OkSounds, 1) << "and, for a player, the far side, but not back again";
	// The hack level was set to 2 on the front pad and not on the copy, so the grant has to clear
	// it on the keypad that it reaches through the link.
	EXPECT_EQ(Front->HackLevel, 0);
	EXPECT_NE(Door->DoorFlags & DF_PlayerTriggered, 0u) << "the door is opened for the player";
	EXPECT_FALSE(Door->IsLockedFor(C->Pawn));
	EXPECT_EQ(Light->Last, "Activate");
	EXPECT_EQ(Light->Triggers, 1);

	// A chain a map closes into a loop is walked once.
	AGameplayTestKeyPad* A = NewPad(TEXT("1"));
	AGameplayTestKeyPad* B = NewPad(TEXT("1"));
	A->NextKeypad = B;
	B->NextKeypad = A;
	// A grants, passes the grant on to B, and B's link leads back to A, which must not grant a
	// second time. The granting flag has to be clear on both pads once the walk is over.
	A->GrantAccess(C, 1);
	EXPECT_EQ(A->OkSounds, 1);
	EXPECT_EQ(B->OkSounds, 1);
	EXPECT_EQ(A->KeypadFlags & KPF_Granting, 0u);
	EXPECT_EQ(B->KeypadFlags & KPF_Granting, 0u);
	// The ring is opened again, so the two pads do not go into the fixture's teardown still linked
	// to each other.
	A->NextKeypad = B->NextKeypad = nullptr;
}

TEST_F(KeyPadTest, TheNativesRunFromBytecodeOnTheKeypad)
{
	AGameplayTestKeyPad* Pad = NewPad(TEXT("4711"));
	// The pad gets a glow and a flag bit of its own, which native 2080 must hand down: unselected
	// keys take the glow of 60 as it is, the selected key gets 120, and the keys and display
	// places take the bit.
	Pad->AmbientGlow = 60;
	Pad->ActorFlags3 |= 0x1;
	// Assembles a call of one native, runs it as a single step on the pad and checks that the
	// frame did not halt and that no bytes are left over. Leftover bytes would mean that the
	// native read fewer arguments than script passes, which would put the code after the call out
	// of step.
	auto Run = [&](INT Index, UObject* Arg, UBOOL bArg) {
		FScriptAssembler Code;
		Code.Native(Index);
		// bArg says whether the native takes an argument at all. A null Arg is still an argument
		// and is written as EX_NoObject, while leaving it out would make the native read the end
		// marker in its place.
		if (bArg) Arg ? Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Arg))) : Code.Token(EX_NoObject);
		Code.EndParms();
		FScriptFrame Frame(nullptr, Pad, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Pad, nullptr);
		EXPECT_FALSE(Frame.Halted) << Index;
		EXPECT_EQ(Frame.CodeEnd - Frame.Code, 0) << Index;
	};
	// The rows share one pad and run in order, so each Before sets up the state that its own Check
	// looks at.
	struct FCase { INT Index; UBOOL bArg; std::function<void()> Before; std::function<void()> Check; } const Cases[] = {
		{2080, 0, [&] { Pad->SelectedKey = 4; },
			[&] {
				EXPECT_EQ(Pad->Buttons(4)->AmbientGlow, 120) << "the selected key glows twice as bright";
				EXPECT_EQ(Pad->Buttons(3)->AmbientGlow, 60);
				EXPECT_TRUE(Pad->Buttons(3)->ActorFlags3 & 0x1);
				EXPECT_TRUE(Pad->DisplayDigits(5)->ActorFlags3 & 0x1);
			}},
		{2081, 0, [&] { Pad->DisplayDigits(2)->ActorFlags3 &= ~AF3_Hidden; },
			[&] { EXPECT_TRUE(Pad->DisplayDigits(2)->ActorFlags3 & AF3_Hidden); }},
		{2082, 0, [&] { Pad->EnteredCode = TEXT("47"); Pad->IndicatorA->ActorFlags3 &= ~AF3_Hidden; },
			[&] {
				EXPECT_EQ(Text(Pad->EnteredCode), "");
				EXPECT_TRUE(Pad->IndicatorA->ActorFlags3 & AF3_Hidden);
			}},
		{2083, 1, [&] { Pad->OkSounds = 0; }, [&] { EXPECT_EQ(Pad->OkSounds, 1) << "granted without a user, as an NPC's script may"; }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Index);
		Case.Before();
		Run(Case.Index, nullptr, Case.bArg);
		Case.Check();
	}
}

TEST(KeyPadSelection, TheCursorNeverLeavesTheThreeByFourGrid)
{
	// Keys are numbered row by row, three to a row, so up and down change the number by 3 and left
	// and right by 1. A move off the grid gives -1 and neither stops at the edge nor wraps: 3 is
	// the first key of its row, so left gives -1 and not 2, and 5 to the right gives -1 and not 6.
	// With nothing selected, a move selects nothing, and an action that is no move drops the
	// selection.
	struct FCase { INT From; const TCHAR* Action; INT To; } const Cases[] = {
		{4, TEXT("AnalogUp"), 1}, {1, TEXT("MoveForward"), -1}, {2, TEXT("AnalogUp"), -1}, {3, TEXT("MoveForward"), 0},
		{4, TEXT("AnalogDown"), 7}, {8, TEXT("MoveBackward"), 11}, {9, TEXT("AnalogDown"), -1}, {11, TEXT("MoveBackward"), -1},
		{4, TEXT("AnalogLeft"), 3}, {3, TEXT("StrafeLeft"), -1}, {0, TEXT("AnalogLeft"), -1}, {10, TEXT("StrafeLeft"), 9},
		{4, TEXT("AnalogRight"), 5}, {5, TEXT("StrafeRight"), -1}, {11, TEXT("AnalogRight"), -1}, {9, TEXT("StrafeRight"), 10},
		{-1, TEXT("AnalogDown"), -1}, {-1, TEXT("AnalogRight"), -1}, {4, TEXT("Fire"), -1},
	};
	for (const FCase& Case : Cases)
		EXPECT_EQ(AEKeyPadInteraction::MoveSelection(Case.From, FString(Case.Action)), Case.To) << Case.From << " " << coretest::Narrow(Case.Action);
}

TEST(KeyPadSelection, KeyboardAndNumericPadKeysSelectTheirKeys)
{
	// Codes 97 to 105 lie 97 above their key numbers, so 101 gives key 4. Code 96 breaks the
	// pattern because the zero key is number 10. Three different codes lead to key 9, the star
	// that clears the entry. 95 and 107 lie just outside the accepted codes.
	struct FCase { INT Code; INT Key; } const Cases[] = {
		{8, 9}, {46, 9}, {106, 9}, {96, 10}, {97, 0}, {101, 4}, {105, 8}, {110, 11}, {65, -1}, {95, -1}, {107, -1},
	};
	for (const FCase& Case : Cases) EXPECT_EQ(AEKeyPadInteraction::KeyForCode(Case.Code), Case.Key) << Case.Code;
}

TEST_F(KeyPadTest, AutomaticInputFindsTheNextCodeKeyAndANumericPadDuckStaysWithTheKeypad)
{
	APlayerController* C = LogInPlayerAt(FVector(-30, 0, 0));
	ASSERT_NE(C, nullptr);
	AEKeyPad* Pad = NewPad(TEXT("40#"));
	AEKeyPadInteraction* Use = static_cast<AEKeyPadInteraction*>(Place(AEKeyPadInteraction::StaticClass(), FVector(0.f, 0.f, 0.f)));
	// The owner has to be set before PostBeginPlay, where the interaction finds its keypad. The
	// assertion after it stops the test if that link is missing.
	Use->Owner = Pad;
	Use->PostBeginPlay();
	ASSERT_EQ(Use->KeyPad, Pad);
	// The length of the entered text is the index of the next character in the code. With "4"
	// entered, character 1 of "40#" is '0', which is key 10. Once the code is complete there is no
	// next key and the answer is -1.
	struct FCase { const TCHAR* Entered; INT Next; } const Cases[] = {
		{TEXT(""), KeyOf('4')}, {TEXT("4"), KeyOf('0')}, {TEXT("40"), KeyOf('#')}, {TEXT("40#"), -1},
	};
	for (const FCase& Case : Cases)
	{
		Pad->EnteredCode = Case.Entered;
		EXPECT_EQ(Use->FindNextCodeButton(), Case.Next) << coretest::Narrow(Case.Entered);
	}
	Pad->AccessCode = TEXT("4X");
	Pad->EnteredCode = TEXT("4");
	// Key 3 is selected beforehand so that the -1 expected below must come from the call and
	// cannot be left over from earlier.
	Pad->SelectedKey = 3;
	Use->InteractInput(FString(TEXT("Fire")), PIN_Press, 0, 0, 1);
	EXPECT_EQ(Pad->SelectedKey, -1) << "no key carries the next character: nothing more happens";
	EXPECT_EQ(Text(Pad->EnteredCode), "4");

	Use->PopUser = C;
	// The use is linked both ways, from the interaction to its user and from the controller to its
	// current interaction. The second link is the one that shows below whether the use has ended.
	appSetCurrentInteraction(C, Use);
	// The action is Duck in both calls and just the key code differs. For the numeric-pad key the
	// call returns 0 and the use goes on; for code 67 it returns 1 and the controller no longer
	// has a current interaction.
	EXPECT_EQ(Use->InteractInput(FString(TEXT("Duck")), PIN_Press, 0, PKEY_NumPad0 + 3, 0), 0);
	EXPECT_EQ(appCurrentInteractionOf(C), Use) << "a numeric-pad key bound to Duck types instead of ending the use";
	EXPECT_EQ(Use->InteractInput(FString(TEXT("Duck")), PIN_Press, 0, 67, 0), 1);
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
}

// Records the HUD events a player's controller is sent.
class AGameplayTestHudPlayer : public APlayerController
{
	DECLARE_CLASS(AGameplayTestHudPlayer, APlayerController, 0, GameplayTest)
	std::vector<INT> Codes;
	// Filled together with Codes, so an index means the same event in both lists.
	std::vector<UObject*> Objects;
	void DeliverEvent(FName Event, void* Parms) override
	{
		struct FParms { INT Code; INT Flag; UObject* Object; };
		if (Event != FName(TEXT("SendHudEvent")) || !Parms) return;
		Codes.push_back(static_cast<FParms*>(Parms)->Code);
		Objects.push_back(static_cast<FParms*>(Parms)->Object);
	}
};
IMPLEMENT_CLASS(AGameplayTestHudPlayer)

TEST_F(KeyPadTest, TheAccessLightShowsOnTheDoorHandleAndTheCloseUpFrameAlongTheChainFromBytecode)
{
	ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(Place(ATesseraLevelInfo::StaticClass(), FVector(0.f, 0.f, 0.f)));
	ASSERT_NE(Info, nullptr);
	UMaterial* Light = static_cast<UMaterial*>(UObject::ConstructObject(UConstantColor::StaticClass(), GTransientPackage));
	Info->AccessLightMaterial = Light;
	AGameplayTestKeyPad* World = NewPad(TEXT("12"));
	AGameplayTestKeyPad* Copy = NewPad(TEXT("12"));
	// The door handle belongs to the wall pad and the frame to the copy. The native is run on the
	// copy, so the handle can change only if the call follows this link.
	Copy->NextKeypad = World;
	for (AEKeyPad* Pad : {static_cast<AEKeyPad*>(World), static_cast<AEKeyPad*>(Copy)}) Pad->LevelInfo = Info;
	World->DoorHandle = Place(AActor::StaticClass(), FVector(0.f, 0.f, 0.f));
	Copy->CloseUpFrame = static_cast<AEGameplayObject*>(Place(AEGameplayObject::StaticClass(), FVector(0.f, 0.f, 0.f)));
	// The handle starts with two empty material entries. If the light were appended there would be
	// three afterwards, so a count of 1 shows that the list was replaced.
	World->DoorHandle->SectionMaterials.AddItem(nullptr);
	World->DoorHandle->SectionMaterials.AddItem(nullptr);
	// Switching on twice must give the same result as once, and switching off empties the list
	// instead of leaving a null entry.
	struct FCase { UBOOL bOn; INT Count; } const Cases[] = {{1, 1}, {1, 1}, {0, 0}};
	for (const FCase& Case : Cases)
	{
		FScriptAssembler Code;
		Code.Native(2084);
		Code.Token(Case.bOn ? EX_True : EX_False);
		Code.EndParms();
		FScriptFrame Frame(nullptr, Copy, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Copy, nullptr);
		EXPECT_FALSE(Frame.Halted);
		for (AActor* Shows : {World->DoorHandle, static_cast<AActor*>(Copy->CloseUpFrame)})
		{
			ASSERT_EQ(Shows->SectionMaterials.Num(), Case.Count) << "the skins are replaced, not added to";
			if (Case.Count) EXPECT_EQ(Shows->SectionMaterials(0), Light);
		}
	}
	// A player's grant lights it; the openers' deactivation puts it out.
	AGameplayTestHudPlayer* Player = static_cast<AGameplayTestHudPlayer*>(Place(AGameplayTestHudPlayer::StaticClass(), FVector(0.f, 0.f, 0.f)));
	World->GrantAccess(Player, 1);
	EXPECT_EQ(World->DoorHandle->SectionMaterials.Num(), 1);
	World->DeactivateTargets();
	EXPECT_EQ(World->DoorHandle->SectionMaterials.Num(), 0);
}

TEST_F(KeyPadTest, TheDoorCodeIsHandedToThePlayerOnlyWhereTheKeypadAllowsIt)
{
	AGameplayTestKeyPad* Pad = NewPad(TEXT("4711"));
	AGameplayTestHudPlayer* Player = static_cast<AGameplayTestHudPlayer*>(Place(AGameplayTestHudPlayer::StaticClass(), FVector(0.f, 0.f, 0.f)));
	// The flag and a player are both needed: the first row lacks the flag, the second lacks the
	// player, and the third has both and must send exactly one event.
	struct FCase { DWORD Flags; UObject* To; size_t Events; } const Cases[] = {
		{0, Player, 0}, {KPF_MayNoteCode, nullptr, 0}, {KPF_MayNoteCode, Player, 1},
	};
	for (const FCase& Case : Cases)
	{
		// The whole flag word is overwritten, so nothing that an earlier row set on the pad
		// carries over.
		Pad->KeypadFlags = Case.Flags;
		Player->Codes.clear();
		Player->Objects.clear();
		FScriptAssembler Code;
		Code.Native(2085);
		Case.To ? Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Case.To))) : Code.Token(EX_NoObject);
		Code.EndParms();
		FScriptFrame Frame(nullptr, Pad, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Pad, nullptr);
		EXPECT_FALSE(Frame.Halted);
		ASSERT_EQ(Player->Codes.size(), Case.Events) << Case.Flags;
		if (!Case.Events) continue;
		EXPECT_EQ(Player->Codes[0], HUD_EVENT_DOOR_CODE);
		EXPECT_EQ(Player->Objects[0], Pad) << "the HUD reads the text off the keypad";
		const std::string Noted = Text(Pad->NotedDoorCode);
		// The length is checked first because size() - 5 is unsigned: for a shorter text it would
		// wrap round to a huge position and substr would throw. The text in front of the code is
		// left unchecked.
		ASSERT_GE(Noted.size(), 5u);
		EXPECT_EQ(Noted.substr(Noted.size() - 5), " 4711");
	}
}

TEST_F(KeyPadTest, OnASwingingDoorItSitsBesideTheHandleOfItsSideAndShowsTheLightOnTheBackHandle)
{
	AESwingingDoor* Door = static_cast<AESwingingDoor*>(Place(AESwingingDoor::StaticClass(), FVector(0.f, 0.f, 0.f)));
	Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	AEKeyPad* Front = NewPad(TEXT("1"));
	AEKeyPad* Back = NewPad(TEXT("1"));
	Door->FrontOpener = Front;
	Door->BackOpener = Back;
	// The pads are attached while the door begins, so both openers must be set by now. The test
	// makes no attach call of its own for them.
	Door->PostBeginPlay();
	ASSERT_NE(Door->BackHandle, nullptr) << "a keypad opener gives the door its handles";
	// The two sides differ in the sign of Y and Yaw alone. X, the height and the handle that shows
	// the light are the same for both.
	struct FCase { AEKeyPad* Pad; FLOAT Y; INT Yaw; UBOOL bFront; } const Cases[] = {{Front, -15.f, -16383, 1}, {Back, 15.f, 16383, 0}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.bFront);
		EXPECT_EQ(Case.Pad->Door, Door);
		EXPECT_EQ(Case.Pad->Base, Door);
		EXPECT_EQ((Case.Pad->KeypadFlags & KPF_FrontOpener) != 0, Case.bFront);
		EXPECT_NEAR(Case.Pad->RelativeLocation.X, 107.f, 0.01f);
		EXPECT_NEAR(Case.Pad->RelativeLocation.Y, Case.Y, 0.01f);
		EXPECT_NEAR(Case.Pad->RelativeLocation.Z, Door->GetHandleHeight(), 0.01f);
		EXPECT_EQ(Case.Pad->RelativeRotation.Yaw, Case.Yaw);
		EXPECT_EQ(Case.Pad->DoorHandle, Door->BackHandle);
	}
	AEKeyPad* Loose = NewPad(TEXT("1"));
	// The loose pad is moved away from the door's place at the origin, so an attachment that
	// wrongly went ahead would show as a change of location.
	Loose->Location = FVector(300.f, 0.f, 0.f);
	Loose->AttachToDoor(static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(0.f, 0.f, 0.f))));
	EXPECT_EQ(Loose->Door, nullptr) << "only a swinging door takes a keypad";
	EXPECT_EQ(Loose->Location, FVector(300.f, 0.f, 0.f));
}

TEST_F(KeyPadTest, TheSelectedKeyAloneShowsTheHighlight)
{
	AEKeyPad* Pad = NewPad(TEXT("1"));
	UMaterial* Highlight = static_cast<UMaterial*>(UObject::ConstructObject(UConstantColor::StaticClass(), GTransientPackage));
	Pad->HighlightMaterial = Highlight;
	// Going from 4 to 7 shows that the old key loses the highlight when another one gets it, and
	// -1 shows that no key keeps it when nothing is selected.
	for (INT Selected : {4, 7, -1})
	{
		Pad->SelectedKey = Selected;
		Pad->UpdateKeys();
		for (INT i = 0; i < Pad->Buttons.Num(); ++i)
		{
			ASSERT_EQ(Pad->Buttons(i)->SectionMaterials.Num(), i == Selected ? 1 : 0) << Selected << " " << i;
			if (i == Selected) EXPECT_EQ(Pad->Buttons(i)->SectionMaterials(0), Highlight);
		}
	}
}

TEST_F(KeyPadTest, TheCursorRayPicksTheKeyItMeetsFirst)
{
	AEKeyPad* Pad = NewPad(TEXT("1"));
	TArray<FStaticMeshTriangle> Tris;
	UMaterial* Faces[] = {static_cast<UMaterial*>(UObject::ConstructObject(UConstantColor::StaticClass(), GTransientPackage))};
	appAddStaticMeshBox(Tris, 2.f, Faces, 1);
	UStaticMesh* Box = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
	Box->Rebuild(Tris);
	// Three keys in a row along Y, 10 apart, 100 in front of the view.
	for (INT i = 0; i < 3; ++i)
	{
		Pad->Buttons(i)->StaticMesh = Box;
		Pad->Buttons(i)->Location = FVector(100.f, 10.f * i, 0.f);
	}
	APlayerController* C = static_cast<APlayerController*>(Place(APlayerController::StaticClass(), FVector(0.f, 0.f, 0.f)));
	// The view is at the origin and the keys 100 away, so a cursor point is scaled by 100 when it
	// reaches them: Y 0.203 arrives at 20.3, on key 2 at 20, and Y 0.05 arrives at 5, in the gap
	// between keys 0 and 1. A reach of 50 ends before the keys, and a negative X points away from
	// them.
	struct FCase { FVector Cursor; FLOAT Reach; INT Expected; } const Cases[] = {
		{FVector(1.f, 0.003f, 0.007f), 200.f, 0},
		{FVector(1.f, 0.203f, 0.007f), 200.f, 2},
		{FVector(1.f, 0.1f, 0.01f), 200.f, 1},
		{FVector(1.f, 0.05f, 0.f), 200.f, -1},
		{FVector(1.f, 0.003f, 0.007f), 50.f, -1},
		{FVector(-1.f, 0.003f, 0.007f), 200.f, -1},
	};
	for (const FCase& Case : Cases)
	{
		C->CursorCameraLocation = FVector(0.f, 0.f, 0.f);
		C->CursorWorldPoint = Case.Cursor;
		EXPECT_EQ(AEKeyPadInteraction::HitTestButtons(C, Pad->Buttons, Case.Reach), Case.Expected) << Case.Cursor.Y << " " << Case.Reach;
	}
	EXPECT_EQ(AEKeyPadInteraction::HitTestButtons(nullptr, Pad->Buttons, 200.f), -1) << "no player, no cursor";
}

// The copy a player works up close: it shows the close-up meshes with the wall
// keypad's keys as they look, takes its code and its place in front of the
// wall keypad, and frames itself: mirrored on a door's front opener, plain on
// its back opener, without a frame and nearer when the keypad is on no door.
TEST_F(KeyPadTest, TheCloseUpCopyMirrorsTheWallKeypadAndFramesItselfByItsDoorSide)
{
	UStaticMesh* Body = ::ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), GTransientPackage);
	UStaticMesh* Key0 = ::ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), GTransientPackage);
	UStaticMesh* Frame = ::ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), GTransientPackage);
	const struct
	{
		const char* What;
		INT DoorSide; // 0 none, 1 front opener, 2 back opener
		UBOOL bMirrored;
		FLOAT PopX;
	} Cases[] = {
		{"the front opener", 1, 1, 50.f},
		{"the back opener", 2, 0, 50.f},
		{"a keypad on no door", 0, 0, 182.f},
	};
	for (const auto& Case : Cases)
	{
		AGameplayTestKeyPad* World = NewPad(TEXT("4711"));
		// This is set before the close-up is made, because InitCloseUp takes over the look that
		// the wall keys have at that moment.
		World->Buttons(3)->Opacity = 0.25f;
		if (Case.DoorSide)
		{
			AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
			Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
			(Case.DoorSide == 1 ? Door->FrontOpener : Door->BackOpener) = World;
			// The link from pad to door is made by hand, as a plain AEBaseDoor does not take a
			// keypad itself.
			World->Door = Door;
		}
		AEKeyPadInteraction* Use = static_cast<AEKeyPadInteraction*>(Place(AEKeyPadInteraction::StaticClass(), FVector(0.f, 0.f, 0.f)));
		// The class's close-up placement, put back after the case.
		AEKeyPadInteraction* Defaults = static_cast<AEKeyPadInteraction*>(Use->GetClass()->GetDefaultObject());
		const FVector SavedPop = Defaults->PopLocation;
		Defaults->PopLocation = FVector(50.f, 0.f, 0.f);
		// The instance gets a placement unlike the class's. A result of 50 in the door cases can
		// then come only from the class default, since the instance's own X would have given 9.
		Use->PopLocation = FVector(9.f, 9.f, 9.f);
		AGameplayTestKeyPad* Copy = NewPad(TEXT(""));
		Copy->CloseUpBodyMesh = Body;
		// Just one key mesh is given, so key 0 is the last key that gets one and key 1 must show
		// none.
		Copy->CloseUpKeyMeshes.AddItem(Key0);
		Copy->FrameMesh = Frame;
		Copy->InitCloseUp(World, Use);

		EXPECT_EQ(Copy->StaticMesh, Body) << Case.What;
		EXPECT_EQ(Copy->Buttons(0)->StaticMesh, Key0) << Case.What;
		EXPECT_EQ(Copy->Buttons(1)->StaticMesh, nullptr) << Case.What << ": keys past the close-up meshes show none";
		EXPECT_FLOAT_EQ(Copy->Buttons(3)->Opacity, 0.25f) << Case.What << ": a key looks as the wall's does";
		EXPECT_EQ(Text(Copy->AccessCode), "4711") << Case.What;
		EXPECT_EQ(Copy->NextKeypad, World) << Case.What;
		EXPECT_EQ(World->CloseUpKeypad, Copy) << Case.What;
		ASSERT_NE(Copy->CloseUpFrame, nullptr) << Case.What;
		EXPECT_EQ(Copy->CloseUpFrame->Base, Copy) << Case.What;
		// The frame object is made in all three cases. Away from a door it has no mesh, so it is
		// present but draws nothing.
		EXPECT_EQ(Copy->CloseUpFrame->StaticMesh, Case.DoorSide ? Frame : nullptr) << Case.What;
		// Mirroring takes two settings that must agree, the negative Y scale and this flag, so
		// both are checked against the same column.
		EXPECT_EQ((Copy->CloseUpFrame->ActorFlags3 & 0x40000) != 0, Case.bMirrored) << Case.What;
		EXPECT_FLOAT_EQ(Copy->CloseUpFrame->DrawScale3D.Y, Case.bMirrored ? -1.f : 1.f) << Case.What;
		EXPECT_FLOAT_EQ(Use->PopLocation.X, Case.PopX) << Case.What << ": the class's close-up placement";
		// A second close-up keeps the frame it has.
		AEGameplayObject* FrameBefore = Copy->CloseUpFrame;
		Copy->InitCloseUp(World, Use);
		EXPECT_EQ(Copy->CloseUpFrame, FrameBefore) << Case.What;
		Defaults->PopLocation = SavedPop;
	}
}
