// The controller's natives through the native table: the latent moves and
// their polls, the route natives over a few linked points, and the sight,
// aim and controller-list natives.
#include "ActorNativeTestSupport.h"
#include "ActorTestFixtures.h"
#include "engine/Level/ActorNatives.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PhysicsRotation.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/ReachPath.h"
#include "engine/Session/GameEngine.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace nativetest;

namespace
{
	// Indices into the native table. A NATIVE_ entry starts an action; the POLL_ index is what it
	// leaves in LatentAction, and the poll under that index carries the action on until it sets
	// LatentAction back to 0.
	enum
	{
		NATIVE_MoveTo = 500,
		POLL_MoveTo = 501,
		NATIVE_MoveToward = 502,
		POLL_MoveToward = 503,
		NATIVE_FinishRotation = 508,
		POLL_FinishRotation = 509,
		NATIVE_FindPathToward = 517,
		NATIVE_EAdjustJump = 523,
		NATIVE_FindRandomDest = 525,
		POLL_Sleep = 384,
		NATIVE_WaitForLanding = 527,
		POLL_WaitForLanding = 528,
		NATIVE_AddController = 529,
		NATIVE_RemoveController = 530,
		NATIVE_PickTarget = 531,
		NATIVE_CanSee = 533,
		NATIVE_GetOtherPlayer = 2501,
		NATIVE_GetLevelActorAt = 2059,
	};

	// Holds a walking pawn and its controller, linked both ways by hand. Call and Poll run natives
	// by index as assembled script code, while CallNamed looks a handler up by its symbol. Tests
	// may replace C, and the helpers then act on the new controller.
	class ControllerNatives : public ::testing::Test
	{
	protected:
		FActorWorld W;
		APawn* Pawn = nullptr;
		AController* C = nullptr;

		void SetUp() override
		{
			RegisterTestNatives();
			Pawn = W.Spawn<APawn>(FVector(0, 0, 78));
			C = W.Spawn<AController>();
			Pawn->Controller = C;
			C->Pawn = Pawn;
			Pawn->CollisionRadius = 34.f;
			// The pawn was spawned at a height of 78, equal to its half height, so its feet are at
			// zero.
			Pawn->CollisionHeight = Pawn->StandHeight = 78.f;
			Pawn->AccelRate = 1000.f;
			Pawn->GroundSpeed = 400.f;
			Pawn->PawnFlags |= PF_CanWalk;
			Pawn->Physics = PM_Walking;
			// Latent reads through the state frame without a check, so the frame has to exist
			// before any test asks for it.
			C->CreateStateFrame();
		}
		// Needs a state frame on C; a controller put in its place must get one first.
		INT Latent() const { return C->GetStateFrame()->LatentAction; }
		// A native bound by name, called as binding calls it.
		void CallNamed(const char16_t* Symbol, FScriptAssembler& Parms, void* Result = nullptr)
		{
			// The lookups are installed just long enough to find the handler and reset again
			// before it runs, so no later test sees them. The frame starts directly at the
			// parameters, with no native index before them, and is built anew for each call, so
			// one assembler can be used for several calls.
			appResetNativeSymbolLookups();
			appInstallActorNativeLookups();
			FScriptFrame Frame(nullptr, C, Parms.Data(), Parms.Size(), 0, nullptr);
			FNativeHandler* Handler = static_cast<FNativeHandler*>(appFindNativeSymbol(Symbol));
			appResetNativeSymbolLookups();
			// A fatal failure here leaves only this helper; the calling test goes on.
			ASSERT_NE(Handler, nullptr);
			(*Handler)(C, Frame, Result);
		}
		// Points along X, 400 apart, each linked to the next; the pawn anchored at the first.
		template <class T = APathNode>
		ANavigationPoint* Point(INT i)
		{
			ANavigationPoint* P = W.Spawn<T>(FVector(i * 400.f, 0, 40));
			P->CollisionRadius = P->CollisionHeight = 40.f;
			P->ActorFlags1 |= AF1_Static;
			return P;
		}
		// Builds two structures over the same points: the level's list through NextNavPoint, and
		// one reach spec from each point to its successor. The specs lead forward only, so no
		// route runs back. At least one point is required.
		void Chain(const std::vector<ANavigationPoint*>& Points)
		{
			W.Info->FirstNavPoint = Points[0];
			for (size_t i = 0; i + 1 < Points.size(); ++i)
			{
				Points[i]->NextNavPoint = Points[i + 1];
				UReachSpec* S = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), GTransientPackage);
				S->Start = Points[i];
				S->End = Points[i + 1];
				S->Distance = 400;
				// Wide and tall enough for the pawn, 40 against 34 and 100 against 78, and marked
				// for walking, which the pawn can do. A narrower link could be refused.
				S->CollisionRadius = 40;
				S->CollisionHeight = 100;
				S->ReachFlags = R_WALK;
				Points[i]->OutPaths.AddItem(S);
			}
			Pawn->Location = FVector(0, 0, 78);
			// The search sets out from the anchor, so the pawn is also placed there.
			Pawn->Anchor = Points[0];
		}
		void Call(UObject* Self, FScriptAssembler& Code, void* Result = nullptr) { StepOn(Self, Code, Result); }
		// The time step goes in through the result pointer, which a poll reads instead of writing.
		// The poll runs whatever LatentAction holds.
		void Poll(INT Index, FLOAT Delta = 0.1f)
		{
			FScriptAssembler Code;
			Code.Native(Index);
			StepOn(C, Code, &Delta);
		}
	};
}

TEST_F(ControllerNatives, MoveToSetsFocusSpeedAndLatentAndEndsOnArrival)
{
	struct FCase { FLOAT MaxSpeed; FLOAT Requested; UBOOL bFocus; FLOAT Speed; };
	// The speed factor is the smaller of the request and the pawn's maximum, and never negative: 1
	// and 0.5 give 0.5, 0.3 and 1 give 0.3, and a maximum of -1 gives 0.
	const FCase Cases[] = {{1.f, 0.5f, 0, 0.5f}, {-1.f, 0.5f, 1, 0.f}, {0.3f, 1.f, 0, 0.3f}};
	AActor* Focus = W.Spawn<APawn>(FVector(0, 500, 78));
	for (const FCase& Case : Cases)
	{
		Pawn->MaxSpeedFactor = Case.MaxSpeed;
		// A recognizable value, so it shows whether the native wrote the focus point.
		C->FocusPoint = FVector(1, 2, 3);
		FScriptAssembler Code;
		Code.Native(NATIVE_MoveTo).VectorConst(600, 0, 78);
		// An optional parameter left out is encoded as EX_Nothing. The focus point then becomes
		// the destination.
		if (Case.bFocus) Code.Token(EX_ObjectConst).Int(H(Focus));
		else Code.Token(EX_Nothing);
		Code.FloatConst(Case.Requested).EndParms();
		Call(C, Code);
		EXPECT_EQ(Latent(), POLL_MoveTo);
		EXPECT_FLOAT_EQ(Pawn->SpeedFactor, Case.Speed);
		EXPECT_EQ(C->Destination, FVector(600, 0, 78));
		EXPECT_EQ(C->FocusPoint, Case.bFocus ? FVector(1, 2, 3) : FVector(600, 0, 78)) << "a focus actor leaves the focus point";
		EXPECT_EQ(C->FocusActor, Case.bFocus ? Focus : nullptr);
		EXPECT_GT(Pawn->Acceleration.X, 0.f) << "the first step is made at once";
	}
	// Standing at the destination, the next poll ends the move.
	Pawn->Location = FVector(600, 0, 78);
	Poll(POLL_MoveTo);
	EXPECT_EQ(Latent(), 0);
	// Without a pawn nothing starts.
	C->Pawn = nullptr;
	FScriptAssembler Again;
	// LatentAction is already 0 from the finished move, so a move started by mistake would show.
	Again.Native(NATIVE_MoveTo).VectorConst(0, 0, 0).EndParms();
	Call(C, Again);
	EXPECT_EQ(Latent(), 0);
}

TEST_F(ControllerNatives, MoveTowardAPawnOnHoldWaitsAndKeepsItsSpeed)
{
	APawn* Goal = W.Spawn<APawn>(FVector(800, 0, 78));
	Goal->ActorFlags2 |= AF2_IsPawn;
	Goal->CollisionHeight = 78.f;
	// Set before the call, since the native makes its first step at once unless the move is held.
	C->ControllerFlags |= CF_MoveOnHold;
	FScriptAssembler Code;
	Code.Native(NATIVE_MoveToward).Token(EX_ObjectConst).Int(H(Goal)).EndParms();
	Call(C, Code);
	EXPECT_EQ(Latent(), POLL_MoveToward);
	EXPECT_FLOAT_EQ(C->MoveTimer, 1.2f) << "a pawn goal gets a fixed move time";
	EXPECT_EQ(C->FocusActor, Goal) << "the focus defaults to the goal";
	EXPECT_EQ(Pawn->Acceleration, FVector(0, 0, 0)) << "a held move does not step";
	Poll(POLL_MoveToward);
	EXPECT_EQ(Latent(), POLL_MoveToward);
	EXPECT_EQ(Pawn->Acceleration, FVector(0, 0, 0));

	C->ControllerFlags &= ~CF_MoveOnHold;
	// Changed between polls so that a poll writing the speed factor again would be caught.
	Pawn->SpeedFactor = 0.4f;
	Poll(POLL_MoveToward);
	EXPECT_GT(Pawn->Acceleration.X, 0.f);
	EXPECT_FLOAT_EQ(Pawn->SpeedFactor, 0.4f);
	EXPECT_EQ(C->Destination, Goal->Location);
	// The goal gone, the move ends.
	C->MoveTarget = nullptr;
	Poll(POLL_MoveToward);
	EXPECT_EQ(Latent(), 0);
}

TEST_F(ControllerNatives, FinishRotationEndsWithinTwoThousandEitherWay)
{
	FRotationParams Params;
	// The pawn borrows a local object. It outlives the test body, so the pointer has to be cleared
	// before Params goes out of scope.
	Pawn->RotationParams = &Params;
	struct FCase { INT Desired, Yaw; UBOOL bEnds; };
	// Yaw is compared on a circle of 65536 units. 64000 against 0 is 1536 short of a full turn and
	// ends, 10000 against 7999 is 2001 apart and goes on, and 65636 wraps to 100 and ends.
	const FCase Cases[] = {{64000, 0, 1}, {10000, 7999, 0}, {10000, 8500, 1}, {0, 63000, 0}, {0, 65536 + 100, 1}};
	for (const FCase& Case : Cases)
	{
		Params.DesiredRotation.Yaw = Case.Desired;
		Pawn->Rotation.Yaw = Case.Yaw;
		FScriptAssembler Code;
		Code.Native(NATIVE_FinishRotation).EndParms();
		Call(C, Code);
		// The native starts the wait even when the pawn already faces the right way; the end is
		// found by the poll.
		ASSERT_EQ(Latent(), POLL_FinishRotation);
		Poll(POLL_FinishRotation);
		EXPECT_EQ(Latent() == 0, Case.bEnds) << Case.Desired << " " << Case.Yaw;
		// Cases that do not end would otherwise leave their poll index behind for the next one.
		C->GetStateFrame()->LatentAction = 0;
	}
	Pawn->RotationParams = nullptr;
}

TEST_F(ControllerNatives, WaitForLandingRaisesLongFallAfterFourSeconds)
{
	ATestEventController* Watcher = W.Spawn<ATestEventController>();
	Watcher->Pawn = Pawn;
	Pawn->Controller = Watcher;
	// Call, Poll and Latent work on C, so the recording controller takes its place. It needs a
	// state frame of its own.
	C = Watcher;
	C->CreateStateFrame();
	Pawn->Physics = PM_Walking;
	FScriptAssembler Code;
	Code.Native(NATIVE_WaitForLanding).EndParms();
	Call(C, Code);
	EXPECT_EQ(Latent(), 0) << "a pawn on the ground goes on at once";
	Pawn->Physics = PM_Falling;
	Call(C, Code);
	EXPECT_EQ(Latent(), POLL_WaitForLanding);
	RecordedEvents().clear();
	// The wait begins with 4 seconds. Four polls of one second bring it to 0, which is not yet
	// enough; the fifth brings it to -1 and raises the event.
	for (INT i = 0; i < 5; ++i) Poll(POLL_WaitForLanding, 1.f);
	INT LongFalls = 0;
	for (const FRecordedEvent& E : RecordedEvents()) LongFalls += E.Name == "LongFall";
	EXPECT_EQ(LongFalls, 1) << "at 5 s, once below 0";
	Poll(POLL_WaitForLanding, 1.f);
	// The change of physics alone ends nothing; the next poll sees it and clears the action.
	Pawn->Physics = PM_Walking;
	Poll(POLL_WaitForLanding, 1.f);
	EXPECT_EQ(Latent(), 0);
}

TEST_F(ControllerNatives, FindPathTowardWritesTheRouteAndReturnsNone)
{
	ANavigationPoint* Points[4] = { Point(0), Point(1), Point(2), Point(3) };
	Chain({ Points[0], Points[1], Points[2], Points[3] });
	// Starts as a non-null pointer, so the null checked below must have been written by the
	// native. The route itself is left in the controller's fields.
	UObject* Returned = reinterpret_cast<UObject*>(&W);
	FScriptAssembler Code;
	Code.Native(NATIVE_FindPathToward).Token(EX_ObjectConst).Int(H(Points[3])).EndParms();
	Call(C, Code, &Returned);
	EXPECT_EQ(Returned, nullptr);
	EXPECT_EQ(C->RouteEnd, Points[3]);
	// Three links of 400 units.
	EXPECT_FLOAT_EQ(C->RouteLength, 1200.f);
	// Standing at the first node, the route starts at the second.
	EXPECT_EQ(C->RouteSteps[0], Points[1]);
	// The steps are the points 1, 2 and 3, with a null entry closing the route.
	EXPECT_EQ(C->RouteSteps[2], Points[3]);
	EXPECT_EQ(C->RouteSteps[3], nullptr);
}

TEST_F(ControllerNatives, ControllerListNeverLoopsAndFindsTheOtherPlayer)
{
	APlayerController* One = W.Spawn<APlayerController>();
	APlayerController* Two = W.Spawn<APlayerController>();
	FScriptAssembler Add, Remove;
	Add.Native(NATIVE_AddController).EndParms();
	Remove.Native(NATIVE_RemoveController).EndParms();
	Call(One, Add);
	Call(C, Add);
	// The controller is already at the head of the list here, where linking it in front again
	// would make it its own successor.
	Call(C, Add);
	EXPECT_EQ(W.Info->FirstController, C);
	EXPECT_EQ(C->NextController, One) << "a second add does not link the controller to itself";
	EXPECT_EQ(One->NextController, nullptr);
	UObject* Other = nullptr;
	FScriptAssembler Ask;
	Ask.Native(NATIVE_GetOtherPlayer).EndParms();
	// C is in the list too but is no player controller, so it does not count.
	Call(One, Ask, &Other);
	EXPECT_EQ(Other, nullptr) << "a single player has no other";
	Call(Two, Remove);
	EXPECT_EQ(W.Info->FirstController, C) << "removing an unlisted controller changes nothing";
	// New controllers go in front, which makes the list Two, C, One. Removing C below therefore
	// takes one out of the middle.
	Call(Two, Add);
	Call(One, Ask, &Other);
	EXPECT_EQ(Other, Two);
	Call(C, Remove);
	EXPECT_EQ(W.Info->FirstController, Two);
	// A destroyed controller leaves no link behind it.
	Two->OnDestroyActor();
	EXPECT_EQ(W.Info->FirstController, One);
	UObject* At = reinterpret_cast<UObject*>(&W);
	FScriptAssembler Index;
	Index.Native(NATIVE_GetLevelActorAt).Token(EX_ObjectConst).Int(H(One)).IntConst(100000).EndParms();
	Call(C, Index, &At);
	EXPECT_EQ(At, nullptr) << "an index outside the list gives none";
}

TEST_F(ControllerNatives, AControllerJoinsTheListAsItBeginsPlayOnceAndLeavesWhenDestroyed)
{
	// The game's controllers have no script to add them: their begin play does.
	APlayerController* One = W.Spawn<APlayerController>();
	AController* Two = W.Spawn<AController>();
	// The list and links are emptied by hand, so what is found later comes from the begin-play
	// calls alone.
	W.Info->FirstController = nullptr;
	One->NextController = Two->NextController = nullptr;
	One->BeginPlayHook();
	Two->BeginPlayHook();
	Two->BeginPlayHook();
	EXPECT_EQ(W.Info->FirstController, Two);
	EXPECT_EQ(Two->NextController, One) << "begun twice, listed once";
	EXPECT_EQ(One->NextController, nullptr);
	// Two is the head, so the level's pointer has to move on to One.
	Two->OnDestroyActor();
	EXPECT_EQ(W.Info->FirstController, One);
	One->OnDestroyActor();
	EXPECT_EQ(W.Info->FirstController, nullptr);
}

TEST_F(ControllerNatives, CanSeeTestsRangeAndAngleExceptForTheEnemy)
{
	APawn* Target = W.Spawn<APawn>(FVector(-2000, 0, 78));
	Target->ActorFlags2 |= AF2_IsPawn;
	// With no rotation the controller looks along positive X, which puts negative X behind it.
	C->Rotation = FRotator(0, 0, 0);
	struct FCase { FVector At; UBOOL bEnemy; UBOOL bSeen; };
	const FCase Cases[] = {
		{FVector(1000, 0, 78), 0, 1},
		{FVector(-1000, 0, 78), 0, 0},   // behind
		{FVector(2600, 0, 78), 0, 0},    // beyond 2500
		{FVector(-3000, 0, 78), 1, 1},   // the enemy skips range and angle
	};
	for (const FCase& Case : Cases)
	{
		Target->Location = Case.At;
		C->Enemy = Case.bEnemy ? Target : nullptr;
		// 7 is neither answer, so a native that wrote no result would fail both kinds of case.
		UBOOL Seen = 7;
		FScriptAssembler Code;
		Code.Native(NATIVE_CanSee).Token(EX_ObjectConst).Int(H(Target)).EndParms();
		Call(C, Code, &Seen);
		EXPECT_EQ(Seen, Case.bSeen) << Case.At.X;
	}
	// Seeing the enemy also records where it stood; this is the position of the last case.
	EXPECT_EQ(C->EnemySeenAt, FVector(-3000, 0, 78));
}

TEST_F(ControllerNatives, PickTargetTakesOnlyOtherControllersPawnsWithinRange)
{
	APlayerController* Shooter = W.Spawn<APlayerController>();
	Shooter->Pawn = Pawn;
	APawn* Near = W.Spawn<APawn>(FVector(1000, 10, 78));
	APawn* Far = W.Spawn<APawn>(FVector(5000, 0, 78));
	for (APawn* P : {Near, Far})
	{
		P->Health = 100;
		P->ChannelResponse[3] = 1;
		AController* Owner = W.Spawn<AController>();
		Owner->Pawn = P;
		// Both owners are entered in the controller list, as is the shooter below, whose own pawn
		// must not be picked.
		Owner->AddController();
	}
	Shooter->AddController();
	// Aims from (0, 0, 78) along X. The first parameter is the aim a candidate has to beat, where
	// 1 means straight along the line of fire.
	auto Pick = [&](FLOAT StartAim)
	{
		UObject* Picked = reinterpret_cast<UObject*>(&W);
		FScriptAssembler Code;
		Code.Native(NATIVE_PickTarget).FloatConst(StartAim).FloatConst(0.f).VectorConst(1, 0, 0).VectorConst(0, 0, 78).EndParms();
		Call(Shooter, Code, &Picked);
		return Picked;
	};
	// Far lies exactly on the line and Near 10 units beside it, so by aim alone Far would win. Its
	// distance of 5000 rules it out.
	EXPECT_EQ(Pick(0.5f), Near);
	Near->Health = 0;
	EXPECT_EQ(Pick(0.5f), nullptr) << "5000 units away, without a differing aim value";
	// With this aim value set, the same pawn at the same distance becomes a valid target.
	Shooter->AimValue = 1.f;
	EXPECT_EQ(Pick(0.5f), Far);
	EXPECT_EQ(Pick(1.f), nullptr) << "a best aim of 1 leaves nothing better";
}

TEST_F(ControllerNatives, FindPathTowardNearestEndsAtTheFirstPointOfTheClassTheSearchReaches)
{
	// Path, path, start, path, start: the last start is the goal named, the nearer one is where the route ends.
	const std::vector<ANavigationPoint*> Points{ Point(0), Point(1), Point<APlayerStart>(2), Point(3), Point<APlayerStart>(4) };
	Chain(Points);
	UObject* Returned = reinterpret_cast<UObject*>(&W);
	FScriptAssembler Code;
	// No native index is assembled, because CallNamed hands the frame straight to the handler.
	Code.Token(EX_ObjectConst).Int(H(APlayerStart::StaticClass())).EndParms();
	CallNamed(u"intAControllerexecFindPathTowardNearest", Code, &Returned);
	EXPECT_EQ(Returned, nullptr) << "the result is always none";
	EXPECT_EQ(C->RouteEnd, Points[2]);
	// Two links of 400; going on to the last start would give 1600.
	EXPECT_FLOAT_EQ(C->RouteLength, 800.f);
	EXPECT_TRUE(Points[4]->HasNavFlag(NPF_RouteGoal)) << "every point of the class stays marked";
	EXPECT_FALSE(Points[3]->HasNavFlag(NPF_RouteGoal));
	// Only the exact class counts: no point is a plain navigation point, so no search runs.
	C->RouteEnd = nullptr;
	FScriptAssembler Base;
	Base.Token(EX_ObjectConst).Int(H(ANavigationPoint::StaticClass())).EndParms();
	CallNamed(u"intAControllerexecFindPathTowardNearest", Base, &Returned);
	EXPECT_EQ(C->RouteEnd, nullptr);
	// An object that is no class, and a controller without a pawn, search nothing.
	FScriptAssembler NotAClass;
	NotAClass.Token(EX_ObjectConst).Int(H(Points[2])).EndParms();
	CallNamed(u"intAControllerexecFindPathTowardNearest", NotAClass, &Returned);
	EXPECT_EQ(C->RouteEnd, nullptr);
	C->Pawn = nullptr;
	CallNamed(u"intAControllerexecFindPathTowardNearest", Code, &Returned);
	EXPECT_EQ(C->RouteEnd, nullptr);
}

namespace
{
	// The draws a search makes, in order: one per point it takes from the open list.
	std::vector<FLOAT> GDraws;
	size_t GDrawn = 0;
	// Draws beyond the prepared ones give 0 instead of reading past the end, and GDrawn stops at
	// the number prepared.
	FLOAT NextDraw() { return GDrawn < GDraws.size() ? GDraws[GDrawn++] : 0.f; }
	INT NoRand() { return 0; }

	// Replaces the random functions for as long as it lives and removes them on leaving, also when
	// a test returns early. The draws are shared globals, so scopes must not overlap.
	struct FDrawScope
	{
		explicit FDrawScope(std::vector<FLOAT> Draws)
		{
			GDraws = std::move(Draws);
			GDrawn = 0;
			appSetRandomFunctions(FRandomFunctions{ &NextDraw, &NoRand });
		}
		~FDrawScope() { appRemoveRandomFunctions(); }
	};
}

TEST_F(ControllerNatives, FindRandomDestGoesToThePointOfTheHighestDraw)
{
	// Each point leads to just one other, so the search takes them in this order and draw number i
	// belongs to point i.
	const std::vector<ANavigationPoint*> Points{ Point(0), Point(1), Point(2), Point(3) };
	Chain(Points);
	struct FCase
	{
		const char* Name;
		std::vector<FLOAT> Draws;
		INT Want; // -1: none
	} const Cases[] = {
		{ "the third point draws highest", { 0.1f, 0.2f, 0.9f, 0.3f }, 2 },
		{ "the last", { 0.1f, 0.2f, 0.3f, 0.4f }, 3 },
		{ "nothing drawn above zero", { 0.f, 0.f, 0.f, 0.f }, -1 },
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FDrawScope Draws(Case.Draws);
		// The previous case may have left a route end here.
		C->RouteEnd = nullptr;
		UObject* Returned = reinterpret_cast<UObject*>(&W);
		FScriptAssembler Code;
		Code.Native(NATIVE_FindRandomDest).EndParms();
		Call(C, Code, &Returned);
		if (Case.Want < 0)
		{
			EXPECT_EQ(Returned, nullptr);
			continue;
		}
		EXPECT_EQ(Returned, Points[static_cast<size_t>(Case.Want)]);
		EXPECT_EQ(C->RouteEnd, Returned);
		EXPECT_FLOAT_EQ(C->RouteLength, 400.f * static_cast<FLOAT>(Case.Want));
		EXPECT_EQ(GDrawn, 4u) << "every point was weighed once";
	}
	// A point left marked by an earlier search outweighs every draw when the marks are kept.
	Points[1]->NavFlags |= NPF_RouteGoal;
	{
		// The same draws as in the first case. Point 1 draws only 0.2, so it could win only
		// through the mark it was given.
		FDrawScope Draws({ 0.1f, 0.2f, 0.9f, 0.3f });
		UObject* Returned = nullptr;
		FScriptAssembler Keep;
		// The zero fills the optional parameter that asks for the marks to be kept.
		Keep.Native(NATIVE_FindRandomDest).IntConst(0).EndParms();
		Call(C, Keep, &Returned);
		EXPECT_EQ(Returned, Points[2]) << "the search itself clears the marks: the draws decide";
	}
	C->Pawn = nullptr;
	UObject* Returned = reinterpret_cast<UObject*>(&W);
	FScriptAssembler Code;
	Code.Native(NATIVE_FindRandomDest).EndParms();
	Call(C, Code, &Returned);
	EXPECT_EQ(Returned, nullptr) << "without a pawn";
}

TEST_F(ControllerNatives, StopWaitingEndsOnlyATimedWait)
{
	struct FCase
	{
		const char* Name;
		INT Latent;
		FLOAT Want;
	} const Cases[] = {
		{ "a timed wait ends at its next poll", POLL_Sleep, -1.f },
		{ "waiting for landing goes on", POLL_WaitForLanding, 3.f },
		{ "a move goes on", POLL_MoveTo, 3.f },
		{ "no latent action", 0, 3.f },
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// The poll index is written directly, so no action has to be started and LatentFloat is
		// under the test's control.
		C->GetStateFrame()->LatentAction = Case.Latent;
		C->LatentFloat = 3.f;
		FScriptAssembler Code;
		Code.EndParms();
		CallNamed(u"intAControllerexecStopWaiting", Code);
		EXPECT_EQ(C->LatentFloat, Case.Want);
		EXPECT_EQ(Latent(), Case.Latent) << "the action itself is left to its poll";
	}
	C->GetStateFrame()->LatentAction = POLL_Sleep;
	C->LatentFloat = 3.f;
	FScriptAssembler Code;
	Code.EndParms();
	CallNamed(u"intAControllerexecStopWaiting", Code);
	// Three seconds were left, yet a step of 0.01 ends the wait because the remaining time is
	// already below zero.
	Poll(POLL_Sleep, 0.01f);
	EXPECT_EQ(Latent(), 0);
}

TEST_F(ControllerNatives, EAdjustJumpAimsAtTheMovePointWithTheSpeedsInTheirOrder)
{
	C->Destination = FVector(300, 0, 78);
	// Distinct speeds so that swapped arguments show.
	const FVector Want = Pawn->SuggestJumpVelocity(C->Destination, 250.f, 120.f);
	const FVector Swapped = Pawn->SuggestJumpVelocity(C->Destination, 120.f, 250.f);
	// Guards the test itself: if both orders gave the same velocity, the comparison below would
	// prove nothing.
	ASSERT_FALSE(Want.Equals(Swapped, 1e-3f));
	FVector Returned(9, 9, 9);
	FScriptAssembler Code;
	// The native takes 120 before 250, while SuggestJumpVelocity is given 250 before 120.
	Code.Native(NATIVE_EAdjustJump).FloatConst(120.f).FloatConst(250.f).EndParms();
	Call(C, Code, &Returned);
	EXPECT_TRUE(Returned.Equals(Want, 1e-3f)) << Returned.X << " " << Returned.Y << " " << Returned.Z;
	C->Pawn = nullptr;
	Call(C, Code, &Returned);
	EXPECT_EQ(Returned, FVector(0, 0, 0)) << "without a pawn";
}

TEST_F(ControllerNatives, SetPlayersPausedGoesThroughTheSessionInANetworkedCoopGame)
{
	enum { NATIVE_SetPlayersPaused = 547 };
	APlayerController* One = W.Spawn<APlayerController>();
	APlayerController* Two = W.Spawn<APlayerController>();
	// The list is linked by hand and holds just the two players; C calls the native without being
	// in it.
	W.Info->FirstController = One;
	One->NextController = Two;
	UGameEngine* Engine = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	ASSERT_NE(Engine, nullptr);
	struct FCase
	{
		const char* Name;
		UBOOL bEngine, bCoop, bNetwork;
		UBOOL bPause;
		UBOOL WantPlayers;
		DWORD WantFlags;
	} const Cases[] = {
		{ "no engine: the players", 0, 0, 0, 1, 1, 0 },
		{ "a single-player game", 1, 0, 0, 1, 1, 0 },
		{ "a local co-operative game", 1, 1, 0, 1, 1, 0 },
		{ "a networked co-operative game: the session", 1, 1, 1, 1, 0, GAMEFLAG_PausedState | GAMEFLAG_PauseApplyPending },
		{ "and its unpause", 1, 1, 1, 0, 0, GAMEFLAG_PauseApplyPending },
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		W.Level->Engine = Case.bEngine ? Engine : nullptr;
		Engine->CoopSession = Case.bCoop;
		Engine->NetworkSession = Case.bNetwork;
		Engine->GameFlags = 0;
		One->bPlayersPaused = Two->bPlayersPaused = 0;
		FScriptAssembler Code;
		Code.Native(NATIVE_SetPlayersPaused).IntConst(Case.bPause).EndParms();
		Call(C, Code);
		EXPECT_EQ(One->bPlayersPaused != 0, Case.WantPlayers != 0);
		EXPECT_EQ(Two->bPlayersPaused != 0, Case.WantPlayers != 0);
		EXPECT_EQ(Engine->GameFlags & (GAMEFLAG_PausedState | GAMEFLAG_PauseApplyPending), Case.WantFlags);
	}
	// The level lets go of the engine before it is deleted, since the world outlives the test
	// body.
	W.Level->Engine = nullptr;
	Engine->CoopSession = Engine->NetworkSession = 0;
	W.Info->FirstController = nullptr;
	delete Engine;
}
