// What a civilian does on reaching a place it searches: a short run of goals
// that turns it to the most open way and glances to either side, with random
// timings, and the hand signal to its partner. The goals carry names the
// script knows them by when the controller reports them finished.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

#include <cmath>

namespace
{
	// Rotation units count 65536 to a full turn, so this turns degrees into units and
	// DegreesPerUnit turns them back.
	constexpr FLOAT UnitsPerDegree = 182.04167f;
	constexpr FLOAT DegreesPerUnit = 0.0054931640625f;
	constexpr FLOAT Pi = 3.14159265358979f;
	constexpr FLOAT AheadDistance = 500.f;
	// The openness traces start this far below the eye, so obstacles that end just under eye
	// height still count.
	constexpr FLOAT EyeDrop = 35.f;
	constexpr DWORD OpenTraceFlags = 0x17;
	constexpr FLOAT OpenLength = 1000.f;
	constexpr INT OpenWays = 10;
	// Ten ways of 36 degrees make the full 360. A change to OpenWays needs a matching change here,
	// or the ring no longer closes.
	constexpr FLOAT OpenStep = 36.f;
	constexpr FLOAT GlanceSweep = 200.f;
	constexpr FLOAT GlanceSweepThin = 0.1f;
	constexpr FLOAT GlanceSweepLow = 32.f;
	constexpr INT GlanceTraceType = 2;
	constexpr BYTE LookMove = 11;
	constexpr FLOAT SidePointDistance = 120.f;
	constexpr FLOAT SidePointLift = 20.f;

	// The horizontal unit direction of a yaw in degrees, as the rotation units it stands for.
	FVector YawDirection(FLOAT Degrees)
	{
		// The fraction is cut off as whole rotation units require: 90 degrees is 16383.75 and
		// becomes 16383.
		const INT Units = appTruncToInt(static_cast<DOUBLE>(Degrees) * UnitsPerDegree);
		const DOUBLE Radians = static_cast<DOUBLE>(Units) * (2.0 * Pi / 65536.0);
		return FVector(static_cast<FLOAT>(std::cos(Radians)), static_cast<FLOAT>(std::sin(Radians)), 0.f);
	}

	// Turns X towards Y for positive degrees and keeps the height: (1, 0, 0) by 90 gives (0, 1,
	// 0).
	FVector TurnedAboutVertical(const FVector& V, FLOAT Degrees)
	{
		const FLOAT R = Degrees * (Pi / 180.f);
		const FLOAT C = std::cos(R), S = std::sin(R);
		return FVector(V.X * C - V.Y * S, V.X * S + V.Y * C, V.Z);
	}

	FVector EyeOf(APawn* Pawn)
	{
		// Starts as the pawn's location, which is the answer for a pawn that is no AEPawn and has
		// no view point to give.
		FVector Eye = Pawn->Location, Direction;
		if (AEPawn* Body = Cast<AEPawn>(Pawn)) Body->GetViewPoint(Eye, Direction, nullptr);
		return Eye;
	}

	FName LookGoalName(FName Name, FName Default) { return Name == NAME_None ? Default : Name; }

	// How long a glance's head turn takes: most take a little under a third of a second.
	FLOAT GlanceBlend()
	{
		const FLOAT X = appBiasedRand(50.f, 100.f) + 20.f;
		// The two pieces meet at X = 90, where both give 0.3, so the time has no jump. X = 72
		// gives 0.24 and X = 120 gives 0.52.
		return X < 90.f ? X / 90.f * 0.3f : (X - 90.f) / 90.f * 0.66f + 0.3f;
	}

	// From 0.5 to 1.48 in steps of 0.02.
	FLOAT PauseBeforeTurn() { return 0.5f + 0.02f * static_cast<FLOAT>(appRand() % 50); }
}

// A point 500 ahead along a horizontal direction, at the pawn's eye height.
static FVector PointAhead(APawn* Pawn, const FVector& Direction)
{
	FVector P = Pawn->Location + Direction * AheadDistance;
	// Raised to eye height so that looking at the point keeps the head level.
	P.Z = EyeOf(Pawn).Z;
	return P;
}

// How far the pawn could go along a yaw before something blocks the line, up to Length. Without a
// pawn or level the way counts as fully open.
FLOAT ABaseCivilian::MeasureOpenDistance(FLOAT YawDegrees, FLOAT Length) const
{
	APawn* Pawn = GetPawn();
	if (!Pawn || !Level) return Length;
	const FVector Start = EyeOf(Pawn) - FVector(0.f, 0.f, EyeDrop);
	const FVector End = Start + YawDirection(YawDegrees) * Length;
	FCheckResult Hit;
	// A nonzero result means the line met nothing.
	if (Level->SingleLineCheck(Hit, Pawn, End, Start, OpenTraceFlags)) return Length;
	return (Hit.Location - Start).Size2D();
}

// Measures ten ways round the pawn, starting with its own facing, and returns the yaw in degrees
// of the one with the most room around it.
FLOAT ABaseCivilian::ChooseOpenYaw() const
{
	const APawn* Pawn = GetPawn();
	if (!Pawn) return 0.f;
	const FLOAT Base = static_cast<FLOAT>(Pawn->Rotation.Yaw) * DegreesPerUnit;
	FLOAT Open[OpenWays];
	for (INT i = 0; i < OpenWays; ++i) Open[i] = MeasureOpenDistance(Base + OpenStep * i, OpenLength);
	INT Best = 0;
	FLOAT BestValue = 0.f;
	for (INT i = 0; i < OpenWays; ++i)
	{
		// Averaging with both neighbours favours a broad opening over a gap. A lone way of 1000
		// between two of 100 scores 400 and loses to three ways of 600. The modulo joins the ends,
		// so way 0 is averaged with ways 9 and 1.
		const FLOAT Smoothed = (Open[(i + OpenWays - 1) % OpenWays] + Open[i] + Open[(i + 1) % OpenWays]) / 3.f;
		// Ties keep the earlier way, and if each way measures 0 the pawn's own facing is kept.
		if (Smoothed > BestValue)
		{
			Best = i;
			BestValue = Smoothed;
		}
	}
	// May go past 360, for example 350 + 3 * 36 = 458. YawDirection takes sine and cosine of it,
	// so it needs no wrapping.
	return Base + OpenStep * Best;
}

// Queues one sideways look as two goals: the head animation at Priority and a wait one below it.
// The wait alone carries Name, so the script hears that name for the wait and not for the
// animation. Each call therefore uses up two priorities, and Priority must be at least 1 or the
// wait's byte wraps to 255.
void ABaseCivilian::QueueLookAnimAtSide(UBOOL bFirstSide, BYTE Priority, FName Name)
{
	const AEAIPawn* Body = Cast<AEAIPawn>(GetPawn());
	if (!Body || !Controller) return;
	const INT Stance = (Controller->StanceFlags & 0x1) ? 1 : 0;
	// LookAnims holds two entries for each side, picked by the stance bit: 0 and 1 for the first
	// side, 2 and 3 for the second.
	const FName Anim = Body->LookAnims[(bFirstSide ? 0 : 2) + Stance];
	// Drawn once so that the animation and its wait share the same blend time.
	const FLOAT Blend = GlanceBlend();
	if (UEGoal* Look = MakeOwnerGoal(GOAL_Anim, DefaultGoalName, Priority))
	{
		Look->Anim = Anim;
		Look->PatrolPoint = -1;
		Look->GoalFlags |= 0x8 | 0x40;
		Look->GoalDuration = 1.f;
		Look->FloatParam2 = Blend;
		Look->FloatParam3 = 0.2f;
		Look->IntParam6 = 1;
		Controller->AddGoal(Look, 0);
	}
	if (UEGoal* Wait = MakeOwnerGoal(GOAL_Wait, LookGoalName(Name, DefaultGoalName), static_cast<BYTE>(Priority - 1)))
	{
		Wait->FloatParam1 = appBiasedRand(0.4f, 0.8f) + 0.6f;
		Wait->FloatParam2 = Blend;
		Wait->Anim = Anim;
		Wait->GoalFlags |= 0x40;
		Controller->AddGoal(Wait, 0);
	}
}

// Queues one glance to a side of BaseYaw. Returns 0 when no goal was queued, which
// QueueSearchGlance relies on to supply the name itself.
UBOOL ABaseCivilian::QueueLookAtAngle(FLOAT BaseYaw, UBOOL bFirstSide, BYTE Priority, FName Name)
{
	APawn* Pawn = GetPawn();
	if (!Pawn || !Controller) return 0;
	const FLOAT Turn = 20.f + appBiasedRand(10.f, 20.f);
	const FVector Way = YawDirection(bFirstSide ? BaseYaw + Turn : BaseYaw - Turn);
	const FLOAT Thin = Pawn->CollisionRadius - GlanceSweepThin;
	// The box is slightly thinner than the pawn and ends 32 short of its top and bottom, so low
	// steps on the floor do not count as a wall.
	const FVector Extent(Thin, Thin, Pawn->CollisionHeight - GlanceSweepLow);
	// A glance at a wall looks at nothing: that side is left out.
	if (!Pawn->FastTraceLine(Pawn->Location + Way * GlanceSweep, Pawn->Location, Extent, GlanceTraceType, 0)) return 0;
	UEGoal* Wait = MakeOwnerGoal(GOAL_Wait, LookGoalName(Name, DefaultGoalName), Priority);
	if (!Wait) return 0;
	Wait->FloatParam1 = appBiasedRand(0.4f, 0.8f) + 1.5f;
	Wait->FocusLocation = PointAhead(Pawn, Way);
	Wait->MoveFlag = LookMove;
	Wait->WaitFlag = LookMove;
	Wait->GoalFlags |= 0x8;
	// Carries the unit direction of BaseYaw, not a place in the level.
	Wait->ResumeLocation = YawDirection(BaseYaw);
	Controller->AddGoal(Wait, 0);
	return 1;
}

// Queues the animated search: the optional search animation, a turn to the most open yaw, then a
// look to each side. The priorities fall from 32 to 27 in the order the steps are queued.
void ABaseCivilian::QueueSearchLookAround()
{
	AEAIPawn* Body = Cast<AEAIPawn>(GetPawn());
	if (!Body || !Controller) return;
	const FName TurnName(TEXT("TurnTowardBaseDir"));
	if (Body->bSearchAnim)
		if (UEGoal* Search = MakeOwnerGoal(GOAL_Anim, TurnName, 32))
		{
			Search->IntParam6 = 1;
			Search->GoalFlags |= 0x1 | 0x8;
			Search->Anim = Body->SearchAnim;
			// Focuses straight ahead along the present facing, flattened, so the animation plays
			// without turning the pawn.
			Search->FocusLocation = PointAhead(Body, appFlatVector(Body->Rotation.Vector()).SafeNormal());
			Search->FloatParam3 = 0.2f;
			Controller->AddGoal(Search, 0);
		}
	const FLOAT Yaw = ChooseOpenYaw();
	if (UEGoal* Turn = MakeOwnerGoal(GOAL_Wait, TurnName, 31))
	{
		Turn->FloatParam1 = 0.1f;
		Turn->FocusLocation = PointAhead(Body, YawDirection(Yaw));
		Turn->MoveFlag = MOVE_StandWalk;
		Turn->WaitFlag = MOVE_StandWalk;
		Controller->AddGoal(Turn, 0);
	}
	// Which side comes first is random. The other call takes the opposite side, so both are
	// covered.
	const UBOOL bFirst = (appRand() % 2) != 0;
	QueueLookAnimAtSide(bFirst, 30, NAME_None);
	// Starts at 28 because the first side holds 30 and 29. The last wait bears the name that tells
	// the script the whole run is over.
	QueueLookAnimAtSide(!bFirst, 28, FName(TEXT("ReachSearchAnim")));
}

// The version without animations: a pause facing ahead, a turn to the open yaw, then up to two
// glances made by shifting the focus point.
void ABaseCivilian::QueueSearchGlance()
{
	APawn* Pawn = GetPawn();
	if (!Pawn || !Controller) return;
	// Measured once, so the turn and both glances are centred on the same yaw.
	const FLOAT Yaw = ChooseOpenYaw();
	const FVector Facing = PointAhead(Pawn, appFlatVector(Pawn->Rotation.Vector()).SafeNormal());
	auto Wait = [&](const TCHAR* Name, BYTE Priority, FLOAT Seconds, const FVector& Focus) {
		if (UEGoal* G = MakeOwnerGoal(GOAL_Wait, FName(Name), Priority))
		{
			G->FloatParam1 = Seconds;
			G->FocusLocation = Focus;
			G->MoveFlag = LookMove;
			G->WaitFlag = LookMove;
			Controller->AddGoal(G, 0);
		}
	};
	Wait(TEXT("WaitBeforeTurn"), 32, PauseBeforeTurn(), Facing);
	Wait(TEXT("TurnTowardBaseDir"), 31, 0.1f, PointAhead(Pawn, YawDirection(Yaw)));
	const UBOOL bFirst = (appRand() % 2) != 0;
	// The result is not needed: if this side is walled its glance is dropped, and no script name
	// is lost.
	QueueLookAtAngle(Yaw, bFirst, 30, NAME_None);
	// The script waits for this name; when the second side is walled it still gets it.
	if (!QueueLookAtAngle(Yaw, !bFirst, 29, FName(TEXT("ReachSearchAnim")))) Wait(TEXT("ReachSearchAnim"), 32, PauseBeforeTurn(), Facing);
}

void ABaseCivilian::QueueHandSignal()
{
	const AEAIPawn* Body = Cast<AEAIPawn>(GetPawn());
	// Nobody to signal to: no signal.
	if (!Body || !Controller || !Partner) return;
	UEGoal* Signal = MakeOwnerGoal(GOAL_Anim, FName(TEXT("HandSignal")), 20);
	if (!Signal) return;
	Signal->Anim = Body->HandSignalAnim;
	// The partner's place at the moment of queueing; the goal does not follow a partner who walks
	// on.
	Signal->FocusLocation = Partner->Location;
	Signal->GoalFlags |= 0x1 | 0x8;
	Signal->IntParam6 = 1;
	Controller->AddGoal(Signal, 0);
}

// Picks a place 120 from the event, square to the direction of the subject and on the side nearer
// SecondLocation, and keeps it in the event. Without a subject the event is left as it is.
void ABaseCivilian::SetEventSidePoint(FAIEvent& Event) const
{
	if (!Event.Subject) return;
	const FVector L = Event.Location;
	// Flat towards the subject: a subject above or below stands beside the event all the same.
	const FVector DA = appFlatVector(Event.Subject->Location - L).SafeNormal();
	const FVector DM = (Event.SecondLocation - L).SafeNormal();
	FLOAT Cosine = DA | DM;
	// Rounding can push the dot product of two unit vectors just past 1, where acos gives no
	// number.
	Cosine = Cosine > 1.f ? 1.f : (Cosine < -1.f ? -1.f : Cosine);
	const FLOAT Theta = std::acos(Cosine) * (180.f / Pi);
	// The sign tells on which side of DM the subject lies: positive when it is turned from X
	// towards Y.
	const FLOAT C = DM.X * DA.Y - DM.Y * DA.X;
	auto Candidate = [&](FLOAT Degrees) { return L + TurnedAboutVertical(DM, Degrees) * SidePointDistance + FVector(0.f, 0.f, SidePointLift); };
	auto OnMesh = [&](const FVector& P) -> UBOOL {
		const UENavMesh* Mesh = GetNavMesh();
		if (!Mesh) return 0;
		INT Triangle = -1;
		FVector Dropped;
		// Triangle 0 counts as off the mesh, as the lookup's callers always took it.
		return Mesh->FindTriangle(Controller->GetNavMeshBaseName(), P, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL) && Triangle >= 1 ? 1 : 0;
	};
	// With SecondLocation along +X and the subject at 30 degrees, Theta is 30 and the turn is -60,
	// which is 90 degrees from the subject. With the subject at -30 the turn is 60.
	FVector P = Candidate(C < 0.f ? 90.f - Theta : Theta - 90.f);
	if (!OnMesh(P))
	{
		const FLOAT Sign = C < 0.f ? -1.f : 1.f;
		// Eight tries from 80 degrees on the side away from the subject to 60 on its own side,
		// taking the first on the mesh. If none is, the last try is kept.
		for (INT k = -80; k <= 60; k += 20)
		{
			P = Candidate(static_cast<FLOAT>(k) * Sign);
			if (OnMesh(P)) break;
		}
	}
	Event.KeptLocation = P;
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecQueueSearchLookAround(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->QueueSearchLookAround();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecQueueSearchLookAround, 3458)

static void intABaseCivilianexecQueueSearchGlance(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->QueueSearchGlance();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecQueueSearchGlance, 3051)

static void intABaseCivilianexecQueueHandSignal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The argument has no use here but must still be read, so that the frame moves past it to the
	// end of the call.
	P_GET(INT, Unused)
	P_FINISH
	(void)Unused;
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->QueueHandSignal();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecQueueHandSignal, 3460)

static void intABaseCivilianexecSetEventSidePoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Taken by reference, so KeptLocation lands in the script's own event.
	P_GET_REF(FAIEvent, Event)
	P_FINISH
	if (const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->SetEventSidePoint(Event);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecSetEventSidePoint, 3461)
