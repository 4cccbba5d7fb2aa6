// The NPC's feet follow the floor only while a player stands near: each
// frame they are switched off, then each player's pawn within reach may
// switch them on again by not asking them off.
#include "../Events/AIEventFixture.h"
#include "CoreTestSupport.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"

#include <vector>

// A controller that records the feet switch its update raises.
class AFeetTestController : public AEAIController
{
	DECLARE_CLASS(AFeetTestController, AEAIController, 0, AITest)
public:
	std::vector<INT> Switches;
	using FNpcControllerLink::DeliverEvent;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("SetFeetIK")) && Parms) Switches.push_back(*static_cast<UBOOL*>(Parms) ? 1 : 0);
	}
};
IMPLEMENT_CLASS(AFeetTestController)

// A player's pawn that answers whether the NPCs' feet are to be off (-1: it has no answer).
class AFeetTestPawn : public APawn
{
	DECLARE_CLASS(AFeetTestPawn, APawn, 0, AITest)
public:
	INT Off = -1;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("CheckForSettingOffFeetIK")) && Parms && Off >= 0) *static_cast<UBOOL*>(Parms) = Off;
	}
};
IMPLEMENT_CLASS(AFeetTestPawn)

namespace
{
	using aitest::AIWorldTest;

	TEST_F(AIWorldTest, TheFeetFollowTheFloorOnlyWithAPlayerNearWhoseBodyDoesNotAskThemOff)
	{
		ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		ULevel* Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
		Level->Actors.AddItem(Info);
		AEAIPawn* Body = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		AFeetTestController* C = ::ConstructObject<AFeetTestController>(AFeetTestController::StaticClass(), GTransientPackage);
		C->Possess(Body);
		C->Level = Level;
		APlayerController* Player = ::ConstructObject<APlayerController>(APlayerController::StaticClass(), GTransientPackage);
		AFeetTestPawn* Hero = ::ConstructObject<AFeetTestPawn>(AFeetTestPawn::StaticClass(), GTransientPackage);
		Player->Pawn = Hero;
		Info->SetBegunPlay(1);
		C->LevelInfo = Info;
		Hero->LevelInfo = Info;
		// The NPC is in the list too: only players count.
		Info->FirstController = C;
		C->NextController = Player;
		// Just inside and just outside the squared reach of 1500000.
		const FLOAT Inside = 1224.f, Outside = 1225.f;
		const struct { const char* What; FLOAT X; INT Off; std::vector<INT> Switches; } Cases[] = {
			{"a near player whose body says nothing", Inside, -1, {0, 0}},
			{"a near player whose body lets them on", Inside, 0, {0, 1}},
			{"a near player whose body asks them off", Inside, 1, {0, 0}},
			{"a far player", Outside, 0, {0, 0}},
		};
		for (const auto& Case : Cases)
		{
			Hero->Location = FVector(Case.X, 0.f, 0.f);
			Hero->Off = Case.Off;
			C->Switches.clear();
			C->UpdateFeetIK();
			EXPECT_EQ(C->Switches, Case.Switches) << Case.What;
		}
		// A player without a body is nobody near; without a level's list there is only the first switch.
		Player->Pawn = nullptr;
		C->Switches.clear();
		C->UpdateFeetIK();
		EXPECT_EQ(C->Switches, std::vector<INT>({0}));
		C->Level = nullptr;
		C->Switches.clear();
		C->UpdateFeetIK();
		EXPECT_EQ(C->Switches, std::vector<INT>({0}));
		C->NextController = nullptr;
		C->Destroy();
		Player->Destroy();
		Hero->Destroy();
		Info->Destroy();
	}
}
