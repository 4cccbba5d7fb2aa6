// How visible a character is and what it can see: its eyes, the light on
// its bones (one bone re-measured per frame), the body points a viewer
// tests, the view cone, the line of sight and the point-by-point seen-by test.
#include "game/Pawns/EPawn.h"
#include "game/Pawns/PawnVisibility.h"

#include "core/Base/SafeArith.h"
#include "core/Math/CheckResult.h"
#include "core/Math/Coords.h"
#include "core/Object/UnClass.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "core/Object/UnProperty.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Info.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/BoneFrames.h"

#include <cmath>

namespace
{
	constexpr DWORD SightTraceFlags = 0x80100;
	// The view-bone bit of a sequence: the animation wants the eyes on the view bone.
	constexpr DWORD SeqViewBoneBit = 0x1;
	// Within this distance the light on the body counts in full.
	constexpr FLOAT FullLightDistance = 2250.f;

	// The unsigned angle in degrees between a direction and the horizontal plane.
	FLOAT Elevation(const FVector& V)
	{
		if (V.Z == 0.f) return 0.f;
		const FVector Flat = FVector(V.X, V.Y, 0.f).SafeNormal();
		if (Flat.IsZero()) return 90.f;
		return appSafeAcosDegrees(V.SafeNormal() | Flat);
	}

	// Bone names turned into names once, on first use (the name table is up by then).
	struct FSightBones
	{
		FName Spine1{TEXT("B Spine1")}, RFoot{TEXT("B R Foot")}, LFoot{TEXT("B L Foot")}, Pelvis{TEXT("B Pelvis")};
		FName LForearm{TEXT("B L Forearm")}, RForearm{TEXT("B R Forearm")}, RCalf{TEXT("B R Calf")}, LCalf{TEXT("B L Calf")};
		FName Spine{TEXT("B Spine")}, LHand{TEXT("B L Hand")}, RHand{TEXT("B R Hand")};
	};
	const FSightBones& Bones()
	{
		static const FSightBones B;
		return B;
	}
}

FLOAT appSafeAcosDegrees(FLOAT Dot)
{
	const FLOAT D = Dot < -1.f ? -1.f : (Dot > 1.f ? 1.f : Dot);
	return std::acos(D) * 57.2957795f;
}

FLOAT appPawnVisibilityThreshold(AActor* Game)
{
	if (Game)
		if (UProperty* P = Game->GetClass()->FindProperty(TEXT("VisibilityThreshold")))
			if (P->Offset + static_cast<INT>(sizeof(FLOAT)) <= Game->GetClass()->GetInstanceSize())
				return *reinterpret_cast<const FLOAT*>(reinterpret_cast<const BYTE*>(Game) + P->Offset);
	return PAWN_DEFAULT_VISIBILITY_THRESHOLD;
}

FVector AEPawn::GetBoneLocation(FName Bone) const
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	const INT Index = SkelMesh ? SkelMesh->FindBone(Bone) : -1;
	if (Index < 0 || Index >= Instance->BoneFrames.Num()) return FVector(0, 0, 0);
	return appComposeWithParent(Instance->BoneFrames(Index), Instance->MeshToWorld).Origin;
}

UBOOL AEPawn::MayUseViewBone()
{
	return !HasPlayerFlag() || AnimationAsksForViewBone();
}

UBOOL AEPawn::AnimationAsksForViewBone()
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return 0;
	FMeshAnimSeq* Seq = Instance->FindSequence(Instance->GetChannelSequence(0));
	return Seq && (Seq->SeqFlags & SeqViewBoneBit);
}

void AEPawn::GetViewPoint(FVector& OutLocation, FVector& OutDirection, FCoords* OutFrame)
{
	if (!Mesh)
	{
		OutLocation = Location;
		OutDirection = Rotation.Vector();
		return;
	}
	if (GetSkelInstance() && MayUseViewBone())
	{
		FCoords Frame;
		if (GetViewBoneFrame(Frame))
		{
			OutLocation = Frame.Origin;
			OutDirection = Frame.YAxis.SafeNormal();
			if (OutFrame) *OutFrame = Frame;
		}
		else
		{
			OutLocation = FVector(0, 0, 0);
			OutDirection = FVector(0, 1, 0);
		}
		return;
	}
	OutLocation = Location + FVector(0.f, 0.f, 0.8f * CollisionHeight);
	OutDirection = Rotation.Vector();
}

UBOOL AEPawn::GetViewBoneFrame(FCoords& Out)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return 0;
	if (ViewBoneIndex < 0 && Instance->GetSkeletalMesh()) ViewBoneIndex = Instance->GetSkeletalMesh()->FindBone(ViewBone);
	if (ViewBoneIndex < 0 || ViewBoneIndex >= Instance->BoneFrames.Num()) return 0;
	Out = appComposeWithParent(Instance->BoneFrames(ViewBoneIndex), Instance->MeshToWorld);
	return 1;
}

FLOAT AEPawn::GetLightAtPoint(const FVector& Point)
{
	// The level keeps the last answer per actor, so a still pawn costs one estimate.
	return Level ? Level->GetLightingAtPoint(Point, this, this) : 0.f;
}

void AEPawn::SetLightSamples(const TArray<INT>& Values, INT Key)
{
	LightCacheKey = Key;
	LightCache.Empty();
	for (INT i = 0; i < Values.Num(); ++i) LightCache.AddItem(Values(i));
}

FLOAT AEPawn::GetVisibility(INT bMeasureNow)
{
	if (!bMeasureNow) return CachedVisibility;
	const FSightBones& B = Bones();
	const UBOOL bFeet = HasAIFlag() && MeasuresFeetLight();
	const FName Measured[4] = {HeadBone, B.Spine1, B.RFoot, bFeet ? B.LFoot : B.Pelvis};
	FLOAT Sum = 0.f;
	for (const FName& Bone : Measured) Sum += GetLightAtPoint(GetBoneLocation(Bone));
	return Sum / 4.f;
}

void AEPawn::GiveDefaultLightSamples()
{
	// The samples are a list of records, which class defaults cannot carry into a
	// new pawn: without a list of its own it samples the bones its measured light reads.
	if (LightSamples.Num() > 0) return;
	const FSightBones& B = Bones();
	for (const FName& Bone : {HeadBone, B.Spine1, B.RFoot, B.Pelvis})
	{
		FPawnLightSample Sample;
		Sample.Bone = Bone;
		LightSamples.AddItem(Sample);
	}
}

void AEPawn::SampleVisibilityLight()
{
	const INT Count = LightSamples.Num();
	if (Count == 0) return;
	const INT Index = static_cast<INT>(appEngineFrameCounter() % static_cast<QWORD>(Count));
	LightSamples(Index).Light = GetLightAtPoint(GetBoneLocation(LightSamples(Index).Bone));
	FLOAT Sum = 0.f;
	for (INT i = 0; i < Count; ++i) Sum += LightSamples(i).Light;
	CachedVisibility = Sum / static_cast<FLOAT>(Count);
}

void AEPawn::GetVisibilityTestPoints(TArray<FVector>& Out)
{
	const FSightBones& B = Bones();
	for (const FName& Bone : {HeadBone, B.LForearm, B.RCalf, B.RForearm, B.Spine, B.LCalf}) Out.AddItem(GetBoneLocation(Bone));
}

void AEPawn::GetBodyGrabPoints(TArray<FVector>& Out)
{
	const FSightBones& B = Bones();
	Out.AddItem(GetBoneLocation(B.LHand) + FVector(0.f, 0.f, 10.f));
	Out.AddItem(GetBoneLocation(B.RHand) + FVector(0.f, 0.f, 10.f));
	for (const FName& Bone : {HeadBone, B.LForearm, B.RForearm, NeckBone})
		Out.AddItem(GetBoneLocation(Bone));
}

INT AEPawn::IsPointInViewCone(const FVector& Point)
{
	if (PawnFlagsB & PAFB_Blind) return 0;
	if ((Point - Location).SizeSquared() > SightRadius * SightRadius) return 0;
	FVector Eye, Dir;
	GetViewPoint(Eye, Dir, nullptr);
	const FVector V = (Point - Eye).SafeNormal();
	const FLOAT Dot = Dir | V;
	if (Dot < 0.f) return 0;
	if (appSafeAcosDegrees(Dot) > SightConeAngle) return 0;
	return std::fabs(Elevation(Dir) - Elevation(V)) <= SightPitchTolerance ? 1 : 0;
}

INT AEPawn::HasLineOfSight(const FVector& Point, AActor* Accept)
{
	if ((PawnFlagsB & PAFB_Blind) || !Level) return 0;
	FVector Eye, Dir;
	GetViewPoint(Eye, Dir, nullptr);
	FCheckResult Hit = FreshCheckResult();
	if (Level->SingleLineCheck(Hit, this, Point, Eye, SightTraceFlags)) return 1;
	return Hit.Actor && Hit.Actor == Accept ? 1 : 0;
}

INT AEPawn::CheckSeenBy(AEPawn* Viewer, INT PointIndex, UBOOL bUseLight)
{
	if (!Viewer) return 1;
	TArray<FVector> Points;
	CollectTestPoints(Points);
	if (Viewer->HasAIFlag())
	{
		if (Viewer->Controller && Viewer->Controller->IsInState(FName(TEXT("s_Carried")))) return 1;
		const FLOAT DZ = std::fabs(Viewer->Location.Z - Location.Z);
		const FLOAT DXY = FVector(Viewer->Location.X - Location.X, Viewer->Location.Y - Location.Y, 0.f).Size();
		if (AActor* Near = ProximityActor)
		{
			if (std::fabs(Viewer->Location.Z - Near->Location.Z) < Viewer->CollisionHeight + Near->CollisionHeight
				&& FVector(Viewer->Location.X - Near->Location.X, Viewer->Location.Y - Near->Location.Y, 0.f).Size()
					< Viewer->CollisionRadius + Near->CollisionRadius)
				return 0;
		}
		else if (DZ < 200.f && DXY < 100.f)
			return 0;
	}
	if (PointIndex >= 0 && PointIndex < Points.Num() && Viewer->IsPointInViewCone(Points(PointIndex)))
	{
		const FVector& P = Points(PointIndex);
		if (bUseLight)
		{
			const FLOAT Light = GetLightAtPoint(P);
			const FLOAT D = (Viewer->Location - P).Size();
			const FLOAT F = D <= FullLightDistance ? 1.f : (2.f * FullLightDistance - D) / FullLightDistance * Light / 255.f;
			const FLOAT Threshold = appPawnVisibilityThreshold(LevelInfo ? static_cast<AActor*>(LevelInfo->Game) : nullptr);
			if (F * Light > Threshold && Viewer->HasLineOfSight(P, this)) return 0;
		}
		else if (Viewer->HasLineOfSight(P, this))
			return 0;
	}
	// A caller's index is not trusted: the next one is taken with wrap-around, so INT_MAX has no next point.
	const INT Next = appWrapAdd(PointIndex, 1);
	return Next >= 0 && Next < Points.Num() ? 2 : 1;
}
