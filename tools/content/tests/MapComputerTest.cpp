// The first map's computer: as the game loads it, its screen, its memo and
// its camera control come back with it; played in place, a player standing
// in front of it is offered its use, and its camera control takes his view
// to room B's camera and gives him his own back.
#include "MapComputer.h"

#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "gameplay/Interactions/ComputerInteractions.h"
#include "gameplay/Objects/Computer.h"
#include "gameplay/Objects/ComputerAccess.h"
#include "gameplay/Objects/SecurityCamera.h"
#include "FirstMapPlay.h"

using namespace firstmapplay;
using namespace FirstMap;

namespace
{
	class FirstMapComputerLoadTest : public FirstMapPlayTest
	{
	};

	class FirstMapComputerPlayTest : public FirstMapPlayerTest
	{
	};

	AEComputerInteraction* UseOf(ULevel* Level, AEComputerSystem* Computer)
	{
		for (AActor* A : Level->Actors)
			if (AEComputerInteraction* Use = Cast<AEComputerInteraction>(A); Use && Use->Owner == Computer) return Use;
		return nullptr;
	}

	TEST_F(FirstMapComputerLoadTest, TheComputerComesBackWithItsScreenAndEntries)
	{
		FLoadedMap Map = Load();
		ASSERT_NE(nullptr, Map.Level);
		AEComputerSystem* Computer = FindActor<AEComputerSystem>(Map.Level);
		ASSERT_NE(nullptr, Computer);
		ASSERT_NE(nullptr, Cast<AStaticMeshActor>(Computer->Monitor)) << "its screen is stored with it";
		EXPECT_EQ(Computer->InteractionZone, UseOf(Map.Level, Computer)) << "its use is stored with it";
		ASSERT_NE(nullptr, Computer->InteractionZone);
		ASSERT_EQ(Computer->PublicComponents.Num(), 2);
		EXPECT_EQ(Computer->SecuredComponents.Num(), 0);
		UComputerEmail* Memo = Cast<UComputerEmail>(Computer->PublicComponents(0));
		ASSERT_NE(nullptr, Memo);
		EXPECT_EQ(Memo->Subject, FString(TEXT("GuardMemoSubject")));
		EXPECT_EQ(Memo->Body, FString(TEXT("GuardMemoBody")));
		UComputerObjectControl* View = Cast<UComputerObjectControl>(Computer->PublicComponents(1));
		ASSERT_NE(nullptr, View);
		ASSERT_EQ(View->Cameras.Num(), 1);
		EXPECT_EQ(View->Cameras(0), FindActor<AEBaseCam>(Map.Level)) << "it looks through room B's camera";
		EXPECT_EQ(View->CurrentCamera, UComputerObjectControl::NoCamera);
	}

	TEST_F(FirstMapComputerPlayTest, APlayerInFrontIsOfferedItsUseAndLooksThroughRoomBsCamera)
	{
		AEComputerSystem* Computer = FindActor<AEComputerSystem>(Level);
		ASSERT_NE(nullptr, Computer);
		AEComputerInteraction* Use = Cast<AEComputerInteraction>(Computer->InteractionZone);
		ASSERT_NE(nullptr, Use);
		Computer->LevelInfo = Use->LevelInfo = Level->GetLevelInfo();
		Computer->BeginPlayHook();
		Use->PostBeginPlay();
		EXPECT_EQ(Use->ComputerSystem, Computer);
		EXPECT_EQ(Use->Base, Computer->Monitor) << "the use rides on the screen";

		// Its front faces into the room, away from the wall behind it.
		const FVector Front(0.f, -1.f, 0.f);
		const FVector Side(1.f, 0.f, 0.f);
		const FVector Standing(ComputerAt.X, ComputerAt.Y, RoomAFloor + 84.f);
		const struct
		{
			const char* Where;
			FVector At;
			UBOOL bOffered;
		} Spots[] = {
			{"in front of it", Standing + Front * 60.f, 1},
			{"beside it, looking at its side", Standing + Front * 40.f + Side * 140.f, 0},
			{"up on the lift's height", Standing + Front * 60.f + FVector(0.f, 0.f, 40.f), 0},
		};
		for (const auto& S : Spots)
		{
			SCOPED_TRACE(S.Where);
			ASSERT_TRUE(P->SetLocation(S.At)) << "the spot has room for the pawn";
			Use->UserController = C;
			EXPECT_EQ(Use->IsReachable() != 0, S.bOffered != 0);
		}
		P->SetLocation(Spots[0].At);
		TArray<FInteractionText> Lines;
		Use->AddInteractItems(Lines, C);
		ASSERT_EQ(Lines.Num(), 1) << "nobody shuts it down";
		EXPECT_EQ(Lines(0).Kind, CK_Use);

		// Through room B's camera and back, on the game's own controller.
		UComputerObjectControl* View = Cast<UComputerObjectControl>(Computer->PublicComponents(1));
		ASSERT_NE(nullptr, View);
		const FRotator Own(0, 12345, 0);
		C->SetRotation(Own);
		const BYTE OwnZone = C->Region.ZoneNumber;
		ASSERT_TRUE(View->Open(C));
		EXPECT_EQ(C->Base, View->Cameras(0));
		ASSERT_TRUE(View->Close(C));
		EXPECT_EQ(C->Base, nullptr);
		EXPECT_EQ(C->Rotation, Own);
		EXPECT_EQ(C->Region.ZoneNumber, OwnZone);
	}
}
