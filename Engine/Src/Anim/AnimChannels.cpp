// The channel list of a skeletal mesh instance: growth, blend setup, position
// and rate setters, flag switches and the channel queries.
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Anim/MeshAnimation.h"


// Fills every gap below Channel too: asking for 3 on an empty list creates channels 0 to 3. Growth
// can move the records, so take references to them only after this call.
UBOOL USkeletalMeshInstance::EnsureChannel(INT Channel)
{
	if (Channel < 0 || Channel > ANIM_MaxChannel) return 0;
	// A new channel is all zero bytes until a sequence is played on it.
	while (Channels.Num() <= Channel) Channels.AddZeroed();
	return 1;
}

void USkeletalMeshInstance::CopyChannel(INT From, INT To)
{
	if (!IsValidChannel(From) || !EnsureChannel(To)) return;
	Channels(To) = Channels(From);
	// Channel 0 fires its notifies whatever its alpha, which may still be zero. On another channel
	// a zero alpha would make NotifiesAllowed refuse them.
	if (From == 0) Channels(To).BlendAlpha = 1.f;
}

// Channel 0 is the base and takes no blend setup. Alpha is stored as given, and B and C are capped
// at 1 but have no lower limit.
UBOOL USkeletalMeshInstance::SetBlendParams(INT Channel, FLOAT Alpha, FLOAT B, FLOAT C, FName Bone)
{
	if (Channel == 0 || !EnsureChannel(Channel)) return 0;
	FAnimChannel& Ch = Channels(Channel);
	Ch.BlendAlpha = Alpha;
	Ch.BlendInLength = B < 1.f ? B : 1.f;
	Ch.BlendParamC = C < 1.f ? C : 1.f;
	// A fade still running would pull BlendAlpha away from the new value on the next advance.
	Ch.AnimFlags &= ~static_cast<DWORD>(ANIMF_AlphaTween);
	return SetStartBone(Channel, Bone);
}

// Returns 1 even when the bone is not found; the channel then starts at bone 0.
UBOOL USkeletalMeshInstance::SetStartBone(INT Channel, FName Bone)
{
	if (Channel == 0 || !EnsureChannel(Channel)) return 0;
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	const INT Index = SkelMesh ? SkelMesh->FindBone(Bone) : -1;
	// The record holds the bone in a byte: a bone it cannot name starts at the root.
	Channels(Channel).StartBone = Index > 0 && Index < 256 ? static_cast<BYTE>(Index) : 0;
	return 1;
}

// A running alpha tween is not cancelled and goes on from the new value.
void USkeletalMeshInstance::SetBlendAlpha(INT Channel, FLOAT Alpha)
{
	if (!IsValidChannel(Channel)) return;
	Channels(Channel).BlendAlpha = Alpha < 0.f ? 0.f : (Alpha > 1.f ? 1.f : Alpha);
}

FLOAT USkeletalMeshInstance::GetBlendAlpha(INT Channel)
{
	return IsValidChannel(Channel) ? Channels(Channel).BlendAlpha : 0.f;
}

// Moves by a fixed amount per call: from 0.2 towards 1 with Step 0.3 it gives 0.5, 0.8, then 1.
// Step must not be negative, or Alpha moves away from Target.
void USkeletalMeshInstance::StepBlendAlpha(INT Channel, FLOAT Target, FLOAT Step)
{
	if (!IsValidChannel(Channel)) return;
	FLOAT& Alpha = Channels(Channel).BlendAlpha;
	const FLOAT Gap = Alpha - Target;
	// Landing on Target when it is within one step keeps Alpha from swinging around it.
	if ((Gap < 0.f ? -Gap : Gap) <= Step)
		Alpha = Target;
	else
		Alpha += Gap < 0.f ? Step : -Step;
}

// Only arms the fade; AdvanceChannel moves the alpha. Without bForce a fade under way wins and the
// request is dropped. A Time of 0 reaches Target on the next advance with a positive delta.
void USkeletalMeshInstance::SetChannelTween(INT Channel, FLOAT Target, FLOAT Time, UBOOL bForce)
{
	if (!IsValidChannel(Channel)) return;
	FAnimChannel& Ch = Channels(Channel);
	if (!bForce && (Ch.AnimFlags & ANIMF_AlphaTween)) return;
	Ch.AlphaTarget = Target;
	Ch.AlphaTweenTime = Time;
	Ch.AnimFlags |= ANIMF_AlphaTween;
}

// Still gives the last target after the fade has ended, unlike GetAlphaTweenTime, which then
// returns 0.
FLOAT USkeletalMeshInstance::GetAlphaTweenTarget(INT Channel)
{
	return IsValidChannel(Channel) ? Channels(Channel).AlphaTarget : 0.f;
}

FLOAT USkeletalMeshInstance::GetAlphaTweenTime(INT Channel)
{
	if (!IsValidChannel(Channel) || !(Channels(Channel).AnimFlags & ANIMF_AlphaTween)) return 0.f;
	return Channels(Channel).AlphaTweenTime;
}

// Call this before SetAnimRate, which multiplies by the RateScale set here. AnimFrame and AnimRate
// stay as they were.
void USkeletalMeshInstance::SetChannelSequence(INT Channel, FName Sequence)
{
	if (!IsValidChannel(Channel)) return;
	FAnimChannel& Ch = Channels(Channel);
	Ch.AnimSequence = Sequence;
	FMeshAnimSeq* Seq = FindSequence(Sequence);
	const FLOAT Frames = GetSequenceFrames(Seq);
	// Positions run from 0 to 1, so the scale is sequence lengths per second: 30 frames a second
	// over 60 frames gives 0.5. An unknown or empty sequence gets 0, and SetAnimRate then yields
	// no motion.
	Ch.RateScale = Seq && Frames > 0.f ? GetSequenceRate(Seq) / Frames : 0.f;
	Ch.ChannelKind = Seq ? Seq->Bytes[0] : 0;
}

// Rate 2 with a RateScale of 0.5 stores 1, a full pass each second. AdvanceChannel takes a
// negative result as a factor on the owner's speed.
void USkeletalMeshInstance::SetAnimRate(INT Channel, FLOAT Rate)
{
	if (IsValidChannel(Channel)) Channels(Channel).AnimRate = Rate * Channels(Channel).RateScale;
}

void USkeletalMeshInstance::SetAnimFrame(INT Channel, FLOAT Frame, UBOOL bManual)
{
	if (!IsValidChannel(Channel)) return;
	FAnimChannel& Ch = Channels(Channel);
	// A tween-in under way goes on and ends at the new position.
	if (Ch.AnimFrame < 0.f && Frame >= 0.f)
		Ch.TweenTarget = Frame;
	else
		Ch.AnimFrame = Frame;
	// With the flag set, AdvanceChannel no longer adds the rate to a position of 0 or more, but
	// still handles the stop frame, notifies and the end while the channel animates.
	if (bManual)
		Ch.AnimFlags |= ANIMF_ManualFrame;
	else
		Ch.AnimFlags &= ~static_cast<DWORD>(ANIMF_ManualFrame);
}

// Writes the position even during a tween in. The sign of AnimFrame tells tweening from playing,
// so a value of 0 or more ends the tween at once.
void USkeletalMeshInstance::SetAnimFrameValue(INT Channel, FLOAT Frame)
{
	if (IsValidChannel(Channel)) Channels(Channel).AnimFrame = Frame;
}

void USkeletalMeshInstance::SetChannelFlag(INT Channel, DWORD Flag, UBOOL bOn)
{
	if (!IsValidChannel(Channel)) return;
	if (bOn)
		Channels(Channel).AnimFlags |= Flag;
	else
		Channels(Channel).AnimFlags &= ~Flag;
}

void USkeletalMeshInstance::SetChannelReverse(INT Channel, UBOOL bOn)
{
	SetChannelFlag(Channel, ANIMF_Reversed, bOn);
}

// A frozen channel still finishes its tween in, because AdvanceChannel handles that before it
// looks at this flag.
void USkeletalMeshInstance::SetChannelFlag80(INT Channel, UBOOL bOn)
{
	SetChannelFlag(Channel, ANIMF_Frozen, bOn);
}

void USkeletalMeshInstance::SetChannelFlag100(INT Channel, UBOOL bOn)
{
	SetChannelFlag(Channel, ANIMF_MovesHeadChildren, bOn);
}

// The next step of AdvanceChannel adds CarryTime to its own: 0.03 with 0.01 carried plays 0.04.
// Without the flag that step discards the carried time.
void USkeletalMeshInstance::SetChannelAddCarry(INT Channel)
{
	SetChannelFlag(Channel, ANIMF_AddCarry, 1);
}

FLOAT USkeletalMeshInstance::GetTweenTargetFrame(INT Channel)
{
	return IsValidChannel(Channel) ? Channels(Channel).TweenTarget : 0.f;
}

void USkeletalMeshInstance::SetTweenTargetFrame(INT Channel, FLOAT Frame)
{
	if (IsValidChannel(Channel)) Channels(Channel).TweenTarget = Frame;
}

FLOAT USkeletalMeshInstance::GetLastFrame(INT Channel)
{
	return IsValidChannel(Channel) ? Channels(Channel).AnimLast : 0.f;
}

void USkeletalMeshInstance::SetPoseOverride(INT Mode, INT Flag)
{
	// Compared before the old mode is overwritten. A new Flag alone is stored without forcing a
	// rebuild.
	const UBOOL bChanged = Mode != PoseOverrideMode;
	PoseOverrideMode = Mode;
	PoseOverrideFlag = Flag;
	// The pose built this frame was made under the old mode: the next draw builds it again.
	if (bChanged) LastFrameStamp = -1;
}

// An index past the list or an empty entry falls back to the mesh's default set; the result is
// null without a mesh.
UMeshAnimation* USkeletalMeshInstance::GetChannelAnimSet(INT Channel)
{
	if (IsValidChannel(Channel) && Channels(Channel).AnimSetIndex < AnimSets.Num() && AnimSets(Channels(Channel).AnimSetIndex))
		return AnimSets(Channels(Channel).AnimSetIndex);
	return GetSkeletalMesh() ? GetSkeletalMesh()->DefaultAnimation : nullptr;
}

// Reaching Frame sets ANIMF_Frozen. To play on, clear that flag and also move the stop frame,
// since a step starting exactly on it freezes again.
void USkeletalMeshInstance::SetStopFrame(INT Channel, FLOAT Frame)
{
	if (IsValidChannel(Channel)) Channels(Channel).StopFrame = Frame;
}

// Estimates one tick ahead from the last delta: 0.5 at rate 1 and delta 0.02 gives 0.52. The
// result is neither wrapped nor limited to AnimLast.
FLOAT USkeletalMeshInstance::PredictFrame(INT Channel, FLOAT Frame)
{
	if (!IsValidChannel(Channel)) return Frame;
	const FAnimChannel& Ch = Channels(Channel);
	if (Ch.AnimFlags & (ANIMF_ManualFrame | ANIMF_Frozen)) return Frame;
	return Frame + LastDelta * Ch.AnimRate;
}

UBOOL USkeletalMeshInstance::IsPastFrame(INT Channel, FLOAT Frame)
{
	if (!IsValidChannel(Channel)) return 0;
	const FAnimChannel& Ch = Channels(Channel);
	// A negative Frame asks for the end. One-shots halt at AnimLast, so with AnimLast 0.95 a
	// request for 1 must test 0.95 to come true.
	if (Frame < 0.f || Frame > Ch.AnimLast) Frame = Ch.AnimLast;
	return Ch.AnimFrame >= Frame;
}

FLOAT USkeletalMeshInstance::GetChannelFrameCount(INT Channel)
{
	// Callers pass valid channels; a stray index still answers "no sequence".
	if (!IsValidChannel(Channel)) return 0.f;
	return GetSequenceFrames(FindSequence(Channels(Channel).AnimSequence));
}

FLOAT USkeletalMeshInstance::GetChannelSeqRate(INT Channel)
{
	if (!IsValidChannel(Channel)) return -1.f;
	FMeshAnimSeq* Seq = FindSequence(Channels(Channel).AnimSequence);
	return Seq ? GetSequenceRate(Seq) : -1.f;
}

// The flag is inverted, so enabling clears it. It mutes both the timed notifies and the end event.
UBOOL USkeletalMeshInstance::EnableChannelNotify(INT Channel, UBOOL bEnable)
{
	if (!EnsureChannel(Channel)) return 0;
	if (bEnable)
		Channels(Channel).AnimFlags &= ~static_cast<DWORD>(ANIMF_NoEndNotify);
	else
		Channels(Channel).AnimFlags |= ANIMF_NoEndNotify;
	return 1;
}

UBOOL USkeletalMeshInstance::IsAnimating(INT Channel)
{
	if (!IsValidChannel(Channel)) return 0;
	const FAnimChannel& Ch = Channels(Channel);
	if (Ch.AnimSequence == FName(NAME_None)) return 0;
	// Below 0 the channel is tweening in and only TweenRate counts. A frozen channel with a rate
	// still counts as animating.
	return Ch.AnimFrame < 0.f ? Ch.TweenRate != 0.f : Ch.AnimRate != 0.f;
}

UBOOL USkeletalMeshInstance::StopAllChannels()
{
	for (INT i = 0; i < Channels.Num(); ++i)
	{
		// Both rates must go, or IsAnimating would still report a channel on one side of position
		// 0.
		Channels(i).AnimRate = 0.f;
		Channels(i).TweenRate = 0.f;
		Channels(i).BlendAlpha = 0.f;
	}
	return 1;
}

UBOOL USkeletalMeshInstance::IsTweening(INT Channel)
{
	return IsValidChannel(Channel) && Channels(Channel).AnimFrame < 0.f && IsAnimating(Channel);
}

UBOOL USkeletalMeshInstance::IsLooping(INT Channel)
{
	return IsValidChannel(Channel) && (Channels(Channel).AnimFlags & ANIMF_Looping) != 0;
}

UBOOL USkeletalMeshInstance::IsReversed(INT Channel)
{
	return IsValidChannel(Channel) && (Channels(Channel).AnimFlags & ANIMF_Reversed) != 0;
}

UBOOL USkeletalMeshInstance::IsAnimAtEnd(INT Channel)
{
	return IsPastFrame(Channel, -1.f);
}

// The lap under way plays on to AnimLast and then ends like a one-shot.
UBOOL USkeletalMeshInstance::StopLooping(INT Channel)
{
	if (!IsValidChannel(Channel)) return 0;
	Channels(Channel).AnimFlags &= ~static_cast<DWORD>(ANIMF_Looping | ANIMF_Bit1);
	return 1;
}

FName USkeletalMeshInstance::GetChannelSequence(INT Channel)
{
	return IsValidChannel(Channel) ? Channels(Channel).AnimSequence : FName(NAME_None);
}

FLOAT USkeletalMeshInstance::GetChannelRate(INT Channel)
{
	return IsValidChannel(Channel) ? Channels(Channel).AnimRate : 0.f;
}

FLOAT USkeletalMeshInstance::GetChannelFrame(INT Channel)
{
	return IsValidChannel(Channel) ? Channels(Channel).AnimFrame : 0.f;
}

FLOAT USkeletalMeshInstance::GetChannelLastFrame(INT Channel)
{
	return IsValidChannel(Channel) ? Channels(Channel).AnimLast : 0.f;
}

FLOAT USkeletalMeshInstance::GetSequenceFrames(FMeshAnimSeq* Seq)
{
	return Seq ? static_cast<FLOAT>(Seq->NumFrames()) : 0.f;
}

FLOAT USkeletalMeshInstance::GetSequenceRate(FMeshAnimSeq* Seq)
{
	return Seq ? Seq->SeqRate : 0.f;
}

INT USkeletalMeshInstance::GetNotifyCount(FMeshAnimSeq* Seq)
{
	return Seq ? Seq->Notifys.Num() : 0;
}

// A bad index gives 0, which is also a valid time, so callers limit Index by GetNotifyCount.
// Reversal is not applied here but in GetNotifyTimeForChannel.
FLOAT USkeletalMeshInstance::GetNotifyTime(FMeshAnimSeq* Seq, INT Index)
{
	if (!Seq || Index < 0 || Index >= Seq->Notifys.Num()) return 0.f;
	return Seq->Notifys(Index).NotifyTime;
}
