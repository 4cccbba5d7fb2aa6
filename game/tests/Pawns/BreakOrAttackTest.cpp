// The close action's choice on a small world of balls: the traces meet the
// first ball their segment (widened by the extent) passes through, so reach,
// the raised trace and the side sweeps decide what is broken or struck.
#include "GameTestSupport.h"

#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/BreakOrAttack.h"
#include "game/Pawns/EPawn.h"

#include <memory>
#include <vector>

// Tests which actor the close action picks, without a level or real collision. Breakable and Npc
// create an actor and add a ball for it at a given place; the actor's own location plays no part
// in the test's trace. Choose hands appChooseCloseAction a callback that answers its traces from
// the list of balls, and the tests compare the break and attack targets it returns. The player
// stays the same for a whole test, so cases that change its flags must also reset them.
class ABreakTestThing : public AActor
{
	DECLARE_CLASS(ABreakTestThing, AActor, 0, GameTest)
	void StaticConstructor()
	{
		// Registers the field by name, offset and kind. The choice receives plain AActor pointers
		// from the trace and cannot know this test class, so the C++ member alone would be out of
		// its reach.
		const FNativeMember Members[] = {{TEXT("ObjectFlags"), CPP_PROPERTY_OFFSET(ObjectFlags), NMK_Int}};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	INT ObjectFlags = 0;
};
IMPLEMENT_CLASS(ABreakTestThing)

namespace
{
	struct FBall
	{
		AActor* Actor;
		FVector Centre;
		FLOAT Radius;
	};

	FLOAT SegmentDistance(const FVector& Start, const FVector& End, const FVector& P)
	{
		const FVector D = End - Start;
		const FLOAT Len2 = D.SizeSquared();
		// T is the nearest point's share of the segment, clamped to its ends: on a segment from 0
		// to 10 along X, the point (14, 3, 0) gives T = 1 and a distance of 5. A zero-length
		// segment measures from Start instead of dividing by zero.
		const FLOAT T = Len2 > 0.f ? appClamp(((P - Start) | D) / Len2, 0.f, 1.f) : 0.f;
		return (Start + D * T - P).Size();
	}

	class BreakOrAttack : public ::testing::Test
	{
	protected:
		AEPawn* Player = nullptr;
		std::vector<FBall> Balls;
		std::vector<AActor*> Owned;

		void SetUp() override
		{
			gametest::GameScriptPackage();
			Player = New<AEPawn>(AEPawn::StaticClass());
			Player->CollisionRadius = 34.f;
			Player->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
		}
		void TearDown() override
		{
			// New records what it creates here, the player included, so the tests delete nothing
			// themselves.
			for (AActor* A : Owned) delete A;
		}
		template <class T> T* New(UClass* Class)
		{
			T* A = static_cast<T*>(UObject::ConstructObject(Class, GTransientPackage));
			Owned.push_back(A);
			return A;
		}
		AActor* Breakable(const FVector& At, INT Flags = 0x21)
		{
			ABreakTestThing* T = New<ABreakTestThing>(ABreakTestThing::StaticClass());
			T->ActorFlags2 |= 0x8000;
			T->ObjectFlags = Flags;
			Balls.push_back({T, At, 5.f});
			return T;
		}
		AEPawn* Npc(const FVector& At)
		{
			AEPawn* P = New<AEPawn>(AEPawn::StaticClass());
			P->ActorFlags2 |= AF2_IsPawn;
			Balls.push_back({P, At, 10.f});
			return P;
		}
		FCloseActionChoice Choose(UBOOL bRefuse = 0)
		{
			// The callback takes End before Start. Swapping them would meet the same balls but
			// prefer the one nearest the far end.
			return appChooseCloseAction(Player, FVector(1, 0, 0), FVector(0, 1, 0), bRefuse,
				[this](const FVector& End, const FVector& Start, const FVector& Extent) -> AActor* {
					AActor* Best = nullptr;
					FLOAT BestDist = 1e9f;
					for (const FBall& B : Balls)
					{
						// Extent.X alone widens the ball, and one just touched still counts as
						// met.
						if (SegmentDistance(Start, End, B.Centre) > B.Radius + Extent.X) continue;
						const FLOAT Dist = (B.Centre - Start).Size();
						// Nearness is measured to the ball's centre, not to where the segment
						// enters it. At equal distances the ball added first wins.
						if (Dist < BestDist)
						{
							BestDist = Dist;
							Best = B.Actor;
						}
					}
					return Best;
				});
		}
	};
}

TEST_F(BreakOrAttack, WhatLiesAheadWithinReachIsBrokenAndAHighShelfItemToo)
{
	struct FCase
	{
		const char* What;
		FVector At;
		INT Flags;
		UBOOL bCrouched;
		UBOOL bBroken;
	};
	const FCase Cases[] = {
		{"40 ahead, inside the radius and 50 more", FVector(40, 0, 0), 0x21, 0, 1},
		{"90 ahead, out of reach", FVector(90, 0, 0), 0x21, 0, 0},
		{"30 above the eyes, met by the raised trace", FVector(60, 0, 30), 0x21, 0, 1},
		{"only one of the two breakable bits", FVector(40, 0, 0), 0x1, 0, 0},
		{"a crouched pawn's eyes rise by 20", FVector(40, 0, 20), 0x21, 1, 1},
		{"standing, the same thing sits between both traces", FVector(40, 0, 16), 0x21, 0, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Balls.clear();
		AActor* Thing = Breakable(Case.At, Case.Flags);
		// The player is shared by the cases, so the crouch bit is cleared as well as set;
		// otherwise the standing case after the crouched one would still crouch.
		if (Case.bCrouched) Player->PawnFlags |= PF_IsCrouched;
		else Player->PawnFlags &= ~static_cast<DWORD>(PF_IsCrouched);
		const FCloseActionChoice Choice = Choose();
		EXPECT_EQ(Choice.BreakTarget, Case.bBroken ? Thing : nullptr);
		EXPECT_EQ(Choice.AttackTarget, nullptr);
	}
}

TEST_F(BreakOrAttack, APawnAheadOrBesideIsStruckUnlessItCannotBe)
{
	struct FCase
	{
		const char* What;
		FVector At;
		DWORD PawnFlagsA;
		UBOOL bPlayer;
		UBOOL bOnPlayer;
		UBOOL bRefused;
		UBOOL bStruck;
	};
	// The cases that must not strike, apart from the far one, use the spot where the second case
	// is struck, so the flag, base or refusal alone makes the difference.
	const FCase Cases[] = {
		{"ahead at chest height", FVector(50, 0, 30), 0, 0, 0, 0, 1},
		{"beside on the right", FVector(60, 45, 0), 0, 0, 0, 0, 1},
		{"beside on the left", FVector(60, -45, 0), 0, 0, 0, 0, 1},
		{"far to the side", FVector(60, 120, 0), 0, 0, 0, 0, 0},
		{"the partner is never struck", FVector(60, 45, 0), 0, 1, 0, 0, 0},
		{"one held by a takedown (0x400)", FVector(60, 45, 0), 0x400, 0, 0, 0, 0},
		{"one held by a takedown (0x800)", FVector(60, 45, 0), 0x800, 0, 0, 0, 0},
		{"one standing on the player", FVector(60, 45, 0), 0, 0, 1, 0, 0},
		{"while the level refuses attacks", FVector(60, 45, 0), 0, 0, 0, 1, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Balls.clear();
		AEPawn* Other = Npc(Case.At);
		Other->PawnFlagsA = Case.PawnFlagsA;
		if (Case.bPlayer) Other->ActorFlags2 |= AF2_IsPlayerPawn;
		Other->Base = Case.bOnPlayer ? Player : nullptr;
		const FCloseActionChoice Choice = Choose(Case.bRefused);
		EXPECT_EQ(Choice.AttackTarget, Case.bStruck ? Other : nullptr);
		EXPECT_EQ(Choice.BreakTarget, nullptr);
	}
}

TEST_F(BreakOrAttack, ARefusingLevelStillLetsThingsBreakAndBreakingComesFirst)
{
	AActor* Thing = Breakable(FVector(40, 0, 0));
	Npc(FVector(60, 45, 0));
	// The pawn stands where it would be struck if alone, so the empty attack target below comes
	// from the breakable thing and not from reach.
	FCloseActionChoice Choice = Choose(1);
	EXPECT_EQ(Choice.BreakTarget, Thing);
	Choice = Choose(0);
	EXPECT_EQ(Choice.BreakTarget, Thing) << "a thing to break wins over a pawn to strike";
	EXPECT_EQ(Choice.AttackTarget, nullptr);
}
