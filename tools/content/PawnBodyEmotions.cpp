// The body's faces are held poses of its head alone: the pawn plays an
// emotion from the head up, so every other bone keeps what the walk or the
// idle gives it whatever these sequences hold for it.
#include "PawnBodyEmotions.h"
#include "PawnBody.h"

#include "ai/Emotion/Emotion.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Mesh/SkeletalMesh.h"

namespace
{
	constexpr INT FaceFrames = 30;
	INT HeadBone = -1;

	// A nod about the body's side axis (positive down) and a turn about its up axis.
	FQuaternion HeadPose(INT Bone, FLOAT Nod, FLOAT Turn)
	{
		if (Bone != HeadBone) return FQuaternion(0, 0, 0, 1);
		return appPawnBodyTurn(FVector(0, 0, 1), Turn) * appPawnBodyTurn(FVector(0, 1, 0), Nod);
	}
	FQuaternion AlertKey(INT Bone, INT) { return HeadPose(Bone, -0.15f, 0.f); }
	FQuaternion AlertWideKey(INT Bone, INT Key) { return HeadPose(Bone, -0.12f, Key == 1 ? 0.2f : -0.2f); }
	FQuaternion StartledKey(INT Bone, INT) { return HeadPose(Bone, -0.4f, 0.f); }
	FQuaternion WinceKey(INT Bone, INT) { return HeadPose(Bone, 0.1f, 0.45f); }
	FQuaternion SlumpKey(INT Bone, INT) { return HeadPose(Bone, 0.7f, 0.f); }

	struct FFace
	{
		BYTE Emotion;
		const TCHAR* Name;
		FQuaternion (*Turn)(INT Bone, INT Key);
		FLOAT Weight;
		// Dying shows over everything, a start over a touch, a touch over the alert.
		INT Priority;
	};
	const FFace Faces[] = {
		{ EMO_Alerted, PAWN_BODY_FACE_ALERT, AlertKey, 2.f, 3 },
		{ EMO_Alerted, PAWN_BODY_FACE_ALERT_WIDE, AlertWideKey, 1.f, 3 },
		{ EMO_Startled, PAWN_BODY_FACE_STARTLED, StartledKey, 1.f, 6 },
		{ EMO_Touched, PAWN_BODY_FACE_WINCE, WinceKey, 1.f, 5 },
		{ EMO_Dead, PAWN_BODY_FACE_SLUMP, SlumpKey, 1.f, 9 },
	};
}

bool appGivePawnBodyEmotions(USkeletalMesh* Body, FString& Error)
{
	HeadBone = appPawnBodyBone(TEXT("B Head"));
	UMeshAnimation* Anim = Body ? Body->DefaultAnimation : nullptr;
	if (!Anim || HeadBone < 0)
	{
		Error = TEXT("the pawn's body has no animation set or no head to show its emotions with");
		return false;
	}
	FEmotionAnimTable& Table = Body->EmotionAnims;
	Table.Rows.Empty();
	Table.Rows.AddZeroed(EMOTION_COUNT);
	for (const FFace& Face : Faces)
	{
		appAddPawnBodySequence(Anim, Face.Name, FaceFrames, Face.Turn);
		Table.Rows(Face.Emotion).AddItem(FEmotionAnimEntry{ FName(Face.Name), Face.Weight, 0.f, Face.Priority });
	}
	return true;
}
