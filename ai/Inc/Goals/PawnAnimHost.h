// What the goals and the patrol ask of their pawn's animations: the channels
// they start and fade, and how long a sequence lasts.
#pragma once

#include "core/Base/Names.h"

// The pawn's animation channels the goals and the patrol play on: the whole
// body, a partial blend from a bone (the overlay), the idle overlay, the upper body.
enum ENpcAnimChannel : INT
{
	NPCANIM_FullBody = 0,
	NPCANIM_Partial = 7,
	NPCANIM_IdleOverlay = 10,
	NPCANIM_UpperBody = 18,
};

// One animation started on the pawn: Bone, when set, is where a partial
// blend starts; a tween below 0 keeps the channel's own.
struct FGoalAnimPlay
{
	INT Channel = 0;
	FName Anim;
	FLOAT Rate = 1.f;
	FLOAT Tween = 0.f;
	FLOAT Blend = 1.f;
	FName Bone;
	UBOOL bLoop = 0;
};

class FPawnAnimHost
{
public:
	virtual ~FPawnAnimHost() = default;
	// Without an animation instance nothing plays.
	virtual UBOOL HasAnimInstance() const { return 0; }
	// The sequence the channel actually plays afterwards, None when nothing started.
	virtual FName PlayGoalAnim(const FGoalAnimPlay& Play) { (void)Play; return NAME_None; }
	virtual void BlendChannelOut(INT Channel, FLOAT Time) { (void)Channel; (void)Time; }
	// Seconds, 0 when the pawn has no such sequence.
	virtual FLOAT GetAnimLength(FName Anim) const { (void)Anim; return 0.f; }
	// A channel that plays nothing has finished.
	virtual UBOOL IsAnimFinished(INT Channel) const { (void)Channel; return 1; }
	// How much of the channel's sequence has played, 0 to 1.
	virtual FLOAT GetPlayedFraction(INT Channel) const { (void)Channel; return 1.f; }
};

// Looking, leaning and waiting are done with the upper body while the legs hold still.
UBOOL appIsUpperBodyAnim(FName Anim);
