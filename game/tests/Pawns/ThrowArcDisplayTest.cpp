// The aimed throw's predicted arc in the box room (walls 100 units out on
// every side): where it starts for the pawn's posture and aim, the markers
// of each step up to and halfway into the first hit, and the cases that show
// no arc at all.
#include "GameLoginFixture.h"

#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/PawnExtrasDisplay.h"

namespace
{
	class ThrowArcDisplayTest : public gametest::LoginRoomTest
	{
	protected:
		AEPlayerController* C = nullptr;
		AEPawn* Body = nullptr;
		AActor* Held = nullptr;
		void SetUp() override
		{
			gametest::LoginRoomTest::SetUp();
			C = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(0, 0, 0)));
			Body = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(0, 0, 0)));
			Held = Place(AActor::StaticClass(), FVector(0, 0, 0));
			Body->CollisionHeight = 40.f;
			Body->HandItem = Held;
			C->Pawn = Body;
			C->ActionFlags = PEAF_AimingThrow;
		}
	};
}

TEST_F(ThrowArcDisplayTest, ArcStepsUntilItHitsAndMarksHalfwayIntoTheHit)
{
	const struct
	{
		const char* What;
		UBOOL bCrouched;
		INT Pitch;
		FVector Velocity;
		INT Markers;
		// The marker at the head of the list: the last segment's midpoint.
		FVector Head;
	} Cases[] = {
		// Standing, the aim rises by 350: the wall is met halfway through the first step.
		{"standing, level, straight at the wall", 0, 0, FVector(1000, 0, 0), 1, FVector(75.f, 15.f, 37.96f)},
		{"crouched starts wider and higher, unraised", 1, 0, FVector(1000, 0, 0), 1, FVector(75.f, 23.f, 82.f - 0.25f * 11.5f)},
		// Dropped from aims up and down: the floor is met on the fifth and on the fourth step.
		{"aiming up starts behind and above", 0, 15000, FVector(0, 0, 0), 5, FVector(-20.f, 15.f, -77.5f)},
		{"aiming down starts ahead and below", 0, -15000, FVector(0, 0, 0), 4, FVector(75.f, 15.f, -84.5f)},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Body->PawnFlags = Case.bCrouched ? static_cast<DWORD>(PF_IsCrouched) : 0u;
		C->Rotation = FRotator(Case.Pitch, 0, 0);
		C->ThrowVelocity = Case.Velocity;
		TArray<FPawnMarker> Out;
		EXPECT_EQ(appQueueThrowArc(C, 0, FMatrix::MakeTranslation(0, 0, 1000), Out), Case.Markers);
		ASSERT_EQ(Out.Num(), Case.Markers);
		EXPECT_TRUE(Out(0).Point.Equals(Case.Head + FVector(0, 0, 1000), 0.2f))
			<< Out(0).Point.X << " " << Out(0).Point.Y << " " << Out(0).Point.Z;
		for (INT i = 0; i < Out.Num(); ++i)
		{
			EXPECT_EQ(Out(i).Material, appThrowArcMaterial());
			EXPECT_EQ(Out(i).Size, 3.5f);
			EXPECT_EQ(Out(i).U1, 1.f);
			EXPECT_EQ(Out(i).V1, 1.f);
		}
		EXPECT_EQ(C->Rotation.Pitch, Case.Pitch) << "the standing raise is put back";
		EXPECT_EQ(Held->ActorFlags3 & 0x200000u, 0u) << "the held object's trace bit is put back";
	}
	ASSERT_NE(appThrowArcMaterial(), nullptr);
	EXPECT_TRUE(appThrowArcMaterial()->IsA(UGHX_particle_material::StaticClass()));
}

// Low along the floor and lobbed under the ceiling, nothing is met in ten steps.
TEST_F(ThrowArcDisplayTest, AnArcThatMeetsNothingHasTenMarkers)
{
	Body->Location = FVector(-90, 0, -80);
	Body->CollisionHeight = 40.f;
	C->ThrowVelocity = FVector(120, 0, 600);
	Held->ActorFlags3 |= 0x200000u;
	TArray<FPawnMarker> Out;
	EXPECT_EQ(appQueueThrowArc(C, 0, FMatrix::Identity, Out), ThrowArcSteps);
	EXPECT_EQ(Out.Num(), ThrowArcSteps);
	EXPECT_NE(Held->ActorFlags3 & 0x200000u, 0u) << "a bit that was set stays set";
}

TEST_F(ThrowArcDisplayTest, NoArcWithoutAnAimedThrowInHand)
{
	const struct
	{
		const char* What;
		DWORD ActionFlags;
		UBOOL bFlag, bHolds, bPawn;
	} Cases[] = {
		{"the flag argument", PEAF_AimingThrow, 1, 1, 1},
		{"nothing in hand", PEAF_AimingThrow, 0, 0, 1},
		{"not aiming", 0, 0, 1, 1},
		{"the arc switched off", PEAF_AimingThrow | PEAF_NoThrowArc, 0, 1, 1},
		{"no pawn", PEAF_AimingThrow, 0, 1, 0},
	};
	C->ThrowVelocity = FVector(1000, 0, 0);
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		C->ActionFlags = Case.ActionFlags;
		Body->HandItem = Case.bHolds ? Held : nullptr;
		C->Pawn = Case.bPawn ? Body : nullptr;
		TArray<FPawnMarker> Out;
		EXPECT_EQ(appQueueThrowArc(C, Case.bFlag, FMatrix::Identity, Out), 0);
		EXPECT_EQ(Out.Num(), 0);
	}
	TArray<FPawnMarker> Out;
	EXPECT_EQ(appQueueThrowArc(nullptr, 0, FMatrix::Identity, Out), 0);
}
