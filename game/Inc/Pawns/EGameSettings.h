// UEGameSettings: the player's movement thresholds that the controller's
// moves read; script sets them as class defaults.
#pragma once

#include "core/Object/UnObject.h"

class UEGameSettings : public UObject
{
	DECLARE_CLASS(UEGameSettings, UObject, 0, Tessera)
	void StaticConstructor();

	// Input magnitudes: at or below the dead zone the pawn does not walk; the
	// full threshold is the top of the walking range. They rise in this order.
	FLOAT InputDeadZone = 0.f;
	FLOAT InputWalkThreshold = 0.f;
	FLOAT InputFullThreshold = 0.f;
	// Bias of the curve from the input fraction to the speed fraction.
	FLOAT SpeedBias = 0.f;
	// The ledge grab: the window of vertical speed a jump catches a ledge in,
	// the most the pawn may face along the ledge's outward normal, the farthest
	// (squared, horizontal) it may be from where it would hang, and the room
	// from the grab point to an end that still lets it shimmy that way.
	FLOAT JumpGrabMaxVz = 0.f;
	FLOAT JumpGrabMinVz = 0.f;
	FLOAT LedgeFacingMaxDot = 0.f;
	FLOAT LedgeGrabMaxDist2 = 0.f;
	FLOAT LedgeEndMargin = 0.f;
	// The strafe input that takes a hanging pawn sideways onto a pipe.
	FLOAT PipeStrafeRight = 0.f;
	FLOAT PipeStrafeLeft = 0.f;
	// Jumps and placements: the back jump's speed, the slowest a scripted move
	// is timed at, and the spacing of a ladder's rungs.
	FLOAT JumpOffSpeed = 0.f;
	FLOAT MinMoveSpeed = 0.f;
	FLOAT RungSpacing = 0.f;
	// Ladders and pipes: the facing (dot with the element's direction) and reach a
	// grab needs, the vertical-speed window of a jump's catch, the facing at the top.
	FLOAT LadderFacingMaxDot = 0.f;
	FLOAT LadderGrabMaxDist = 0.f;
	FLOAT LadderJumpMaxVz = 0.f;
	FLOAT LadderJumpMinVz = 0.f;
	FLOAT TopLadderFacingMinDot = 0.f;
	FLOAT PipeFacingMaxDot = 0.f;
	FLOAT PipeGrabMaxDist = 0.f;
	FLOAT PipeJumpMaxVz = 0.f;
	FLOAT PipeJumpMinVz = 0.f;
	FLOAT GapFacingMinDot = 0.f;
	// Bars and zip lines: room to the ends, the jump's catch window and reach.
	FLOAT HOHEndMargin = 0.f;
	FLOAT HOHJumpMaxVz = 0.f;
	FLOAT HOHJumpMinVz = 0.f;
	FLOAT HOHGrabMaxDist2 = 0.f;
	FLOAT HOHFeetUpEndMargin = 0.f;
	FLOAT HOHFeetUpHeight = 0.f;
	FLOAT ZipGrabMaxDist2 = 0.f;
	FLOAT ZipGrabMaxVz = 0.f;
	FLOAT ZipGrabMinVz = 0.f;
};
