// The overlap test of two actors: cylinders strictly apart or not, shapes of
// volumes holding a cylinder either way round, brushes and the level
// information never overlapping; and whether a player saw the actor lately.
#include "ActorNativeTestSupport.h"
#include "ActorTestFixtures.h"
#include "engine/Level/Brush.h"
#include "engine/World/Model.h"
#include "../World/WorldTestSupport.h"

// A brush shape that holds the points of a box, whatever extent is asked.
class UBoxShapeModel : public UModel
{
	DECLARE_CLASS(UBoxShapeModel, UModel, 0, EngineTest)
	FVector Min = FVector(-50, -50, -50), Max = FVector(50, 50, 50);
	UBOOL PointCheck(FCheckResult& Result, AActor*, const FVector& P, const FVector&, DWORD) override
	{
		const UBOOL bInside = P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z;
		if (bInside) Result.Time = 0.f;
		return !bInside;
	}
};
IMPLEMENT_CLASS(UBoxShapeModel)

TEST(ActorOverlap, CylindersOverlapOnlyWhenStrictlyWithinBothSums)
{
	FActorWorld W;
	ATestEventActor* A = W.Spawn<ATestEventActor>(FVector(0, 0, 0));
	ATestEventActor* B = W.Spawn<ATestEventActor>();
	A->CollisionRadius = B->CollisionRadius = 10.f;
	A->CollisionHeight = B->CollisionHeight = 20.f;
	struct FCase { FVector At; UBOOL bOverlap; };
	const FCase Cases[] = {
		{FVector(0, 0, 39.9f), 1}, {FVector(0, 0, 40.f), 0}, {FVector(0, 0, -40.f), 0},
		{FVector(19.9f, 0, 0), 1}, {FVector(12, 16, 0), 0}, {FVector(12, 15.9f, 0), 1}, {FVector(19.9f, 0, 39.9f), 1},
	};
	for (const FCase& C : Cases)
	{
		B->Location = C.At;
		EXPECT_EQ(A->IsOverlapping(B), C.bOverlap) << C.At.X << "," << C.At.Y << "," << C.At.Z;
		EXPECT_EQ(B->IsOverlapping(A), C.bOverlap) << "either way round";
	}
	EXPECT_FALSE(A->IsOverlapping(reinterpret_cast<AActor*>(W.Info))) << "never the level information";
	EXPECT_FALSE(A->IsOverlapping(nullptr));
}

TEST(ActorOverlap, AVolumeHoldsWhatItsShapeHoldsAndNeverABrush)
{
	FActorWorld W;
	AVolume* Volume = W.Spawn<AVolume>(FVector(0, 0, 0));
	Volume->Brush = worldtest::NewObject<UBoxShapeModel>();
	ATestEventActor* Pawn = W.Spawn<ATestEventActor>(FVector(40, 0, 0));
	// Its cylinder would reach into the box from outside; only the shape's own test counts.
	Pawn->CollisionRadius = 30.f;
	Pawn->CollisionHeight = 30.f;
	EXPECT_TRUE(Volume->IsOverlapping(Pawn));
	EXPECT_TRUE(Pawn->IsOverlapping(Volume));
	Pawn->Location = FVector(60, 0, 0);
	EXPECT_FALSE(Volume->IsOverlapping(Pawn));
	EXPECT_FALSE(Pawn->IsOverlapping(Volume));

	ABrush* Brush = W.Spawn<ABrush>(FVector(0, 0, 0));
	Brush->Brush = worldtest::NewObject<UBoxShapeModel>();
	EXPECT_FALSE(Volume->IsOverlapping(Brush));
	EXPECT_FALSE(Brush->IsOverlapping(Volume));
	worldtest::DeleteObject(Volume->Brush);
	worldtest::DeleteObject(Brush->Brush);
}

TEST(ActorOverlap, PlayerCanSeeMeWhenDrawnWithinTheLastSecond)
{
	FActorWorld W;
	nativetest::RegisterTestNatives();
	ATestEventActor* A = W.Spawn<ATestEventActor>();
	W.Level->TimeSeconds = 10.0;
	struct FCase { FLOAT LastRender; UBOOL bSeen; };
	for (const FCase& C : {FCase{9.5f, 1}, FCase{9.f, 0}, FCase{2.f, 0}, FCase{10.f, 1}})
	{
		A->LastRenderTime = C.LastRender;
		FScriptAssembler Code;
		Code.Native(532).EndParms();
		UBOOL bSeen = !C.bSeen;
		nativetest::StepOn(A, Code, &bSeen);
		EXPECT_EQ(bSeen, C.bSeen) << C.LastRender;
	}
}
