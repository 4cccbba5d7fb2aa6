// The first map's ledge as a player meets it: walked up to from room B and
// pressed with the jump button, the pawn climbs onto it and ends on the
// corridor's floor; the ledge and the beam are in the level's special geometry.
#include "FirstMapPlay.h"
#include "MapTraversal.h"

#include "engine/Level/GeometryElements.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/TraversalFlags.h"

using namespace firstmapplay;

namespace
{
	class FirstMapTraversalTest : public FirstMapBuiltTest
	{
	};
}

TEST_F(FirstMapTraversalTest, TheLedgeAndTheBeamAreSpecialGeometryWhereTheMapPutsThem)
{
	using namespace FirstMap;
	TArray<FCollisionElement*> Found;
	const FVector Reach(4.f, 4.f, 4.f);
	ASSERT_TRUE(Level->GeometryTree.QueryElements(FVector(LedgeX, 0.f, CorridorFloor) - Reach, FVector(LedgeX, 0.f, CorridorFloor) + Reach, Found));
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Found(0)->GetKind(), GEK_LedgeGrab);
	Found.Empty();
	ASSERT_TRUE(Level->GeometryTree.QueryElements(BeamAt - Reach * 2.f, BeamAt + Reach * 2.f, Found));
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Found(0)->GetKind(), GEK_Beam);
}

TEST_F(FirstMapTraversalTest, ThePlayerAtTheLedgeWallJumpsAndClimbsOntoTheCorridor)
{
	using namespace FirstMap;
	AEPawn* P = Cast<AEPawn>(Level->SpawnActor(AEPawn::StaticClass(), NAME_None, FVector(LedgeX + 200.f, 0.f, RoomBFloor + 90.f), FRotator(0, 32768, 0)));
	ASSERT_NE(P, nullptr);
	P->ActorFlags2 |= AF2_IsPlayerPawn;
	ALevelInfo* Info = Level->GetLevelInfo();
	P->PhysicsVolume = Info->GetDefaultPhysicsVolume();
	P->Region = Level->Model->PointRegion(Info, P->Location);
	AEPlayerController* C = Cast<AEPlayerController>(Level->SpawnActor(AEPlayerController::StaticClass(), NAME_None, P->Location, FRotator(0, 32768, 0)));
	ASSERT_NE(C, nullptr);
	C->Pawn = P;
	C->PlayerPawn = P;
	P->Controller = C;
	// Standing against the ledge's wall, facing it.
	ASSERT_TRUE(P->SetLocation(FVector(LedgeX + P->CollisionRadius + 1.f, 0.f, RoomBFloor + P->CollisionHeight + 1.f)));
	P->SetPhysics(PM_Walking);

	ASSERT_TRUE(C->PlayVaultMove(Dt, 1)) << "the jump button starts the climb";
	EXPECT_NE(C->ActionFlags & TAF_ClimbOnto, 0u) << "the corridor's floor lies beyond the edge: onto it";
	EXPECT_EQ(C->VaultAnim, FName(TEXT("SkipStOnMd0")));
	for (INT i = 0; i < 60 && C->PlayVaultMove(Dt, 1); ++i) Info->FrameDeltaTime = Dt;
	EXPECT_EQ(C->VaultMovePhase, 0);
	EXPECT_EQ(P->Physics, PM_Walking);
	EXPECT_LT(P->Location.X, LedgeX) << "over the edge, in the corridor";
	EXPECT_NEAR(P->Location.Z - P->CollisionHeight, CorridorFloor, 3.f) << "standing on the corridor's floor, crouched";
	// Let go of the button: a second press is a new start, not a held one.
	EXPECT_FALSE(C->PlayVaultMove(Dt, 1));
}
