// The first map's lift as a player meets it: stepped on, it rises to its key
// carrying the pawn; left, it sinks back; stepped on again on its way, it
// turns back from where it is.
#include "FirstMapPlay.h"
#include "MapLift.h"

#include "core/Base/CoreGlobals.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/PhysicsMover.h"
#include "game/Pawns/EPawn.h"

using namespace firstmapplay;

namespace
{
	class FirstMapLiftTest : public FirstMapBuiltTest
	{
	protected:
		// Steps the lift and the pawns for Frames frames.
		void Run(AMover* Lift, std::initializer_list<AEPawn*> Pawns, INT Frames)
		{
			for (INT i = 0; i < Frames; ++i)
			{
				Level->TimeSeconds += Dt;
				Lift->PerformPhysics(Dt);
				for (AEPawn* P : Pawns)
					if (P && !P->IsPendingDestroy()) P->PerformPhysics(Dt);
			}
		}

		// A player's pawn let go at At: it falls to whatever is below.
		AEPawn* DropPawn(const FVector& At)
		{
			AEPawn* P = Cast<AEPawn>(Level->SpawnActor(AEPawn::StaticClass(), NAME_None, At, FRotator(0, 0, 0)));
			if (!P) return nullptr;
			P->ActorFlags2 |= AF2_IsPlayerPawn;
			ALevelInfo* Info = Level->GetLevelInfo();
			P->PhysicsVolume = Info->GetDefaultPhysicsVolume();
			P->Region = Level->Model->PointRegion(Info, P->Location);
			P->SetPhysics(PM_Falling);
			return P;
		}
	};
}

TEST_F(FirstMapLiftTest, ItCarriesThePawnUpAndSinksWhenLeft)
{
	using namespace FirstMap;
	AMover* Lift = FindActor<AMover>(Level);
	ASSERT_NE(Lift, nullptr);
	EXPECT_STREQ(enginetest::Narrow(Lift->GetClass()->GetName()).c_str(), "GHMover");
	// As the map's start does: the placed pose is the base of its keys.
	Lift->BeginPlayHook();
	const FLOAT RestZ = LiftAt.Z;

	// A pawn dropped just above the platform lands on it and is carried up.
	AEPawn* Rider = DropPawn(LiftAt + FVector(0.f, 0.f, LiftHalfSize.Z + 110.f));
	ASSERT_NE(Rider, nullptr);
	const FLOAT FeetAboveLift = Rider->CollisionHeight + LiftHalfSize.Z;
	Run(Lift, {Rider}, 30);
	ASSERT_EQ(Rider->Base, Lift) << "the pawn stands on the lift";
	Run(Lift, {Rider}, static_cast<INT>(LiftMoveTime / Dt) + 15);
	EXPECT_NEAR(Lift->Location.Z, RestZ + LiftRise, 0.01f);
	EXPECT_FALSE(Lift->HasFlag2(AF2_NoPhysicsRotation)) << "the key is reached";
	EXPECT_NEAR(Rider->Location.Z - Lift->Location.Z, FeetAboveLift, 2.5f) << "the pawn rode up with it";

	// The rider steps off: left alone, it sinks back to where it was placed.
	Rider->SetBase(nullptr, FVector(0.f, 0.f, 1.f), 1);
	ASSERT_TRUE(Rider->SetLocation(FVector(0.f, 0.f, 0.f)));
	EXPECT_EQ(Lift->KeyNum, 0);
	EXPECT_TRUE(Lift->HasFlag2(AF2_NoPhysicsRotation));
	Run(Lift, {}, static_cast<INT>(LiftMoveTime / Dt) + 15);
	EXPECT_NEAR(Lift->Location.Z, RestZ, 0.01f);
	EXPECT_FALSE(Lift->HasFlag2(AF2_NoPhysicsRotation));

	// Stepped on again half way down, it turns back up from where it is.
	Rider->SetBase(Lift, FVector(0.f, 0.f, 1.f), 1);
	EXPECT_EQ(Lift->KeyNum, 1);
	Run(Lift, {}, static_cast<INT>(0.5f * LiftMoveTime / Dt));
	Rider->SetBase(nullptr, FVector(0.f, 0.f, 1.f), 1);
	const FLOAT Turned = Lift->Location.Z;
	EXPECT_GT(Turned, RestZ + 1.f);
	EXPECT_LT(Turned, RestZ + LiftRise - 1.f);
	Run(Lift, {}, 1);
	EXPECT_LT(Lift->Location.Z, Turned) << "it heads down again at once";
}
