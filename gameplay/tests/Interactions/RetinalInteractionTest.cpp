// The retinal scanner's interaction: offered with a grabbed NPC or on a
// scanner that can be hacked, never to a partner while the other uses the same
// scanner, and what each start, use and end sends the player and the scanner;
// the co-operative form, whose grab-scan in a networked game without every
// headset goes through the player's dispatch until the handshake starts it.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Interactions/ComputerInteractions.h"
#include "gameplay/Interactions/CoopAltCommSync.h"
#include "gameplay/Interactions/CoopInteractDispatch.h"
#include "gameplay/Objects/Hacking.h"
#include "gameplay/Interactions/RetinalInteraction.h"
#include "gameplay/Objects/RetinalScanner.h"

// Stands in for the scanner and keeps the name of each event it is sent. The override does not
// pass the event on to the base class, so the Events list is the whole trace of what an
// interaction asked of the scanner.
class ARetinalTestScanner : public AERetinalScanner
{
	DECLARE_CLASS(ARetinalTestScanner, AERetinalScanner, 0, GameplayTest)
	std::vector<std::string> Events;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		Events.push_back(coretest::Narrow(*Event));
	}
};
IMPLEMENT_CLASS(ARetinalTestScanner)

namespace
{
	// Where a scan sends the scanner and its user, as "who state:label".
	void RecordScanState(FName Event, void* Parms, std::vector<std::string>& States)
	{
		// Mirrors the parameter block of ActorGotoState. The void pointer is cast straight onto
		// it, so the order and types of these three fields must match what the sender fills in.
		struct FParms { AActor* Actor; FName State; FName Label; };
		if (Event != FName(TEXT("ActorGotoState")) || !Parms) return;
		const FParms* P = static_cast<const FParms*>(Parms);
		// Anything that is not a retinal scanner, a null actor included, is written down as
		// "user".
		const char* Who = P->Actor && P->Actor->IsA(AERetinalScanner::StaticClass()) ? "scanner " : "user ";
		// A scanner sent to s_Use without a label gives "scanner s_Use:None"; a user sent to
		// RetinalScan within s_Grab gives "user s_Grab:RetinalScan".
		States.push_back(Who + coretest::Narrow(*P->State) + ":" + coretest::Narrow(*P->Label));
	}
}

class ARetinalTestUse : public AERetinalScannerInteraction
{
	DECLARE_CLASS(ARetinalTestUse, AERetinalScannerInteraction, 0, GameplayTest)
	std::vector<std::string> States;
	// State changes are recorded but not carried out, so a player stays in the state the test put
	// him in for the whole start, use and end.
	void DeliverEvent(FName Event, void* Parms) override { RecordScanState(Event, Parms, States); }
};
IMPLEMENT_CLASS(ARetinalTestUse)

class ARetinalTestPlayer : public APlayerController
{
	DECLARE_CLASS(ARetinalTestPlayer, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		// The interaction code knows nothing of this local class, so it reaches the field through
		// the name and offset registered here. The name must stay as it is for the slot to be
		// found.
		const FNativeMember Members[] = {
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 1, AActor::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	AActor* CurrentInteraction = nullptr;
};
IMPLEMENT_CLASS(ARetinalTestPlayer)

using gameplaytest::GameplayRoomTest;

class RetinalInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		S = static_cast<ARetinalTestScanner*>(Place(ARetinalTestScanner::StaticClass(), FVector(80, 0, 0)));
		// The scanner has to exist first, because Use takes both its owner and its position from
		// it. With the scanner at x = 80 the interaction lands at x = 60.
		U = Use(S);
		C = PlayerAt(FVector(0, 0, 0));
		U->UserController = C;
	}
	ARetinalTestUse* Use(ARetinalTestScanner* Scanner)
	{
		ARetinalTestUse* I = static_cast<ARetinalTestUse*>(Place(ARetinalTestUse::StaticClass(), Scanner->Location - FVector(20, 0, 0)));
		// The owner is set before PostBeginPlay so that begin play already sees it; the tests
		// expect RetinalScanner to be that owner afterwards.
		I->SetOwner(Scanner);
		I->PostBeginPlay();
		return I;
	}
	ARetinalTestPlayer* PlayerAt(const FVector& At)
	{
		ARetinalTestPlayer* P = static_cast<ARetinalTestPlayer*>(Place(ARetinalTestPlayer::StaticClass(), At));
		P->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		// Pawn and controller must point at each other, since code may start from either end.
		P->Pawn->Controller = P;
		return P;
	}
	// Puts a controller into a named state without running any state code: the new UState carries
	// a name and nothing else, which is enough for code that asks which state the controller is
	// in.
	static void In(AController* P, const char* State)
	{
		// The frame has to be created before the next statement, which writes through
		// GetStateFrame().
		P->CreateStateFrame();
		P->GetStateFrame()->StateNode =
			static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(coretest::Wide(State).c_str())));
	}
	// Collects the kinds of the offered lines in the order they were added, so comparing the
	// result checks the order and the number of lines as well as their kinds.
	static std::vector<INT> Kinds(AEInteractObject* I, AController* User)
	{
		TArray<FInteractionText> Lines;
		I->AddInteractItems(Lines, User);
		std::vector<INT> Out;
		for (const FInteractionText& L : Lines) Out.push_back(L.Kind);
		return Out;
	}
	ARetinalTestScanner* S = nullptr;
	ARetinalTestUse* U = nullptr;
	ARetinalTestPlayer* C = nullptr;
};

TEST_F(RetinalInteractionTest, OfferedWithAGrabbedNpcOrOnAScannerThatCanBeHacked)
{
	ASSERT_EQ(U->RetinalScanner, S);
	// A row is reachable exactly when it expects a line. With an NPC held and HackLevel 2 the list
	// is {0} alone: the scan does not merely precede the hack, the hack line is left out.
	const struct { const char* What; const char* State; BYTE HackLevel; UBOOL bReachable; std::vector<INT> Kinds; } Cases[] = {
		{"nothing grabbed, no hacking", "s_PlayerWalking", 0, 0, {}},
		{"an NPC held before it: the line's own position", "s_Grab", 0, 1, {0}},
		{"a scanner that can be hacked", "s_PlayerWalking", 2, 1, {RETINAL_HackKind}},
		{"both: the scan comes first", "s_Grab", 2, 1, {0}},
	};
	for (const auto& Case : Cases)
	{
		In(C, Case.State);
		S->HackLevel = Case.HackLevel;
		EXPECT_EQ(U->IsReachable(), Case.bReachable) << Case.What;
		EXPECT_EQ(Kinds(U, C), Case.Kinds) << Case.What;
	}
}

TEST_F(RetinalInteractionTest, PartnersCannotUseTheSameScannerAtOnce)
{
	Info->MapFlags |= LIMAP_CoopMap;
	// With an NPC grabbed the scan is reachable by itself, so an expected 0 below can come only
	// from what the partner is using.
	In(C, "s_Grab");
	ARetinalTestPlayer* Partner = PlayerAt(FVector(0, 60, 0));
	ARetinalTestScanner* Other = static_cast<ARetinalTestScanner*>(Place(ARetinalTestScanner::StaticClass(), FVector(80, 60, 0)));
	const struct { const char* What; ARetinalTestScanner* PartnersScanner; UBOOL bReachable; } Cases[] = {
		{"the partner uses nothing", nullptr, 1},
		{"the partner uses another scanner", Other, 1},
		{"the partner uses this scanner", S, 0},
	};
	for (const auto& Case : Cases)
	{
		// Use places a new interaction each time, so even on the same scanner the partner's
		// interaction is a different object from U. The block must therefore come from comparing
		// the scanners, not the interactions.
		Partner->CurrentInteraction = Case.PartnersScanner ? Use(Case.PartnersScanner) : nullptr;
		EXPECT_EQ(U->IsReachable(), Case.bReachable) << Case.What;
	}
}

TEST_F(RetinalInteractionTest, AScanStartsUsesAndEndsThroughTheScannerAndThePlayersStates)
{
	// The scanner is sent to its state before the user. A user holding an NPC stays in s_Grab and
	// jumps to a label there, while one without goes to s_RetinalScanner with no label.
	const struct { const char* What; const char* State; std::vector<std::string> Start; } Cases[] = {
		{"holding an NPC", "s_Grab", {"scanner s_Use:None", "user s_Grab:RetinalScan"}},
		{"without one", "s_PlayerWalking", {"scanner s_Use:None", "user s_RetinalScanner:None"}},
	};
	for (const auto& Case : Cases)
	{
		U->States.clear();
		S->Events.clear();
		In(C, Case.State);
		U->InitInteract(C, 0);
		EXPECT_EQ(U->States, Case.Start) << Case.What;
		EXPECT_EQ(C->CurrentInteraction, U) << Case.What;
		U->Interact(C);
		// Events was last cleared before InitInteract, so a single ValidateUser also shows that
		// the start sent the scanner no event of its own.
		EXPECT_EQ(S->Events, std::vector<std::string>{"ValidateUser"}) << Case.What << ": a player's use only asks the scanner";
		U->StopInteract(C);
		// The end returns the user to the state he was in, at the label RetinalEnd: for the second
		// row that is "user s_PlayerWalking:RetinalEnd".
		EXPECT_EQ(U->States.back(), std::string("user ") + Case.State + ":RetinalEnd") << Case.What;
		EXPECT_EQ(C->CurrentInteraction, nullptr) << Case.What;
	}
	// A hack by a player hands over to the hacking game: nothing is started here.
	U->States.clear();
	// The player is still in s_PlayerWalking from the last row and his slot was emptied by
	// StopInteract, so a null slot after the hack means that InitInteract left it alone.
	S->HackLevel = 1;
	U->InitInteract(C, RETINAL_HackKind);
	EXPECT_TRUE(U->States.empty());
	EXPECT_EQ(C->CurrentInteraction, nullptr);
}

// A co-operative player with the interaction slots the co-operative scan reads.
class ARetinalTestCoopPlayer : public APlayerController
{
	DECLARE_CLASS(ARetinalTestCoopPlayer, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		// All three slots are registered as actor references. The tests fill SecondaryInteraction
		// with a handshake object and DispatchInteraction with the player's dispatch, and expect a
		// start to fill CurrentInteraction.
		const FNativeMember Members[] = {
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("SecondaryInteraction"), CPP_PROPERTY_OFFSET(SecondaryInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("DispatchInteraction"), CPP_PROPERTY_OFFSET(DispatchInteraction), NMK_Object, 1, AActor::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	AActor* CurrentInteraction = nullptr;
	AActor* SecondaryInteraction = nullptr;
	AActor* DispatchInteraction = nullptr;
};
IMPLEMENT_CLASS(ARetinalTestCoopPlayer)

// A dispatch that offers one line of its own (kind 42).
class ARetinalTestDispatch : public AECoopInteractDispatch
{
	DECLARE_CLASS(ARetinalTestDispatch, AECoopInteractDispatch, 0, GameplayTest)
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override
	{
		(void)User;
		// Kind 42 differs from the scan's 0 and from RETINAL_HackKind, so a list holding it shows
		// that the dispatch, not the scanner interaction, supplied the line.
		AddInteractText(Out, FString(TEXT("AltComm")), 42);
	}
};
IMPLEMENT_CLASS(ARetinalTestDispatch)

class ARetinalTestCoopUse : public AECoopRetinalScannerInt
{
	DECLARE_CLASS(ARetinalTestCoopUse, AECoopRetinalScannerInt, 0, GameplayTest)
	std::vector<std::string> States;
	void DeliverEvent(FName Event, void* Parms) override { RecordScanState(Event, Parms, States); }
};
IMPLEMENT_CLASS(ARetinalTestCoopUse)

namespace
{
	// The network's answer of which players wear a headset.
	struct FRetinalTestVoices : FEngineNetworkBridge
	{
		std::vector<UBOOL> Voices;
		// Answers with one flag per player, taken from Voices. The output is emptied first so that
		// entries from an earlier question cannot remain, and the result 1 says that an answer was
		// given.
		UBOOL GetPlayerVoiceFlags(TArray<UBOOL>& Out) override
		{
			Out.Empty();
			for (UBOOL V : Voices) Out.AddItem(V);
			return 1;
		}
	};
}

// Reuses the single-player room and its scanner S, but replaces the player with a pair. The
// inherited C is destroyed in SetUp and must not be used in these tests; the loop variables named
// C hide it.
class CoopRetinalInteractionTest : public RetinalInteractionTest
{
protected:
	void SetUp() override
	{
		RetinalInteractionTest::SetUp();
		appSetNetworkBridge(&Voices);
		ListenIn();
		// The level's own engine pointer is kept so that TearDown can put it back before the base
		// fixture takes the room down.
		WasEngine = Level->Engine;
		Level->Engine = GTheEngine;
		// The single scanner's player leaves: the co-operative pair plays.
		Level->DestroyActor(C);
		Me = CoopPlayerAt(FVector(0, 0, 0));
		Partner = CoopPlayerAt(FVector(0, 60, 0));
		Coop = CoopUse(S);
		Coop->UserController = Me;
	}
	void TearDown() override
	{
		// The session flags live in the global engine, which outlasts the test, so they are
		// cleared here or the next test would start in a co-operative session.
		GTheEngine->CoopSession = GTheEngine->NetworkSession = 0;
		Level->Engine = WasEngine;
		// The bridge is a member of this fixture. It must be unhooked while the fixture is alive,
		// or the global pointer would be left dangling.
		appSetNetworkBridge(nullptr);
		RetinalInteractionTest::TearDown();
	}
	ARetinalTestCoopPlayer* CoopPlayerAt(const FVector& At)
	{
		ARetinalTestCoopPlayer* P = static_cast<ARetinalTestCoopPlayer*>(Place(ARetinalTestCoopPlayer::StaticClass(), At));
		P->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		P->Pawn->Controller = P;
		// Each player gets a dispatch of his own, which lets a test tell a scan routed by Me from
		// one routed by the partner.
		P->DispatchInteraction = Place(ARetinalTestDispatch::StaticClass(), At);
		return P;
	}
	// Takes any actor as owner, not just a scanner, which the test of an interaction without a
	// scanner relies on.
	ARetinalTestCoopUse* CoopUse(AActor* Owner)
	{
		ARetinalTestCoopUse* I = static_cast<ARetinalTestCoopUse*>(Place(ARetinalTestCoopUse::StaticClass(), Owner->Location - FVector(20, 0, 0)));
		I->SetOwner(Owner);
		I->PostBeginPlay();
		return I;
	}
	void Networked(UBOOL bNetworked, std::vector<UBOOL> Headsets)
	{
		GTheEngine->CoopSession = 1;
		GTheEngine->NetworkSession = bNetworked;
		Voices.Voices = std::move(Headsets);
	}
	static AECoopInteractDispatch* DispatchOf(ARetinalTestCoopPlayer* P) { return static_cast<AECoopInteractDispatch*>(P->DispatchInteraction); }

	FRetinalTestVoices Voices;
	UEngine* WasEngine = nullptr;
	ARetinalTestCoopPlayer* Me = nullptr;
	ARetinalTestCoopPlayer* Partner = nullptr;
	ARetinalTestCoopUse* Coop = nullptr;
};

TEST_F(CoopRetinalInteractionTest, ItIsATimedMoveAndWithoutAScannerItSaysSo)
{
	EXPECT_EQ(Coop->CoopType, CT_Timed);
	EXPECT_TRUE(Coop->CoopFlags & CRIF_Retinal);
	EXPECT_EQ(Coop->RetinalScanner, S);
	// The owner here is a plain actor, so the interaction finds no scanner and is expected to
	// offer one line reading ERROR.
	ARetinalTestCoopUse* Stray = CoopUse(Place(AActor::StaticClass(), FVector(0, 200, 0)));
	TArray<FInteractionText> Lines;
	Stray->AddInteractItems(Lines, Me);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(Lines(0).Text, FString(TEXT("ERROR")));
	EXPECT_EQ(Lines(0).Kind, 0) << "the line's own position";
}

TEST_F(CoopRetinalInteractionTest, PartnersCannotUseOrHackTheSameScannerAtOnce)
{
	Networked(0, {});
	In(Me, "s_Grab");
	ARetinalTestScanner* Other = static_cast<ARetinalTestScanner*>(Place(ARetinalTestScanner::StaticClass(), FVector(80, 90, 0)));
	AEHackingGameplay* Game = static_cast<AEHackingGameplay*>(Place(AEHackingGameplay::StaticClass(), FVector(0, 0, 0)));
	AEHackingInteraction* Hacking = static_cast<AEHackingInteraction*>(Place(AEHackingInteraction::StaticClass(), FVector(0, 0, 0)));
	// A hack is tied to its scanner in two steps, from the interaction to its gameplay object and
	// on to HackTarget. Changing HackTarget alone therefore moves the partner's hack from one
	// scanner to the other.
	Hacking->HackingGameplay = Game;
	const struct { const char* What; AActor* Theirs; AEGameplayObject* Hacked; UBOOL bReachable; } Cases[] = {
		{"the partner uses nothing", nullptr, nullptr, 1},
		{"the partner scans at another scanner", CoopUse(Other), nullptr, 1},
		{"the partner scans at this one", CoopUse(S), nullptr, 0},
		{"the partner hacks another scanner", Hacking, Other, 1},
		{"the partner hacks this one", Hacking, S, 0},
	};
	for (const auto& C : Cases)
	{
		Partner->CurrentInteraction = C.Theirs;
		Game->HackTarget = C.Hacked;
		EXPECT_EQ(Coop->IsReachable(), C.bReachable) << C.What;
	}
	// The slot is emptied before the partner is destroyed, which is the first row's reachable
	// setup. The missing partner is then the only reason left for the refusal.
	Partner->CurrentInteraction = nullptr;
	Level->DestroyActor(Partner);
	EXPECT_FALSE(Coop->IsReachable()) << "alone, nobody to scan with";
}

TEST_F(CoopRetinalInteractionTest, WithoutEveryHeadsetTheGrabScanGoesThroughTheDispatchUntilTheHandshakeStartsIt)
{
	S->HackLevel = 1;
	const struct
	{
		const char* What;
		UBOOL bNetworked;
		std::vector<UBOOL> Headsets;
		const char* State;
		DWORD SyncStart;
		std::vector<INT> Kinds;
	} Cases[] = {
		{"two players on one machine", 0, {0, 0}, "s_Grab", 0, {0}},
		{"a networked game where both wear headsets", 1, {1, 1}, "s_Grab", 0, {0}},
		{"a networked game where one has none", 1, {1, 0}, "s_Grab", 0, {42}},
		{"the handshake's start", 1, {1, 0}, "s_Grab", CIF_SyncStart, {0}},
		{"nothing grabbed: only the hack", 1, {1, 0}, "s_PlayerWalking", 0, {RETINAL_HackKind}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Networked(C.bNetworked, C.Headsets);
		// The value -1 means the headsets have not been asked about yet. Without this reset every
		// row after the first would reuse an earlier row's answer.
		Coop->HeadsetAnswer = -1;
		// Replaces just the start bit and keeps the others, such as CRIF_Retinal.
		Coop->CoopFlags = (Coop->CoopFlags & ~CIF_SyncStart) | C.SyncStart;
		In(Me, C.State);
		TArray<FInteractionText> Lines;
		Coop->AddInteractItems(Lines, Me);
		std::vector<INT> Kinds;
		for (const FInteractionText& L : Lines) Kinds.push_back(L.Kind);
		EXPECT_EQ(Kinds, C.Kinds);
	}
	// The headsets are asked once: one put on later changes nothing for this run.
	Coop->CoopFlags &= ~CIF_SyncStart;
	Coop->HeadsetAnswer = -1;
	In(Me, "s_Grab");
	EXPECT_TRUE(Coop->IsRouted());
	// With both headsets on, a fresh question would give an unrouted scan, as in the second row
	// above. The scan staying routed proves that the first answer was kept.
	Voices.Voices = {1, 1};
	EXPECT_TRUE(Coop->IsRouted());

	// Waiting in the handshake, the partner's own routed scan is no offer here.
	Partner->SecondaryInteraction = Place(AECoopAltCommSync::StaticClass(), FVector(0, 60, 0));
	// The partner now has both a handshake object and a dispatch pointing at this very scan, which
	// makes it unreachable even though Me still holds an NPC.
	DispatchOf(Partner)->DispatchedInteraction = Coop;
	EXPECT_FALSE(Coop->IsReachable());
	DispatchOf(Partner)->DispatchedInteraction = nullptr;
	In(Me, "s_coopSyncAction");
	EXPECT_TRUE(Coop->IsReachable()) << "in the handshake the scan is in reach";
}

TEST_F(CoopRetinalInteractionTest, ARoutedStartReachesTheScanOnceThroughTheDispatch)
{
	Networked(1, {0, 0});
	In(Me, "s_Grab");
	// The start goes to the player's dispatch, which comes back to the same interaction. The
	// second pass has to see that it is already dispatched; otherwise the two would call each
	// other without end.
	Coop->InitInteract(Me, 0);
	AECoopInteractDispatch* Dispatch = DispatchOf(Me);
	EXPECT_EQ(Dispatch->DispatchedInteraction, Coop);
	EXPECT_TRUE(Dispatch->IsDispatched());
	EXPECT_EQ(Me->CurrentInteraction, Coop);
	EXPECT_EQ(Coop->States, (std::vector<std::string>{"scanner s_UseCoop:None", "user s_Grab:RetinalScan"})) << "one start, not an endless one";

	// Unrouted, a start goes straight to the scanner; a player's hack hands over to the hacking game.
	Networked(0, {});
	// The co-operative scan uses s_UseCoop where the single one uses s_Use. In the handshake the
	// user keeps s_coopSyncAction and gets the same RetinalScan label as when he holds an NPC.
	const struct { const char* What; const char* State; BYTE Kind; std::vector<std::string> Start; } Cases[] = {
		{"holding an NPC", "s_Grab", 0, {"scanner s_UseCoop:None", "user s_Grab:RetinalScan"}},
		{"in the handshake", "s_coopSyncAction", 0, {"scanner s_UseCoop:None", "user s_coopSyncAction:RetinalScan"}},
		{"without one", "s_PlayerWalking", 0, {"scanner s_UseCoop:None", "user s_RetinalScanner:None"}},
		{"a hack", "s_PlayerWalking", RETINAL_HackKind, {}},
	};
	for (const auto& C : Cases)
	{
		Coop->States.clear();
		In(Me, C.State);
		Coop->InitInteract(Me, C.Kind);
		EXPECT_EQ(Coop->States, C.Start) << C.What;
	}
}

TEST_F(CoopRetinalInteractionTest, AHeldNpcsUseTellsTheScannerWhoStartedAndAPlayersDoesNot)
{
	AController* Npc = static_cast<AController*>(Place(AController::StaticClass(), FVector(40, 0, 0)));
	Npc->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(40, 0, 0)));
	// For a held NPC Trigger must come before ValidateCoopUser. A player's use sends no event at
	// all, unlike the single scanner, where it sends ValidateUser.
	const struct { const char* What; AController* User; const char* State; std::vector<std::string> Events; } Cases[] = {
		{"a held NPC", Npc, "s_Grabbed", {"Trigger", "ValidateCoopUser"}},
		{"an NPC on its own", Npc, "s_Patrol", {"ValidateCoopUser"}},
		{"a player", Me, "s_Grab", {}},
	};
	for (const auto& C : Cases)
	{
		S->Events.clear();
		In(C.User, C.State);
		Coop->Interact(C.User);
		EXPECT_EQ(S->Events, C.Events) << C.What;
	}
	Coop->UserController = nullptr;
	EXPECT_FALSE(Coop->CanCoopInteract()) << "nobody to grant";
	Coop->UserController = Me;
	S->Events.clear();
	// The test scanner records IsGranted and leaves the parameters untouched, so the yes is the
	// answer the interaction itself starts from.
	EXPECT_TRUE(Coop->CanCoopInteract()) << "a scanner that checks nothing grants";
	EXPECT_EQ(S->Events, std::vector<std::string>{"IsGranted"});
}
