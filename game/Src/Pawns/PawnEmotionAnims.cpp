// The facial expression a character's emotion shows: two channels of their
// own above the body's layers, blended to the emotion's intensity.
#include "game/Pawns/EPawn.h"
#include "game/Pawns/PawnAnimChannels.h"

#include "engine/Anim/SkeletalMeshInstance.h"

#include <algorithm>

namespace
{
	INT EmotionChannel(INT Channel)
	{
		return Channel == 0 ? PAC_EmotionA : Channel == 1 ? PAC_EmotionB : -1;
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
	return Channels.PlayBlended(Ch, Anim, std::max(BlendTime, 0.f), 1, -1, std::clamp(Intensity, 0.f, 1.f), NAME_None, bKeep, 0, 1);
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
