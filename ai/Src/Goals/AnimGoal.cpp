// The animation goal: the NPC plays one scripted animation in place (a
// gesture, an interaction, a change of posture), as often as asked, and the
// goal is done when the last play ends. Looks, leans and waits play on the
// upper body while the legs hold still.
#include "ai/Goals/GoalExecutor.h"
#include "ai/Movement/NpcMover.h"

#include "core/Base/Strings.h"

namespace
{
	constexpr INT FullBodyChannel = 0;
	constexpr INT OverlayChannel = 7;
	constexpr INT AnimGoalUpperBodyChannel = 18;
	constexpr DWORD AnimLoops = 0x4;
	constexpr DWORD AnimKeepStartFrame = 0x8;
	constexpr DWORD AnimOverlayFade = 0x100;
	// Only a transition of at least this priority marks the controller as changing posture.
	constexpr BYTE TransitionPriority = 30;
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
		Host.BlendChannelOut(10, 0.5f);
		GoalAnimChannel(Goal) = FullBodyChannel;
		const FLOAT Length = Goal.Anim != NAME_None ? Host.GetAnimLength(Goal.Anim) : 0.f;
		// The pawn has no such animation: it stands where it is and the goal fails.
		if (Length <= 0.f)
		{
			Mover.StandStill();
			return GR_Failed;
		}
		GoalAnimDuration(Goal) = Length;
		if (!Goal.HasFlag(AnimKeepStartFrame)) GoalAnimStartFrame(Goal) = 0.f;
		Mover.StandStill();
		FGoalAnimPlay Play;
		Play.Anim = Goal.Anim;
		Play.Rate = GoalAnimPlayRate(Goal) > 0.f ? GoalAnimPlayRate(Goal) : 1.f;
		Play.bLoop = Goal.HasFlag(AnimLoops);
		if (Goal.HasFlag(AnimOverlayFade))
		{
			Play.Channel = OverlayChannel;
			Play.Blend = 0.5f;
			Play.Tween = 0.2f;
		}
		else if (appIsUpperBodyAnim(Goal.Anim))
		{
			Play.Channel = AnimGoalUpperBodyChannel;
			Play.Bone = FName(TEXT("B Spine1"));
			Play.Tween = 0.5f;
		}
		GoalAnimChannel(Goal) = Play.Channel;
		Host.PlayGoalAnim(Play);
		if (Goal.GoalName == FName(TEXT("IDTransition")) && Goal.Priority >= TransitionPriority) Host.SetTransitionRunning(1);
		Goal.SetFlag(GF_Started, 1);
		return GR_Running;
	}

	GoalAnimDuration(Goal) -= Host.GetDeltaTime();
	const INT Channel = GoalAnimChannel(Goal);
	const FLOAT EndFraction = GoalAnimEndFraction(Goal);
	const UBOOL bFinished = Host.IsAnimFinished(Channel) || (EndFraction > 0.f && Host.GetPlayedFraction(FullBodyChannel) >= EndFraction);
	if (!bFinished) return GR_Running;

	Host.SetTransitionRunning(0);
	if (Channel != FullBodyChannel) Host.BlendChannelOut(Channel, Channel == AnimGoalUpperBodyChannel ? 0.3f : 0.4f);
	// Plays left start again next frame; the last one ends the goal.
	if (--GoalAnimRepeatCount(Goal) > 0)
	{
		Goal.SetFlag(GF_Started, 0);
		return GR_Running;
	}
	Goal.SetFlag(GF_Done, 1);
	return GR_Done;
}
