// Carrying and throwing: the drop of a carried body, the hold-ready pose, the
// throw's launch velocity and the hand tag a picked-up thing hangs from. The
// moves themselves are the controller's script states; these are what they call.
#include "game/Pawns/EPlayerController.h"

#include "core/Math/MathFunctions.h"
#include "core/Script/CoreNatives.h"
#include "core/Object/NativeRegistry.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// The throw reaches at least this far and at most that far (world units).
	constexpr FLOAT ThrowMinReach = 50.f;
	constexpr FLOAT ThrowMaxReach = 1000.f;
	// A charged throw's reach runs from 100 to 800 units over the time held past 0.06 s.
	constexpr FLOAT ChargeDeadTime = 0.06f;
	constexpr FLOAT ChargeReachBase = 100.f;
	constexpr FLOAT ChargeReachSpan = 700.f;
	constexpr FLOAT ThrowScatter = 3.f;
	constexpr FLOAT ThrowBaseTime = 0.8f;

	// D scaled to Length; a zero D (aimed at the hand itself) stays where it is.
	FVector WithLength(const FVector& D, FLOAT Length)
	{
		const FLOAT Size = D.Size();
		return Size > 0.f ? D * (Length / Size) : D;
	}

	const FName& HandBone()
	{
		static const FName Name(TEXT("B R Hand"), NameAddPermanent);
		return Name;
	}
}

FVector AEPlayerController::ComputeThrowVelocity(const FVector& Hand, const FVector& Scatter)
{
	FVector D = ThrowTarget - Hand;
	FLOAT L = D.Size();
	if (L < ThrowMinReach)
	{
		D = WithLength(D, ThrowMinReach);
		L = ThrowMinReach;
	}
	else if (L > ThrowMaxReach)
	{
		D = WithLength(D, ThrowMaxReach);
		L = ThrowMaxReach;
	}
	const UBOOL bCharged = (MoveFlags & PMF_ChargedThrow) != 0;
	FLOAT Charge = 0.f;
	if (bCharged)
	{
		Charge = appClamp((ThrowChargeTime - ChargeDeadTime) * 2.f, 0.f, 1.f);
		L = Charge * ChargeReachSpan + ChargeReachBase;
		D = WithLength(D, L);
	}
	const FLOAT F = appClamp(L * 0.001f, 0.f, 1.f);
	const FVector Aim = Hand + D + Scatter * (ThrowScatter * appBias(0.4f, F));
	FLOAT T = ThrowBaseTime * appBias(0.7f, F);
	if (bCharged)
	{
		ThrowChargeTime = 0.f;
		T += Charge * 0.25f + 0.25f;
	}
	// The script's arc was tuned to a quarter of gravity's pull, not free fall's half.
	const FVector G = Pawn ? Pawn->GetGravity() : FVector(0.f, 0.f, -950.f);
	return T > 0.f ? (Aim - Hand) / T - G * (T * 0.25f) : FVector(0.f, 0.f, 0.f);
}

void AEPlayerController::eventAttachObject(AActor* Thing, FName Tag)
{
	struct
	{
		AActor* Object;
		FName Tag;
		INT Bone;
		INT A, B, C, D;
		FVector Offset;
		INT E, F, G;
	} Parms{Thing, Tag, -1, 0, 0, 0, 0, FVector(0.f, 0.f, 0.f), 0, 0, 0};
	RaiseEvent(FName(TEXT("AttachObject")), &Parms);
}

static void intAEPlayerControllerexecPlayCarryDropAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bCrouched)
	P_GET(UBOOL, bLeft)
	P_GET(UBOOL, bSlung)
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	if (!C || !C->PlayerPawn) return;
	const FString Name = FString(TEXT("Cary")) + (bCrouched ? TEXT("Cr") : TEXT("St")) + (bSlung ? TEXT("Sl") : TEXT("Al")) + TEXT("Dr0")
		+ (bLeft ? TEXT("L") : TEXT("R"));
	C->PlayerPawn->PlayAnim(0, FName(*Name), 1.f, 0.1f, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecPlayCarryDropAnim, 1394)

static void intAEPlayerControllerexecUpdateThrowPose(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->UpdateThrowPose();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecUpdateThrowPose, 3501)

static void intAEPlayerControllerexecGetThrowVelocity(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET_REF(FVector, Velocity)
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	if (!C || !C->PlayerPawn) return;
	Velocity = C->ComputeThrowVelocity(C->PlayerPawn->GetBoneLocation(HandBone()), appRandomUnitVector());
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecGetThrowVelocity, 1029)

static void intAEPlayerControllerexecAttachPickUp(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Object)
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	AActor* Thing = Cast<AActor>(Object);
	if (!C || !Thing) return;
	C->eventAttachObject(Thing, AEPlayerController::PickUpTagFor(Thing));
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecAttachPickUp, 3502)
