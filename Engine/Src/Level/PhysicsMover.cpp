// Movers: their key poses and alternative poses, what they report (openness,
// target, state identifiers), the sentinels a map load sets, and the keyframe
// physics: a key move eased or linear from where it started to the key, a
// reached key reported to script, and the rest of the frame handed to the
// next key when script starts one at once.
#include "engine/Level/PhysicsMover.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/SaveGameMode.h"
#include "engine/World/Model.h"
#include "engine/World/Polys.h"

#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"

using namespace Physics;

IMPLEMENT_CLASS(AMover)

const FVector AMover::SavedPosUnset(-12345.f, -12345.f, -12345.f);
const FRotator AMover::SavedRotUnset(123, 456, 789);

namespace
{
	FRotator AddRotators(const FRotator& A, const FRotator& B)
	{
		return FRotator(appWrapAdd(A.Pitch, B.Pitch), appWrapAdd(A.Yaw, B.Yaw), appWrapAdd(A.Roll, B.Roll));
	}
	// The nearest float to 1/65535, as the vault door's turn is measured.
	constexpr FLOAT VaultTurnScale = 1.5259022e-5f;
}

void AMover::TakePose(INT Key)
{
	const INT K = Key < 0 ? 0 : (Key >= NumKeys ? NumKeys - 1 : Key);
	const UBOOL bHashed = IsCollidingActors() && Level && Level->CollisionHash;
	if (bHashed) Level->CollisionHash->RemoveActor(this);
	Location = BasePos + KeyPos[K];
	Rotation = AddRotators(BaseRot, KeyRot[K]);
	if (bHashed) Level->CollisionHash->AddActor(this);
}

void AMover::MoveToAltPose()
{
	if (AltPoseKey == NoAltPose) return;
	if (AltPoseKey > NumKeys - 1) AltPoseKey = NumKeys - 1;
	TakePose(AltPoseKey);
}

void AMover::MoveToAltPose2()
{
	if (AltPoseKey2 > NumKeys - 1) AltPoseKey2 = NumKeys - 1;
	TakePose(AltPoseKey2);
}

void AMover::BeginAltPose()
{
	SavedPos = FVector(0, 0, 0);
	SavedRot = FRotator(0, 0, 0);
	MoveToAltPose();
}

void AMover::EndAltPose()
{
	TakePose(KeyNum);
	SavedPos = FVector(0, 0, 0);
	SavedRot = FRotator(0, 0, 0);
}

void AMover::BeginPlayHook()
{
	AActor::BeginPlayHook();
	BasePos = Location;
	BaseRot = Rotation;
}

void AMover::PostLoad()
{
	AActor::PostLoad();
	// A saved game keeps where the mover sat on its base; a map starts afresh.
	if (!GSaveGameSerialize)
	{
		SavedPos = SavedPosUnset;
		SavedRot = SavedRotUnset;
	}
	if (Brush && Brush->Polygons)
	{
		TArray<FPoly>& Polys = Brush->Polygons->List;
		for (INT i = 0; i < Polys.Num(); ++i) Polys(i).Link = i;
	}
}

const INT* AMover::GetStateIds(UBOOL bAlways)
{
	if (!bAlways && !StateIds[0] && !StateIds[1] && !StateIds[2] && !StateIds[3]) return nullptr;
	return StateIds;
}

FLOAT AMover::GetOpenness()
{
	if (Tag == FName(TEXT("MainVaultDoor")))
	{
		const FLOAT Turn = static_cast<FLOAT>(appWrapSub(Rotation.Yaw, BaseRot.Yaw)) * VaultTurnScale;
		if (Turn < -0.25f || Turn > 0.25f) return 0.f;
		return 1.f - 4.f * (Turn < 0.f ? -Turn : Turn);
	}
	if (OpennessMode == 0) return 1.f;
	if (KeyNum == 1) return PhysAlpha == 0.f ? 0.f : 1.f - PhysAlpha;
	if (KeyNum == 0 && PhysAlpha != 0.f) return PhysAlpha;
	return 1.f;
}

FVector AMover::GetBasePos()
{
	struct FParms { FVector ReturnValue; } Parms{FVector(0.f, 0.f, 0.f)};
	RaiseEvent(FName(TEXT("GetBasePos")), &Parms);
	return Parms.ReturnValue;
}

void AMover::eventKeyFrameReached() { RaiseEvent(FName(TEXT("KeyFrameReached"))); }

void AMover::PhysKeyframe(FLOAT DeltaTime)
{
	if (!Level) return;
	const FVector OldLocation = Location;
	FLOAT Delta = DeltaTime;
	while (HasFlag2(AF2_NoPhysicsRotation) && Delta > 0.f)
	{
		// Read each round: a script that starts the next key moves on to it.
		const INT K = KeyNum < NumKeys ? KeyNum : NumKeys - 1;
		FLOAT A = Delta * PhysRate + PhysAlpha;
		FLOAT Rest = 0.f;
		if (A > 1.f)
		{
			Rest = Delta * (A - 1.f) / (A - PhysAlpha);
			A = 1.f;
		}
		const FLOAT W = GlideType == 1 ? 3.f * A * A - 2.f * A * A * A : A;
		const FRotator& KeyRotation = KeyRot[K];
		const FRotator Target(
			appWrapAdd(OldRot.Pitch, appTruncToInt(W * static_cast<DOUBLE>(appWrapSub(appWrapAdd(KeyRotation.Pitch, BaseRot.Pitch), OldRot.Pitch)))),
			appWrapAdd(OldRot.Yaw, appTruncToInt(W * static_cast<DOUBLE>(appWrapSub(appWrapAdd(KeyRotation.Yaw, BaseRot.Yaw), OldRot.Yaw)))),
			appWrapAdd(OldRot.Roll, appTruncToInt(W * static_cast<DOUBLE>(appWrapSub(appWrapAdd(KeyRotation.Roll, BaseRot.Roll), OldRot.Roll)))));
		const FVector TargetPosition = OldPos + (KeyPos[K] + GetBasePos() - OldPos) * W;
		FCheckResult Hit = NewHit();
		// A refused move leaves the key move where it was until the next frame.
		if (!Level->MoveActor(this, TargetPosition - Location, Target, Hit, 0, 0, 0, 0)) break;
		PhysAlpha = A;
		if (A == 1.f)
		{
			ActorFlags2 &= ~AF2_NoPhysicsRotation;
			eventKeyFrameReached();
		}
		Delta = Rest;
	}
	if (DeltaTime > 0.f) Velocity = (Location - OldLocation) / DeltaTime;
}
