// The per-tick advance of a skeletal mesh instance's channels: alpha tweens,
// tweens in, playback at fixed or speed-driven rates, stop frames, looping,
// the notifies the play position passes and the end-of-animation event.
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Anim/MeshAnimation.h"

#include "core/Math/MathFunctions.h"
#include "core/Base/SafeArith.h"

namespace
{
	// At most this many steps per channel and tick, so a long tick over a
	// short loop cannot spin.
	const INT MaxPasses = 4;
	// Speed-driven channels never play slower than this.
	const FLOAT MinSpeedRate = 0.3f;
	// The mesh never lags its pawn by more than a step, and a pawn nobody
	// controls lets it catch up at this rate.
	const FLOAT MaxStepDamping = 30.f;
	const FLOAT NoControllerStepFadeRate = 100.f;

	// The share of Time that lies beyond Mark on the way From -> To; a step
	// that did not move finishes now.
	FLOAT TimeBeyond(FLOAT Mark, FLOAT From, FLOAT To, FLOAT Time)
	{
		const FLOAT Span = To - From;
		return Span != 0.f ? (To - Mark) * Time / Span : 0.f;
	}


	FLOAT Clamp01(FLOAT V) { return V < 0.f ? 0.f : (V > 1.f ? 1.f : V); }

	void ApplyStopFrame(FAnimChannel& Ch, FLOAT Prev)
	{
		if (Ch.StopFrame != ANIM_NoStopFrame && Ch.AnimFrame >= Ch.StopFrame && Ch.StopFrame >= Prev)
		{
			Ch.AnimFrame = Ch.StopFrame;
			Ch.AnimFlags |= ANIMF_Frozen;
		}
	}
}

INT USkeletalMeshInstance::UpdateAnimation(FLOAT DeltaTime)
{
	SetStatus(1);
	LastDelta = DeltaTime;
	if (AnimOwner && AnimOwner->bCharacter) CharacterPreStep(DeltaTime);
	if (AnimOwner && AnimOwner->bPawn) UpdateLook();
	TickBoneBlends(DeltaTime);
	if (!(GetStatus() & 2))
		// A notify may add channels: the count is read again on every step.
		for (INT c = 0; c < Channels.Num(); ++c) AdvanceChannel(c, DeltaTime);
	PostAdvanceStep(DeltaTime);
	UpdateBounds();
	AdvanceCharacter(DeltaTime);
	if (GetStatus() & 2)
	{
		// The actor got a new instance while this one fired its events.
		delete this;
		return 1;
	}
	SetStatus(0);
	return 1;
}

void USkeletalMeshInstance::AdvanceCharacter(FLOAT DeltaTime)
{
	FAnimOwner* O = AnimOwner;
	if (!O || !O->bCharacter || O->bRagdollFrozen) return;
	if (O->CharacterFlags & 0x2)
	{
		TickLimbIk(DeltaTime);
		AdvanceBlendRecords(DeltaTime);
		CheckHandIKRelease(DeltaTime);
	}
	else
	{
		// Without blend records the pelvis settles back to neutral, and the
		// mesh, left behind by a step, follows its pawn back.
		UpdatePelvisOffset(DeltaTime);
		const FLOAT Rate = O->Events ? O->Events->StepDampingFadeRate() : NoControllerStepFadeRate;
		StepDampingOffset = appStepToward(appClamp(StepDampingOffset, -MaxStepDamping, MaxStepDamping), 0.f, Rate, DeltaTime);
	}
	if ((O->CharacterFlags & 0x1) && O->Events) O->Events->TickTimedBlend(DeltaTime);
}

void USkeletalMeshInstance::AdvanceBlendRecords(FLOAT DeltaTime)
{
	for (INT i = 0; i < BlendRecords.Num(); ++i)
	{
		ActivateBlendRecord(i, DeltaTime);
		// The activation may change the list.
		if (i >= BlendRecords.Num()) break;
		FBlendRecord& R = BlendRecords(i);
		for (FBlendTween& T : R.Tweens) appStepLinearFade(T.Current, T.Start, T.Target, T.Duration, T.Elapsed, DeltaTime);
		if (R.Tweens[0].Current >= 0.0001f)
			R.Flags |= BLENDREC_Active;
		else
		{
			R.Word17 &= ~static_cast<DWORD>(BLENDREC_Word17Bit40);
			R.Flags &= ~static_cast<BYTE>(BLENDREC_Active);
		}
	}
	UpdatePelvisOffset(DeltaTime);
	FinishBlendRecord(DeltaTime);
}

void USkeletalMeshInstance::TickBoneBlends(FLOAT DeltaTime)
{
	for (INT i = 0; i < TweenRecords.Num(); ++i)
	{
		FBoneBlend& B = TweenRecords(i);
		appStepLinearFade(B.BlendT, B.BlendTStart, B.BlendTTarget, B.BlendDuration, B.BlendElapsed, DeltaTime);
		// Angles move by whole units, the share of the turn cut toward zero.
		const auto Turned = [&B](INT Start, INT Target) {
			return appWrapAdd(Start, appTruncToInt(B.BlendT * static_cast<DOUBLE>(appWrapSub(Target, Start))));
		};
		B.RotCurrent = FRotator(Turned(B.RotStart.Pitch, B.RotTarget.Pitch), Turned(B.RotStart.Yaw, B.RotTarget.Yaw),
			Turned(B.RotStart.Roll, B.RotTarget.Roll));
		B.OffsetCurrent = B.OffsetStart + (B.OffsetTarget - B.OffsetStart) * B.BlendT;
	}
}

UBOOL USkeletalMeshInstance::SetBoneBlend(FName Key, const FRotator& RotTarget, const FVector& OffsetTarget, FLOAT Duration,
	FLOAT TTarget, UBOOL bRestart)
{
	FBoneBlend* B = nullptr;
	for (INT i = 0; i < TweenRecords.Num() && !B; ++i)
		if (TweenRecords(i).BlendKey == Key) B = &TweenRecords(i);
	const UBOOL bNew = B == nullptr;
	if (bNew)
	{
		if (TweenRecords.Num() >= BONEBLEND_MaxBlends) return 0;
		B = &TweenRecords(TweenRecords.Add());
		*B = FBoneBlend();
		B->BlendKey = Key;
	}
	B->BlendDuration = Duration;
	B->RotTarget = RotTarget;
	B->OffsetTarget = OffsetTarget;
	if (bNew || bRestart)
	{
		B->BlendTTarget = TTarget;
		B->BlendTStart = B->BlendT = B->BlendElapsed = 0.f;
		B->RotStart = B->RotCurrent = FRotator(0, 0, 0);
		B->OffsetStart = B->OffsetCurrent = FVector(0, 0, 0);
		return 1;
	}
	// Going on: the blend runs afresh from where the bone is now.
	B->BlendTStart = 0.f;
	B->BlendTTarget = 1.f;
	B->RotStart = B->RotCurrent;
	B->OffsetStart = B->OffsetCurrent;
	return 0;
}

void USkeletalMeshInstance::ApplyBoneBlend(FName Key, FCoords& Coords)
{
	for (INT i = 0; i < TweenRecords.Num(); ++i)
	{
		const FBoneBlend& B = TweenRecords(i);
		if (B.BlendKey != Key) continue;
		const FCoords Turn = appRotatorFrame(B.RotCurrent, FVector(0, 0, 0));
		const FCoords Axes = appComposeWithParent(FCoords(FVector(0, 0, 0), Coords.XAxis, Coords.YAxis, Coords.ZAxis), Turn);
		Coords = FCoords(Coords.Origin + B.OffsetCurrent, Axes.XAxis, Axes.YAxis, Axes.ZAxis);
		return;
	}
}

UBOOL USkeletalMeshInstance::NotifiesAllowed(INT Channel)
{
	const FAnimChannel& Ch = Channels(Channel);
	if (!(Ch.AnimFlags & ANIMF_HasNotifies) || (Ch.AnimFlags & ANIMF_NoEndNotify)) return 0;
	if (!Actor || (AnimOwner && !AnimOwner->bHasMesh)) return 0;
	return Channel == 0 || Ch.BlendAlpha > 0.00001f;
}

FLOAT USkeletalMeshInstance::GetNotifyTimeForChannel(const FAnimChannel& Ch, FMeshAnimSeq* Seq, INT Index)
{
	const FLOAT T = GetNotifyTime(Seq, Index);
	return (Ch.AnimFlags & ANIMF_Reversed) ? Ch.AnimLast - T : T;
}

void USkeletalMeshInstance::FireNotify(INT Channel, UAnimNotify* Notify)
{
	if (!Notify) return;
	const UBOOL bReversed = (Channels(Channel).AnimFlags & ANIMF_Reversed) != 0;
	if (((Notify->NotifyFlags & 0x1) && bReversed) || ((Notify->NotifyFlags & 0x2) && !bReversed)) return;
	NotifyChannel = Channel;
	NotifySequence = Channels(Channel).AnimSequence;
	Notify->Notify(this, Actor);
}

void USkeletalMeshInstance::SendAnimEnd(INT Channel)
{
	EndedChannel = Channel;
	if (!(Channels(Channel).AnimFlags & ANIMF_NoEndNotify) && AnimOwner && AnimOwner->Events)
		AnimOwner->Events->NotifyAnimEnd(Channel);
}

void USkeletalMeshInstance::AdvanceChannel(INT c, FLOAT Delta)
{
	FLOAT Remaining = Delta;
	{
		FAnimChannel& Ch = Channels(c);
		if (Delta > 0.f && (Ch.AnimFlags & ANIMF_AlphaTween))
		{
			// A tween with no time left reaches its target at once.
			const FLOAT Share = Ch.AlphaTweenTime > 0.f ? Clamp01(Delta / Ch.AlphaTweenTime) : 1.f;
			Ch.BlendAlpha += Share * (Ch.AlphaTarget - Ch.BlendAlpha);
			Ch.AlphaTweenTime = Ch.AlphaTweenTime - Delta > 0.f ? Ch.AlphaTweenTime - Delta : 0.f;
			if (Ch.AlphaTweenTime == 0.f) Ch.AnimFlags &= ~static_cast<DWORD>(ANIMF_AlphaTween);
		}
	}
	// Events sent below may start other sequences and grow the channel list,
	// so the record is looked up again after each of them.
	INT Pass = 0;
	for (; Pass < MaxPasses && Remaining > 0.f && IsAnimating(c); ++Pass)
	{
		const FLOAT Prev = Channels(c).AnimFrame;
		{
			FAnimChannel& Ch = Channels(c);
			if (Ch.AnimFlags & ANIMF_AddCarry)
			{
				CarryAccumulator += Ch.CarryTime;
				Remaining += Ch.CarryTime;
				Ch.AnimFlags &= ~static_cast<DWORD>(ANIMF_AddCarry);
			}
			Ch.CarryTime = 0.f;
		}

		if (Prev < 0.f)
		{
			FAnimChannel& Ch = Channels(c);
			Ch.AnimFrame += Remaining * Ch.TweenRate;
			FMeshAnimSeq* Seq = Ch.TweenTarget > 0.f ? FindSequence(Ch.AnimSequence) : nullptr;
			if (Seq && NotifiesAllowed(c))
			{
				// The tween runs over the start of the sequence up to where play goes on.
				const FLOAT K = GetSequenceFrames(Seq);
				const FLOAT D = Clamp01(1.f + K * Prev) * Ch.TweenTarget;
				const FLOAT E = Clamp01(1.f + K * Ch.AnimFrame) * Ch.TweenTarget;
				TArray<UAnimNotify*> Due;
				for (INT i = 0; i < GetNotifyCount(Seq); ++i)
				{
					const FLOAT T = GetNotifyTimeForChannel(Channels(c), Seq, i);
					if (D < T && T <= E) Due.AddItem(Seq->Notifys(i).NotifyObject);
				}
				for (INT i = 0; i < Due.Num() && IsValidChannel(c); ++i) FireNotify(c, Due(i));
			}
			if (!IsValidChannel(c)) return;
			FAnimChannel& After = Channels(c);
			if (After.AnimFrame < 0.f) return;
			Remaining = TimeBeyond(0.f, Prev, After.AnimFrame, Remaining);
			After.AnimFrame = After.TweenTarget;
			After.TweenTarget = 0.f;
			if (After.AnimRate == 0.f) SendAnimEnd(c);
			continue;
		}

		{
			FAnimChannel& Ch = Channels(c);
			if (Ch.AnimFlags & ANIMF_Frozen) return;
			if (!(Ch.AnimFlags & ANIMF_ManualFrame))
			{
				FLOAT Rate = Ch.AnimRate;
				if (Rate < 0.f)
				{
					const FLOAT Speed = AnimOwner ? AnimOwner->Velocity.Size() : 0.f;
					Rate = -Rate * Speed > MinSpeedRate ? -Rate * Speed : MinSpeedRate;
				}
				Ch.AnimFrame += Remaining * Rate;
			}
			ApplyStopFrame(Ch, Prev);
		}

		if (NotifiesAllowed(c))
			if (FMeshAnimSeq* Seq = FindSequence(Channels(c).AnimSequence))
			{
				const FLOAT Now = Channels(c).AnimFrame;
				INT Best = -1;
				FLOAT BestTime = 0.f;
				for (INT i = 0; i < GetNotifyCount(Seq); ++i)
				{
					FLOAT T = GetNotifyTimeForChannel(Channels(c), Seq, i);
					// A one-shot starts at 0.001: notifies before it still fire on the first step.
					if (Prev == 0.001f && T < Prev) T = 0.0011f;
					if (Prev < T && T <= Now && (Best < 0 || T - Prev < BestTime - Prev))
					{
						Best = i;
						BestTime = T;
					}
				}
				if (Best >= 0)
				{
					const FLOAT At = BestTime > 0.f ? BestTime : 0.f;
					Remaining = TimeBeyond(At, Prev, Now, Remaining);
					Channels(c).AnimFrame = At;
					FireNotify(c, Seq->Notifys(Best).NotifyObject);
					if (!IsValidChannel(c)) return;
					continue;
				}
			}

		FAnimChannel& Ch = Channels(c);
		if (Ch.AnimFrame < Ch.AnimLast) return;
		if (Ch.AnimFlags & ANIMF_Looping)
		{
			Remaining = Ch.AnimFrame < 1.f ? 0.f : TimeBeyond(1.f, Prev, Ch.AnimFrame, Remaining);
			Ch.AnimFrame = 0.f;
			if (Prev < Ch.AnimLast) SendAnimEnd(c);
		}
		else
		{
			Remaining = TimeBeyond(Ch.AnimLast, Prev, Ch.AnimFrame, Remaining);
			Ch.AnimFrame = Ch.AnimLast;
			Ch.CarryTime = Remaining;
			// Only a sequence that was playing forwards at a rate reports its end.
			const UBOOL bWasPlaying = Ch.AnimRate > 0.f;
			Ch.AnimRate = 0.f;
			if (bWasPlaying)
				SendAnimEnd(c);
			else
				EndedChannel = c;
		}
		if (!IsValidChannel(c)) return;
		ApplyStopFrame(Channels(c), Prev);
	}
	CarryUnplayedTime(c, Pass, Remaining, Delta);
}

void USkeletalMeshInstance::CarryUnplayedTime(INT c, INT Passes, FLOAT Remaining, FLOAT Delta)
{
	// A long tick over a short loop ends its passes with time still to play.
	// Dropping it would skip the notifies of the laps it covers, so the next
	// advance plays it first; at most one tick's worth waits, so a frame rate
	// that stays below the loop's pace cannot pile the time up for ever.
	if (Passes < MaxPasses || Remaining <= 0.f || !IsValidChannel(c) || !IsAnimating(c)) return;
	FAnimChannel& Ch = Channels(c);
	if (!(Ch.AnimFlags & ANIMF_Looping) || Ch.AnimFrame < 0.f || (Ch.AnimFlags & (ANIMF_Frozen | ANIMF_ManualFrame))) return;
	Ch.CarryTime = Remaining < Delta ? Remaining : Delta;
	Ch.AnimFlags |= ANIMF_AddCarry;
}

void appStepLinearFade(FLOAT& Current, FLOAT& Start, FLOAT Target, FLOAT& Duration, FLOAT& Elapsed, FLOAT Delta)
{
	Elapsed += Delta;
	if (Elapsed >= Duration)
	{
		Start = Current = Target;
		Duration = Elapsed = 0.f;
	}
	else
		Current = Start + Elapsed * (Target - Start) / Duration;
}
