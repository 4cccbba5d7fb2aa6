// An NPC taking a ladder on its way: the walk's look-ahead meets the ladder
// edge of the mesh, the NPC holds it (or waits while another does), finds the
// ladder by its hands or its feet and steps onto it; the pattern's ladder
// state does the climb and gives the edge back at the end.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Skills/LadderUse.h"

#include "engine/Level/GeometryElements.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsRotation.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// The channel the pawn's transition poses play on, let go as the climb starts.
	constexpr INT TransitionPoseChannel = 15;

	FLOAT LadderReach()
	{
		const UEGameSettings* S = Cast<UEGameSettings>(UEGameSettings::StaticClass()->GetDefaultObject());
		return S ? S->LadderGrabMaxDist : 0.f;
	}

	// The level's ladders about Point: the element's first end is its foot, and
	// its direction points from the rungs toward where a climber stands.
	TArray<FLadderSpan> LaddersNear(ULevel& Level, const FVector& Point, FLOAT Radius)
	{
		TArray<FLadderSpan> Out;
		const FVector Box(Radius, Radius, Radius);
		for (FCollisionElement* E : Level.QueryGeometryTree(Point - Box, Point + Box))
		{
			if (!E || E->GetKind() != GEK_NarrowLadder) continue;
			FLadderSpan L;
			FVector Closest, Dir;
			E->GetEndPoints(L.E1, L.E2);
			if (!E->GetClosestPoint(Point, Closest, Dir)) continue;
			L.Dir = Dir;
			Out.AddItem(L);
		}
		return Out;
	}
}

UBOOL AEAIController::CheckLadderEdge(INT A, INT B, const FVector& Midpoint)
{
	FEdgeUseTable* Table = EdgeUseTable();
	if (!Table || !Pawn || !Host) return 0;
	const ELadderEdgeAnswer Answer =
		::CheckLadderEdge(*Table, MarkedEdge, A, B, (Midpoint - Pawn->Location).Size2D(), Pawn->CollisionRadius);
	if (Answer == LEA_Wait || (Answer == LEA_Claimed && bOnLadder))
	{
		Host->Mover.StandStill();
		return 1;
	}
	if (Answer != LEA_Claimed) return 0;
	UBOOL bWait = 0;
	return LadderStep(Midpoint, bWait) || bWait;
}

UBOOL AEAIController::LadderStep(const FVector& Point, UBOOL& bWait)
{
	bWait = 0;
	AEPawn* Body = Cast<AEPawn>(Pawn);
	if (!Body || !Host || !Host->Level) return 0;
	for (const UBOOL bFirst : {1, 0})
	{
		const FVector Offset = bFirst ? Body->GrabOffset : Body->FeetOffset;
		const FLOAT Radius = bFirst ? Body->GrabRadius : Body->FeetRadius;
		if (Radius <= 0.f) continue;
		const FVector ReachPoint = Body->Location + Offset.RotateBy(FRotator(0, Body->Rotation.Yaw, 0));
		const TArray<FLadderSpan> Ladders = LaddersNear(*Host->Level, ReachPoint, Radius);
		const INT Found = FindNearLadder(Ladders, ReachPoint, Radius, Point);
		if (Found < 0) continue;
		const FLadderSpan& L = Ladders(Found);
		FLadderApproach Approach;
		if (!ApproachLadder(L, bFirst, Body->Location, Body->CollisionRadius, Body->CollisionHeight, Body->LadderHandHeight,
				LadderReach(), Approach))
			continue;
		LadderPoint = Approach.LeavePoint;
		LadderDirection = Approach.LeaveDirection;
		Host->Mover.StandStill();
		if (AskOccupantToMove(*this))
		{
			bWait = 1;
			return 0;
		}
		Destination = Approach.Destination;
		// The pawn holds the ladder as its traversal element, as a climbing player does; the body faces the rungs.
		Body->GEPointA = L.E1;
		Body->GEPointB = L.E2;
		Body->GEDirection = L.Dir;
		if (Body->RotationParams) Body->RotationParams->DesiredRotation = (bFirst ? L.Dir * -1.f : L.Dir).Rotation();
		AbortTransition();
		Host->BlendChannelOut(TransitionPoseChannel, 0.2f);
		UBOOL bFromFoot = bFirst;
		RaiseEvent(FName(TEXT("GoOnLadder")), &bFromFoot);
		SendGoLabel(1, 1);
		bOnLadder = 1;
		return 1;
	}
	return 0;
}

void FEAIControllerHost::ReleaseHeldLadderEdge()
{
	if (Controller.MarkedEdge.Flags == EUB_LadderClaimed && !(Controller.DoorUse.Passage & DPB_Interacting)) Controller.ReleaseMarkedEdge();
}
