/*
 * Lets pawn code read and drive the animation channels of a skeletal mesh instance without
 * checking for one: with no instance, reads give zero or no name and changes do nothing. The state
 * lies in the instance, which is why methods that change it can be const. Weight changes over time
 * go through Fade, on which PlayBlended and CrossFade are built, and both ways of starting an
 * animation end in Play.
 */
#include "game/Pawns/PawnAnimChannels.h"

#include "core/Math/MathFunctions.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"

FName FPawnAnimChannels::Sequence(INT Channel) const
{
	return Instance ? Instance->GetChannelSequence(Channel) : FName(NAME_None);
}

FLOAT FPawnAnimChannels::Alpha(INT Channel) const
{
	return Instance ? Instance->GetBlendAlpha(Channel) : 0.f;
}

FLOAT FPawnAnimChannels::FadeTarget(INT Channel) const
{
	return Instance ? Instance->GetAlphaTweenTarget(Channel) : 0.f;
}

FLOAT FPawnAnimChannels::FadeLeft(INT Channel) const
{
	return Instance ? Instance->GetAlphaTweenTime(Channel) : 0.f;
}

FLOAT FPawnAnimChannels::Frame(INT Channel) const
{
	return Instance ? Instance->GetChannelFrame(Channel) : 0.f;
}

UBOOL FPawnAnimChannels::IsAnimating(INT Channel) const
{
	return Instance && Instance->IsAnimating(Channel);
}

void FPawnAnimChannels::Fade(INT Channel, FLOAT Target, FLOAT Time, UBOOL bForce) const
{
	if (!Instance || !Instance->EnsureChannel(Channel)) return;
	// A fade of no time is the weight itself: the instance would otherwise wait a frame.
	if (Time <= 0.f)
	{
		// Without bForce a running fade is left to finish. When the weight is set, the tween flag
		// must go too, or the old fade would go on moving it.
		if (bForce || !(Instance->Channels(Channel).AnimFlags & ANIMF_AlphaTween))
		{
			Instance->SetBlendAlpha(Channel, Target);
			Instance->Channels(Channel).AnimFlags &= ~static_cast<DWORD>(ANIMF_AlphaTween);
			Instance->Channels(Channel).AlphaTarget = appClamp(Target, 0.f, 1.f);
		}
		return;
	}
	Instance->SetChannelTween(Channel, Target, Time, bForce);
}

void FPawnAnimChannels::SetAlpha(INT Channel, FLOAT Weight) const
{
	if (Instance && Instance->EnsureChannel(Channel)) Instance->SetBlendAlpha(Channel, Weight);
}

void FPawnAnimChannels::ClearBlend(INT Channel, FName StartBone) const
{
	if (Instance) Instance->SetBlendParams(Channel, 0.f, 0.f, 0.f, StartBone);
}

void FPawnAnimChannels::SetFrame(INT Channel, FLOAT Frame) const
{
	if (Instance) Instance->SetAnimFrame(Channel, Frame, 0);
}

void FPawnAnimChannels::Hold(INT Channel) const
{
	if (Instance) Instance->SetChannelFlag80(Channel, 1);
}

FLOAT FPawnAnimChannels::Length(FName Anim) const
{
	if (!Instance) return 0.f;
	FMeshAnimSeq* Seq = Instance->FindSequence(Anim);
	const FLOAT Rate = Instance->GetSequenceRate(Seq);
	// Frames over frames per second: 45 frames at 30 give 1.5 seconds. An unknown sequence or a
	// rate of zero gives 0.
	return Seq && Rate > 0.f ? Instance->GetSequenceFrames(Seq) / Rate : 0.f;
}

UBOOL FPawnAnimChannels::Play(INT Channel, FName Anim, FLOAT Rate, FLOAT Tween, UBOOL bLoop, UBOOL bKeep, UBOOL bRestart, UBOOL bNoTweenAdvance) const
{
	if (!Instance || Anim == FName(NAME_None)) return 0;
	return Instance->PlayAnim(Channel, Anim, Rate, Tween, bLoop, 0, bKeep, bRestart, bNoTweenAdvance);
}

UBOOL FPawnAnimChannels::PlayBlended(INT Channel, FName Anim, FLOAT Tween, UBOOL bLoop, INT SyncChannel, FLOAT Weight,
	FName StartBone, UBOOL bKeep, UBOOL bRestart, UBOOL bFade) const
{
	// The base channel is refused because it is the pose the layers are blended over.
	if (!Instance || Channel == PAC_Base || !Instance->EnsureChannel(Channel)) return 0;
	// Read before the start bone is set, so that a negative Weight can put back what the layer had
	// on entry.
	const FLOAT Kept = Instance->GetBlendAlpha(Channel);
	if (StartBone != FName(NAME_None)) Instance->SetStartBone(Channel, StartBone);
	if (Weight >= 0.f)
		Fade(Channel, Weight, bFade ? Tween : 0.f, 1);
	else
		Instance->SetBlendAlpha(Channel, Kept);
	// The layer moves at the sync channel's requested rate, so both cycles stay in step.
	FLOAT Rate = 1.f;
	// An AnimRate of 45 over a RateScale of 30 gives 1.5. An invalid sync channel, such as -1,
	// leaves the rate at 1, and the test above zero also guards the division.
	if (Instance->IsValidChannel(SyncChannel) && Instance->Channels(SyncChannel).RateScale > 0.f)
		Rate = Instance->Channels(SyncChannel).AnimRate / Instance->Channels(SyncChannel).RateScale;
	return Play(Channel, Anim, Rate, Tween, bLoop, bKeep, bRestart);
}

void FPawnAnimChannels::CrossFade(INT A, INT B, FLOAT Target, FLOAT Time, UBOOL bForce) const
{
	if (!Instance || !Instance->IsValidChannel(A) || !Instance->EnsureChannel(B)) return;
	// With bForce, two channels already on the same sequence are left alone, so repeated calls do
	// not restart the fade.
	if (bForce && Sequence(A) == Sequence(B)) return;
	// The base has no weight of its own to copy, so its partner starts at full weight.
	const FLOAT Weight = A == PAC_Base ? 1.f : Alpha(A);
	Instance->CopyChannel(A, B);
	// The partner starts from what the copied layer showed and only fades out.
	Instance->Channels(B).BlendAlpha = Weight;
	// The copy may bring along a fade that was running on A, which would otherwise compete with
	// the one started below.
	Instance->Channels(B).AnimFlags &= ~static_cast<DWORD>(ANIMF_AlphaTween);
	// The base is not faded; it shows through as its partner fades out.
	if (A != PAC_Base) Fade(A, Target, Time, 1);
	Fade(B, 0.f, Time, 1);
}

UBOOL FPawnAnimChannels::IsCrossFading() const
{
	return Alpha(PAC_BasePartner) > PAWN_CROSSFADE_EPSILON || Alpha(PAC_IdlePartner) > PAWN_CROSSFADE_EPSILON
		|| Alpha(PAC_RunPartner) > PAWN_CROSSFADE_EPSILON;
}
