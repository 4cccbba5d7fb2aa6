// The close action: the player breaks a breakable thing straight ahead (also
// one a little above the eyes, like a shelf item), else strikes a pawn that
// stands close ahead or beside him and can be struck.
#include "game/Pawns/BreakOrAttack.h"

#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/ScriptMembers.h"
#include "core/Script/CoreNatives.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

namespace
{
	// A gameplay object breaks when both bits of its object flags are set.
	constexpr DWORD BreakableBits = 0x1 | 0x20;
	// Pawns mid-takedown or otherwise out of reach of a strike.
	constexpr DWORD UnstrikableBits = 0x400 | 0x800;
	constexpr FLOAT CloseReach = 50.f;
	constexpr FLOAT CrouchEyeRaise = 20.f;
	constexpr FLOAT HighTraceRaise = 30.f;
	constexpr FLOAT SideStart = 10.f;
	constexpr FLOAT SideEnd = 40.f;
	constexpr FLOAT SideExtent = 12.f;
	constexpr INT CloseTraceType = 3;

	UBOOL IsBreakable(AActor* Hit)
	{
		if (!Hit || !Hit->HasFlag2(0x8000)) return 0;
		const INT* Flags = appScriptMemberSlot<INT>(Hit, TEXT("ObjectFlags"), UIntProperty::StaticClass());
		return Flags && (static_cast<DWORD>(*Flags) & BreakableBits) == BreakableBits;
	}

	APawn* AsPawn(AActor* Hit) { return Hit && Hit->HasFlag2(AF2_IsPawn) ? static_cast<APawn*>(Hit) : nullptr; }

	UBOOL IsStrikable(APawn* Candidate)
	{
		if (Candidate->HasFlag2(AF2_IsPlayerPawn)) return 0;
		if (AEPawn* E = Cast<AEPawn>(Candidate); E && (E->PawnFlagsA & UnstrikableBits)) return 0;
		if (Candidate->Base && Candidate->Base->HasFlag2(AF2_IsPlayerPawn)) return 0;
		return !Candidate->IsInState(FName(TEXT("s_Unconscious"))) && !Candidate->IsInState(FName(TEXT("s_Dying")));
	}

	// The level's own refusal of attacks (a byte its script class may declare); a missing level refuses.
	UBOOL LevelRefusesAttack(AEPawn* Pawn)
	{
		ALevelInfo* Info = Pawn->LevelInfo;
		if (!Info) return 1;
		const BYTE* Refusal = appScriptMemberSlot<BYTE>(Info, TEXT("AttackRefusal"), UByteProperty::StaticClass());
		return Refusal && *Refusal != 0;
	}
}

FCloseActionChoice appChooseCloseAction(AEPawn* Pawn, const FVector& Forward, const FVector& Right, UBOOL bRefuseAttack,
	const FCloseActionTrace& Trace)
{
	FCloseActionChoice Choice;
	if (!Pawn || !Trace) return Choice;
	const FVector Eye = Pawn->Location + FVector(0.f, 0.f, Pawn->IsCrouched() ? CrouchEyeRaise : 0.f);
	const FVector Far = Eye + Forward * (Pawn->CollisionRadius + CloseReach);
	const FVector NoExtent(0.f, 0.f, 0.f);
	if (AActor* Hit = Trace(Far, Eye, NoExtent); IsBreakable(Hit))
	{
		Choice.BreakTarget = Hit;
		return Choice;
	}
	const FVector Up(0.f, 0.f, HighTraceRaise);
	AActor* High = Trace(Far + Up, Eye + Up, NoExtent);
	if (IsBreakable(High))
	{
		Choice.BreakTarget = High;
		return Choice;
	}
	APawn* Candidate = AsPawn(High);
	if (!Candidate)
	{
		const FVector Box(SideExtent, SideExtent, SideExtent);
		Candidate = AsPawn(Trace(Far + Right * SideEnd, Eye + Right * SideStart, Box));
		if (!Candidate) Candidate = AsPawn(Trace(Far - Right * SideEnd, Eye - Right * SideStart, Box));
	}
	if (!Candidate || bRefuseAttack || !IsStrikable(Candidate)) return Choice;
	Choice.AttackTarget = Candidate;
	return Choice;
}

UBOOL AEPlayerController::TryBreakOrAttack(const FVector& Forward, const FVector& Right)
{
	AEPawn* Body = PlayerPawn;
	if (!Body) return 0;
	const FCloseActionChoice Choice = appChooseCloseAction(Body, Forward, Right, LevelRefusesAttack(Body),
		[Body](const FVector& End, const FVector& Start, const FVector& Extent) {
			FVector HitLocation, HitNormal;
			return Body->Trace(HitLocation, HitNormal, End, Start, Extent, nullptr, CloseTraceType, 0);
		});
	if (Choice.BreakTarget)
	{
		BreakTarget = Choice.BreakTarget;
		GotoState(FName(TEXT("s_BreakObject")));
		GotoLabel(FName(TEXT("begin")));
		return 1;
	}
	if (Choice.AttackTarget)
	{
		AttackTarget = Choice.AttackTarget;
		GotoState(FName(TEXT("s_ShortRangeAttack")));
		GotoLabel(FName(TEXT("begin")));
		return 1;
	}
	return 0;
}

static void intAEPlayerControllerexecTryCloseAction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	UBOOL bDone = 0;
	// Either no-repeat bit also keeps the close action from starting.
	if (C && C->PlayerPawn && !(C->MoveFlags & (PMF_NoRepeatFireA | PMF_NoRepeatFireB)))
	{
		const FCoords Axes = GMath.IdentityCoords / C->PlayerPawn->Rotation;
		bDone = C->TryBreakOrAttack(Axes.XAxis, Axes.YAxis);
	}
	P_RESULT(UBOOL, bDone)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecTryCloseAction, 1298)
