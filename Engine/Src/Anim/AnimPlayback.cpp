// Starting a sequence on a channel of a skeletal mesh instance: looping and
// one-shot starts, poses, tweens in and keeping the play position.
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Anim/MeshAnimation.h"

#include "core/Math/MathFunctions.h"

#include <cmath>

namespace
{
	const DWORD StartCleared = ANIMF_Bit1 | ANIMF_HasNotifies | ANIMF_ManualFrame;

	void SetFlag(DWORD& Flags, DWORD Bit, UBOOL bOn)
	{
		if (bOn)
			Flags |= Bit;
		else
			Flags &= ~Bit;
	}

	// Where a start that keeps its position goes on once the tween ends.
	FLOAT KeptPosition(const FAnimChannel& Ch, FLOAT TweenTime, UBOOL bNoTweenAdvance, FLOAT Span)
	{
		// Positions are fractions of the sequence. With RateScale 1, a tween of 0.2 and AnimFrame
		// 0.9, X is 1.1, which wraps to 0.1 over a span of 1. A channel still at or below 0 counts
		// the tween's advance alone, here 0.2.
		FLOAT X = TweenTime * Ch.RateScale;
		if (Ch.AnimFrame > 0.f) X = bNoTweenAdvance ? Ch.AnimFrame : Ch.AnimFrame + TweenTime * Ch.RateScale;
		// A one-frame span would divide by zero: the position then stays at the start.
		return Span > 0.f ? std::fmod(X, Span) : 0.f;
	}

	// The tween rate of a start whose tween time is -1: it follows the rate the channel had.
	FLOAT InheritedTweenRate(const FAnimChannel& Ch, FLOAT Frames, const FAnimOwner* Owner)
	{
		// PrevRate must still be the old start's rate here, while AnimRate is already the new one;
		// PlayAnim therefore writes PrevRate last.
		if (Ch.PrevRate > 0.f) return Ch.PrevRate;
		// A one-shot refuses a negative rate but a loop stores it, and it then acts as a factor on
		// the owner's speed, with half the new rate as the floor.
		if (Ch.PrevRate < 0.f)
		{
			const FLOAT Speed = Owner ? Owner->Velocity.Size() : 0.f;
			const FLOAT A = 0.5f * Ch.AnimRate, B = -Ch.PrevRate * Speed;
			return A > B ? A : B;
		}
		// Covers one frame, 1/N, in 0.025 seconds: 20 frames give a rate of 2, and 2 * 0.025 is
		// 0.05.
		return 1.f / (Frames * 0.025f);
	}
}

UBOOL USkeletalMeshInstance::PlayAnim(INT Channel, FName Sequence, FLOAT Rate, FLOAT TweenTime, UBOOL bLoop,
	UBOOL bBackward, UBOOL bKeepPosition, UBOOL bForceRestart, UBOOL bNoTweenAdvance)
{
	if (Channel < 0 || !EnsureChannel(Channel)) return 0;
	FMeshAnimSeq* Seq = FindSequence(Sequence);
	if (!Seq || !Actor) return 0;
	// This also overrides a tween time of -1, so such an owner never gets the inherited tween
	// rate.
	if (AnimOwner && AnimOwner->bPawn && AnimOwner->bNoAnimTween) TweenTime = 0.f;
	UMeshAnimation* Set = FindAnimObject(Sequence);
	if (!Set) return 0;
	FAnimChannel& Ch = Channels(Channel);
	// ChannelKind still describes the sequence being replaced; the new one's kind is stored
	// further down.
	if (Ch.ChannelKind == 2)
	{
		// A layer that never hides the channels below cannot be replaced on the base channel.
		TweenTime = 0.f;
		if (Channel == 0) return 0;
	}

	// Root values of the previous start are dropped even when the same loop merely goes on below.
	Ch.RootLastLocation = FVector(0, 0, 0);
	Ch.RootLocationBlend = FVector(0, 0, 0);
	Ch.RootLastRotation = FRotator(0, 0, 0);
	Ch.RootRotationBlend = FRotator(0, 0, 0);
	Ch.AnimFlags &= ~static_cast<DWORD>(ANIMF_Frozen);
	Ch.StopFrame = ANIM_NoStopFrame;
	SetFlag(Ch.AnimFlags, ANIMF_MovesHeadChildren, Channel == 0 || Seq->Bytes[1] != 2);
	INT SetIndex = AnimSets.FindItemIndex(Set);
	// The index is kept in a byte with 255 for no set, so 254 is the highest index that can be
	// named.
	Ch.AnimSetIndex = SetIndex >= 0 && SetIndex < 255 ? static_cast<BYTE>(SetIndex) : 255;

	const FLOAT N = GetSequenceFrames(Seq);
	if (N <= 0.f) return 0;
	const FLOAT Inv = 1.f / N, SR = GetSequenceRate(Seq);
	const BYTE Kind = Seq->Bytes[0];
	const UBOOL bHasNotifies = GetNotifyCount(Seq) != 0;
	// Has to be worked out before ANIMF_Reversed is overwritten, or a change of direction would
	// never show.
	const UBOOL bDirChanged = ((Ch.AnimFlags & ANIMF_Reversed) != 0) != (bBackward != 0);

	if (!bLoop)
	{
		if (Rate < 0.f) return 0;
		// Rate 0 holds a pose: no notifies, no start hooks, and a tween time of -1 counts as none.
		// With 10 frames and a tween of 0.2 the position starts at -0.1 and the tween rate is 0.5,
		// which reaches 0 in 0.2 seconds.
		if (Rate == 0.f)
		{
			Ch.AnimFlags &= ~static_cast<DWORD>(StartCleared | ANIMF_Looping);
			Ch.AnimSequence = Sequence;
			Ch.AnimLast = Ch.AnimRate = Ch.PrevRate = 0.f;
			Ch.RateScale = SR * Inv;
			if (TweenTime > 0.f)
			{
				Ch.TweenRate = 1.f / (N * TweenTime);
				Ch.AnimFrame = -Inv;
			}
			else
			{
				Ch.TweenRate = 0.f;
				Ch.AnimFrame = 0.f;
			}
			Ch.ChannelKind = Kind;
			return 1;
		}
		Ch.AnimSequence = Sequence;
		Ch.RateScale = SR * Inv;
		Ch.AnimRate = Ch.RateScale * Rate;
		Ch.AnimLast = 1.f - Inv;
		Ch.AnimFlags &= ~static_cast<DWORD>(StartCleared | ANIMF_Looping | ANIMF_AddCarry);
		SetFlag(Ch.AnimFlags, ANIMF_HasNotifies, bHasNotifies);
		SetFlag(Ch.AnimFlags, ANIMF_Reversed, bBackward);
		Ch.ChannelKind = Kind;
		// Only a one-frame sequence gets here: N is 1, so AnimFrame starts at -1 and the whole
		// unit is covered in TweenTime, or in 0.1 seconds without one. A kept position is not
		// considered.
		if (Ch.AnimLast == 0.f)
		{
			Ch.AnimFlags &= ~static_cast<DWORD>(ANIMF_HasNotifies);
			Ch.AnimRate = 0.f;
			Ch.AnimFrame = -Inv;
			Ch.TweenRate = TweenTime > 0.f ? 1.f / TweenTime : 10.f;
			Ch.TweenTarget = 0.f;
		}
		else if (TweenTime > 0.f)
		{
			Ch.TweenRate = 1.f / (N * TweenTime);
			// Read the old AnimFrame for the target before the next line replaces it.
			Ch.TweenTarget = bKeepPosition ? KeptPosition(Ch, TweenTime, bNoTweenAdvance, Ch.AnimLast) : 0.f;
			// Turning round mirrors about the last key: with 10 frames AnimLast is 0.9, and
			// position 0.3 becomes 0.6.
			Ch.AnimFrame = bDirChanged && bKeepPosition ? Ch.AnimLast - Ch.AnimFrame : -Inv;
		}
		else
		{
			Ch.TweenTarget = 0.f;
			if (TweenTime == -1.f)
				Ch.TweenRate = InheritedTweenRate(Ch, N, AnimOwner);
			else
				Ch.TweenRate = 0.f;
			// When the position is kept and the direction is the same, neither branch runs and
			// AnimFrame stays as it is.
			if (!bKeepPosition)
				Ch.AnimFrame = TweenTime == -1.f ? -Inv : 0.001f;
			else if (bDirChanged)
				Ch.AnimFrame = Ch.AnimLast - Ch.AnimFrame;
		}
		Ch.PrevRate = Ch.AnimRate;
		RunStartHooks(*Seq, Sequence);
		return 1;
	}

	Ch.AnimFlags &= ~static_cast<DWORD>(ANIMF_AddCarry);
	SetFlag(Ch.AnimFlags, ANIMF_Reversed, bBackward);
	// The same loop already running in the same direction only takes the new rate; its position
	// and any tween under way are left alone.
	if (Ch.AnimSequence == Sequence && (Ch.AnimFlags & ANIMF_Looping) && IsAnimating(Channel) && !bDirChanged && !bForceRestart)
	{
		Ch.AnimFlags &= ~static_cast<DWORD>(ANIMF_Bit1 | ANIMF_ManualFrame);
		Ch.RateScale = SR / N;
		Ch.AnimRate = Ch.RateScale * Rate;
		Ch.PrevRate = Ch.AnimRate;
		Ch.ChannelKind = Kind;
		RunStartHooks(*Seq, Sequence);
		return 1;
	}
	Ch.AnimSequence = Sequence;
	Ch.RateScale = SR * Inv;
	Ch.AnimRate = Ch.RateScale * Rate;
	Ch.AnimLast = 1.f - Inv;
	Ch.AnimFlags &= ~StartCleared;
	Ch.AnimFlags |= ANIMF_Looping;
	SetFlag(Ch.AnimFlags, ANIMF_HasNotifies, bHasNotifies);
	Ch.TweenTarget = 0.f;
	Ch.ChannelKind = Kind;
	if (TweenTime > 0.f)
	{
		Ch.TweenRate = 1.f / (N * TweenTime);
		// A loop wraps over its full length, where a one-shot wraps at its last key.
		if (bKeepPosition) Ch.TweenTarget = KeptPosition(Ch, TweenTime, bNoTweenAdvance, 1.f);
		Ch.AnimFrame = bDirChanged && bKeepPosition ? Ch.AnimLast - Ch.AnimFrame : -Inv;
	}
	else if (TweenTime == -1.f)
	{
		if (!bKeepPosition) Ch.AnimFrame = -Inv;
		Ch.TweenRate = InheritedTweenRate(Ch, N, AnimOwner);
	}
	else
	{
		Ch.TweenRate = 0.f;
		// A negative position means the channel was still tweening in, so there is no place in the
		// sequence to keep.
		if (!bKeepPosition || Ch.AnimFrame < 0.f)
			Ch.AnimFrame = 0.0001f;
		else if (bDirChanged)
			// A loop mirrors about its full length, not about its last key.
			Ch.AnimFrame = 1.f - Ch.AnimFrame;
	}
	Ch.PrevRate = Ch.AnimRate;
	RunStartHooks(*Seq, Sequence);
	return 1;
}

void USkeletalMeshInstance::RunStartHooks(const FMeshAnimSeq& Seq, FName Sequence)
{
	// The owner may start other sequences from here: no channel is touched after.
	const FMeshActorLink& Link = appGetMeshActorLink();
	if (!Actor) return;
	// Start events take precedence: a sequence that has them plays no start sounds, even if no
	// event hook is set.
	if (Seq.StartEvents.Num() > 0)
	{
		if (Link.SequenceEvents) Link.SequenceEvents(Actor, Seq.StartEvents);
	}
	else if (Seq.StartSounds.Num() > 0 && Link.SequenceSounds)
		Link.SequenceSounds(Actor, Seq.StartSounds, Sequence);
}

// Returns the index of the first notify after the old position and up to the new one, or -1 for
// none or a failure. Moving from 0.2 to 0.6 past notifies at 0.3 and 0.5 gives the one at 0.3;
// moving backwards gives -1. The notify is not fired here, and the play and tween rates stay as
// they were.
INT USkeletalMeshInstance::SetAnimPosition(FName Sequence, FLOAT NewFrame, INT Channel, UBOOL bLoop)
{
	if (!EnsureChannel(Channel) || !IsValidChannel(Channel)) return -1;
	UMeshAnimation* Set = FindAnimObject(Sequence);
	if (!Set) return -1;
	FAnimChannel& Ch = Channels(Channel);
	const FLOAT OldFrame = Ch.AnimFrame;
	const INT SetIndex = AnimSets.FindItemIndex(Set);
	Ch.AnimSetIndex = SetIndex >= 0 && SetIndex < 255 ? static_cast<BYTE>(SetIndex) : 255;
	Ch.AnimFrame = NewFrame;
	Ch.AnimSequence = Sequence;
	SetFlag(Ch.AnimFlags, ANIMF_Looping, bLoop);
	FMeshAnimSeq* Seq = FindSequence(Sequence);
	if (!Seq) return -1;
	const FLOAT N = GetSequenceFrames(Seq);
	// A sequence without frames has no last key to name; the position then ends at its start.
	Ch.AnimLast = N > 0.f ? 1.f - 1.f / N : 0.f;
	INT Nearest = -1;
	FLOAT NearestTime = 0.f;
	for (INT i = 0; i < GetNotifyCount(Seq); ++i)
	{
		const FLOAT T = GetNotifyTime(Seq, i);
		if (OldFrame < T && T <= NewFrame && (Nearest < 0 || T - OldFrame < NearestTime - OldFrame))
		{
			Nearest = i;
			NearestTime = T;
		}
	}
	return Nearest;
}

FLOAT ComputeFadeWeight(UBOOL bFading, UBOOL bFromFull, FLOAT Fraction, FLOAT WeightBase, FLOAT WeightScale)
{
	// With Fraction 0.25 and WeightScale 0.8, fading in gives 0.2, fading from full gives 0.6, and
	// fading from a base of 0.5 gives 0.2.
	const FLOAT C = Fraction < 0.f ? 0.f : (Fraction >= 1.f ? 1.f : Fraction);
	if (!bFading) return C * WeightScale;
	return (bFromFull ? 1.f - C : WeightBase - C) * WeightScale;
}

void USkeletalMeshInstance::TickSolverWeight(FLOAT DeltaTime)
{
	// The targets outlast the fade until the weight drops below 0.001, so raising
	// SolverWeightTarget again before then still finds them.
	if (SolverWeight != SolverWeightTarget) SolverWeight = appStepToward(SolverWeight, SolverWeightTarget, 5.f, DeltaTime);
	// Once faded out, the solver's targets are let go.
	if (SolverWeightTarget == 0.f && SolverTargetCount > 0 && SolverWeight < 0.001f) SolverTargetCount = 0;
}
