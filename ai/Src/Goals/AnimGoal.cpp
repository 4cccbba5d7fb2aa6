// The animation goal: the NPC plays one scripted animation in place (a
// gesture, an interaction, a change of posture), as often as asked, and the
// goal is done when the last play ends. Looks, leans and waits play on the
// upper body while the legs hold still.
#include "ai/Goals/GoalExecutor.h"
#include "ai/Movement/NpcMover.h"

#include "engine/Level/Pawn.h"

#include "core/Base/Strings.h"

namespace
{
	// The highest priority an animation may have to play on a seated NPC.
	constexpr BYTE AnimGoalSeatedPriority = 9;
	constexpr DWORD AnimMoves = 0x1;
	constexpr DWORD AnimLoops = 0x4;
	constexpr DWORD AnimHoldFacing = 0x10;
	constexpr DWORD AnimNoStartTurn = 0x40;
	constexpr DWORD AnimFocusEachFrame = 0x80;
	constexpr DWORD AnimTurnAnyway = 0x400;
	constexpr DWORD AnimFocusAlways = 0x8000;
	constexpr INT AnimBDefaultChannel = 4;
	constexpr FLOAT AnimTurnInterp = 0.75f;
	// The push a move during the animation keeps on the pawn, so its walk holds the pace.
	constexpr FLOAT AnimMoveAccel = 10000.f;
	constexpr DWORD AnimKeepStartFrame = 0x8;
	constexpr DWORD AnimOverlayFade = 0x100;
	// Only a transition of at least this priority marks the controller as changing posture.
	constexpr BYTE TransitionPriority = 30;

	// The yaw from the pawn toward Point; the pawn's own when Point lies straight above or below it.
	INT YawToward(const APawn& Pawn, const FVector& Point)
	{
		const FVector To(Point.X - Pawn.Location.X, Point.Y - Pawn.Location.Y, 0.f);
		return To.IsZero() ? Pawn.Rotation.Yaw : To.Rotation().Yaw;
	}
}

UBOOL appIsUpperBodyAnim(FName Anim)
{
	const FString Name = FString(*Anim).ToUpper();
	return Name.InStr(TEXT("LOOK")) >= 0 || Name.InStr(TEXT("LEAN")) >= 0 || Name.InStr(TEXT("WAIT")) >= 0;
}

INT FGoalExecutor::ExecuteAnimGoal(UEGoal& Goal)
{
	if (!Goal.HasFlag(GF_Started))
	{
		Mover.BypassActor = nullptr;
		// Only the seat's own small gestures play while the NPC sits; the rest wait until it is up.
		if (Host.IsOnSeat() && Goal.Priority > AnimGoalSeatedPriority) return GR_Running;
		Host.BlendChannelOut(10, 0.5f);
		GoalAnimChannel(Goal) = NPCANIM_FullBody;
		const FLOAT Length = Goal.Anim != NAME_None ? Host.GetAnimLength(Goal.Anim) : 0.f;
		// The pawn has no such animation: it stands where it is and the goal fails.
		if (Length <= 0.f)
		{
			Mover.StandStill();
			return GR_Failed;
		}
		GoalAnimDuration(Goal) = Length;
		if (!Goal.HasFlag(AnimKeepStartFrame)) GoalAnimStartFrame(Goal) = 0.f;
		APawn& Pawn = *Mover.Pawn;
		// The posture it plays in: crouched when a crouched pawn is given a scripted animation, and low under a low ceiling.
		if (Goal.MoveFlag == MOVE_NotSpecified) Goal.MoveFlag = Goal.Priority != 0 && Pawn.IsCrouched() ? MOVE_CrouchWalk : MOVE_StandWalk;
		TakeLowCeilingAndAlert(Goal);
		// A moving animation starts facing its point at once.
		if ((Goal.GoalTime > 0.f || Goal.HasFlag(AnimMoves)) && !Goal.HasFlag(AnimNoStartTurn) && !Goal.FocusLocation.IsZero())
			Pawn.Rotation.Yaw = YawToward(Pawn, Goal.FocusLocation);
		Mover.StandStill();
		if (Goal.GoalTime > 0.f)
		{
			// The pawn covers GoalTime units over the animation, backwards with the loop bit.
			if (Goal.ResumeLocation.IsZero()) Goal.ResumeLocation = FVector(Pawn.Rotation.Vector().X, Pawn.Rotation.Vector().Y, 0.f).SafeNormal();
			const FLOAT Sign = Goal.HasFlag(AnimLoops) ? -1.f : 1.f;
			Pawn.Velocity = Goal.ResumeLocation * (Sign * Goal.GoalTime / Length);
			Pawn.Acceleration = Goal.ResumeLocation * (Sign * AnimMoveAccel);
			Pawn.GroundSpeed = Pawn.Velocity.Size();
		}
		FGoalAnimPlay Play;
		Play.Anim = Goal.Anim;
		Play.Rate = GoalAnimPlayRate(Goal) > 0.f ? GoalAnimPlayRate(Goal) : 1.f;
		Play.bLoop = Goal.HasFlag(AnimLoops);
		if (Goal.HasFlag(AnimOverlayFade))
		{
			Play.Channel = NPCANIM_Partial;
			Play.Blend = 0.5f;
			Play.Tween = 0.2f;
		}
		else if (appIsUpperBodyAnim(Goal.Anim))
		{
			Play.Channel = NPCANIM_UpperBody;
			Play.Bone = FName(TEXT("B Spine1"));
			Play.Tween = 0.5f;
		}
		GoalAnimChannel(Goal) = Play.Channel;
		Host.PlayGoalAnim(Play);
		if (Goal.AnimB != NAME_None)
		{
			FGoalAnimPlay Second;
			Second.Channel = GoalAnimBChannel(Goal) ? GoalAnimBChannel(Goal) : AnimBDefaultChannel;
			Second.Anim = Goal.AnimB;
			Second.Rate = GoalAnimBRate(Goal) > 0.f ? GoalAnimBRate(Goal) : 1.f;
			Second.Tween = 0.2f;
			Second.bLoop = Goal.HasFlag(AnimLoops);
			Host.PlayGoalAnim(Second);
		}
		if (Goal.GoalName == FName(TEXT("IDTransition")) && Goal.Priority >= TransitionPriority) Host.SetTransitionRunning(1);
		Goal.SetFlag(GF_Started, 1);
		return GR_Running;
	}

	GoalAnimDuration(Goal) -= Host.GetDeltaTime();
	APawn& Pawn = *Mover.Pawn;
	// Holding its place it faces its point; otherwise a standing animation turns to it unless told not to.
	const UBOOL bTurn = !Goal.FocusLocation.IsZero() &&
		(Goal.HasFlag(AnimHoldFacing) ||
			(!Goal.HasFlag(AnimMoves) && !Goal.HasFlag(AnimFocusAlways) && Goal.GoalTime <= 0.f &&
				(!Goal.HasFlag(AnimNoStartTurn) || Goal.HasFlag(AnimTurnAnyway))));
	if (bTurn)
	{
		const INT Diff = static_cast<SWORD>(static_cast<_WORD>(YawToward(Pawn, Goal.FocusLocation) - Pawn.Rotation.Yaw));
		Pawn.Rotation.Yaw += static_cast<INT>(Diff * AnimTurnInterp);
	}
	if (Goal.HasFlag(AnimFocusEachFrame) || Goal.HasFlag(AnimFocusAlways)) FocusPoint = Goal.FocusLocation;
	const INT Channel = GoalAnimChannel(Goal);
	const FLOAT EndFraction = GoalAnimEndFraction(Goal);
	const UBOOL bFinished = Host.IsAnimFinished(Channel) || (EndFraction > 0.f && Host.GetPlayedFraction(NPCANIM_FullBody) >= EndFraction);
	if (!bFinished) return GR_Running;

	Host.SetTransitionRunning(0);
	// A second animation keeps playing, and with it the pawn's pace.
	if (Goal.AnimB == NAME_None && GoalAnimBRate(Goal) <= 0.f) Mover.StandStill();
	if (Channel != NPCANIM_FullBody) Host.BlendChannelOut(Channel, Channel == NPCANIM_UpperBody ? 0.3f : 0.4f);
	// Plays left start again next frame; the last one ends the goal.
	if (--GoalAnimRepeatCount(Goal) > 0)
	{
		Goal.SetFlag(GF_Started, 0);
		return GR_Running;
	}
	Goal.SetFlag(GF_Done, 1);
	return GR_Done;
}
