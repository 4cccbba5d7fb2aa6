/*
 * Shows the path a held item would take when thrown as a row of markers, and steps the rope on
 * calls that queue none. The launch point and velocity come from the controller's aim, then each
 * step advances the path and adds one marker until something is hit or the steps run out. Aiming
 * at a wanted velocity uses the same pitch raise in reverse, so the two must change together.
 */
#include "game/Pawns/PawnExtrasDisplay.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/RopeDisplay.h"

#include "core/Math/CheckResult.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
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
		// Rooted because a static pointer does not keep the object from garbage collection.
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
	// Each segment goes in at the front, so the list ends up with the farthest one first.
	Out.Insert(0);
	Out(0) = M;
}

UBOOL appThrowArcLaunch(AEPlayerController* C, FVector& Start, FVector& Velocity)
{
	if (!C || !(C->ActionFlags & PEAF_AimingThrow)) return 0;
	AEPawn* Body = Cast<AEPawn>(C->Pawn);
	if (!Body || !Body->HandItem || !Body->Level) return 0;
	const UBOOL bCrouched = Body->IsCrouched();
	// The low 16 bits read as signed, so 62536 becomes -3000 and the sign tells up from down.
	const INT Pitch = static_cast<SWORD>(static_cast<_WORD>(C->Rotation.Pitch));
	const FLOAT K = -static_cast<FLOAT>(Pitch) / ArcPitchScale;
	const FLOAT Height = Body->CollisionHeight + (bCrouched ? ArcCrouchRise : 0.f);
	// A pitch of -3000 gives K 0.2, moving the start to 55 forward and 8 lower. A pitch of 3000
	// gives K -0.2, for 36 forward and 4 higher.
	const FVector Offset = Pitch < 0 ? FVector(ArcForward + 25.f * K, bCrouched ? ArcSideCrouched : ArcSideStanding, Height - 40.f * K)
									 : FVector(ArcForward + 70.f * K, bCrouched ? ArcSideCrouched : ArcSideStanding, Height - 20.f * K);
	Start = Body->LocalToWorld(Offset);
	const FRotator Aim = C->Rotation;
	// The controller's own rotation is raised only for the conversion and put back straight after.
	if (!bCrouched) C->Rotation.Pitch += ArcStandingPitchRaise;
	Velocity = C->RotateToWorld(C->ThrowVelocity);
	C->Rotation = Aim;
	return 1;
}

void appAimThrowArc(AEPlayerController* C, const FVector& WorldVelocity)
{
	AEPawn* Body = C ? Cast<AEPawn>(C->Pawn) : nullptr;
	if (!Body) return;
	const FRotator Aim = C->Rotation;
	if (!Body->IsCrouched()) C->Rotation.Pitch += ArcStandingPitchRaise;
	C->ThrowVelocity = C->RotateToLocal(WorldVelocity);
	C->Rotation = Aim;
}

UBOOL appStepThrowArc(AActor* Held, FVector& S, FVector& V, FVector& HitLocation)
{
	// V is updated in place, but S is not: the caller moves it to the returned point before the
	// next step.
	V.Z -= ArcGravityStep;
	const FVector N = S + V * ThrowArcTimeStep;
	const DWORD OldFlags3 = Held->ActorFlags3;
	Held->ActorFlags3 |= ArcIgnoredBit;
	FCheckResult Hit;
	const UBOOL bClear = !Held->Level || Held->Level->SingleLineCheck(Hit, Held, N, S, ArcTraceFlags);
	// Restores just this one bit, keeping its earlier value if it was already set.
	Held->ActorFlags3 = (Held->ActorFlags3 & ~ArcIgnoredBit) | (OldFlags3 & ArcIgnoredBit);
	if (!bClear && Hit.Time < 1.f)
	{
		HitLocation = Hit.Location;
		return 1;
	}
	HitLocation = N;
	return 0;
}

INT appQueueThrowArc(AEPlayerController* C, UBOOL bFlag, const FMatrix& View, TArray<FPawnMarker>& Out)
{
	if (!C || bFlag || (C->ActionFlags & PEAF_NoThrowArc)) return 0;
	FVector S, V;
	if (!appThrowArcLaunch(C, S, V)) return 0;
	// The cast cannot fail here, since a successful launch has already checked the pawn and its
	// held item.
	AActor* Held = Cast<AEPawn>(C->Pawn)->HandItem;
	UObject* Material = appThrowArcMaterial();
	INT Added = 0;
	for (INT Step = 0; Step < ThrowArcSteps; ++Step)
	{
		FVector N;
		const UBOOL bHit = appStepThrowArc(Held, S, V, N);
		++Added;
		appAddArcSegment(S, N, View, Material, Out);
		if (bHit) break;
		S = N;
	}
	return Added;
}

void AEPlayerController::RenderPawnExtras(FLevelSceneNode* Node, FPawnExtrasContext& Context, UBOOL bFlag)
{
	(void)Node;
	if (appQueueThrowArc(this, bFlag, Context.WorldToView, Context.Markers) > 0) return;
	appStepRope(this, LevelInfo ? LevelInfo->FrameDeltaTime : 0.f);
}
