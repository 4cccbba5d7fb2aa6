// The character's locomotion and idle animation: the base walk cycle on
// channel 0 with its idle and run layers, the posture swap by cross-fade,
// fidgets, the overlay fade and the name variants of NPC animations.
#include "game/Pawns/EPawn.h"
#include "game/Pawns/PawnAnimChannels.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Hashes.h"
#include "core/Base/Parse.h"
#include "core/Base/Strings.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EPlayerController.h"

#include <cmath>

namespace
{
	// At or below this speed, and only with zero acceleration, a pawn counts as standing and is
	// handed to UpdateIdle.
	constexpr FLOAT IdleSpeed = 100.f;
	// Largest rise of the run layer's alpha in one player update. A fall is not limited.
	constexpr FLOAT RunRiseLimit = 0.1f;


	// The postures' names, picked once per update.
	struct FPostureSet
	{
		// OtherWalk is the walk of the opposite posture. Finding it on the base channel shows that
		// the pawn has crouched or risen since the channel was last started.
		FName Idle, Walk, Run, OtherWalk;
	};

	// Reads the names from the pawn on each call, so a set chosen by SelectLocomotionSet takes
	// effect on the next update.
	FPostureSet PostureSet(const AEPawn& P)
	{
		const UBOOL bCrouched = P.IsCrouched();
		return bCrouched ? FPostureSet{P.CrouchIdleAnim, P.CrouchWalkAnim, P.CrouchRunAnim, P.WalkAnim}
						 : FPostureSet{P.IdleAnim, P.WalkAnim, P.RunAnim, P.CrouchWalkAnim};
	}
}

// Null when the pawn has no mesh, even if MeshInstance is still set, and when the instance is of
// another kind. Callers test the result, or the Instance of the channel helper built from it.
USkeletalMeshInstance* AEPawn::GetSkelInstance() const
{
	return Mesh ? Cast<USkeletalMeshInstance>(MeshInstance) : nullptr;
}

// Gives the rate at which a cycle of A lasts as long as one of B: lengths 1.2 and 0.8 give 1.5, so
// a walk played at 1.5 stays in step with the run layered over it.
FLOAT AEPawn::AnimLengthRatio(FName A, FName B) const
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	const FLOAT La = Ch.Length(A), Lb = Ch.Length(B);
	// A missing animation has no length: the cycles then run at their own rate.
	return La > 0.f && Lb > 0.f ? La / Lb : 1.f;
}

// The struct is the event's parameter block, passed as a raw pointer, so its fields must match the
// script function's parameters in type and order. The result starts at 0, which is the answer if
// the event writes nothing.
UBOOL AEPawn::eventIsJumpingForward()
{
	struct { UBOOL ReturnValue; } Parms{0};
	RaiseEvent(FName(TEXT("IsJumpingForward")), &Parms);
	return Parms.ReturnValue;
}

// Kind has to stand before the return value, as in the script function. UpdateIdle asks with kinds
// 0, 1 and 2.
UBOOL AEPawn::eventIsExtraWaiting(INT Kind)
{
	struct { INT Kind; UBOOL ReturnValue; } Parms{Kind, 0};
	RaiseEvent(FName(TEXT("IsExtraWaiting")), &Parms);
	return Parms.ReturnValue;
}

UBOOL AEPawn::eventIsWaiting()
{
	struct { UBOOL ReturnValue; } Parms{0};
	RaiseEvent(FName(TEXT("IsWaiting")), &Parms);
	return Parms.ReturnValue;
}

// Runs the NPC or the player branch first and applies a requested start phase afterwards, because
// the Play calls inside the branches would otherwise decide the frame.
void AEPawn::UpdateLocomotion(INT bNpcFlag)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return;
	if (HasAIFlag()) NpcLocomotion(bNpcFlag);
	else PlayerLocomotion();
	// One-shot request, raised when PlayerLocomotion starts a new walk. It is honoured even if the
	// branch returned early.
	if (PawnFlagsB & PAFB_StartAtPhase)
	{
		const FPawnAnimChannels Ch(Instance);
		// The frame is the phase plus the step of the last tick: phase 0.02, delta 0.03 and rate 1
		// give 0.05. Each channel uses its own rate, and channels the instance does not hold are
		// skipped.
		for (INT Channel : {PAC_Base, PAC_IdleLayer, PAC_RunLayer, PAC_Overlay})
			if (Instance->IsValidChannel(Channel))
				Ch.SetFrame(Channel, AnimStartPhase + Instance->LastDelta * Instance->Channels(Channel).AnimRate);
		// Left set, the flag would throw the cycle back to its start phase on every update.
		PawnFlagsB &= ~PAFB_StartAtPhase;
	}
}

// Takes the first case that fits: standing still, a forward jump too far along to cut, a posture
// swap, or the walk cycle with its idle and run layers weighted by PawnSpeedFraction.
void AEPawn::PlayerLocomotion()
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	const FLOAT Speed = Velocity.Size();
	const UBOOL bLoopBase = (PawnFlagsA & PAFA_LoopBaseAnim) != 0;
	Ch.Fade(PAC_Action, 0.f, 0.01f, 0);
	if (Speed <= IdleSpeed && Acceleration.IsZero() && !bLoopBase)
	{
		// The yaw difference wraps at 65536 and is then read as signed 16 bits, giving the short
		// way round: from 65500 to 100 the turn is 136, not -65400. Subtracting as unsigned keeps
		// the wrap well defined.
		const INT Turn = static_cast<SWORD>(static_cast<_WORD>(static_cast<DWORD>(Rotation.Yaw) - static_cast<DWORD>(PreviousRotation.Yaw)));
		// A fade already under way is left to finish instead of being given a new 0.2 span on
		// every update.
		if (Ch.Alpha(PAC_IdleLayer) <= 0.999f && Ch.FadeLeft(PAC_IdleLayer) <= PAWN_CROSSFADE_EPSILON) Ch.Fade(PAC_IdleLayer, 1.f, 0.2f, 1);
		// Without level info, or on a frame of zero length, the turn speed is 0 and nothing is
		// divided.
		const FLOAT Dt = LevelInfo ? LevelInfo->FrameDeltaTime : 0.f;
		UpdateIdle(Dt > 0.f ? static_cast<FLOAT>(Turn) / Dt : 0.f, 0.2f, 0);
		return;
	}
	// This also stamps LastIdleTime, so the wait for the next fidget counts from the last moving
	// update.
	StopFidget(0.3f);
	const UBOOL bJumpingForward = eventIsJumpingForward();
	UBOOL bWasJumping = 0;
	if (bJumpingForward && Ch.IsAnimating(PAC_Base))
	{
		// A forward jump past this point lands on its own; the cycle must not cut it.
		if (Ch.Frame(PAC_Base) >= 0.59f) return;
		// The jump found a cycle already running. That cycle is blended out with a tween below,
		// and bRestart stays off.
		bWasJumping = 1;
	}
	const FPostureSet Set = PostureSet(*this);
	const FLOAT Blend = PawnSpeedFraction;
	// The base channel still plays the other posture's walk, so the posture has changed. The
	// NAME_None test keeps an unset walk name from matching a channel that has no sequence.
	if (Ch.Sequence(PAC_Base) == Set.OtherWalk && Set.OtherWalk != FName(NAME_None))
	{
		// A swap waits while an earlier cross-fade runs. Partners still above 0.05 are then faded
		// out quickly, which keeps the wait short.
		if (!Ch.IsCrossFading())
		{
			// The cross-fades come before the Play calls, which replace what the three main
			// channels hold.
			Ch.CrossFade(PAC_Base, PAC_BasePartner, 1.f, 0.3f, 1);
			Ch.CrossFade(PAC_IdleLayer, PAC_IdlePartner, 1.f, 0.3f, 1);
			Ch.CrossFade(PAC_RunLayer, PAC_RunPartner, Blend, 0.3f, 1);
			Ch.Play(PAC_Base, Set.Walk, 1.f, 0.f, 1);
			Ch.PlayBlended(PAC_IdleLayer, Set.Idle, 0.f, 1, PAC_Base, -1.f, NAME_None, bLoopBase);
			Ch.PlayBlended(PAC_RunLayer, Set.Run, 0.f, 1, PAC_Base, bLoopBase ? 0.f : appClamp(Blend, 0.f, 1.f), NAME_None, bLoopBase);
		}
		else if (Ch.Alpha(PAC_BasePartner) > 0.05f)
			for (INT Channel : {PAC_BasePartner, PAC_IdlePartner, PAC_RunPartner}) Ch.Fade(Channel, 0.f, 0.05f, 1);
		// The next update finds Set.Walk on the base channel and goes on to the normal blend
		// below.
		return;
	}
	// Mixes the walk's own rate with the one that matches the run's length: ratio 1.5 at a speed
	// fraction of 0.5 gives 1.25. The fraction is not clamped here, unlike U below.
	const FLOAT Rate = AnimLengthRatio(Set.Walk, Set.Run) * Blend + (1.f - Blend);
	FLOAT Tween = 0.f;
	// The walk is about to start. A jump that found no running cycle starts it at phase 0 without
	// a tween; other starts tween over 0.15 from phase 0.02. UpdateLocomotion applies the phase
	// after this method returns.
	if (Ch.Sequence(PAC_Base) != Set.Walk)
	{
		if (!bJumpingForward || bWasJumping)
		{
			Tween = 0.15f;
			AnimStartPhase = 0.02f;
		}
		else
			AnimStartPhase = 0.f;
		PawnFlagsB |= PAFB_StartAtPhase;
	}
	// Standing, the idle layer gives way over the first quarter of the range and the run layer
	// rises over the rest: U 0.1 gives idle 0.6 and run 0, U 0.625 gives idle 0 and run 0.5, U 1
	// gives run 1. Crouched, the run layer follows U directly and IdleAlpha stays at -1.
	const FLOAT U = appClamp(Blend, 0.f, 1.f);
	FLOAT RunAlpha = 0.f, IdleAlpha = -1.f;
	UBOOL bRestart = 0;
	if (IsCrouched())
		RunAlpha = U;
	else if (U > 0.25f)
	{
		RunAlpha = (U - 0.25f) * 1.3333334f;
		IdleAlpha = 0.f;
		bRestart = bJumpingForward && !bWasJumping;
	}
	else
		IdleAlpha = 1.f - 4.f * U;
	// With the layer at 0.2 and 0.8 wanted, this update asks for 0.3, so a sudden sprint builds up
	// over several updates.
	if (RunAlpha - Ch.Alpha(PAC_RunLayer) >= RunRiseLimit) RunAlpha = Ch.Alpha(PAC_RunLayer) + RunRiseLimit;
	// Returns 1 on the one update that lets go of the synchronised upper body. The 0.6 cross-fade
	// it starts does the blending, so the tween and the start phase are dropped.
	if (ReleaseSynchronisedUpperBody(0.6f))
	{
		Tween = 0.f;
		PawnFlagsB &= ~PAFB_StartAtPhase;
	}
	// The base channel is played first, because the two layers name it as the channel they go
	// with.
	Ch.Play(PAC_Base, Set.Walk, Rate, Tween, 1, bLoopBase);
	Ch.PlayBlended(PAC_IdleLayer, Set.Idle, Tween, 1, PAC_Base, IdleAlpha, NAME_None, 0, Tween > 0.0001f || bLoopBase);
	Ch.PlayBlended(PAC_RunLayer, Set.Run, Tween, 1, PAC_Base, bLoopBase ? 0.f : RunAlpha, NAME_None, 0, 0,
		Tween > 0.001f || Ch.FadeLeft(PAC_RunLayer) > 0.f);
	// Read after Play, which may have changed it. Both layers take this frame so that the feet of
	// the walk, idle and run stay in step.
	const FLOAT BaseFrame = Ch.Frame(PAC_Base);
	Ch.SetFrame(PAC_IdleLayer, BaseFrame);
	Ch.SetFrame(PAC_RunLayer, BaseFrame);
	// Has to follow the copying of the base frame, which would otherwise overwrite these zeros on
	// the layers.
	if (bRestart)
		for (INT Channel : {PAC_Base, PAC_IdleLayer, PAC_RunLayer}) Ch.SetFrame(Channel, 0.f);
}

// Differs from the player's branch in three ways: there is no jump test, the idle layer is faded
// out while moving, and a synchronised upper body is released on one update before the cycle plays
// on a later one.
void AEPawn::NpcLocomotion(INT bNpcFlag)
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	const UBOOL bLoopBase = (PawnFlagsA & PAFA_LoopBaseAnim) != 0;
	Ch.Fade(PAC_Action, 0.f, 0.01f, 0);
	if (Velocity.Size() <= IdleSpeed && Acceleration.IsZero())
	{
		// A set bNpcFlag makes the idle cut in without a tween.
		UpdateIdle(0.f, bNpcFlag ? 0.f : 0.2f, 0);
		return;
	}
	StopFidget(0.3f);
	const FPostureSet Set = PostureSet(*this);
	const FLOAT Blend = PawnSpeedFraction;
	const FLOAT U = appClamp(Blend, 0.f, 1.f);
	if (Ch.Sequence(PAC_Base) == Set.OtherWalk && Set.OtherWalk != FName(NAME_None))
	{
		// Read before CrossFade changes the channels. If the partner still shows at 0.7 from an
		// earlier swap, the new fade starts at 0.3, so a quick change back does not jump to full
		// weight. A partner at rest gives 1.
		const FLOAT Partner = Ch.Alpha(PAC_BasePartner);
		const FLOAT Left = Partner > PAWN_CROSSFADE_EPSILON ? 1.f - Partner : 1.f;
		Ch.CrossFade(PAC_Base, PAC_BasePartner, 1.f, 0.3f, 1);
		Ch.CrossFade(PAC_RunLayer, PAC_RunPartner, Blend, 0.3f, 1);
		// Set after the cross-fades so that these weights replace the ones the fades began with.
		// The idle channels go to 0 because a moving NPC is shown by walk and run alone.
		Ch.SetAlpha(PAC_BasePartner, Left);
		Ch.SetAlpha(PAC_RunPartner, Blend);
		Ch.SetAlpha(PAC_IdlePartner, 0.f);
		Ch.SetAlpha(PAC_IdleLayer, 0.f);
		Ch.Play(PAC_Base, Set.Walk, 1.f, 0.f, 1, bLoopBase);
		Ch.PlayBlended(PAC_RunLayer, Set.Run, 0.f, 1, PAC_Base, bLoopBase ? 0.f : U);
	}
	else if (!(PawnFlagsB & PAFB_UpperBodySynced))
	{
		// Must run before the overlay flag is read: this step can reach the target and clear the
		// flag, and the overlay is then not played again below.
		StepOverlayFade();
		FLOAT Rate = AnimLengthRatio(Set.Walk, Set.Run) * Blend + (1.f - Blend);
		const UBOOL bOverlay = (PawnFlagsB & PAFB_OverlayFading) != 0;
		if (bOverlay && !IsCrouched())
		{
			// The overlay pulls the base rate toward its own length in proportion to its weight:
			// rate 1.2, weight 0.25 and length ratio 0.8 give 0.9 + 0.2 = 1.1.
			const FLOAT O = appClamp(OverlayAlpha, 0.f, 1.f);
			Rate = Rate * (1.f - O) + O * AnimLengthRatio(WalkAnim, OverlayAnim);
		}
		FLOAT Tween = 0.15f;
		// The override holds for one start only. Clearing the flag brings the next update back to
		// 0.15.
		if (PawnFlagsB & PAFB_UseBlendOverride)
		{
			Tween = BlendTimeOverride;
			PawnFlagsB &= ~PAFB_UseBlendOverride;
		}
		const UBOOL bTurnBlend = (PawnFlagsA & PAFA_LoopTurnBlend) != 0;
		Ch.Play(PAC_Base, Set.Walk, Rate, Tween, 1, bLoopBase || bTurnBlend);
		Ch.PlayBlended(PAC_RunLayer, Set.Run, Tween, 1, PAC_Base, bLoopBase ? 0.f : U, NAME_None, bTurnBlend);
		// The idle layer follows the base frame as well, though it is being faded out, so it stays
		// in step for as long as it shows.
		const FLOAT BaseFrame = Ch.Frame(PAC_Base);
		Ch.SetFrame(PAC_IdleLayer, BaseFrame);
		Ch.SetFrame(PAC_RunLayer, BaseFrame);
		if (bOverlay)
		{
			Ch.PlayBlended(PAC_Overlay, OverlayAnim, Tween, 1, PAC_Base, appClamp(OverlayAlpha, 0.f, 1.f));
			Ch.SetFrame(PAC_Overlay, BaseFrame);
		}
	}
	else
		ReleaseSynchronisedUpperBody(0.6f);
	// Reached from all three moving cases, including the one that only releases the upper body.
	Ch.Fade(PAC_IdleLayer, 0.f, 0.1f, 1);
}

// An NPC plays the posture's idle on the base channel itself and returns early. A player keeps the
// walk on the base channel with the idle layer over it, then goes through the posture swap, repair
// of the base set, the action lock, and the fidget or wait animation, in that order.
void AEPawn::UpdateIdle(FLOAT TurnSpeed, FLOAT Tween, UBOOL bPostureChange)
{
	(void)TurnSpeed;
	const FPawnAnimChannels Ch(GetSkelInstance());
	if (!Ch.Instance) return;
	const UBOOL bCrouched = IsCrouched();
	if (HasAIFlag())
	{
		// The same hand-over as in NpcLocomotion: the new fade starts from what the old one had
		// left. bWasCrouched is updated only after this test, so each change of posture triggers
		// it once.
		if (bWasCrouched != bCrouched)
		{
			const FLOAT Partner = Ch.Alpha(PAC_BasePartner);
			const FLOAT Left = Partner > PAWN_CROSSFADE_EPSILON ? 1.f - Partner : 1.f;
			Ch.CrossFade(PAC_Base, PAC_BasePartner, 1.f, 0.3f, 1);
			Ch.SetAlpha(PAC_BasePartner, Left);
			Ch.SetAlpha(PAC_IdlePartner, 0.f);
			Ch.SetAlpha(PAC_IdleLayer, 0.f);
		}
		bWasCrouched = bCrouched;
		const FName Idle = bCrouched ? CrouchIdleAnim : IdleAnim;
		// The last argument tells Play whether the base channel already holds this idle.
		Ch.Play(PAC_Base, Idle, 1.f, Tween, 1, 0, 0, Ch.Sequence(PAC_Base) == Idle);
		return;
	}
	bWasCrouched = bCrouched;
	// Kind 0 is passed on to PlayWaitAnim. Kinds 1 and 2 force a swap below; 1 counts only while
	// crouched, 2 only while standing.
	const UBOOL bExtraWait = eventIsExtraWaiting(0);
	const UBOOL bWantsCrouch = eventIsExtraWaiting(1);
	const UBOOL bWantsStand = eventIsExtraWaiting(2);
	for (INT Channel : {PAC_BasePartner, PAC_IdlePartner}) Ch.Fade(Channel, 0.f, 0.1f, 0);
	for (INT Channel : {PAC_RunLayer, PAC_RunPartner}) Ch.Fade(Channel, 0.f, 0.1f, 1);
	const FPostureSet Set = PostureSet(*this);
	// Done before the sequence tests below, because it may put the posture's walk on the base
	// channel.
	EndSynchronisedUpperBody();
	if (!bCrouched && !ActionAnimLock && IsControllerWaiting()) StopFidget(0.3f);
	// Standing into crouch (or back): the walk cycles swap under a cross-fade.
	const FName OtherIdle = bCrouched ? IdleAnim : CrouchIdleAnim;
	// The idle layer keeps the opposite posture's idle until a swap has been made, so its sequence
	// shows that one is due.
	if ((Ch.Sequence(PAC_IdleLayer) == OtherIdle && OtherIdle != FName(NAME_None)) || (bCrouched ? bWantsCrouch : bWantsStand))
	{
		StopFidget(0.3f);
		if (!Ch.IsCrossFading())
		{
			// With bPostureChange the new cycles start without handing the old ones to the partner
			// channels.
			if (!bPostureChange)
			{
				Ch.CrossFade(PAC_Base, PAC_BasePartner, 1.f, 0.3f, 1);
				Ch.CrossFade(PAC_IdleLayer, PAC_IdlePartner, 1.f, 0.3f, 1);
				Ch.CrossFade(PAC_RunLayer, PAC_RunPartner, 1.f, 0.3f, 1);
			}
			Ch.Play(PAC_Base, Set.Walk, 1.f, 0.f, 1);
			Ch.PlayBlended(PAC_IdleLayer, Set.Idle, 0.f, 1, PAC_Base, -1.f);
			Ch.Fade(PAC_IdleLayer, 1.f, 0.2f, 1);
		}
		else if (Ch.Alpha(PAC_BasePartner) > 0.05f)
			for (INT Channel : {PAC_BasePartner, PAC_IdlePartner, PAC_RunPartner}) Ch.Fade(Channel, 0.f, 0.05f, 1);
		return;
	}
	// While the pawn is crouched the request stays pending, and it is met on the first standing
	// update that gets this far.
	if (!bCrouched && (PawnFlagsB & PAFB_RestartBaseAnim))
	{
		StopFidget(0.3f);
		PlayBaseSet(0.f, 0.2f, 0);
		PawnFlagsB &= ~PAFB_RestartBaseAnim;
	}
	// Another animation on either channel, such as a full-body one played on the base channel,
	// makes the whole set start again.
	if (Ch.Sequence(PAC_IdleLayer) != Set.Idle || Ch.Sequence(PAC_Base) != Set.Walk)
	{
		StopFidget(0.3f);
		PlayBaseSet(0.f, 0.2f, 0);
	}
	// Under an action lock the crouched pawn gives up its idle layer and fidget, while the
	// standing one keeps the idle at full weight.
	if (ActionAnimLock)
	{
		Ch.Fade(PAC_IdleLayer, bCrouched ? 0.f : 1.f, 0.1f, 1);
		if (bCrouched) Ch.Fade(PAC_Fidget, 0.f, 0.1f, 1);
	}
	else
	{
		Ch.SetFrame(PAC_IdleLayer, Ch.Frame(PAC_Base));
		Ch.Fade(PAC_IdleLayer, 1.f, bCrouched ? 0.1f : 0.2f, 0);
	}
	// Comes before CanFidget on purpose: StopFidget stamps the current time, so the elapsed time
	// is 0 and no fidget starts for an interval of 0 or more.
	if (bNoIdleFidget) StopFidget(0.3f);
	if (CanFidget()) StartFidget();
	else
	{
		// Drops a pending fidget so that a later PlayBaseSet does not start it.
		PawnFlagsA &= ~PAFA_IdleFidget;
		PlayWaitAnim(bExtraWait);
	}
}

// Returns 1 only on the call that does the release. During a running cross-fade the flag stays set
// and 0 is returned, so the callers try again on later updates.
UBOOL AEPawn::ReleaseSynchronisedUpperBody(FLOAT Time)
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	if (!Ch.Instance || !(PawnFlagsB & PAFB_UpperBodySynced) || Ch.IsCrossFading()) return 0;
	PawnFlagsB &= ~PAFB_UpperBodySynced;
	Ch.CrossFade(PAC_Base, PAC_BasePartner, 1.f, Time, 1);
	Ch.CrossFade(PAC_IdleLayer, PAC_IdlePartner, 1.f, Time, 1);
	Ch.CrossFade(PAC_RunLayer, PAC_RunPartner, PawnSpeedFraction, Time, 0);
	Ch.Fade(PAC_Fidget, 0.f, 0.1f, 1);
	return 1;
}

// The release for a standing pawn: the run channels go straight to 0 instead of following the
// one-second fade.
void AEPawn::EndSynchronisedUpperBody()
{
	if (!ReleaseSynchronisedUpperBody(1.f)) return;
	const FPawnAnimChannels Ch(GetSkelInstance());
	Ch.SetAlpha(PAC_RunLayer, 0.f);
	Ch.SetAlpha(PAC_RunPartner, 0.f);
	// The walk stands still under the idle layer until the pawn moves again.
	Ch.Play(PAC_Base, PostureSet(*this).Walk, 0.f, 0.f, 1);
}

// Answers 0 without a controller or with one of another class.
UBOOL AEPawn::IsControllerWaiting() const
{
	const AEPlayerController* C = Cast<AEPlayerController>(Controller);
	return C && C->bWaiting != 0;
}

// Starts walk, run and idle together on one frame with the idle at full weight and the run at 0,
// which is the state UpdateIdle checks for.
void AEPawn::PlayBaseSet(FLOAT StartFrame, FLOAT Tween, UBOOL bClearIdleBlend)
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	if (!Ch.Instance) return;
	const FPostureSet Set = PostureSet(*this);
	const UBOOL bLoopBase = (PawnFlagsA & PAFA_LoopBaseAnim) != 0;
	Ch.Play(PAC_Base, Set.Walk, 1.f, Tween, 1, 0, 0, 1);
	Ch.PlayBlended(PAC_RunLayer, Set.Run, Tween, 1, PAC_Base, 0.f, NAME_None, bLoopBase);
	Ch.PlayBlended(PAC_IdleLayer, Set.Idle, Tween, 1, PAC_Base, 1.f, NAME_None, bLoopBase);
	// Has to follow PlayBlended, which gives the idle layer its weight of 1.
	if (bClearIdleBlend) Ch.ClearBlend(PAC_IdleLayer);
	for (INT Channel : {PAC_Base, PAC_RunLayer, PAC_IdleLayer}) Ch.SetFrame(Channel, StartFrame);
	// Takes up a fidget that was requested but not yet started. StartFidget clears the flag.
	if (PawnFlagsA & PAFA_IdleFidget) StartFidget();
}

// True once more than the posture's interval has passed since LastIdleTime: with a stamp of 40 and
// an interval of 12, a time of 52 is refused and 52.1 accepted. It stays true until StopFidget
// stamps the time again, so StartFidget is called on each idle update.
UBOOL AEPawn::CanFidget()
{
	const FLOAT Now = LevelInfo ? LevelInfo->LevelTime : 0.f;
	const FLOAT Interval = IsCrouched() ? IdleIntervalCrouch : IdleIntervalStand;
	return Now - LastIdleTime > Interval && !ActionAnimLock && !AreFeetUneven();
}

void AEPawn::StartFidget()
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	if (!Ch.Instance) return;
	const FName Fidget = IsCrouched() ? CrouchFidgetAnim : FidgetAnim;
	// A pending request already has a fade running on this channel. Its remaining time and target
	// are passed on, so the fidget joins that fade instead of beginning another.
	if (PawnFlagsA & PAFA_IdleFidget)
	{
		PawnFlagsA &= ~PAFA_IdleFidget;
		Ch.PlayBlended(PAC_Fidget, Fidget, Ch.FadeLeft(PAC_Fidget), 0, PAC_Base, Ch.FadeTarget(PAC_Fidget), NAME_None, 0, 0, 1);
	}
	else
	{
		// Both tests allow for repeated calls: a fully shown fidget is not played again, and a
		// fade already heading for 1 keeps its time instead of drawing a new one between 0.3 and
		// 1.
		if (!(Ch.Alpha(PAC_Fidget) > 0.99f && Ch.Sequence(PAC_Fidget) == Fidget)) Ch.Play(PAC_Fidget, Fidget, 1.f, 0.f, 0);
		if (Ch.FadeTarget(PAC_Fidget) < 1.f) Ch.Fade(PAC_Fidget, 1.f, 0.3f + 0.7f * appFrand(), 1);
	}
	Ch.SetFrame(PAC_Fidget, Ch.Frame(PAC_Base));
	IdleStartTime = LevelInfo ? LevelInfo->LevelTime : 0.f;
}

// The time is stamped even without a mesh instance. The target test keeps calls made on each
// moving update from restarting a fade-out already under way.
void AEPawn::StopFidget(FLOAT FadeTime)
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	LastIdleTime = LevelInfo ? LevelInfo->LevelTime : 0.f;
	if (Ch.Instance && Ch.FadeTarget(PAC_Fidget) != 0.f) Ch.Fade(PAC_Fidget, 0.f, FadeTime, 1);
	PawnFlagsA &= ~PAFA_IdleFidget;
}

// While script says the pawn is waiting and the base channel is animating, that animation is kept.
// Otherwise bFlag decides whether the crouched idle takes over the whole body.
void AEPawn::PlayWaitAnim(UBOOL bFlag)
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	const FLOAT Now = LevelInfo ? LevelInfo->LevelTime : 0.f;
	if (eventIsWaiting() && Ch.IsAnimating(PAC_Base))
	{
		if (ActionAnimLock && bFlag) IdleSince = 0.f;
		return;
	}
	if (!bFlag) return;
	IdleSince = Now - 30.f;
	PlayFullBodyClearing(CrouchIdleAnim, 1.f, 0.f);
}

// Drops the listed layers at once and loops the animation on the base channel. The name is used as
// given, with no NPC variant looked up.
void AEPawn::PlayFullBodyClearing(FName Anim, FLOAT Rate, FLOAT Tween)
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	if (!Ch.Instance) return;
	for (INT Channel : {INT(PAC_IdleLayer), INT(PAC_BasePartner), INT(PAC_IdlePartner), INT(PAC_RunLayer), INT(PAC_RunPartner), INT(PAC_Action), INT(PAC_Fidget)}) Ch.ClearBlend(Channel);
	if (HasAIFlag()) Ch.ClearBlend(PAC_NpcLayer);
	Ch.Play(PAC_Base, Anim, Rate, Tween, 1);
}

// Plays the animation once on the base channel, after looking up an NPC's variant. A hard cut
// clears the layers and the overlay at once; otherwise the layers fade over 0.2 and the overlay is
// left alone. bKeepRecovery spares the recovery channel in both cases.
void AEPawn::PlayFullBodyFading(FName Anim, FLOAT Rate, FLOAT Tween, UBOOL bKeepRecovery, UBOOL bHardCut)
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	if (!Ch.Instance) return;
	if (HasAIFlag()) Anim = AnimVariantOf(Anim);
	for (INT Channel : {INT(PAC_IdleLayer), INT(PAC_BasePartner), INT(PAC_IdlePartner), INT(PAC_RunLayer), INT(PAC_RunPartner), INT(PAC_Action), INT(PAC_Fidget), INT(PAC_Overlay)})
	{
		if (Channel == PAC_Overlay && !bHardCut) continue;
		if (bHardCut) Ch.ClearBlend(Channel);
		else Ch.Fade(Channel, 0.f, 0.2f, 1);
	}
	if (!bKeepRecovery)
	{
		if (bHardCut) Ch.ClearBlend(PAC_Recovery);
		else Ch.Fade(PAC_Recovery, 0.f, 0.1f, 1);
	}
	Ch.Play(PAC_Base, Anim, Rate, Tween, 0);
}

void AEPawn::PlayAnimOnChannel(INT Channel, FName Anim, FLOAT Rate, FLOAT Tween, UBOOL bLoop, UBOOL bSwitch,
	FLOAT Alpha, FLOAT FadeTime, FName StartBone, FLOAT StartFraction)
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	// A channel the instance cannot hold plays nothing.
	if (!Ch.Instance || !Ch.Instance->EnsureChannel(Channel)) return;
	// The blend is cleared before the new fade is set; the other way round, the clearing would
	// undo the fade.
	Ch.ClearBlend(Channel, StartBone);
	Ch.Fade(Channel, Alpha, FadeTime, 1);
	// With NAME_None only the channel's weight and start bone change, and its sequence is not
	// replaced.
	if (Anim != FName(NAME_None))
	{
		if (HasAIFlag()) Anim = AnimVariantOf(Anim);
		Ch.Play(Channel, Anim, Rate, Tween, bLoop, bSwitch);
	}
	// A fraction from 0 to 1 freezes the channel on that frame as a held pose. The script default
	// of -1 lies outside the range and lets the animation run.
	if (StartFraction >= 0.f && StartFraction <= 1.f)
	{
		Ch.SetFrame(Channel, StartFraction);
		Ch.Hold(Channel);
	}
}

static void intAEPawnexecPlayAnimOnChannel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The arguments must be read in the order of the script function's parameters. An omitted
	// optional one takes the default given here.
	P_GET(FName, Anim)
	P_GET_OPT(FLOAT, Alpha, 0.5f)
	P_GET(FName, StartBone)
	P_GET_OPT(FLOAT, Rate, 1.f)
	P_GET(FLOAT, Tween)
	P_GET_OPT(INT, Channel, PAC_Recovery)
	P_GET(UBOOL, bSwitch)
	P_GET_OPT(FLOAT, FadeTime, 0.1f)
	P_GET(UBOOL, bLoop)
	P_GET_OPT(FLOAT, StartFraction, -1.f)
	P_FINISH
	if (AEPawn* Pawn = Cast<AEPawn>(Self))
		Pawn->PlayAnimOnChannel(Channel, Anim, Rate, Tween, bLoop, bSwitch, Alpha, FadeTime, StartBone, StartFraction);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecPlayAnimOnChannel, 1538)

FName AEPawn::AnimVariantOf(FName Anim)
{
	// Turns a name into the one for this NPC's variant: "Nod11" in group "Variant11" with
	// AnimVariant 12 becomes "Nod12". Player pawns get the name back unchanged.
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance || !HasAIFlag() || Anim == FName(NAME_None)) return Anim;
	FMeshAnimSeq* Seq = Instance->FindSequence(Anim);
	const INT Group = VariantGroupOf(Seq);
	// An AnimVariant of 0 counts as 1.
	const INT Wanted = AnimVariant ? AnimVariant : 1;
	// A sequence without a variant group, or already in the wanted one, keeps its name.
	if (Group <= 0 || Group == Wanted) return Anim;
	FString Text(*Anim);
	// A name of fewer than two characters has no variant digits to replace.
	if (Text.Len() >= 2) Text = Text.Left(Text.Len() - 2);
	const FName Variant(*(Text + FString::Printf(TEXT("%d"), Wanted)));
	const FPawnAnimChannels Ch(Instance);
	// A length above 0 shows that the variant exists. If it does not, the posture's idle is
	// returned, not the name that was asked for.
	if (Ch.Length(Variant) > 0.f) return Variant;
	return IsCrouched() ? CrouchIdleAnim : IdleAnim;
}

INT AEPawn::VariantGroupOf(FMeshAnimSeq* Seq)
{
	// The sequence's groups name its variant set as "Variant<n>".
	if (!Seq) return 0;
	// The first matching group decides: "Variant12" gives 12. The bare word "Variant" is passed
	// over, and text that is no number gives 0, which the caller treats as no group.
	for (INT i = 0; i < Seq->SeqGroups.Num(); ++i)
	{
		const FString Group(*Seq->SeqGroups(i));
		if (Group.Len() > 7 && Group.Left(7) == TEXT("Variant")) return appAtoi(*Group.Mid(7));
	}
	return 0;
}

// Only records the request. NpcLocomotion steps the fade and plays the overlay on its moving
// updates.
void AEPawn::StartOverlay(FName Anim, FLOAT StartAlpha, FLOAT TargetAlpha, FLOAT Rate, FLOAT StartPhase, UBOOL bEndOnTarget)
{
	OverlayAnim = Anim;
	OverlayAlpha = StartAlpha;
	OverlayTargetAlpha = TargetAlpha;
	OverlayFadeRate = Rate;
	AnimStartPhase = StartPhase;
	PawnFlagsB |= PAFB_OverlayFading;
	SetBit(PawnFlagsB, PAFB_EndOverlayAtTarget, bEndOnTarget);
}

void AEPawn::StepOverlayFade()
{
	if (!(PawnFlagsB & PAFB_OverlayFading)) return;
	// The comparison below is exact, so it needs the step to land on the target itself.
	OverlayAlpha = appStepToward(OverlayAlpha, OverlayTargetAlpha, OverlayFadeRate, LevelInfo ? LevelInfo->FrameDeltaTime : 0.f);
	if (OverlayAlpha == OverlayTargetAlpha && (PawnFlagsB & PAFB_EndOverlayAtTarget))
	{
		// Without PAFB_EndOverlayAtTarget the overlay stays on at its target weight. With it, the
		// weight is set to 0 here because NpcLocomotion stops playing the channel.
		PawnFlagsB &= ~PAFB_OverlayFading;
		FPawnAnimChannels(GetSkelInstance()).SetAlpha(PAC_Overlay, 0.f);
	}
}
