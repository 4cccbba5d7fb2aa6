#include "game/Pawns/PawnExtrasDisplay.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

#include "core/Math/CheckResult.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/Level.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"

namespace
{
	constexpr FLOAT ArcPitchScale = 15000.f;
	constexpr FLOAT ArcSideCrouched = 23.f, ArcSideStanding = 15.f;
	constexpr FLOAT ArcForward = 50.f;
	constexpr FLOAT ArcCrouchRise = 42.f;
	// A standing throw leaves a little above the aim.
	constexpr INT ArcStandingPitchRaise = 350;
	constexpr FLOAT ArcGravityStep = 115.f;
	constexpr FLOAT ArcTimeStep = 0.1f;
	constexpr DWORD ArcTraceFlags = 0x20100;
	// The held object keeps out of its own arc's traces.
	constexpr DWORD ArcIgnoredBit = 0x200000;
}

UObject* appThrowArcMaterial()
{
	static UObject* Material = nullptr;
	if (!Material)
	{
		Material = ::ConstructObject<UGHX_particle_material>(UGHX_particle_material::StaticClass(), GTransientPackage);
		if (Material) Material->AddToRootSet();
	}
	return Material;
}

void appAddArcSegment(const FVector& A, const FVector& B, const FMatrix& View, UObject* Material, TArray<FPawnMarker>& Out)
{
	FPawnMarker M;
	M.Material = Material;
	M.Point = View.TransformFVector((A + B) * 0.5f);
	M.Size = ThrowArcMarkerSize;
	M.U1 = M.V1 = 1.f;
	Out.Insert(0);
	Out(0) = M;
}

INT appQueueThrowArc(AEPlayerController* C, UBOOL bFlag, const FMatrix& View, TArray<FPawnMarker>& Out)
{
	if (!C || bFlag || !(C->ActionFlags & PEAF_AimingThrow) || (C->ActionFlags & PEAF_NoThrowArc)) return 0;
	AEPawn* Body = Cast<AEPawn>(C->Pawn);
	AActor* Held = Body ? Body->HandItem : nullptr;
	if (!Held || !Body->Level) return 0;
	const UBOOL bCrouched = Body->IsCrouched();
	const INT Pitch = static_cast<SWORD>(static_cast<_WORD>(C->Rotation.Pitch));
	const FLOAT K = -static_cast<FLOAT>(Pitch) / ArcPitchScale;
	const FLOAT Height = Body->CollisionHeight + (bCrouched ? ArcCrouchRise : 0.f);
	const FVector Offset = Pitch < 0 ? FVector(ArcForward + 25.f * K, bCrouched ? ArcSideCrouched : ArcSideStanding, Height - 40.f * K)
									 : FVector(ArcForward + 70.f * K, bCrouched ? ArcSideCrouched : ArcSideStanding, Height - 20.f * K);
	FVector S = Body->LocalToWorld(Offset);
	const FRotator Aim = C->Rotation;
	if (!bCrouched) C->Rotation.Pitch += ArcStandingPitchRaise;
	FVector V = C->RotateToWorld(C->ThrowVelocity);
	C->Rotation = Aim;
	const DWORD OldFlags3 = Held->ActorFlags3;
	Held->ActorFlags3 |= ArcIgnoredBit;
	UObject* Material = appThrowArcMaterial();
	INT Added = 0;
	for (INT Step = 0; Step < ThrowArcSteps; ++Step)
	{
		V.Z -= ArcGravityStep;
		const FVector N = S + V * ArcTimeStep;
		FCheckResult Hit;
		const UBOOL bClear = Body->Level->SingleLineCheck(Hit, Held, N, S, ArcTraceFlags);
		++Added;
		if (!bClear && Hit.Time < 1.f)
		{
			appAddArcSegment(S, Hit.Location, View, Material, Out);
			break;
		}
		appAddArcSegment(S, N, View, Material, Out);
		S = N;
	}
	Held->ActorFlags3 = (Held->ActorFlags3 & ~ArcIgnoredBit) | (OldFlags3 & ArcIgnoredBit);
	return Added;
}
