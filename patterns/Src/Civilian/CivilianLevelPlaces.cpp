// The places of the level a civilian looks up: a point to claim for a while,
// the light that darkens where it stands, and the way into an area it is
// sent to.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"

namespace
{
	// A strict limit on the distance from the asked point: a level point exactly 1200 away is not
	// taken.
	constexpr FLOAT ClaimReach = 1200.f;
	constexpr FLOAT ClaimHold = 300.f;
	constexpr DWORD ClaimTraceFlags = 0x37;
	constexpr FLOAT EntranceStep = 100.f;

	UBOOL IsSwitchedOff(AActor* Light)
	{
		// Built on the first call and kept, so the name is not looked up again for each volume
		// tested.
		static const FName Off(TEXT("s_Off"));
		return Light && Light->IsInState(Off);
	}
}

// Claims the nearest free level point around P that the pawn can see, and writes it to Result.
// Distance is measured from P but sight from the pawn's eye, so the two may lie far apart. On 0
// nothing is claimed and Result is untouched.
UBOOL ABaseCivilian::ClaimNearbyLevelPoint(const FVector& P, FVector& Result)
{
	APawn* Pawn = GetPawn();
	ALevelInfo* Info = LevelInfo;
	if (!Pawn || !Info || !Level) return 0;
	const FVector Eye = ViewPointOf(Pawn);
	const FLOAT Now = GetTime();
	FLevelPoint* Best = nullptr;
	FLOAT BestDistance = ClaimReach;
	for (FLevelPoint& Point : Info->LevelPoints)
	{
		// A claim made at time 50 stores 350, and the point is offered again once the time is past
		// 350.
		if (!(Point.Flags & LPTF_CivilianClaim) || Point.NextUseTime >= Now) continue;
		const FLOAT Distance = (Point.Location - P).Size();
		// Tested before the trace, so a line is traced just for points that would beat the best so
		// far. At equal distance the earlier point stays.
		if (Distance >= BestDistance) continue;
		FCheckResult Hit;
		if (!Level->SingleLineCheck(Hit, Pawn, Point.Location, Eye, ClaimTraceFlags)) continue;
		Best = &Point;
		BestDistance = Distance;
	}
	if (!Best) return 0;
	// Best points into the level info's own array, so the hold is seen by the next caller that
	// reads these points. It is written after the loop, so candidates that were beaten stay free.
	Best->NextUseTime = Now + ClaimHold;
	Result = Best->Location;
	return 1;
}

// The first powered volume holding P decides alone: if its light is on, the answer is 0 even when
// a later volume there has its light off. Light is written just on success.
UBOOL ABaseCivilian::FindSwitchedOffLight(const FVector& P, AActor*& Light) const
{
	ALevelInfo* Info = LevelInfo;
	if (!Info) return 0;
	for (const FLevelLightVolume& V : Info->LightVolumes)
	{
		if (!V.Volume || !Info->IsLightPowered(V.Light) || !V.Volume->EncompassesPoint(P)) continue;
		if (!IsSwitchedOff(V.Light)) return 0;
		Light = V.Light;
		return 1;
	}
	return 0;
}

// Unlike FindSwitchedOffLight, this asks about one given light, so another light burning over P
// does not change the answer.
UBOOL ABaseCivilian::IsLightOffAt(const FVector& P, AActor* Light) const
{
	ALevelInfo* Info = LevelInfo;
	if (!Info || !Light || !IsSwitchedOff(Light)) return 0;
	for (const FLevelLightVolume& V : Info->LightVolumes)
		if (V.Light == Light && V.Volume && Info->IsLightPowered(Light) && V.Volume->EncompassesPoint(P)) return 1;
	return 0;
}

UBOOL ABaseCivilian::GetAreaEntrance(FVector& P, FVector& EntranceLocation, INT& EntranceData)
{
	// Cleared first, so each return of 0 leaves no area behind from an earlier call.
	AreaVolume = nullptr;
	APawn* Pawn = GetPawn();
	ALevelInfo* Info = LevelInfo;
	if (!Pawn || !Info) return 0;
	// P is overwritten with the entry point below, while the mesh test still needs the place asked
	// for.
	const FVector P0 = P;
	AActor* Chosen = nullptr;
	for (const FLevelAreaVolume& V : Info->AreaVolumes)
	{
		// An area the pawn already stands in needs no entrance.
		if (!V.bEnabled || !V.Volume || !V.Volume->EncompassesPoint(P0) || V.Volume->EncompassesPoint(Pawn->Location)) continue;
		const FAreaEntrance* Nearest = nullptr;
		FLOAT NearestDistance = 1e10f;
		for (const FAreaEntrance& E : V.Entrances)
		{
			if (!E.Actor) continue;
			const FLOAT Distance = (E.Actor->Location - P0).Size();
			if (Distance < NearestDistance)
			{
				Nearest = &E;
				NearestDistance = Distance;
			}
		}
		// An area without an entrance actor is passed over and the next one holding the point is
		// tried.
		if (!Nearest) continue;
		EntranceLocation = Nearest->Actor->Location;
		EntranceData = Nearest->Data;
		// The goal lies 100 along the entrance's facing: an entrance at the origin facing +X gives
		// (100, 0, 0).
		P = Nearest->Actor->Location + Nearest->Actor->Rotation.Vector() * EntranceStep;
		Chosen = V.Volume;
		break;
	}
	if (!Chosen) return 0;
	// A point on the mesh the pawn is already nearer to than the entrance is walked to directly.
	UENavMesh* Mesh = GetNavMesh();
	INT Triangle = -1;
	FVector Dropped;
	// Triangle 0 counts as on the mesh here, unlike in SetEventSidePoint.
	const UBOOL bOnMesh = Mesh && Controller &&
		Mesh->FindTriangle(Controller->GetNavMeshBaseName(), P0, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL) && Triangle >= 0;
	// With the pawn 300 from the point and 500 from the entrance, the answer is 0 and AreaVolume
	// stays null. P and the entrance outputs are already written by then, so callers go by the
	// result.
	if (bOnMesh && (Pawn->Location - P0).Size() < (Pawn->Location - EntranceLocation).Size()) return 0;
	AreaVolume = Chosen;
	return 1;
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecClaimNearbyLevelPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Parameters are read from the script frame in this order, which has to match the script's
	// declaration.
	P_GET(FVector, P)
	P_GET_REF(FVector, Claimed)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->ClaimNearbyLevelPoint(P, Claimed) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecClaimNearbyLevelPoint, 2291)

static void intABaseCivilianexecFindSwitchedOffLight(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_GET_REF(AActor*, Light)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->FindSwitchedOffLight(P, Light) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindSwitchedOffLight, 2244)

static void intABaseCivilianexecIsLightOffAt(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_GET(AActor*, Light)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsLightOffAt(P, Light) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsLightOffAt, 2245)

static void intABaseCivilianexecGetAreaEntrance(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, P)
	P_GET_REF(FVector, EntranceLocation)
	P_GET_REF(INT, EntranceData)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->GetAreaEntrance(P, EntranceLocation, EntranceData) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecGetAreaEntrance, 2230)
