// The retinal scanner's interaction: offered with a grabbed NPC or on a
// scanner that can be hacked, never to a partner while the other uses the same
// scanner, and what each start, use and end sends the player and the scanner.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/RetinalInteraction.h"
#include "gameplay/Objects/RetinalScanner.h"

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

class ARetinalTestUse : public AERetinalScannerInteraction
{
	DECLARE_CLASS(ARetinalTestUse, AERetinalScannerInteraction, 0, GameplayTest)
	std::vector<std::string> States;
	void DeliverEvent(FName Event, void* Parms) override
	{
		struct FParms { AActor* Actor; FName State; FName Label; };
		if (Event != FName(TEXT("ActorGotoState")) || !Parms) return;
		const FParms* P = static_cast<const FParms*>(Parms);
		const char* Who = P->Actor && P->Actor->IsA(AERetinalScanner::StaticClass()) ? "scanner " : "user ";
		States.push_back(Who + coretest::Narrow(*P->State) + ":" + coretest::Narrow(*P->Label));
	}
};
IMPLEMENT_CLASS(ARetinalTestUse)

class ARetinalTestPlayer : public APlayerController
{
	DECLARE_CLASS(ARetinalTestPlayer, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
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
		U = Use(S);
		C = PlayerAt(FVector(0, 0, 0));
		U->UserController = C;
	}
	ARetinalTestUse* Use(ARetinalTestScanner* Scanner)
	{
		ARetinalTestUse* I = static_cast<ARetinalTestUse*>(Place(ARetinalTestUse::StaticClass(), Scanner->Location - FVector(20, 0, 0)));
		I->SetOwner(Scanner);
		I->PostBeginPlay();
		return I;
	}
	ARetinalTestPlayer* PlayerAt(const FVector& At)
	{
		ARetinalTestPlayer* P = static_cast<ARetinalTestPlayer*>(Place(ARetinalTestPlayer::StaticClass(), At));
		P->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		P->Pawn->Controller = P;
		return P;
	}
	static void In(AController* P, const char* State)
	{
		P->CreateStateFrame();
		P->GetStateFrame()->StateNode =
			static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(coretest::Wide(State).c_str())));
	}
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
		Partner->CurrentInteraction = Case.PartnersScanner ? Use(Case.PartnersScanner) : nullptr;
		EXPECT_EQ(U->IsReachable(), Case.bReachable) << Case.What;
	}
}

TEST_F(RetinalInteractionTest, AScanStartsUsesAndEndsThroughTheScannerAndThePlayersStates)
{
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
		EXPECT_EQ(S->Events, std::vector<std::string>{"ValidateUser"}) << Case.What << ": a player's use only asks the scanner";
		U->StopInteract(C);
		EXPECT_EQ(U->States.back(), std::string("user ") + Case.State + ":RetinalEnd") << Case.What;
		EXPECT_EQ(C->CurrentInteraction, nullptr) << Case.What;
	}
	// A hack by a player hands over to the hacking game: nothing is started here.
	U->States.clear();
	S->HackLevel = 1;
	U->InitInteract(C, RETINAL_HackKind);
	EXPECT_TRUE(U->States.empty());
	EXPECT_EQ(C->CurrentInteraction, nullptr);
}
