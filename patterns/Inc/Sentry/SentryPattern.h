// ASentryPattern: a sentry that keeps watch between two posts. Its default
// branch walks its NPC from one post to the other and back; a stimulus the
// AI manager delivers queues a look at where it happened, and the branch
// switches to it; once there the sentry goes back to its posts.
#pragma once

#include "patterns/Base/EPattern.h"

class ASentryPattern : public AEPattern
{
	DECLARE_CLASS(ASentryPattern, AEPattern, 0, TesseraAI)

public:
	// Stored with the map.
	FVector PostA{0.f, 0.f, 0.f};
	FVector PostB{0.f, 0.f, 0.f};
	// Played as the level runs.
	INT NextPost = 0;
	INT LegsWalked = 0;
	INT LooksTaken = 0;
	FName PlayedState;
	FName PlayedLabel;
	// The ID of the goal the running branch waits on; none before the branch gave it.
	FName StepGoal;

	void StaticConstructor();
	static FName LookState();

protected:
	void HandleEvent(FAIEvent& Event) override;
	void TickBehaviour(FLOAT DeltaSeconds) override;

private:
	void GiveStep(FName ID, const FVector& Where);
};
