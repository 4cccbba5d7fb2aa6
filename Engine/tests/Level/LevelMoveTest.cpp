// The real level's checks and moves in a box room with cylinder actors.
#include "LevelRoomFixture.h"

#include <cmath>
#include <cstdlib>

using namespace worldtest;
using namespace roomtest;

namespace
{
	class LevelMoveTest : public LevelRoomTest {};
}

// Rains on the slab of the world between two X values.
class ALevelTestRain : public AActor
{
	DECLARE_CLASS(ALevelTestRain, AActor, 0, EngineTest)
	FLOAT MinX = 0.f;
	FLOAT MaxX = 0.f;
	UBOOL IsRainVolume() override { return 1; }
	UBOOL CoversPointWithRain(const FVector& P) override { return P.X > MinX && P.X < MaxX; }
	UBOOL CoversActorWithRain(AActor* A) override { return CoversPointWithRain(A->Location); }
};
IMPLEMENT_CLASS(ALevelTestRain)

TEST_F(LevelMoveTest, LineChecksSortHitsAndStopJustBeyondTheWall)
{
	AActor* Near = AddPawn(FVector(40, 0, 0));
	AActor* Far = AddPawn(FVector(-40, 0, 0)); // behind the start: never on the segment
	AActor* Mid = AddPawn(FVector(70, 0, 0));
	AActor* Behind = AddPawn(FVector(150, 0, 0)); // beyond the +X wall
	(void)Far;

	FChunkMark Mark(GMem);
	FCheckResult* List = Level->MultiLineCheck(GMem, FVector(190, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), Info, TF_Pawns | TF_Level, nullptr);
	ASSERT_EQ(3, CountHits(List));
	EXPECT_EQ(Near, List->Actor);
	EXPECT_EQ(Mid, List->Next->Actor);
	EXPECT_EQ(static_cast<AActor*>(Info), List->Next->Next->Actor);
	EXPECT_NE(INDEX_NONE, List->Next->Next->Item);
	for (FCheckResult* R = List; R->Next; R = R->Next) EXPECT_LE(R->Time, R->Next->Time);
	// Actor times are fractions of the whole segment, not of the shortened one.
	EXPECT_NEAR(30.f / 190.f, List->Time, 1e-3f);
	for (FCheckResult* R = List; R; R = R->Next) EXPECT_NE(Behind, R->Actor);

	// Without the level, the actor beyond the wall is met.
	List = Level->MultiLineCheck(GMem, FVector(190, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), nullptr, TF_Pawns, nullptr);
	EXPECT_EQ(3, CountHits(List));
	Mark.Pop();
}

TEST_F(LevelMoveTest, SingleLineCheckSkipsTheSourceAndItsOwners)
{
	AActor* Owner = AddPawn(FVector(40, 0, 0));
	AActor* Next = AddPawn(FVector(70, 0, 0));
	AActor* Source = AddActor(FVector(0, 0, 0), 5.f, 5.f, 0);
	Source->Owner = Owner;

	struct FCase { AActor* Source; AActor* Expected; };
	for (const FCase& C : {FCase{nullptr, Owner}, FCase{Source, Next}, FCase{Owner, Next}})
	{
		FCheckResult Hit;
		EXPECT_FALSE(Level->SingleLineCheck(Hit, C.Source, FVector(190, 0, 0), FVector(0, 0, 0), TF_Pawns | TF_Level, FVector(0, 0, 0), 0, 1));
		EXPECT_EQ(C.Expected, Hit.Actor);
		EXPECT_EQ(nullptr, Hit.Next);
	}

	// Nothing in the way: a miss with time 1.
	FCheckResult Hit;
	Hit.Actor = Owner;
	EXPECT_TRUE(Level->SingleLineCheck(Hit, nullptr, FVector(0, 50, 0), FVector(0, 0, 0), TF_Pawns | TF_Level, FVector(0, 0, 0), 0, 1));
	EXPECT_EQ(nullptr, Hit.Actor);
	EXPECT_FLOAT_EQ(1.f, Hit.Time);
}

TEST_F(LevelMoveTest, WaterTracesPassSurfacesMarkedPassable)
{
	// The +X wall (node and surface 3) lets water and channel-7 traces through.
	Level->Model->Surfaces(3).PolyFlags |= 0x80;
	struct FCase { DWORD Flags; UBOOL bFree; };
	for (const FCase& C : {FCase{TF_Level, 0}, FCase{TF_Level | TF_Water, 1}, FCase{TF_Level | TF_Channel7, 1}})
	{
		FCheckResult Hit;
		EXPECT_EQ(C.bFree, Level->SingleLineCheck(Hit, nullptr, FVector(150, 0, 0), FVector(0, 0, 0), C.Flags)) << C.Flags;
	}
	// The -X wall is not marked.
	FCheckResult Hit;
	EXPECT_FALSE(Level->SingleLineCheck(Hit, nullptr, FVector(-150, 0, 0), FVector(0, 0, 0), TF_Level | TF_Water));
	EXPECT_EQ(static_cast<AActor*>(Info), Hit.Actor);
}

TEST_F(LevelMoveTest, PointChecksAskTheHashOnlyForActorFlags)
{
	AActor* Pawn = AddPawn(FVector(0, 0, 0));
	struct FCase { FVector Point; DWORD Flags; UBOOL bFree; AActor* Expected; };
	const FCase Cases[] = {
		{FVector(0, 0, 0), TF_Level, 1, nullptr},        // level only: the pawn is never asked
		{FVector(0, 0, 0), TF_Pawns, 0, Pawn},
		{FVector(95, 50, 0), TF_Level, 0, Info},         // the box reaches into the +X wall
		{FVector(50, 50, 0), TF_Pawns, 1, nullptr},
	};
	for (const FCase& C : Cases)
	{
		FCheckResult Hit;
		EXPECT_EQ(C.bFree, Level->SinglePointCheck(C.Point, FVector(10, 10, 10), C.Flags, nullptr, &Hit));
		if (!C.bFree) { EXPECT_EQ(C.Expected, Hit.Actor); }
	}
	// The source itself is never its own hit.
	EXPECT_TRUE(Level->SinglePointCheck(FVector(0, 0, 0), FVector(10, 10, 10), TF_Pawns, Pawn, nullptr));
}

TEST_F(LevelMoveTest, MoveStopsShortOfTheWall)
{
	// Contact comes 5 units ahead; the sweep is 11.8 long.
	struct FCase { FLOAT StartX; FLOAT DeltaX; FLOAT EndX; FLOAT Time; UBOOL bMoved; };
	const FCase Cases[] = {
		{85.f, 10.f, 88.2f, 0.32f, 1},  // advances 3.2, 1.8 short of the contact
		{89.f, 10.f, 89.f, 0.f, 0},     // contact within 1.8: stays put
		{50.f, 10.f, 60.f, 1.f, 1},     // free
	};
	for (const FCase& C : Cases)
	{
		AActor* Mover = AddMover(FVector(C.StartX, 0, 0));
		FCheckResult Hit;
		EXPECT_EQ(C.bMoved, Level->MoveActor(Mover, FVector(C.DeltaX, 0, 0), Mover->Rotation, Hit)) << C.StartX;
		EXPECT_NEAR(C.EndX, Mover->Location.X, 1e-3f) << C.StartX;
		EXPECT_NEAR(C.Time, Hit.Time, 1e-4f) << C.StartX;
		if (C.Time < 1.f)
		{
			EXPECT_EQ(static_cast<AActor*>(Info), Hit.Actor);
			ExpectVector(Hit.Normal, FVector(-1, 0, 0));
		}
	}
}

TEST_F(LevelMoveTest, RefusedAndEmptyMovesChangeNothing)
{
	AActor* Static = AddMover(FVector(0, 0, 0));
	Static->ActorFlags1 |= 0x1;
	FCheckResult Hit;
	EXPECT_FALSE(Level->MoveActor(Static, FVector(10, 0, 0), Static->Rotation, Hit));
	EXPECT_FLOAT_EQ(0.f, Static->Location.X);

	AActor* Mover = AddMover(FVector(0, 0, 0));
	const INT Moves = Level->MoveCount;
	EXPECT_TRUE(Level->MoveActor(Mover, FVector(0, 0, 0), Mover->Rotation, Hit));
	EXPECT_EQ(Moves, Level->MoveCount);

	// A turn in place of a plain cylinder: no sweep, no move count.
	EXPECT_TRUE(Level->MoveActor(Mover, FVector(0, 0, 0), FRotator(0, 16384, 0), Hit));
	EXPECT_EQ(16384, Mover->Rotation.Yaw);
	EXPECT_EQ(Moves, Level->MoveCount);
}

TEST_F(LevelMoveTest, SweepMeetsPawnsUnlessIgnored)
{
	AActor* Pawn = AddPawn(FVector(40, 0, 0));
	Pawn->ChannelResponse[0] = 3; // blocks player-style movers with its primitive
	AActor* Mover = AddMover(FVector(0, 0, 0));
	Mover->ActorFlags2 |= AF2_IsPlayerPawn;
	FCheckResult Hit;
	Level->MoveActor(Mover, FVector(30, 0, 0), Mover->Rotation, Hit);
	EXPECT_EQ(Pawn, Hit.Actor);
	EXPECT_LT(Mover->Location.X, 20.f + 1e-3f);

	AActor* Ghost = AddMover(FVector(0, 30, 0));
	Ghost->ActorFlags2 |= AF2_IsPlayerPawn;
	Pawn->Location = FVector(40, 30, 0);
	Level->CollisionHash->RemoveActor(Pawn);
	Level->CollisionHash->AddActor(Pawn);
	EXPECT_TRUE(Level->MoveActor(Ghost, FVector(30, 0, 0), Ghost->Rotation, Hit, 0, 1));
	EXPECT_NE(Pawn, Hit.Actor);
	EXPECT_NEAR(30.f, Ghost->Location.X, 1e-3f);
}

TEST_F(LevelMoveTest, AttachedActorsFollowUnlessOnABone)
{
	AActor* Base = AddMover(FVector(0, 0, 0));
	AActor* Rider = AddActor(FVector(0, 0, 20), 5.f, 5.f, 0);
	AActor* OnBone = AddActor(FVector(0, 0, -20), 5.f, 5.f, 0);
	for (AActor* Child : {Rider, OnBone})
	{
		Child->Base = Base;
		Child->RelativeLocation = Child->Location - Base->Location;
		Base->Attached.AddItem(Child);
	}
	OnBone->AttachBoneIndex = 2;

	FCheckResult Hit;
	EXPECT_TRUE(Level->MoveActor(Base, FVector(20, 10, 0), Base->Rotation, Hit));
	ExpectVector(Base->Location, FVector(20, 10, 0));
	ExpectVector(Rider->Location, FVector(20, 10, 20));
	ExpectVector(OnBone->Location, FVector(0, 0, -20));

	// A teleport carries the rider too.
	EXPECT_TRUE(Level->FarMoveActor(Base, FVector(-30, 0, 0), 0, 1));
	ExpectVector(Rider->Location, FVector(-30, 0, 20));
	EXPECT_TRUE(Base->bJustTeleported);
	ExpectVector(OnBone->Location, FVector(0, 0, -20));
}

namespace
{
	// Yaw difference in units, folded into -32768..32767.
	INT YawApart(INT A, INT B)
	{
		const INT D = (A - B) & 65535;
		return D >= 32768 ? D - 65536 : D;
	}
}

TEST_F(LevelMoveTest, RelativePlacementStaysAsSetWhileTheBaseMovesAndTurns)
{
	AActor* Base = AddMover(FVector(0, 0, 0));
	Base->DrawType = 8; // a mesh: a turn in place still carries the riders
	FCheckResult Hit;
	ASSERT_TRUE(Level->MoveActor(Base, FVector(0, 0, 0), FRotator(0, 16384, 0), Hit));
	AActor* Rider = AddActor(FVector(0, 0, 40), 5.f, 5.f, 0);
	Rider->SetBase(Base);
	const FVector Offset(20, 10, 5);
	const FRotator Turn(0, 4096, 0);
	EXPECT_TRUE(Rider->SetRelativeLocation(Offset));
	EXPECT_TRUE(Rider->SetRelativeRotation(Turn));
	// With the base turned a quarter left, the offset's forward runs along the world's Y.
	ExpectVector(Rider->Location, FVector(-10, 20, 5), 1e-2f);
	EXPECT_LE(std::abs(YawApart(Rider->Rotation.Yaw, 16384 + 4096)), 2);
	EXPECT_LE(std::abs(YawApart(Rider->RelativeRotation.Yaw, Turn.Yaw)), 2);

	struct FStep { FVector Delta; INT Yaw; };
	const FStep Steps[] = { {FVector(30, 0, 0), 16384}, {FVector(0, 0, 0), 32768}, {FVector(0, -15, 0), 32768 + 8192}, {FVector(5, 5, 0), -4096} };
	for (const FStep& S : Steps)
	{
		ASSERT_TRUE(Level->MoveActor(Base, S.Delta, FRotator(0, S.Yaw, 0), Hit));
		const FLOAT Angle = static_cast<FLOAT>(S.Yaw) * 3.14159265f / 32768.f;
		const FVector Expected = Base->Location + FVector(Offset.X * std::cos(Angle) - Offset.Y * std::sin(Angle),
			Offset.X * std::sin(Angle) + Offset.Y * std::cos(Angle), Offset.Z);
		ExpectVector(Rider->Location, Expected, 5e-2f);
		EXPECT_LE(std::abs(YawApart(Rider->Rotation.Yaw, S.Yaw + Turn.Yaw)), 2) << S.Yaw;
	}
}

TEST_F(LevelMoveTest, FindSpotLeavesFreePlacesAndNudgesOutOfFloorsAndWalls)
{
	struct FCase { FVector Start; FVector Extent; UBOOL bFound; FVector Expected; };
	const FCase Cases[] = {
		{FVector(0, 0, 0), FVector(10, 10, 20), 1, FVector(0, 0, 0)},       // free: untouched
		{FVector(150, 0, 0), FVector(0, 0, 0), 0, FVector(150, 0, 0)},      // zero extent in the solid: refused, unmoved
		{FVector(0, 0, -95), FVector(10, 10, 20), 1, FVector(0, 0, -78)},   // sunk into the floor: lifted onto it
		{FVector(95, 0, 0), FVector(10, 10, 10), 1, FVector(90, 0, 0)},     // in the +X wall: stepped out to rest against it
	};
	for (const FCase& C : Cases)
	{
		FVector Location = C.Start;
		EXPECT_EQ(C.bFound, Level->FindSpot(nullptr, C.Extent, Location, TF_Level)) << C.Start.X << " " << C.Start.Z;
		ExpectVector(Location, C.Expected, 0.5f);
	}
}

TEST_F(LevelMoveTest, DropToFloorReportsABlockedStart)
{
	FVector Location(95, 0, 0);
	UBOOL bStartBlocked = 0;
	EXPECT_FALSE(Level->DropToFloor(Location, FVector(10, 10, 10), bStartBlocked, TF_Level));
	EXPECT_TRUE(bStartBlocked);
	ExpectVector(Location, FVector(95, 0, 0));

	// Floor far below the cylinder: it comes down by its half height and rises back up.
	Location = FVector(0, 0, 0);
	EXPECT_TRUE(Level->DropToFloor(Location, FVector(10, 10, 10), bStartBlocked, TF_Level));
	EXPECT_FALSE(bStartBlocked);
	ExpectVector(Location, FVector(0, 0, 0));
}

TEST_F(LevelMoveTest, SoftBlockersLetAMoverHalfWayToTheContact)
{
	// Contact 20 units ahead of a 30-unit move: a hard blocker stops 1.8 short, a soft one half way.
	struct FCase { DWORD Flags2; FLOAT EndX; };
	for (const FCase& C : {FCase{0, 18.2f}, FCase{0x4, 10.f}})
	{
		AActor* Blocker = AddPawn(FVector(40, -60, 0));
		Blocker->ActorFlags2 |= C.Flags2;
		Blocker->ChannelResponse[0] = 3;
		AActor* Mover = AddMover(FVector(0, -60, 0));
		Mover->ActorFlags2 |= AF2_IsPlayerPawn;
		FCheckResult Hit;
		Level->MoveActor(Mover, FVector(30, 0, 0), Mover->Rotation, Hit);
		EXPECT_EQ(Blocker, Hit.Actor) << C.Flags2;
		EXPECT_NEAR(C.EndX, Mover->Location.X, 0.05f) << C.Flags2;
		Level->CollisionHash->RemoveActor(Blocker);
	}
}

TEST_F(LevelMoveTest, TeleportIntoTheSolidIsRefused)
{
	AActor* Mover = AddMover(FVector(0, 0, 0));
	EXPECT_FALSE(Level->FarMoveActor(Mover, FVector(150, 0, 0)));
	ExpectVector(Mover->Location, FVector(0, 0, 0));
	EXPECT_FALSE(Mover->bJustTeleported);
	// Without the check it goes anywhere; a test teleport leaves the teleport mark alone.
	EXPECT_TRUE(Level->FarMoveActor(Mover, FVector(50, 0, 0), 1));
	ExpectVector(Mover->Location, FVector(50, 0, 0));
	EXPECT_FALSE(Mover->bJustTeleported);
	EXPECT_TRUE(Level->FarMoveActor(Mover, FVector(150, 0, 0), 0, 1));
	ExpectVector(Mover->Location, FVector(150, 0, 0));
	EXPECT_TRUE(Mover->bJustTeleported);
}

namespace
{
	// Records the bumps it is handed, in the order they come, across all instances.
	class ABumpRecorder : public AActor
	{
		DECLARE_CLASS(ABumpRecorder, AActor, 0, EngineTest)
		void ProcessBump(AActor* Other) override { Log().push_back({this, Other}); }
		static std::vector<std::pair<AActor*, AActor*>>& Log()
		{
			static std::vector<std::pair<AActor*, AActor*>> Entries;
			return Entries;
		}
	};
	IMPLEMENT_CLASS(ABumpRecorder)
}

TEST_F(LevelMoveTest, TheHitActorIsBumpedFirstAndWorldGeometryNever)
{
	struct FCase { DWORD Flags1; UBOOL bBumped; };
	for (const FCase& C : {FCase{0, 1}, FCase{AF1_WorldGeometry, 0}})
	{
		ABumpRecorder::Log().clear();
		ABumpRecorder* Blocker = static_cast<ABumpRecorder*>(UObject::ConstructObject(ABumpRecorder::StaticClass(), GTransientPackage));
		Blocker->Level = Level;
		Blocker->LevelInfo = Info;
		Blocker->Location = FVector(40, 60, 0);
		Blocker->CollisionRadius = 10.f;
		Blocker->CollisionHeight = 20.f;
		Blocker->OwnPrimitive = Cylinder;
		Blocker->ActorFlags1 |= C.Flags1;
		Blocker->ActorFlags2 |= AF2_IsPawn;
		Blocker->ActorFlags3 |= AF3_CollideActors;
		Blocker->ChannelResponse[0] = 3;
		Level->Actors.AddItem(Blocker);
		Level->CollisionHash->AddActor(Blocker);

		ABumpRecorder* Mover = static_cast<ABumpRecorder*>(UObject::ConstructObject(ABumpRecorder::StaticClass(), GTransientPackage));
		Mover->Level = Level;
		Mover->LevelInfo = Info;
		Mover->Location = FVector(0, 60, 0);
		Mover->CollisionRadius = 10.f;
		Mover->CollisionHeight = 10.f;
		Mover->ActorFlags2 |= AF2_IsPlayerPawn;
		Mover->ActorFlags3 |= AF3_CollideWorld;
		Level->Actors.AddItem(Mover);

		FCheckResult Hit;
		// World geometry is met only by traces with the level bit, which a world-colliding mover has.
		Level->MoveActor(Mover, FVector(30, 0, 0), Mover->Rotation, Hit);
		EXPECT_EQ(static_cast<AActor*>(Blocker), Hit.Actor);
		if (C.bBumped)
		{
			ASSERT_EQ(2u, ABumpRecorder::Log().size());
			EXPECT_EQ(std::make_pair(static_cast<AActor*>(Blocker), static_cast<AActor*>(Mover)), ABumpRecorder::Log()[0]);
			EXPECT_EQ(std::make_pair(static_cast<AActor*>(Mover), static_cast<AActor*>(Blocker)), ABumpRecorder::Log()[1]);
		}
		else
		{
			EXPECT_TRUE(ABumpRecorder::Log().empty());
		}
		Level->CollisionHash->RemoveActor(Blocker);
	}
}

TEST_F(LevelMoveTest, TurningPlatformCarriesRidersUpright)
{
	struct FCase { DWORD BaseFlags2; DWORD RiderFlags2; INT ExpectedPitch; };
	const FCase Cases[] = {
		{0x100, AF2_IsPawn, 1000},   // a pawn platform leaves a pawn rider's own pitch
		{0x100, 0, 0},               // other riders take the platform's turn whole
		{0, AF2_IsPawn, 0},
	};
	for (const FCase& C : Cases)
	{
		AActor* Platform = AddMover(FVector(0, 0, 0));
		Platform->ActorFlags2 |= C.BaseFlags2;
		Platform->DrawType = 8; // a mesh: a turn in place still carries the riders
		AActor* Rider = AddActor(FVector(10, 0, 0), 5.f, 5.f, 0);
		Rider->ActorFlags2 |= C.RiderFlags2;
		Rider->Base = Platform;
		Rider->RelativeLocation = FVector(10, 0, 0);
		Rider->Rotation = FRotator(1000, 0, 0);
		Platform->Attached.AddItem(Rider);

		FCheckResult Hit;
		EXPECT_TRUE(Level->MoveActor(Platform, FVector(0, 0, 0), FRotator(0, 16384, 0), Hit));
		EXPECT_EQ(16384, Rider->Rotation.Yaw);
		EXPECT_EQ(C.ExpectedPitch, Rider->Rotation.Pitch);
		ExpectVector(Rider->Location, FVector(0, 10, 0), 1e-2f);
	}
}

namespace
{
	// Answers "EncroachingOn" as told and records "EncroachedBy".
	class AEncroachActor : public AActor
	{
		DECLARE_CLASS(AEncroachActor, AActor, 0, EngineTest)
		INT EncroachAnswer = 0;
		AActor* EncroachedBy = nullptr;
		void DeliverEvent(FName Event, void* Parms) override
		{
			struct FParms { AActor* Other; INT ReturnValue; };
			if (Event == FName(TEXT("EncroachingOn"))) static_cast<FParms*>(Parms)->ReturnValue = EncroachAnswer;
			if (Event == FName(TEXT("EncroachedBy"))) EncroachedBy = static_cast<FParms*>(Parms)->Other;
		}
	};
	IMPLEMENT_CLASS(AEncroachActor)
}

TEST_F(LevelMoveTest, EncroachingMoverIsStoppedOnlyWhenItSaysSo)
{
	Info->SetBegunPlay(1);
	for (INT Answer : {0, 1})
	{
		auto Make = [&](const FVector& Location)
		{
			AEncroachActor* A = static_cast<AEncroachActor*>(UObject::ConstructObject(AEncroachActor::StaticClass(), GTransientPackage));
			A->Level = Level;
			A->LevelInfo = Info;
			A->Location = Location;
			A->CollisionRadius = 10.f;
			A->CollisionHeight = 10.f;
			A->OwnPrimitive = Cylinder;
			A->ActorFlags3 |= AF3_CollideActors;
			for (BYTE& R : A->ChannelResponse) R = 3;
			Level->Actors.AddItem(A);
			Level->CollisionHash->AddActor(A);
			return A;
		};
		AEncroachActor* Door = Make(FVector(0, -50, 0));
		AEncroachActor* Victim = Make(FVector(30, -50, 0));
		Door->EncroachAnswer = Answer;

		// The door has no world collision: it sweeps nothing and overlaps the victim at its goal.
		FCheckResult Hit;
		const UBOOL bMoved = Level->MoveActor(Door, FVector(20, 0, 0), Door->Rotation, Hit);
		EXPECT_EQ(!Answer, bMoved) << Answer;
		EXPECT_NEAR(Answer ? 0.f : 20.f, Door->Location.X, 1e-3f) << Answer;
		EXPECT_EQ(Answer ? nullptr : static_cast<AActor*>(Door), Victim->EncroachedBy) << Answer;
		Level->CollisionHash->RemoveActor(Door);
		Level->CollisionHash->RemoveActor(Victim);
	}
}

// The rain queries ask the level's rain volumes, collected from its actors;
// a destroyed one rains no more and is never asked again.
TEST_F(LevelMoveTest, RainComesFromTheCollectedRainVolumes)
{
	auto AddRain = [&](FLOAT MinX, FLOAT MaxX) {
		ALevelTestRain* R = NewObject<ALevelTestRain>();
		R->Level = Level;
		R->MinX = MinX;
		R->MaxX = MaxX;
		Level->Actors.AddItem(R);
		return R;
	};
	ALevelTestRain* West = AddRain(-100, -20);
	AddRain(40, 60);
	AActor* Dry = AddActor(FVector(0, 0, 0), 10, 10, 0);
	AActor* Wet = AddActor(FVector(50, 0, 0), 10, 10, 0);
	EXPECT_FALSE(Level->IsPointInRain(FVector(-50, 0, 0))) << "nothing rains before the volumes are collected";

	Level->CollectRainVolumes();
	Level->CollectRainVolumes();
	EXPECT_EQ(2, Level->RainVolumes.Num());
	const struct { FVector P; bool bRain; } Points[] = {
		{FVector(-50, 0, 0), true}, {FVector(0, 0, 0), false}, {FVector(50, 0, 0), true}, {FVector(60, 0, 0), false}};
	for (const auto& C : Points) EXPECT_EQ(C.bRain, Level->IsPointInRain(C.P) != 0) << C.P.X;
	EXPECT_FALSE(Level->IsActorInRain(Dry));
	EXPECT_TRUE(Level->IsActorInRain(Wet));
	EXPECT_FALSE(Level->IsActorInRain(nullptr));

	ASSERT_TRUE(Level->DestroyActor(West));
	Level->CleanupDestroyed(1);
	EXPECT_EQ(1, Level->RainVolumes.Num()) << "a destroyed rain volume leaves the list before it is deleted";
	EXPECT_FALSE(Level->IsPointInRain(FVector(-50, 0, 0)));
	Level->RainVolumes.AddItem(nullptr);
	EXPECT_TRUE(Level->IsPointInRain(FVector(50, 0, 0)));
}
