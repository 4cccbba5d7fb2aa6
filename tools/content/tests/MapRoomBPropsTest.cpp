// Room B's ladder and panel as a player meets them: the pawn walked up to the
// ladder is taken onto it, climbs it to below its top and stays there, and
// comes back down to the floor; the hand gun's shot passes the panel with the
// power a wooden board leaves it, and no crate lets it through.
#include "FirstMapPlay.h"
#include "MapRoomBProps.h"
#include "MapWeapons.h"

#include "core/Base/CoreGlobals.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Pawns/EPawn.h"

using namespace firstmapplay;

namespace
{
	class FirstMapRoomBPropsTest : public FirstMapBuiltTest
	{
	protected:
		AStaticMeshActor* Find(UBOOL bCrawlable, BYTE Kind)
		{
			for (AActor* A : Level->Actors)
			{
				AStaticMeshActor* M = Cast<AStaticMeshActor>(A);
				if (M && (M->HasFlag3(AF3_CrawlableSurface) != 0) == (bCrawlable != 0) && M->PenetrationKind == Kind) return M;
			}
			return nullptr;
		}
	};
}

TEST_F(FirstMapRoomBPropsTest, ThePlayerClimbsTheLadderToBelowItsTopAndBackDown)
{
	using namespace FirstMap;
	AStaticMeshActor* Ladder = Find(1, 0);
	ASSERT_NE(Ladder, nullptr);
	// A player's pawn standing on room B's floor, facing the ladder a hand's breadth off it.
	AEPawn* P = Cast<AEPawn>(Level->SpawnActor(AEPawn::StaticClass(), NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0)));
	ASSERT_NE(P, nullptr);
	// The player's pawn: its traces meet what answers the player's channel, as the ladder does.
	P->ActorFlags2 |= AF2_IsPlayerPawn;
	// The ladder faces +X, into the room: the pawn stands in front of it facing -X.
	const FLOAT FaceX = LadderAt.X + LadderHalfDepth;
	const FLOAT StandZ = RoomBFloor + P->CollisionHeight + 2.f;
	ASSERT_TRUE(P->SetLocation(FVector(FaceX + P->CollisionRadius + 10.f, LadderAt.Y, StandZ)));
	P->Rotation = FRotator(0, 32768, 0);
	ALevelInfo* Info = Level->GetLevelInfo();
	P->PhysicsVolume = Info->GetDefaultPhysicsVolume();
	P->Region = Level->Model->PointRegion(Info, P->Location);
	AController* C = Cast<AController>(Level->SpawnActor(AController::StaticClass(), NAME_None, P->Location, FRotator(0, 0, 0)));
	ASSERT_NE(C, nullptr);
	C->Pawn = P;
	P->Controller = C;

	FVector Normal;
	ASSERT_TRUE(P->FindCrawlSurface(Normal, nullptr, P->Location, FRotator(0, 32768, 0))) << "the ladder lies ahead";
	EXPECT_NEAR(Normal.X, 1.f, 1e-3f);
	P->SetPhysics(PM_SurfaceCrawl);
	P->FloorNormal = Normal;

	// Climbing: the upper corner probes keep on the ladder up to its top less (height - 15).
	const FLOAT Highest = LadderAt.Z + LadderHalfHeight - (P->CollisionHeight - 15.f);
	for (INT i = 0; i < 150; ++i)
	{
		P->Acceleration = FVector(0.f, 0.f, P->AccelRate);
		Info->FrameDeltaTime = Dt;
		P->PerformPhysics(Dt);
	}
	EXPECT_EQ(P->Physics, PM_SurfaceCrawl);
	EXPECT_LE(P->Location.Z, Highest);
	EXPECT_GT(P->Location.Z, Highest - 20.f) << "it climbed to the top";
	EXPECT_NEAR(P->Location.X, FaceX + P->CollisionRadius, 2.5f) << "pressed onto the ladder, within the moves' contact gap";

	// Down again: it reaches the floor and the controller is told it landed.
	for (INT i = 0; i < 150; ++i)
	{
		P->Acceleration = FVector(0.f, 0.f, -P->AccelRate);
		Info->FrameDeltaTime = Dt;
		P->PerformPhysics(Dt);
	}
	EXPECT_NEAR(P->Location.Z, RoomBFloor + P->CollisionHeight, 2.5f);
}

TEST_F(FirstMapRoomBPropsTest, TheHandGunShootsThroughThePanelButNotThroughACrate)
{
	using namespace FirstMap;
	AStaticMeshActor* Panel = Find(0, PanelPenetrationKind);
	ASSERT_NE(Panel, nullptr);
	EXPECT_EQ(Panel->ChannelResponse[3], 4) << "shots trace the panel's static mesh";
	AStaticMeshActor* Crate = nullptr;
	for (AActor* A : Level->Actors)
	{
		AStaticMeshActor* M = Cast<AStaticMeshActor>(A);
		if (M && M->StaticMesh && M->StaticMesh->GetFName() == FName(TEXT("Crate")) && M->Rotation.Yaw == 0) Crate = M;
	}
	ASSERT_NE(Crate, nullptr);

	struct FCase { const char* What; AStaticMeshActor* Target; FLOAT HalfDepth; bool bPasses; };
	const FCase Cases[] = {{"the panel", Panel, PanelHalfDepth, true}, {"a crate", Crate, CrateHalfSize, false}};
	for (const FCase& C : Cases)
	{
		// A shot along +X meets the near face.
		const FVector Entry = C.Target->Location - FVector(C.HalfDepth, 0.f, 0.f);
		FPenetrationSurface Surface;
		Surface.Kind = C.Target->PenetrationKind;
		Surface.SurfaceType = C.Target->SurfaceType;
		INT Power = HandGunDamage;
		FVector Exit, NewDir, ExitNormal;
		UMaterial* ExitMaterial = nullptr;
		const UBOOL bPassed = C.Target->ComputePenetration(0, &Surface, Entry, FVector(1.f, 0.f, 0.f), Power, Exit, NewDir, ExitNormal,
			ExitMaterial, C.Target->StaticMesh);
		EXPECT_EQ(bPassed != 0, C.bPasses) << C.What;
		if (!C.bPasses) continue;
		EXPECT_EQ(Power, HandGunDamage - 10) << C.What;
		// The mesh's collision faces stand a little proud of its drawn ones.
		EXPECT_NEAR(Exit.X, C.Target->Location.X + C.HalfDepth + 1.f, 0.3f) << C.What << ": one unit beyond the far face";
		EXPECT_NEAR(NewDir.X, 1.f, 1e-4f) << C.What << ": no spread, no scatter";
	}
}
