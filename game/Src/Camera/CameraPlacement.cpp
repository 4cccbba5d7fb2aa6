// Where the eye goes: a pivot on the followed pawn, a target point offset from
// it in the pawn's frame, and the eye behind the target along the view, kept
// out of walls by traces; most values smoothed against the last frame.
#include "game/Camera/EPlayerCam.h"
#include "CameraFrame.h"
#include "CameraSteps.h"

#include "core/Base/ChunkStack.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Session/GameEngine.h"
#include "engine/World/Model.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Volumes/EVolume.h"

#include <cmath>

namespace
{
	using namespace CameraSteps;

	constexpr DWORD CameraTraceFlags = 0x8208;
	constexpr DWORD CameraFlagTraceFlags = 0x100208;
	constexpr DWORD TargetViewTraceFlags = 0x8200;
	// Word B: the base carries its riders up with it; word C: hits on it do not smooth the distance.
	constexpr DWORD LiftingBaseBit = 0x80;
	constexpr DWORD UnsmoothedHitBit = 0x20000000;

	// PlaceFollowCamera asks both ways: the wide answer selects the faster distance rate, the
	// narrow one skips the corner probes.
	UBOOL IsVentAnim(FName Anim, UBOOL bLowOnly)
	{
		if (Anim == FName(TEXT("VentStLoBg0")) || Anim == FName(TEXT("VentStMdBg0"))) return 1;
		return !bLowOnly && Anim == FName(TEXT("VentStHiBg0"));
	}
	// The model alone: true when the segment is clear.
	UBOOL ModelCheck(ULevel* Level, FCheckResult& Hit, const FVector& End, const FVector& Start, const FVector& Extent)
	{
		// The result is reset before the early return, so a caller can read it even when there is
		// no model; that case counts as clear.
		Hit = FreshCheckResult();
		if (!Level || !Level->Model) return 1;
		return Level->Model->LineCheck(Hit, nullptr, End, Start, Extent, 0) != 0;
	}
}

FLOAT AEPlayerCam::FrameDelta() const
{
	return LevelInfo ? LevelInfo->FrameDeltaTime : 0.f;
}

UBOOL AEPlayerCam::IsGamePaused() const
{
	// A paused frame that is being stepped counts as running, so the camera follows it.
	return LevelInfo && LevelInfo->Pauser != 0 && !(LevelInfo->MapFlags & LIMAP_StepPausedFrame);
}

UBOOL AEPlayerCam::FollowsPawn(APawn* Pawn) const
{
	return Pawn && Pawn->Mesh && Pawn->MeshInstance;
}

FVector AEPlayerCam::MoveToward(const FVector& From, const FVector& To, FLOAT Rate) const
{
	const FLOAT Dt = FrameDelta();
	// Written as a negated test so that a NaN rate is refused along with zero and negative ones. A
	// glide whose speed is zero therefore stays where it is.
	if (!(Rate * Dt > 0.f)) return From;
	return appStepTowardVector(From, To, Rate, Dt);
}

// Picks one of four behaviours: frozen, free flight, watching another actor, or following the
// controller's own pawn. Each moving branch writes its result to the controller, and the outputs
// are then read from there, so a frozen or skipped frame repeats the last view. Without a
// controller the outputs are left untouched.
void AEPlayerCam::UpdateCamera(AActor* ViewTarget, FVector& OutLocation, FRotator& OutRotation)
{
	AEPlayerController* P = OwnerController;
	if (!P) return;
	const UBOOL bPaused = IsGamePaused();
	if (!(CameraFlags & CAMF_Frozen))
	{
		if (CameraFlags & CAMF_FreeCamera)
		{
			const FLOAT Dt = FrameDelta();
			// Full input turns 20000 units a second, so 0.05 s gives 1000. Short brings the angle
			// into the signed 16-bit range before the clamp: 65000 must read as -536, or it would
			// be clamped to 15000. The limit stays below the quarter turn of 16384.
			INT Pitch = Short(appWrapAdd(P->Rotation.Pitch, Short(appTruncToInt(static_cast<DOUBLE>(P->InputLookUp) * Dt * -20000.0))));
			const INT Yaw = Short(appWrapAdd(P->Rotation.Yaw, Short(appTruncToInt(static_cast<DOUBLE>(P->InputTurn) * Dt * 20000.0))));
			Pitch = Pitch < -15000 ? -15000 : (Pitch > 15000 ? 15000 : Pitch);
			const FRotator Rot(Pitch, Yaw, P->Rotation.Roll);
			P->Rotation = Rot;
			const FVector Move = FCameraFrame(Rot).ToWorld(FVector(P->InputForward * Dt * 600.f, P->InputStrafe * Dt * 600.f, 0.f));
			P->SetLocation(P->Location + Move);
		}
		else if (P->Pawn != ViewTarget)
		{
			// Forgetting the pawn lets the follow branch run once when the view returns to it,
			// even if the game is paused.
			ViewPawn = nullptr;
			PlaceTargetCamera(ViewTarget);
		}
		else if (P->Pawn && (!bPaused || !ViewPawn || (CameraFlags & CAMF_RotationDone)) && FollowsPawn(P->Pawn))
		{
			ViewPawn = P->Pawn;
			PlaceFollowCamera();
			// During a pause this flag permits another placement; clearing it gives one placement
			// for each time it is set.
			CameraFlags &= ~CAMF_RotationDone;
		}
	}
	OutLocation = P->Location;
	OutRotation = P->Rotation;
}

// The highest value among the pawn's zone and the volumes around it wins: zone 1 and volume 2 give
// 2. The result indexes the three offsets and distances of a mode record, so it must stay within 0
// to 2.
BYTE AEPlayerCam::GetCameraSpace(APawn* Pawn)
{
	if (!Pawn) return 0;
	INT Space = 0;
	// The zone's byte is a property of the game's zone classes; zones without it answer 0.
	if (AActor* Zone = Pawn->Region.Zone)
		if (UByteProperty* P = Cast<UByteProperty>(Zone->GetClass()->FindProperty(TEXT("CameraSpace"))))
			if (P->Offset + 1 <= Zone->GetClass()->GetInstanceSize()) Space = reinterpret_cast<const BYTE*>(Zone)[P->Offset];
	if (Pawn->Level && Pawn->Level->CollisionHash)
	{
		// The overlap list is allocated from GMem and released with this mark, so no link may be
		// kept past the block.
		FScopedStackMark Mark(GMem);
		for (FActorLink* Link = Pawn->Level->CollisionHash->ActorOverlapCheck(GMem, Pawn->Location, FVector(1, 1, 1)); Link; Link = Link->Next)
		{
			AEVolume* Volume = Cast<AEVolume>(Link->Actor);
			// The hash finds whatever overlaps a small box; the point test then drops volumes that
			// are near the pawn but do not contain it.
			if (Volume && Volume->EncompassesPoint(Pawn->Location) && Volume->VolumeCameraSpace > Space) Space = Volume->VolumeCameraSpace;
		}
	}
	// Each mode has three variants: a larger byte means the last.
	return static_cast<BYTE>(Space > 2 ? 2 : Space);
}

// Answers End when the way is clear, otherwise a point just short of the hit. A clear trace leaves
// bSolid as it was, so the caller must zero it first.
FVector AEPlayerCam::TraceCameraTarget(const FVector& Start, const FVector& End, const FVector& Extent, UBOOL bModelOnly, UBOOL& bSolid)
{
	FCheckResult Hit = FreshCheckResult();
	if (bModelOnly)
	{
		if (ModelCheck(Level, Hit, End, Start, Extent)) return End;
		bSolid = 1;
	}
	else
	{
		if (!Level || Level->SingleLineCheck(Hit, ViewPawn, End, Start, CameraTraceFlags, Extent)) return End;
		bSolid = Hit.Actor && Cast<AActor>(Hit.Actor) && Cast<AActor>(Hit.Actor)->HasFlag1(AF1_WorldGeometry);
		// The trace may have stopped at a movable actor in front of a wall. A second trace against
		// the model alone still reports the wall as solid.
		if (!bSolid)
		{
			FCheckResult ModelHit;
			if (!ModelCheck(Level, ModelHit, End, Start, Extent)) bSolid = 1;
		}
	}
	const FVector N = (End - Start).SafeNormal();
	// A hit 30 units away gives a point at 29.9. One within 0.1 gives Start, since backing off
	// would end up behind it.
	if (FDist(Hit.Location, Start) > 0.1f) return Hit.Location - N * 0.1f;
	return Start;
}

// Shared first half of both follow placements. It must run before FollowDistance, which indexes
// the mode's distances with the CameraSpace set here. The pivot, offsets, heights and local target
// kept in members are the smoothing state for the next frame, so a second call in one frame would
// advance them twice.
void AEPlayerCam::PlaceFollowTarget(FFollowTarget& Out, UBOOL bLight)
{
	AEPlayerController* P = OwnerController;
	APawn* W = ViewPawn;
	AEPawn* EW = Cast<AEPawn>(W);
	const FCameraModeParams& R = Params();
	const FLOAT Dt = FrameDelta();
	const UBOOL bSnap = (CameraFlags & CAMF_Snap) != 0;

	// 2.
	const FLOAT Lift = (W->Base && W->Base->HasFlag2(LiftingBaseBit)) ? Dt * W->Base->Velocity.Z : 0.f;
	// 3.
	CameraSpace = GetCameraSpace(W);
	// 4.
	FVector PivotPoint = W->Location;
	if (CameraFlags & CAMF_PivotGlide)
	{
		PivotPoint = MoveToward(Pivot, PivotGoal, PivotGlideSpeed);
		if (PivotPoint == PivotGoal && !PivotNextGoal.IsZero())
		{
			// A zero vector means that no second goal is queued. Reaching the first goal does not
			// end the glide here; the flag stays set and the pivot holds at the goal.
			PivotGoal = PivotNextGoal;
			PivotNextGoal = FVector(0, 0, 0);
		}
	}
	Pivot = PivotPoint;
	// 5.
	const FCameraFrame PawnFrame(FRotator(W->Rotation.Pitch, W->Rotation.Yaw, 0));
	// 6. Just after a posture change the pivot keeps the height it had.
	FLOAT H;
	// Suppose the heights are 80 standing and 50 crouched and the feet stay put. Crouching lowers
	// the pawn's centre by 30, and 2 x 80 - 50 = 110 above the new centre is the same point as 80
	// above the old one. Standing up mirrors this with 2 x 50 - 80 = 20.
	if (PostureFrames > 0)
	{
		--PostureFrames;
		H = W->IsCrouched() ? 2.f * W->StandHeight - W->CrouchHeight : 2.f * W->CrouchHeight - W->StandHeight;
	}
	else if (PivotHeight != 0.f)
		H = PivotHeight;
	else
		H = W->IsCrouched() ? W->CrouchHeight : W->CollisionHeight;
	const FLOAT PivotZ = PivotPoint.Z + H - ProbeHeight;
	// 7.
	FVector O = R.Offset[CameraSpace];
	// The order matters: an override replaces the mode's offset, mirroring then applies to
	// whichever was chosen, and the extras come last so they are never mirrored.
	if (CameraMode == CAM_STWPeek && !bLight) O = FVector(0, 0, 0);
	if (!OffsetOverride.IsZero()) O = OffsetOverride;
	if (P->MoveFlags & PMF_MirrorCameraOffset) O.Y = -O.Y;
	O.Z += ExtraHeight;
	O.X += ExtraForward;
	// 8.
	SmoothOffset = bSnap ? O : MoveToward(SmoothOffset, O, R.OffsetSpeed);
	// 9.
	FVector Vt(0, 0, 0);
	// A quarter turn is 16384, so a pitch of 8192 with TwigX 40 moves the target 20 back along the
	// view's yaw and raises it by half of TwigZ. Looking down reverses both.
	const FLOAT ViewPitch = static_cast<FLOAT>(Short(P->Rotation.Pitch));
	if (R.Has(CMF_UseVertTwig))
		Vt = FCameraFrame(FRotator(0, P->Rotation.Yaw, 0)).ToWorld(FVector(-ViewPitch / 16384.f * R.TwigX, 0.f, ViewPitch / 16384.f * R.TwigZ));
	FVector Offset = SmoothOffset;
	if (R.Has(CMF_UseHoriTwig))
	{
		// Narrowing to 16 bits takes the short way round the wrap: yaws 100 and 65500 differ by
		// 136, not -65400.
		INT A = Short(appWrapSub(P->Rotation.Yaw, W->Rotation.Yaw));
		if (appIsReversedCameraMode(CameraMode)) A = Short(appWrapAdd(A, 32768));
		Offset.X = SmoothOffset.X - static_cast<FLOAT>(A) / 16384.f * R.TwigY;
	}
	// 10.
	FLOAT Rise = 0.f;
	if (RiseRange > 0.f)
	{
		// The rise grows as last frame's collision distance shrinks. With MinDistance 30 and
		// RiseRange 100 the base is 130, so a distance of 80 gives half of the full rise. The
		// enclosing test keeps the division by RiseRange valid.
		RiseBase = RiseRange + MinDistance;
		if (R.Has(CMF_UseCylColl) && CollisionDistance < RiseBase)
		{
			const UBOOL bHanging = EW && (EW->PawnFlagsA & (PAFA_HangingA | PAFA_HangingB));
			const FLOAT A = (RiseBase - CollisionDistance) / RiseRange * (bHanging ? 15.f : MaxRise);
			Rise = (1.f - RiseBlend) * LastRise + RiseBlend * A;
			// The unblended value is kept, so the next frame mixes two raw rises instead of
			// compounding the blend.
			LastRise = A;
			if (CameraMode == CAM_Grab) Rise *= 1.5f;
			Vt.Z += Rise;
		}
		else
			LastRise = 0.f;
	}
	// 11. A fixed half-and-half blend per frame.
	const FVector V = PawnFrame.ToWorld(Offset);
	WorldOffset = FVector((V.X + Vt.X) / 2.f + WorldOffset.X / 2.f, (V.Y + Vt.Y) / 2.f + WorldOffset.Y / 2.f, (V.Z + Vt.Z) / 2.f + WorldOffset.Z / 2.f);
	// 12.
	FVector Target(PivotPoint.X + WorldOffset.X, PivotPoint.Y + WorldOffset.Y, PivotZ + WorldOffset.Z);
	// 13.
	SmoothTargetZ += Lift;
	// The pawn's own vertical speed is added so that a fall or jump does not outrun the target,
	// and the clamp below bounds whatever lag remains.
	SmoothTargetZ = bSnap ? Target.Z : appStepToward(SmoothTargetZ, Target.Z, R.TargetZSpeed + std::fabs(W->Velocity.Z), Dt);
	SmoothTargetZ = appClamp(SmoothTargetZ, Target.Z - MaxTargetZLag, Target.Z + MaxTargetZLag);
	// 14. The speed test divides by the frame time: a frame of no time moves nothing.
	FVector Local = PawnFrame.ToLocal(Target - PivotPoint);
	// The difference is taken in the pawn's frame, so the target moves and turns with the pawn at
	// once and only changes of its relative place are limited. At speed 200 and 0.05 s that is at
	// most 10 units. The height comes from SmoothTargetZ instead.
	FVector D = Local - LocalTarget;
	if (Dt > 0.f && D.Size() / Dt > R.TargetXYSpeed)
	{
		D = D.SafeNormal() * (R.TargetXYSpeed * Dt);
		Local = LocalTarget + D;
	}
	LocalTarget = Local;
	const FVector World = PivotPoint + PawnFrame.ToWorld(Local);
	Target = FVector(World.X, World.Y, SmoothTargetZ);
	// 15.
	Out.Extent = R.Has(CMF_UseCylColl) ? FVector(ProbeRadius, ProbeRadius, ProbeHeight) : FVector(2, 2, 2);
	Out.TraceFlags = R.Has(CMF_UseCamFlag) ? CameraFlagTraceFlags : CameraTraceFlags;
	Out.bSolid = 0;
	// During a pivot glide, or in modes without target collision, actors do not stop the target;
	// only the level model does.
	if (!R.Has(CMF_UseCollTarget) || (CameraFlags & CAMF_PivotGlide))
		Out.Target = TraceCameraTarget(PivotPoint, Target, Out.Extent, 1, Out.bSolid);
	else
	{
		// With a rise, the pivot first slides level to a point below the target, so the second
		// trace climbs from there. Only that second trace decides bSolid.
		if (Rise != 0.f) PivotPoint = TraceCameraTarget(PivotPoint, FVector(Target.X, Target.Y, PivotPoint.Z), Out.Extent, 0, Out.bSolid);
		Out.bSolid = 0;
		Out.Target = TraceCameraTarget(PivotPoint, Target, Out.Extent, 0, Out.bSolid);
	}
	Out.PivotPoint = PivotPoint;
	Out.Rise = Rise;
}

FLOAT AEPlayerCam::FollowDistance(const FVector& Target)
{
	(void)Target;
	AEPlayerController* P = OwnerController;
	APawn* W = ViewPawn;
	const FCameraModeParams& R = Params();
	const FLOAT Dt = FrameDelta();
	// 18. The camera falls back only as far as the pawn walks away.
	FLOAT D0 = R.Distance[CameraSpace];
	// A factor of 0.5 shortens the distance by 55; 1 changes nothing, and 0 means that no factor
	// is set.
	if (DistanceFactor != 0.f) D0 -= (1.f - DistanceFactor) * 110.f;
	const AEPawn* EW = Cast<AEPawn>(W);
	const FVector Moved = EW ? W->Location - EW->PreviousLocation : FVector(0, 0, 0);
	const FVector Dir = P->Rotation.Vector();
	if (Dt > 0.f)
	{
		// A gap smaller than one frame's step closes at once. Otherwise growth is limited to the
		// pawn's movement along the view: wanting 300 from 200, with 4 units moved and a step of
		// 10, gives 204. A pawn standing still does not push the camera back, while shortening
		// always uses the full step.
		if (std::fabs(D0 - CurrentDistance) / Dt > R.InterSpeed)
		{
			if (D0 > CurrentDistance) CurrentDistance += Min(Max(Moved | Dir, 0.f), R.InterSpeed * Dt);
			else CurrentDistance -= R.InterSpeed * Dt;
		}
		else
			CurrentDistance = D0;
	}
	// The pitch curve scales this copy, so looking up does not alter the distance that is smoothed
	// in the next frame.
	FLOAT D = CurrentDistance;
	// 19. The curve divides by the pitch limit: without one the curve stays off.
	const INT ViewPitch = Short(P->Rotation.Pitch);
	if (R.Has(CMF_UsePitchCurve) && ViewPitch > 0 && MaxViewPitch > 0 && PitchCurveBias > 0.f)
		D *= appBias(PitchCurveBias, 1.f - appClamp(static_cast<FLOAT>(ViewPitch) / static_cast<FLOAT>(MaxViewPitch), 0.f, 1.f));
	return D;
}

void AEPlayerCam::PlaceFollowCamera()
{
	// Network sessions take the light path as well; both paths end in FinishFollowPlacement.
	if (bLightPlacement || (Level && Level->Engine && Cast<UGameEngine>(Level->Engine) && Cast<UGameEngine>(Level->Engine)->NetworkSession))
	{
		PlaceFollowCameraLight();
		return;
	}
	AEPlayerController* P = OwnerController;
	APawn* W = ViewPawn;
	const FCameraModeParams& R = Params();
	const FLOAT Dt = FrameDelta();
	const UBOOL bSnap = (CameraFlags & CAMF_Snap) != 0;
	FFollowTarget F;
	PlaceFollowTarget(F, 0);
	FVector T = F.Target;

	// 16. The target rises slowly and drops at once.
	const UBOOL bDropped = F.bSolid && T.Z < CollisionTargetZ;
	// A stored height of zero counts as not yet set. Outside a solid drop, a frame of 0.02 s
	// closes a fifth of the gap, in either direction.
	if (CollisionTargetZ == 0.f || bDropped)
		CollisionTargetZ = T.Z;
	else
	{
		T.Z = CollisionTargetZ + (T.Z - CollisionTargetZ) * Dt * 10.f;
		CollisionTargetZ = T.Z;
	}
	// 17.
	struct { INT Channel; FName ReturnValue; } AnimParms{0, NAME_None};
	// The event fills ReturnValue in this block, so the member order has to match the script
	// function's parameters.
	W->RaiseEvent(FName(TEXT("GetAnimName")), &AnimParms);
	const FName Anim = AnimParms.ReturnValue;
	// A snap counts as being in a vent, which selects the faster rate when the collision distance
	// grows.
	const UBOOL bInVent = IsVentAnim(Anim, 0) || bSnap;
	const UBOOL bLowVent = IsVentAnim(Anim, 1);
	// 18, 19.
	FLOAT D = FollowDistance(T);
	// 20.
	if (SmoothDistance == 0.f || P->IsInState(FName(TEXT("s_OpenDoorStealth"))) || R.Distance[CameraSpace] == 0.f) SmoothDistance = D;
	if (!bSnap) D = SmoothDistance + (D - SmoothDistance) * Dt * 6.f;
	SmoothDistance = D;

	const FVector Dir = P->Rotation.Vector();
	const FVector Right(-Dir.Y, Dir.X, 0.f);
	const UBOOL bOddFrame = (GFrameCounter & 1) != 0;
	// 21. The probe ratios are measured in units of D: a camera at the target has none.
	FLOAT S = 0.f;
	const UBOOL bSideModes = CameraMode == CAM_Walking || CameraMode == CAM_STWPeek;
	if (bSideModes)
	{
		if (D >= 1.f && Level)
		{
			const FVector Eye = T - Dir * (D + 5.f);
			const FVector LeftProbe = Eye + Dir * (4.f * D) - Right * (2.f * D);
			const FVector RightProbe = Eye + Dir * (4.f * D) + Right * (2.f * D);
			FCheckResult Hit = FreshCheckResult();
			// One side is traced per frame and the other keeps its last ratio. A clear side counts
			// as 4: left blocked at 1 and right clear give (4 - 1) / 5 = 0.6, a shift towards the
			// open right side.
			if (bOddFrame)
				LeftProbeRatio = Level->SingleLineCheck(Hit, nullptr, LeftProbe, Eye, CameraTraceFlags) ? 4.f : FDist(Hit.Location, Eye) / D;
			else
				RightProbeRatio = Level->SingleLineCheck(Hit, nullptr, RightProbe, Eye, CameraTraceFlags) ? 4.f : FDist(Hit.Location, Eye) / D;
			const FLOAT Sum = LeftProbeRatio + RightProbeRatio;
			S = Sum != 0.f ? (RightProbeRatio - LeftProbeRatio) / Sum : 0.f;
		}
		const FLOAT Facing = W->Rotation.Vector() | Right;
		// Peeking keeps a shift of at least 0.7, on the side the pawn faces as seen across the
		// view.
		if (CameraMode == CAM_STWPeek) S = (Facing < 0.f ? -1.f : 1.f) * Max(std::fabs(S), 0.7f);
		S += 0.8f * Facing;
	}
	// 22.
	const FLOAT BlendRate = bSideModes ? 1.f : 4.f;
	// Any change of goal restarts the blend from the current bias, so there is no jump. A full
	// blend takes one second in the side modes and a quarter of a second in the others.
	if (S != SideBiasGoal)
	{
		SideBiasGoal = S;
		SideBiasStart = SideBias;
		SideBiasProgress = 0.f;
	}
	if (SideBiasProgress < 1.f)
	{
		SideBiasProgress = Min(SideBiasProgress + BlendRate * Dt, 1.f);
		SideBias = SideBiasStart + SideBiasProgress * (SideBiasGoal - SideBiasStart);
	}
	// 23.
	const FVector Eye = T - Dir * (D + 5.f) + Right * (80.f * SideBias);
	// Lowering the trace by half the rise and adding the same to its half-height leaves the top in
	// place and extends the bottom. A rise of 20 moves the centre down 10, so the box reaches 20
	// lower.
	const FVector Lower(0.f, 0.f, F.Rise / 2.f);
	FVector TraceT = T - Lower;
	const FVector TraceEye = Eye - Lower;
	FVector TraceExtent = F.Extent;
	TraceExtent.Z += F.Rise / 2.f;

	FLOAT Dist;
	FVector Camera;
	if (R.Has(CMF_UseColl) && CameraMode != CAM_Vent)
	{
		// 24.1
		const FVector ProbeA = TraceEye - Right * (0.2f * D);
		const FVector ProbeB = TraceEye + Right * (0.2f * D);
		// The corner probes fan out: at D = 200 they start 14 units beside the target and end 40
		// units beside the eye.
		FVector StartA = TraceT - Right * (0.07f * D);
		FVector StartB = TraceT + Right * (0.07f * D);
		const FVector HeadY = TraceT + Dir * ProbeHeight;
		const FVector HeadQ = HeadY + FVector(0.f, 0.f, 0.15f * D);
		FLOAT Pad = 0.f;
		// 24.2 Tight spots start the probes nearer the eye.
		UBOOL bHeadroom = W->IsCrouched();
		FLOAT Inset = 0.f;
		if (P->IsInState(FName(TEXT("s_NarrowLadder"))) || P->IsInState(FName(TEXT("s_GrabbingNarrowLadder"))) ||
			P->IsInState(FName(TEXT("s_OpenDoorStealth"))) || Anim == FName(TEXT("VentStHiBg0")))
		{
			Inset = 40.f;
			Pad = 30.f;
			bHeadroom = 0;
		}
		else if (Anim == FName(TEXT("fencstalco0")))
		{
			Inset = 100.f;
			Pad = 90.f;
			bHeadroom = 0;
		}
		// The starts move Inset units towards the eye, past obstacles close to the target. Pad
		// restores most of that length: with 40 and 30, a hit 50 from the moved start counts as
		// 80.
		if (Inset > 0.f)
		{
			StartA = appStepTowardVector(StartA, ProbeA, Inset, 1.f);
			StartB = appStepTowardVector(StartB, ProbeB, Inset, 1.f);
			TraceT = appStepTowardVector(TraceT, TraceEye, Inset, 1.f);
		}
		FCheckResult Hit = FreshCheckResult();
		auto Probe = [&](const FVector& From, const FVector& To) -> FLOAT {
			Hit = FreshCheckResult();
			if (!Level || Level->SingleLineCheck(Hit, W, To, From, F.TraceFlags, TraceExtent)) return D;
			return Min(D, FDist(Hit.Location, From) + Pad);
		};
		// 24.3, 24.4: one corner per frame, the headroom every other frame.
		FLOAT CornerA = D, CornerB = D, Headroom = D;
		if (!bLowVent)
		{
			// These members hold distances in engine units. The side not traced this frame
			// contributes the value from its last trace.
			if (!bOddFrame) CornerRatioA = Probe(StartA, ProbeA);
			else CornerRatioB = Probe(StartB, ProbeB);
			CornerA = CornerRatioA;
			CornerB = CornerRatioB;
		}
		if (bHeadroom)
		{
			if (!bOddFrame) CornerRatioC = Probe(HeadY, HeadQ);
			Headroom = CornerRatioC;
		}
		// 24.5
		const FLOAT Centre = Probe(TraceT, TraceEye);
		// 24.6, 24.7
		const FLOAT Limit = Min(Min(Centre, CornerA), Min(CornerB, Headroom));
		// Moving out is slower than moving in: over a gap of 100 in 0.02 s the camera recedes 4
		// units but approaches 10.
		const FLOAT Rate = (Limit > CollisionDistance && !bInVent) ? 2.f : 5.f;
		Dist = CollisionDistance + (Limit - CollisionDistance) * Dt * Rate;
		// The smoothed distance may not exceed the centre probe, or the eye would stay behind a
		// wall while it catches up. The minimum is applied afterwards and may push past that
		// limit, which the model check below then corrects for level geometry.
		Dist = Min(Dist, Centre);
		Dist = Max(Dist, R.Has(CMF_AlignPawn) ? 5.f : MinDistance);
		// 24.8
		Camera = T + (Eye - T).SafeNormal() * Dist;
	}
	else
	{
		Dist = CollisionDistance + (D - CollisionDistance) * Dt * 10.f;
		Camera = T - Dir * Dist;
	}
	// 25.
	FCheckResult Hit;
	// The distance stored here is the starting point of the next frame's smoothing and also drives
	// the rise, so it must match where the camera really ended up.
	if (ModelCheck(Level, Hit, Camera, T, FVector(3, 3, 3)))
		CollisionDistance = Dist;
	else if (bDropped)
	{
		Camera = T;
		CollisionDistance = 0.f;
	}
	else
	{
		Camera = Hit.Location;
		CollisionDistance = FDist(Hit.Location, T);
	}
	FinishFollowPlacement(Camera);
}

// Uses one sweep to the eye instead of the alternating side, corner and headroom probes, and steps
// the distance directly from CollisionDistance. The side bias, SmoothDistance and CollisionTargetZ
// are left untouched.
void AEPlayerCam::PlaceFollowCameraLight()
{
	AEPlayerController* P = OwnerController;
	APawn* W = ViewPawn;
	const FCameraModeParams& R = Params();
	FFollowTarget F;
	PlaceFollowTarget(F, 1);
	const FVector T = F.Target;
	FLOAT D = FollowDistance(T);
	const FVector Dir = P->Rotation.Vector();
	const FLOAT Dt = FrameDelta();
	// 1.
	if (!(CameraFlags & CAMF_Snap)) D = appStepToward(CollisionDistance, D, R.InterSpeed, Dt);
	// 2.
	const FVector Eye = T - Dir * (D + 5.f);
	const FVector Lower(0.f, 0.f, F.Rise / 2.f);
	FVector TraceExtent = F.Extent;
	TraceExtent.Z += F.Rise / 2.f;
	// 3.
	if (R.Has(CMF_UseColl) && Level)
	{
		FCheckResult Hit = FreshCheckResult();
		// During a pivot glide a hit at time 0, where the sweep already starts in contact, is
		// ignored so that it does not pull the camera onto the target.
		if (!Level->SingleLineCheck(Hit, W, Eye - Lower, T - Lower, F.TraceFlags, TraceExtent) &&
			(!(CameraFlags & CAMF_PivotGlide) || Hit.Time != 0.f))
		{
			D = Min(D, FDist(Hit.Location, T - Lower));
			AActor* HitActor = Cast<AActor>(Hit.Actor);
			if (!HitActor || !HitActor->HasFlag3(UnsmoothedHitBit)) D = appStepToward(CollisionDistance, D, R.CollInterSpeed, Dt);
			D = Max(D, R.Has(CMF_AlignPawn) ? 5.f : MinDistance);
		}
	}
	// 4.
	FVector Camera = T - Dir * D;
	FCheckResult Hit;
	if (!ModelCheck(Level, Hit, Camera, T, FVector(3, 3, 3)))
	{
		// No minimum applies here: staying out of the model takes precedence over MinDistance.
		D = FDist(Hit.Location, T);
		Camera = T - Dir * D;
	}
	CollisionDistance = D;
	FinishFollowPlacement(Camera);
}

// Last step of both follow placements. The snap flag is cleared only here, after all the smoothing
// has read it, so one request lasts for one followed frame.
void AEPlayerCam::FinishFollowPlacement(FVector Camera)
{
	AEPlayerController* P = OwnerController;
	// 26.
	if (CameraFlags & CAMF_LocationGlide)
	{
		// A location glide replaces the computed camera and starts from the controller's present
		// place. As with the pivot, a zero next goal means none is queued.
		Camera = MoveToward(P->Location, LocationGoal, LocationGlideSpeed);
		if (Camera == LocationGoal && !LocationNextGoal.IsZero())
		{
			LocationGoal = LocationNextGoal;
			LocationNextGoal = FVector(0, 0, 0);
		}
	}
	// 27.
	if (!(P->PlayerViewFlags & PVF_CameraKeepsLocation))
	{
		if (P->Level) P->Level->FarMoveActor(P, Camera, 0, 1, 1);
		else P->Location = Camera;
	}
	// 28.
	CameraFlags &= ~CAMF_Snap;
}

void AEPlayerCam::PlaceTargetCamera(AActor* Target)
{
	AEPlayerController* P = OwnerController;
	if (!P || !Target) return;
	FVector Start = Target->Location;
	// Measured from the bottom of the target's collision, so tall and short targets are viewed
	// from the same height: location 200 with height 80 gives 220.
	Start.Z = Target->Location.Z - Target->CollisionHeight + 100.f;
	const FVector Dir = P->Rotation.Vector();
	FVector End = Start - Dir * TargetViewDistance;
	if (P->Level)
	{
		FCheckResult Hit = FreshCheckResult();
		// The target is passed as the tracing actor, and the camera stops 0.1 in front of whatever
		// else is hit. Nothing is smoothed in this view.
		if (!P->Level->SingleLineCheck(Hit, Target, End, Start, TargetViewTraceFlags, FVector(4, 4, 4)))
			End = Start - Dir * (FDist(Hit.Location, Start) - 0.1f);
		P->Level->FarMoveActor(P, End, 0, 1, 1);
	}
	else
		P->Location = End;
}
