// The nearest character to the player's pawn that passes a set of tests; a
// conscious character beats an unconscious one wherever it stands.
#include "game/Pawns/EPlayerController.h"

#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EPawn.h"

#include <cmath>

namespace
{
	// The three Allow flags let more characters in and the other five keep some out. With no
	// flags, living, conscious characters that are not players pass at any distance and angle.
	enum ENearestPawnFlags : BYTE
	{
		NPF_AllowDead = 0x01,
		NPF_AllowUnconscious = 0x02,
		NPF_AllowPlayers = 0x04,
		NPF_WithinDistance = 0x08,
		NPF_InSight = 0x10,
		NPF_WithinAngle = 0x20,
		NPF_NotBlind = 0x40,
		NPF_PawnsOnly = 0x80,
	};
	// Word D: a character the player may pick out.
	constexpr DWORD SelectableBitD = 0x10000;

	// A pawn without a controller counts as conscious.
	UBOOL IsUnconscious(APawn* P) { return P->Controller && P->Controller->IsInState(FName(TEXT("s_Unconscious"))); }
}

APawn* AEPlayerController::FindNearestPawn(BYTE Flags, FLOAT MaxDistance, FLOAT MaxAngle, FLOAT& OutDistance)
{
	OutDistance = -1.f;
	if (!Level || !Pawn) return nullptr;
	APawn* Best = nullptr;
	FLOAT BestDistSq = 0.f;
	UBOOL bBestUnconscious = 0;
	const FVector Facing = Pawn->Rotation.Vector();
	// The search goes through controllers and takes the pawn each one holds, so a pawn that no
	// controller points to is not found.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AController* C = Cast<AController>(Level->Actors(i));
		APawn* P = C ? C->Pawn : nullptr;
		if (!P || P == Pawn || P->IsPendingDelete() || !P->HasFlag4(SelectableBitD)) continue;
		if (P->HasFlag2(AF2_IsPlayerPawn) && !(Flags & NPF_AllowPlayers)) continue;
		if (P->Health <= 0 && !(Flags & NPF_AllowDead)) continue;
		if ((Flags & NPF_PawnsOnly) && !P->HasFlag2(AF2_IsPawn)) continue;
		const UBOOL bUnconscious = IsUnconscious(P);
		if (bUnconscious && !(Flags & NPF_AllowUnconscious)) continue;
		const FVector Delta = P->Location - Pawn->Location;
		// A limit of 360 or more skips the test. The angle is measured from the facing to either
		// side, so a limit of 45 accepts a cone 90 degrees wide.
		if ((Flags & NPF_WithinAngle) && MaxAngle < 360.f)
		{
			// The dot product is clamped: rounding may push it past 1.
			const FLOAT Dot = appClamp(Delta.SafeNormal() | Facing, -1.f, 1.f);
			const FLOAT Degrees = static_cast<FLOAT>(std::acos(static_cast<DOUBLE>(Dot)) * 180.0 / 3.14159265358979323846);
			if (Degrees > MaxAngle || Degrees < -MaxAngle) continue;
		}
		const AEPawn* EP = Cast<AEPawn>(P);
		if ((Flags & NPF_NotBlind) && EP && (EP->PawnFlagsB & PAFB_Blind)) continue;
		const FLOAT DistSq = Delta.SizeSquared();
		if ((Flags & NPF_WithinDistance) && DistSq > MaxDistance * MaxDistance) continue;
		const UBOOL bNearer = !Best || DistSq < BestDistSq;
		// Distance decides only between two of the same state. A conscious pawn at 900 replaces an
		// unconscious one at 100, and an unconscious one at 50 does not then replace it.
		UBOOL bTake = (bNearer && !(!bBestUnconscious && bUnconscious && Best)) || (Best && !bNearer && bBestUnconscious && !bUnconscious);
		// Asked only for a candidate that would win. A refusal keeps the earlier best, so a
		// farther pawn can still be chosen.
		if (bTake && (Flags & NPF_InSight) && GetTimedEntry(Pawn, P)) bTake = 0;
		if (!bTake) continue;
		Best = P;
		BestDistSq = DistSq;
		bBestUnconscious = bUnconscious;
	}
	if (Best) OutDistance = std::sqrt(BestDistSq);
	return Best;
}

static void intAEPlayerControllerexecFindNearestPawn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The parameters are read off the script stack in this order, which must match the script
	// declaration. The default angle of 361 turns the angle test off, and the default distance
	// counts only with its flag.
	P_GET(BYTE, Flags)
	P_GET_OPT(FLOAT, MaxDistance, 5000.f)
	P_GET_OPT(FLOAT, MaxAngle, 361.f)
	P_GET_REF(FLOAT, Distance)
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	APawn* Found = C ? C->FindNearestPawn(Flags, MaxDistance, MaxAngle, Distance) : nullptr;
	// The same -1 that the search itself reports when it finds nobody.
	if (!C) Distance = -1.f;
	P_RESULT(APawn*, Found)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecFindNearestPawn, 1205)
