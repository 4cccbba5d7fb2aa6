// The character's head turned toward a direction: the turn relative to a
// reference direction, held inside yaw and pitch limits, handed to the head
// bone's fading rotation controller so that it blends in and back out.
#include "game/Pawns/EPawn.h"

#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/SkeletalMesh.h"

#include <cmath>

namespace
{
	constexpr DOUBLE UnitsPerDegree = 65536.0 / 360.0;
	constexpr DOUBLE HeadRadToDeg = 57.29577951308232;
	// The head reaches its turn in about a quarter of a second and lets go as fast.
	constexpr FLOAT HeadLookRate = 4.f;

}

UBOOL AEPawn::SetBoneRotation(FName Bone, const FRotator& Turn, FLOAT RateIn, FLOAT RateOut, FLOAT Alpha)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	const INT Index = SkelMesh ? SkelMesh->FindBone(Bone) : -1;
	if (Index < 0 || Index > 255) return 0;
	FBoneFadeController* Found = nullptr;
	for (INT i = 0; i < Instance->BoneControllersB.Num() && !Found; ++i)
		if (Instance->BoneControllersB(i).Bone == Index) Found = &Instance->BoneControllersB(i);
	if (!Found)
	{
		if (Instance->BoneControllersB.Num() >= USkeletalMeshInstance::MAX_CONTROLLERS) return 0;
		Found = &Instance->BoneControllersB(Instance->BoneControllersB.AddZeroed());
		Found->Bone = static_cast<BYTE>(Index);
		Found->RotationWeight = Alpha;
	}
	Found->bRotationEnabled = 1;
	Found->Rotation = Turn;
	Found->RotationFadeIn = RateIn;
	Found->RotationFadeOut = RateOut;
	return 1;
}

void AEPawn::TurnHeadToward(const FVector& Wanted, const FVector& Reference, FLOAT YawMin, FLOAT YawMax, FLOAT PitchMin, FLOAT PitchMax)
{
	const FVector W = Wanted.SafeNormal(), R = Reference.SafeNormal();
	if (W.IsZero() || R.IsZero()) return;
	// Yaw about the vertical, from the reference's heading to the wanted one, in -180..180.
	DOUBLE Yaw = (std::atan2(static_cast<DOUBLE>(W.Y), static_cast<DOUBLE>(W.X)) - std::atan2(static_cast<DOUBLE>(R.Y), static_cast<DOUBLE>(R.X))) * HeadRadToDeg;
	while (Yaw > 180.0) Yaw -= 360.0;
	while (Yaw < -180.0) Yaw += 360.0;
	const auto Elevation = [](const FVector& V)
	{ return std::atan2(static_cast<DOUBLE>(V.Z), std::sqrt(static_cast<DOUBLE>(V.X) * V.X + static_cast<DOUBLE>(V.Y) * V.Y)) * HeadRadToDeg; };
	const DOUBLE Pitch = Elevation(W) - Elevation(R);
	HeadLookTurn = FRotator(appTruncToInt(appClamp(static_cast<FLOAT>(Pitch), PitchMin, PitchMax) * UnitsPerDegree), appTruncToInt(appClamp(static_cast<FLOAT>(Yaw), YawMin, YawMax) * UnitsPerDegree), 0);
	SetBoneRotation(HeadBone, HeadLookTurn, HeadLookRate, HeadLookRate, 0.f);
}
