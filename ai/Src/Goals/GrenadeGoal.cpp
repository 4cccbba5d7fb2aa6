// The grenade goal: the throw's arc is chosen before the object is made, so a
// throw with no clear arc fails without leaving a grenade behind; the object
// leaves the hand when the throw animation has played its share.
#include "ai/Goals/GrenadeGoal.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalExecutor.h"
#include "ai/Goals/GrenadeThrow.h"
#include "ai/Movement/NpcMover.h"

#include "core/Base/Strings.h"
#include "core/Object/UnClass.h"
#include "core/Package/UnLinker.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"

#include <cmath>

namespace
{
	constexpr FLOAT ReaimFlightTime = 1.5f;
	constexpr FLOAT ReaimGoalTime = 4.f;
	constexpr FLOAT ReaimRaise = 40.f;
	constexpr DWORD ApexTraceFlags = 0x20000;

	struct FObjectParm
	{
		UObject* Object;
	};
	struct FThrowParms
	{
		AActor* Thrower;
		FVector Velocity;
	};

	// The pawn's frame turned onto Offset (its yaw only: a pawn stands upright).
	FVector PawnPoint(const APawn& Pawn, const FVector& Offset)
	{
		return Pawn.Location + Offset.RotateBy(FRotator(0, Pawn.Rotation.Yaw, 0));
	}
}

FVector FGrenadeGoal::ThrowPoint(const UEGoal& Goal) const
{
	const APawn& Pawn = *Controller.Pawn;
	if (Goal.HasFlag(TGF_Underhand)) return PawnPoint(Pawn, FVector(0.f, -(Pawn.CollisionRadius + 10.f), 0.f));
	return PawnPoint(Pawn, FVector(50.f, 20.f, Pawn.CollisionHeight + 10.f));
}

UBOOL FGrenadeGoal::IsClearOverhead(const FVector& Apex, const FVector& From) const
{
	if (!Controller.Host) return 1;
	FNavLineHit Hit;
	if (!Controller.Host->World->LineBlocked(Hit, Apex, From, FVector(0.f, 0.f, 0.f), ApexTraceFlags, Controller.Pawn)) return 1;
	// A player, or a body being carried or held, does not stop the throw.
	AActor* A = Hit.Actor;
	if (!A) return 0;
	if (A->IsPlayerPawn()) return 1;
	return A->IsPawnActor() && (A->IsInState(FName(TEXT("s_Grabbed"))) || A->IsInState(FName(TEXT("s_Carried"))));
}

AActor* FGrenadeGoal::ThrownObject(const UEGoal& Goal) const
{
	if (Goal.HasFlag(TGF_ThrowTarget)) return Goal.Target;
	if (Goal.Tag == NAME_None || !Controller.Level) return nullptr;
	FString Path = *Goal.Tag;
	if (Path.InStr(TEXT(".")) < 0) Path = FString(TEXT("Engine.")) + Path;
	UClass* Class = appLoadClass(AActor::StaticClass(), nullptr, *Path, nullptr, LOAD_QuietMissing);
	if (!Class) return nullptr;
	return Controller.Level->SpawnActor(Class, NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0), nullptr, 1, 0, &Controller);
}

INT FGrenadeGoal::Execute(UEGoal& Goal, FLOAT DeltaSeconds)
{
	AEAIPawn* Body = Controller.EPawn;
	if (!Body) return GR_Failed;
	if (!Goal.HasFlag(GF_Started))
	{
		Mover.BypassActor = nullptr;
		if (Controller.Host) Controller.Host->BlendChannelOut(NPCANIM_IdleOverlay, 0.2f);
		if (Goal.GoalTime == 0.f) Goal.GoalTime = ThrowDefaultFlightTime;
		// A flight time that is no number would never come down to the last quarter second.
		if (!std::isfinite(Goal.GoalTime) || Goal.GoalTime < 0.f) return GR_Failed;
		const FVector From = ThrowPoint(Goal);
		const FVector Gravity = Body->GetGravity();
		if (Goal.HasFlag(TGF_AimAtRelease))
		{
			const FVector Raised(From.X, From.Y, Body->Location.Z + Body->CollisionHeight + ReaimRaise);
			const FVector Ground(Goal.FocusLocation.X, Goal.FocusLocation.Y, Body->Location.Z - Body->CollisionHeight);
			ThrowVelocity = appThrowVelocityFor(Raised, Ground, ReaimFlightTime, Gravity);
			Goal.GoalTime = ReaimGoalTime;
		}
		else
		{
			// Script never sets the arc's gravity below nothing itself: the pawn's own then stands in.
			const FLOAT GravityZ = Controller.ThrowGravityZ < 0.f ? Controller.ThrowGravityZ : Gravity.Z;
			FThrowArc Arc;
			if (!appChooseThrowArc(From, Goal.FocusLocation, Goal.GoalTime, Gravity, GravityZ,
					[this](const FVector& Apex, const FVector& P) { return IsClearOverhead(Apex, P); }, Arc))
				return GR_Failed;
			ThrowVelocity = Arc.Velocity;
			Goal.GoalTime = Arc.Time;
		}
		// Without a throw animation there is no throw: nothing is made or handed to the pattern.
		if (Goal.Anim == NAME_None) return GR_Failed;
		AActor* Object = ThrownObject(Goal);
		if (!Object) return GR_Failed;
		FObjectParm Sent{Object};
		if (AActor* Script = dynamic_cast<AActor*>(Controller.Pattern)) Script->RaiseEvent(FName(TEXT("SendThrownOject")), &Sent);
		const FLOAT Length = Controller.Host ? Controller.Host->GetAnimLength(Goal.Anim) : 0.f;
		ThrowAnim = Goal.Anim;
		if (GoalFightDuration(Goal) <= 0.f) GoalFightDuration(Goal) = 1.f;
		ReleaseIn = Length * GoalFightDuration(Goal);
		SavedHandItem = Body->HandItem;
		Body->HandItem = Object;
		Controller.bThrowDone = 0;
		Goal.SetFlag(TGF_ThrowPending, 1);
		if (!Goal.HasFlag(TGF_ThrowTarget))
		{
			FObjectParm Holder{Body};
			Object->RaiseEvent(FName(TEXT("Select")), &Holder);
			Object->RaiseEvent(FName(TEXT("UseItem")));
		}
		Mover.StandStill();
		if (Controller.Host)
		{
			FGoalAnimPlay Play;
			Play.Anim = ThrowAnim;
			Controller.Host->PlayGoalAnim(Play);
		}
		Controller.RaiseEvent(FName(TEXT("ThrowObject")));
		Goal.SetFlag(GF_Started, 1);
		return GR_Running;
	}

	ReleaseIn -= DeltaSeconds;
	if (ReleaseIn <= 0.f && Goal.HasFlag(TGF_ThrowPending))
	{
		Goal.SetFlag(TGF_ThrowPending, 0);
		AActor* Object = Body->HandItem;
		if (Object && Goal.HasFlag(TGF_AimAtRelease))
		{
			const FVector From = ThrowPoint(Goal);
			Object->Location = From;
			ThrowVelocity = appThrowVelocityFor(From, Goal.FocusLocation, ReaimFlightTime, Body->GetGravity());
			Goal.GoalTime = ReaimGoalTime;
		}
		if (Object)
		{
			FThrowParms Throw{&Controller, ThrowVelocity};
			Object->RaiseEvent(FName(TEXT("Throw")), &Throw);
		}
		// The hand takes back what it held.
		Body->HandItem = SavedHandItem;
		SavedHandItem = nullptr;
	}
	return Controller.bThrowDone ? GR_Done : GR_Running;
}
