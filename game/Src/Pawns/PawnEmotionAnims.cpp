// The facial expression a character's emotion shows: two channels of their
// own above the body's layers, blended to the emotion's intensity from the
// head up, so the face never stops the body's walk or idle.
#include "game/Pawns/EPawn.h"
#include "game/Pawns/PawnAnimChannels.h"

#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/SkeletalMesh.h"

#include <algorithm>

namespace
{
	INT EmotionChannel(INT Channel)
	{
		return Channel == 0 ? PAC_EmotionA : Channel == 1 ? PAC_EmotionB : -1;
	}

	// The head of a skeleton of the shared naming; none (the whole body) for another.
	FName FaceBone(USkeletalMeshInstance* Instance)
	{
		const USkeletalMesh* Mesh = Instance->GetSkeletalMesh();
		const INT Head = Mesh ? Mesh->BoneKindIndex[BONE_Head] : -1;
		return Head > 0 && Head < Mesh->Bones.Num() ? Mesh->Bones(Head).Name : FName(NAME_None);
	}
}

UBOOL AEPawn::PlayEmotionAnim(FName Anim, FLOAT Intensity, FLOAT BlendTime, INT Channel)
{
	const INT Ch = EmotionChannel(Channel);
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (Ch < 0 || !Instance || Anim == FName(NAME_None)) return 0;
	const FPawnAnimChannels Channels(Instance);
	// The expression shown already only moves to its new intensity; it does not start over.
	const UBOOL bKeep = Channels.Sequence(Ch) == Anim;
	return Channels.PlayBlended(Ch, Anim, std::max(BlendTime, 0.f), 1, -1, std::clamp(Intensity, 0.f, 1.f), FaceBone(Instance), bKeep, 0, 1);
}

void AEPawn::StopEmotionAnim(INT Channel)
{
	const INT Ch = EmotionChannel(Channel);
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (Ch < 0 || !Instance || !Instance->IsValidChannel(Ch)) return;
	const FPawnAnimChannels Channels(Instance);
	Channels.SetAlpha(Ch, 0.f);
	Channels.ClearBlend(Ch);
}
