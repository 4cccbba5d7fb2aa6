// The retinal scanner's answer to its scan in the box room: one success opens
// its door at once, and where both sides must be done the first of two facing
// scanners waits for the second; a failure opens nothing; a reset shows it waiting.
#include "GameplayTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Objects/RetinalScanner.h"

#include <string>

using gameplaytest::GameplayRoomTest;

class AGameplayTestScanTarget : public AActor
{
	DECLARE_CLASS(AGameplayTestScanTarget, AActor, 0, GameplayTest)
	std::string Last;
	// The base class's DeliverEvent is not called, so a trigger ends here as a recorded word.
	void DeliverEvent(FName Event, void* Parms) override
	{
		// The sender hands over an untyped block, so the order and types of these fields must
		// match what it packs for Trigger; a different order would read Kind from the wrong bytes.
		struct FParms { AActor* Other; APawn* EventInstigator; FName Kind; };
		if (Event == FName(NAME_Trigger) && Parms) Last = coretest::Narrow(*static_cast<FParms*>(Parms)->Kind);
	}
};
IMPLEMENT_CLASS(AGameplayTestScanTarget)

class RetinalScannerTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		// The base must set up first, since placing actors and logging in a player use the room it
		// builds. A fatal failure of the check on the player ends SetUp, and the test body is then
		// not run.
		GameplayRoomTest::SetUp();
		C = LogInPlayerAt(FVector(-30, -60, 0));
		ASSERT_NE(C, nullptr);
		Front = static_cast<AERetinalScanner*>(Place(AERetinalScanner::StaticClass(), FVector(0.f, -40.f, 0.f)));
		Back = static_cast<AERetinalScanner*>(Place(AERetinalScanner::StaticClass(), FVector(0.f, 40.f, 0.f)));
		Light = static_cast<AGameplayTestScanTarget*>(Place(AGameplayTestScanTarget::StaticClass(), FVector(0.f, 0.f, 0.f)));
		Front->Targets.AddItem(Light);
		Back->Targets.AddItem(Light);
		Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
		Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		Door->FrontOpener = Front;
		Door->BackOpener = Back;
		Door->PostBeginPlay();
		Front->HackLevel = Back->HackLevel = 1;
	}
	APlayerController* C = nullptr;
	AERetinalScanner* Front = nullptr;
	AERetinalScanner* Back = nullptr;
	AGameplayTestScanTarget* Light = nullptr;
	AEBaseDoor* Door = nullptr;
};

TEST_F(RetinalScannerTest, WhereBothSidesMustBeDoneTheFirstScanWaitsForTheSecond)
{
	// In the second row the first success leaves the target untold, "", and the second sends
	// "Activate". In the third the failed first scan sends nothing, and the other scanner then
	// opens alone because the map flag is off.
	struct FCase { UBOOL bBothSides; INT FirstCode; const char* AfterFirst; const char* AfterSecond; } const Cases[] = {
		{0, GHR_HackSucceeded, "Activate", "Activate"},
		{1, GHR_HackSucceeded, "", "Activate"},
		{0, GHR_HackFailed, "", "Activate"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.bBothSides);
		Info->MapFlags = Case.bBothSides ? (Info->MapFlags | LIMAP_CoopMap) : (Info->MapFlags & ~LIMAP_CoopMap);
		// A success brings HackLevel down to 0, so both scanners are armed again before each case.
		Front->HackLevel = Back->HackLevel = 1;
		Front->RenderGroup = Back->RenderGroup = SCD_Waiting;
		Light->Last.clear();
		Front->OnHackResult(Case.FirstCode, C);
		EXPECT_EQ(Light->Last, Case.AfterFirst);
		// The scanner shows its own success at once, even in the row where the target still waits
		// for the other side.
		EXPECT_EQ(Front->RenderGroup, Case.FirstCode == GHR_HackSucceeded ? SCD_Scanned : SCD_Waiting);
		Back->OnHackResult(GHR_HackSucceeded, C);
		EXPECT_EQ(Light->Last, Case.AfterSecond);
		EXPECT_EQ(Back->HackLevel, 0);
	}
	Front->DeactivateTargets();
	// The last case left "Activate" here, so this word can have come only from the call just made.
	EXPECT_EQ(Light->Last, "Deactivate");
	EXPECT_EQ(Front->RenderGroup, SCD_Waiting);
}
