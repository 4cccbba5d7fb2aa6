// The game's cinematic path: moves an actor along the path's B-spline from
// keyframe to keyframe, blending speed, view and rotation between them,
// waiting where a keyframe says, and telling the level's patterns when the
// movement starts and when it reaches each new keyframe.
#pragma once

#include "engine/Level/GameLists.h"

class AActor;

class UTesseraCinInfo : public UECinInfo
{
	DECLARE_CLASS(UTesseraCinInfo, UECinInfo, 0, Tessera)
	void StaticConstructor() {}

	INT UpdateCinematic(UObject* Client, FLOAT DeltaSeconds) override;

	// The actor a client of the path drives: the client itself when it is an
	// actor, else the actor its script-side "Actor" member holds.
	static AActor* DrivenActorOf(UObject* Client);

private:
	FVector SamplePoint(INT Index) const;
	// The keyframe's blend left: 1 where it starts, 0 once its next keyframe's blend distance is covered.
	FLOAT BlendFraction() const;
	void SendStartEvent(AActor* Driven);
	// Sets up the segment that ends at SampleIndex; false when it has no length to travel.
	UBOOL EnterSegment();
	// Ends the path; the next update starts it again.
	INT EndPath();
	void Face(AActor* Driven, const FVector& At, FLOAT BlendLeft);
};
