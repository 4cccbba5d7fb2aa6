// Walking a patrol route node by node: the nearest node to start from, the
// leg curve to the next one, the stop at a node and the turn back at the
// ends of an open path.
#include "ai/Patrol/PatrolWalker.h"

#include "ai/Goals/GoalExecutor.h"
#include "ai/Movement/NpcMover.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Base/Strings.h"
#include "engine/Level/Pawn.h"

namespace
{
	// Kept squared because Execute compares it with SizeSquared2D: a pawn 150 units from the node
	// gives 22500, which is under 40000.
	constexpr FLOAT DirectLegRangeSq = 200.f * 200.f;
	// So large that subtracting a frame's delta leaves the float unchanged, so a timer set to it
	// does not run down.
	constexpr FLOAT WaitForEver = 1e10f;
	constexpr INT MaxVariantPasses = 64;
	constexpr INT DefaultLegSamples = 20;
	constexpr INT SampleStride = 5;
	constexpr INT BypassCandidates = 10;
	constexpr FLOAT BypassGiveUpSeconds = 3.f;
	constexpr FLOAT LookAheadFactor = 1.5f;

	FLOAT FlatDistance(const FVector& A, const FVector& B) { return (A - B).Size2D(); }
}

// Keeps the latest visits in order: a full list drops its oldest entry at the front before the new
// node goes on at the end.
void FPatrolWalker::NoteVisit(INT Node)
{
	if (Visited.Num() >= MaxVisited) Visited.Remove(0);
	Visited.AddItem(Node);
}

// Looks the path up by index on each call, so an unset or outdated Path gives null and callers
// have to test for it.
const FPatrolPath* FPatrolWalker::CurrentPath() const
{
	const FPatrolTable& Table = Host.GetPatrolTable();
	return Path >= 0 && Path < Table.Paths.Num() ? &Table.Paths(Path) : nullptr;
}

AActor* FPatrolWalker::CurrentLookActor() const
{
	const FPatrolPath* P = CurrentPath();
	if (!P || CurrentNode < 0 || CurrentNode >= P->Nodes.Num()) return nullptr;
	AActor* Look = P->Nodes(CurrentNode).LookActor;
	return Look && !Look->IsPendingDestroy() ? Look : nullptr;
}

// Index is an output when the search starts afresh and an input when it continues. A fresh search
// takes the node closest to the pawn in three dimensions; a continued one steps back once if the
// goal runs backward and otherwise leaves Index alone. A missing or empty path returns 0 with
// Index and Goal untouched.
UBOOL FPatrolWalker::FindNearestNode(INT InPath, INT& Index, UEGoal& Goal, UBOOL bContinue) const
{
	const FPatrolTable& Table = Host.GetPatrolTable();
	if (InPath < 0 || InPath >= Table.Paths.Num() || Table.Paths(InPath).Nodes.Num() == 0) return 0;
	const TArray<FPatrolNode>& Nodes = Table.Paths(InPath).Nodes;
	if (!bContinue)
	{
		FLOAT Best = 1e10f;
		Index = 0;
		for (INT i = 0; i < Nodes.Num(); ++i)
		{
			const FLOAT D = FDist(Nodes(i).Location, Mover.Pawn->Location);
			if (D < Best)
			{
				Best = D;
				Index = i;
			}
		}
	}
	else if (Goal.HasFlag(PGF_Backward))
		// Going back from the first node turns around instead of leaving the path.
		Index = Index > 0 ? Index - 1 : 0;
	// At either end the goal starts out forward. On the last node of an open path NextIndex then
	// makes the turn itself.
	if (Index <= 0 || Index >= Nodes.Num() - 1) Goal.SetFlag(PGF_Backward, 0);
	return 1;
}

// Variants are tried in order with a fresh draw for each, so an earlier one has the advantage and
// the chances are not shares of a whole. A chance of 30 accepts draws 0 to 30; a draw of 31 passes
// on to the next variant.
INT FPatrolWalker::PickLegVariant(const FPatrolNode& Node)
{
	UBOOL bAnyChance = 0;
	for (const FPatrolLegVariant& V : Node.Variants) bAnyChance |= V.Chance > 0;
	// A node whose variants all have chance 0 would draw for ever: it takes the first.
	if (!bAnyChance) return 0;
	for (INT Pass = 0; Pass < MaxVariantPasses; ++Pass)
		for (INT v = 0; v < PATROL_LEG_VARIANTS; ++v)
			if (Node.Variants[v].Chance > 0 && Node.Variants[v].Chance >= Host.Rand() % 100) return v;
	// Reached when every bounded pass missed: the first variant with a chance above zero is taken,
	// so a variant ruled out by chance 0 is still not chosen.
	for (INT v = 0; v < PATROL_LEG_VARIANTS; ++v)
		if (Node.Variants[v].Chance > 0) return v;
	return 0;
}

// bBackward is both input and output: at an end of an open path it is flipped and the step goes
// the other way. With 4 nodes, going forward from 3 sets it and returns 2. A loop wraps instead:
// with 5 nodes, going backward from 0 gives (0 + 5 - 1) % 5 = 4.
INT FPatrolWalker::NextIndex(INT Index, UBOOL& bBackward) const
{
	const FPatrolPath* P = CurrentPath();
	const INT N = P ? P->Nodes.Num() : 0;
	// A single node has no neighbour; without this the turn on an open path would return -1.
	if (N <= 1) return 0;
	if (P->Flags & PPF_Loop) return bBackward ? (Index + N - 1) % N : (Index + 1) % N;
	if (!bBackward && Index + 1 >= N) bBackward = 1;
	else if (bBackward && Index <= 0) bBackward = 0;
	return bBackward ? Index - 1 : Index + 1;
}

// Makes Index the node being walked to and rebuilds all the leg state for it: curve, first sample,
// gait, posture and speed. The direction is written to both the goal and bRouteBackward, which the
// other methods read interchangeably. The result is 1 only when a corridor was prepared after a
// pass-through node, so 0 does not by itself mean failure.
UBOOL FPatrolWalker::SetPatrolNode(UEGoal& Goal, INT Index, UBOOL bBackward)
{
	const FPatrolPath* P = CurrentPath();
	if (!P || Index < 0 || Index >= P->Nodes.Num()) return 0;
	// Has to be worked out before CurrentNode is overwritten below, as it asks about the node
	// being left.
	const UBOOL bPassedThrough = CurrentNode >= 0 && CurrentNode < P->Nodes.Num() && CurrentNode != Index && P->Nodes(CurrentNode).bPassThrough;
	Goal.SetFlag(PGF_Backward, bBackward);
	bRouteBackward = bBackward;
	Goal.PatrolPoint = Index;
	CurrentNode = Index;
	const FPatrolNode& Node = P->Nodes(Index);
	NodeLocation = Node.CurrentLocation();

	// A leg is stored with the node it starts at; walking backwards follows the node's own leg from its end.
	const INT N = P->Nodes.Num();
	// Walking forward to node 3 uses the leg stored with node 2; walking backward to node 3,
	// coming from 4, uses the leg stored with node 3.
	INT LegStart = bBackward ? Index : Index - 1;
	// Only forward travel to node 0 gets here with -1: a loop takes the last node's closing leg,
	// an open path has none and the curve stays empty.
	if (LegStart < 0) LegStart = (P->Flags & PPF_Loop) ? N - 1 : -1;
	LegCurve.Points.Empty();
	LegSamples = 0;
	if (LegStart >= 0 && LegStart < N)
	{
		const FPatrolNode& From = P->Nodes(LegStart);
		LegVariant = PickLegVariant(From);
		const FPatrolLegVariant& V = From.Variants[LegVariant];
		if (V.ControlPoints.Num() >= 3)
		{
			// The leg's stored sample count; guessing it from the spacing of the first samples fails where they coincide.
			LegSamples = V.SampleCount > 1 ? V.SampleCount : DefaultLegSamples;
			LegCurve.Init(V.ControlPoints.Num() - 1, V.Order, V.ControlPoints, LegSamples);
		}
	}
	// Backward travel begins at the leg's far end, so a leg of 20 samples starts at 19 and counts
	// down.
	LegSample = bBackward && HasLegCurve() ? LegSamples - 1 : 0;

	const UBOOL bAlerted = Host.IsAlerted();
	// Alertness overrides what the node asks for. Otherwise a zero in the node means unspecified:
	// the gait falls back to patrol and the posture to the goal's own move flag.
	LegMoveFlag = bAlerted ? BYTE(MK_Alerted) : (Node.MoveFlag ? Node.MoveFlag : BYTE(MK_Patrol));
	LegPosture = bAlerted ? BYTE(MK_Alerted) : (Node.WaitPosture ? Node.WaitPosture : Goal.MoveFlag);
	LegSpeed = Node.Speed;
	if (!bPassedThrough || !Mover.NavMesh) return 0;
	// Walking on through a node: the corridor to the next one is ready before the direct leg asks for it.
	Mover.LocatePawn();
	FVector Dropped;
	Mover.GoalTriangle = Mover.LocatePoint(NodeLocation, Dropped, Mover.GoalTriangle);
	if (Mover.PawnTriangle < 0 || Mover.GoalTriangle < 0) return 0;
	Mover.NavMesh->FindCoverPath(Mover.NavMeshBase, Mover.PawnTriangle, Mover.GoalTriangle, Mover.PathTriangles, NSM_AvoidListed, 0, nullptr, nullptr);
	return Mover.PathTriangles.Num() > 0;
}

// Moves LegSample to the first tested sample at least Distance from the pawn on the flat, so
// FollowLeg starts from a point ahead. It tests every fifth sample: with 20 samples going forward
// these are 0, 5, 10 and 15, and since 20 is past the end the last one, 19, is taken.
void FPatrolWalker::FindSampleAtDistance(UEGoal& Goal, FLOAT Distance)
{
	(void)Goal;
	if (!HasLegCurve()) return;
	const INT Last = LegSamples - 1;
	const FVector From = Mover.Pawn->Location;
	INT Sample = bRouteBackward ? Last : 0;
	const INT Step = bRouteBackward ? -SampleStride : SampleStride;
	// The steps stop at the curve's end: a leg lying wholly near the pawn ends there.
	while (FlatDistance(LegPoint(Sample), From) < Distance)
	{
		const INT Next = Sample + Step;
		if (Next < 0 || Next > Last)
		{
			Sample = bRouteBackward ? 0 : Last;
			break;
		}
		Sample = Next;
	}
	LegSample = Sample;
}

// A sequence plays only if its first slot has a positive repeat count; a random pick does not need
// one. The strict comparison makes a chance of 0 fail and a chance of 100 succeed on each draw.
UBOOL FPatrolWalker::DrawNodeAnims(const FPatrolNode& Node)
{
	const UBOOL bPlays = (Node.AnimFlags & PNA_OneAtRandom) || Node.AnimRepeats[0] > 0;
	return bPlays && Node.HasAnims() && Host.Rand() % 100 < Node.AnimChance;
}

// Settles whether the pawn stops here, drawing the node's animations on the way. Without a valid
// node the answer is to stop.
UBOOL FPatrolWalker::NodeReached(UEGoal& Goal)
{
	const FPatrolPath* P = CurrentPath();
	if (!P || CurrentNode < 0 || CurrentNode >= P->Nodes.Num()) return 1;
	const FPatrolNode& Node = P->Nodes(CurrentNode);
	const FVector At = Node.CurrentLocation();
	// AuxLocation remembers where the last draw was made. Calls on later frames therefore keep
	// that result instead of drawing again until the chance succeeds; a node that has moved gets a
	// new draw.
	if (At != Goal.AuxLocation)
	{
		Goal.AuxLocation = At;
		NodeLocation = At;
		Goal.SetFlag(PGF_NodeAnims, DrawNodeAnims(Node));
	}
	return StopsAtNode(Goal);
}

UBOOL FPatrolWalker::StopsAtNode(const UEGoal& Goal) const
{
	const FPatrolPath* P = CurrentPath();
	if (!P || CurrentNode < 0 || CurrentNode >= P->Nodes.Num()) return 1;
	const FPatrolNode& Node = P->Nodes(CurrentNode);
	const INT N = P->Nodes.Num();
	const UBOOL bBackward = Goal.HasFlag(PGF_Backward);
	// The end of an open path is a stop even when the node is marked as passed through, since the
	// route has to turn there.
	if (!(P->Flags & PPF_Loop) && ((bBackward && CurrentNode <= 0) || (!bBackward && CurrentNode >= N - 1))) return 1;
	if (Node.bPassThrough) return 0;
	// A wait of -1 is not zero, so an endless wait counts as a stop too.
	return !(Node.WaitTime == 0.f && Node.EventName == NAME_None && Node.EventLabel == NAME_None && !Goal.HasFlag(PGF_NodeAnims));
}

// Leaves one of two results in the goal: a curve sample more than Distance away, or the node's own
// location with GXF_DirectLeg set. LegSample keeps its place between calls, so samples already
// passed are not visited again.
void FPatrolWalker::FollowLeg(UEGoal& Goal, FLOAT Distance)
{
	const FVector From = Mover.Pawn->Location;
	// At most four legs are used up in one call, so a loop of closely spaced pass-through nodes
	// cannot hold the frame.
	for (INT Guard = 0; Guard < 4; ++Guard)
	{
		if (!HasLegCurve())
		{
			Goal.SetFlag(GXF_DirectLeg, 1);
			Goal.GoalLocation = NodeLocation;
			return;
		}
		const INT Last = LegSamples - 1;
		const INT Step = bRouteBackward ? -1 : 1;
		// The stored samples bound the walk: the leg ends at its last sample.
		while (LegSample >= 0 && LegSample <= Last && FlatDistance(LegPoint(LegSample), From) <= Distance) LegSample += Step;
		if (LegSample >= 0 && LegSample <= Last)
		{
			Goal.GoalLocation = LegPoint(LegSample);
			return;
		}
		if (NodeReached(Goal))
		{
			Goal.SetFlag(GXF_DirectLeg, 1);
			Goal.GoalLocation = NodeLocation;
			return;
		}
		// Through the node without stopping, on along the next leg.
		NoteVisit(CurrentNode);
		// An open path's end has already returned as a stop above, so this step does not turn the
		// route and needs no turn notice.
		UBOOL bBackward = bRouteBackward;
		const INT Next = NextIndex(CurrentNode, bBackward);
		// Replaces the curve and its sample count, which is why Last and Step are worked out again
		// on each pass.
		SetPatrolNode(Goal, Next, bBackward);
	}
	Goal.SetFlag(GXF_DirectLeg, 1);
	Goal.GoalLocation = NodeLocation;
}

// Looks further along the curve until a candidate point is free of blockers. Each try goes on from
// the sample the last one reached, and a point off the mesh is accepted as it stands.
void FPatrolWalker::BypassOnLeg(UEGoal& Goal, FLOAT LookAhead)
{
	const UENavMesh* Mesh = Mover.NavMesh;
	const FVector Up(0.f, 0.f, Mover.Pawn->CollisionHeight);
	for (INT Try = 0; Try < BypassCandidates; ++Try)
	{
		FollowLeg(Goal, LookAhead);
		// Past the leg's end the node itself is the aim: the walk's own bypass handles it.
		if (Goal.GoalLocation == NodeLocation) return;
		INT Triangle = -1;
		FVector Located;
		if (!Mesh || !Mesh->FindTriangle(Mover.NavMeshBase, Goal.GoalLocation, Triangle, Located, -1, 1, 0, NAV_EXCLUDE_USUAL)) return;
		if (!Mover.FindPointBlocker(Located + Up)) return;
		// The floor of 10 gets the doubling going from small values: 3 becomes 10, then 20, then
		// 40.
		LookAhead = LookAhead >= 10.f ? LookAhead * 2.f : 10.f;
	}
	// Every candidate was blocked. With BypassActor cleared, Execute does not come back here until
	// a blocker is set again.
	Mover.BypassTimer = BypassGiveUpSeconds;
	Mover.BypassActor = nullptr;
}

// Hands out one animation per call and NAME_None when the stop has no more. NodeAnimIndex and
// NodeAnimRepeat carry the position between calls and are reset on arrival.
FName FPatrolWalker::NextNodeAnim(const FPatrolNode& Node)
{
	if (Node.AnimFlags & PNA_OneAtRandom)
	{
		if (NodeAnimIndex >= PATROL_NODE_ANIMS) return NAME_None;
		// Marks the node as used up before drawing, so a random node plays one animation per stop.
		NodeAnimIndex = PATROL_NODE_ANIMS;
		INT Count = 0;
		for (const FName& A : Node.Anims) Count += A != NAME_None;
		if (Count == 0) return NAME_None;
		// The draw counts only filled slots. With slots A, none, B there are two: a pick of 1
		// passes A, skips the empty slot and returns B.
		INT Pick = Host.Rand() % Count;
		for (const FName& A : Node.Anims)
			if (A != NAME_None && Pick-- == 0) return A;
		return NAME_None;
	}
	for (; NodeAnimIndex < PATROL_NODE_ANIMS; ++NodeAnimIndex, NodeAnimRepeat = 0)
	{
		const FName A = Node.Anims[NodeAnimIndex];
		// A count below one still plays the animation once.
		const INT Repeats = Node.AnimRepeats[NodeAnimIndex] > 1 ? Node.AnimRepeats[NodeAnimIndex] : 1;
		if (A != NAME_None && NodeAnimRepeat < Repeats)
		{
			++NodeAnimRepeat;
			return A;
		}
	}
	return NAME_None;
}

void FPatrolWalker::PlayNodeAnim(FName Anim)
{
	const UBOOL bUpperBody = appIsUpperBodyAnim(Anim);
	FGoalAnimPlay Play;
	Play.Anim = Anim;
	if (bUpperBody)
	{
		Play.Channel = NPCANIM_UpperBody;
		Play.Bone = FName(TEXT("B Spine1"));
		Play.Tween = 0.5f;
	}
	else
		Play.Tween = 0.2f;
	Host.PlayGoalAnim(Play);
	// PatrolNodeStep counts this down before it asks for the next animation, so the animations
	// follow one another without overlapping.
	NodeTimer = Host.GetAnimLength(Anim);
}

// Clearing NWF_Wait makes this work once per stop: a second call neither restarts nor lengthens
// the wait.
void FPatrolWalker::StartNodeWait(const FPatrolNode& Node)
{
	if (!(NodeWaitFlags & NWF_Wait)) return;
	NodeWaitFlags &= ~NWF_Wait;
	NodeTimer = Node.WaitTime == -1.f ? WaitForEver : Node.WaitTime;
}

// Runs a stop over many frames: arrival, then animations, then the wait, and finally the event and
// the departure. PGF_AtNode tells the arrival frame from the later ones, and NodeWaitFlags holds
// what is still to be done.
INT FPatrolWalker::PatrolNodeStep(UEGoal& Goal)
{
	const FPatrolPath* P = CurrentPath();
	if (!P || CurrentNode < 0 || CurrentNode >= P->Nodes.Num()) return 0;
	const FPatrolNode& Node = P->Nodes(CurrentNode);
	APawn* Pawn = Mover.Pawn;
	if (!Goal.HasFlag(PGF_AtNode))
	{
		Goal.SetFlag(PGF_AtNode, 1);
		NoteVisit(CurrentNode);
		NodeTimer = 0.f;
		NodeWaitFlags = 0;
		NodeAnimIndex = NodeAnimRepeat = 0;
		// A successful draw made on the way here still holds while the node has not moved;
		// otherwise the animations are drawn now.
		const UBOOL bStill = Node.CurrentLocation() == Goal.AuxLocation;
		const UBOOL bAnims = (bStill && Goal.HasFlag(PGF_NodeAnims)) || DrawNodeAnims(Node);
		if (bAnims) NodeWaitFlags |= NWF_PlayAnims;
		if (bAnims || Node.WaitTime > 0.f) NodeWaitFlags |= NWF_Turn;
		if (Node.WaitTime > 0.f || Node.WaitTime == -1.f) NodeWaitFlags |= NWF_Wait;
		// Without animations the wait starts with the arrival.
		if (!(NodeWaitFlags & NWF_PlayAnims)) StartNodeWait(Node);
		Mover.StandStill();
		if (NodeWaitFlags && !Node.LookPoint.IsZero())
		{
			const FVector To = Node.LookPoint - Pawn->Location;
			// Only the yaw is taken, so a high or low look point does not tilt the pawn. A point
			// straight above or below has no flat direction and leaves the rotation alone.
			if (To.SizeSquared2D() > 0.f) Pawn->Rotation = FRotator(0, FVector(To.X, To.Y, 0.f).Rotation().Yaw, 0);
		}
		return 0;
	}
	const FLOAT Dt = Host.GetDeltaTime();
	if (NodeWaitFlags & NWF_PlayAnims)
	{
		Mover.StandStill();
		// The timer is 0 after arrival, so the first animation starts on the very next frame.
		NodeTimer -= Dt;
		if (NodeTimer > 0.f) return 0;
		const FName Anim = NextNodeAnim(Node);
		if (Anim != NAME_None)
		{
			PlayNodeAnim(Anim);
			return 0;
		}
		NodeWaitFlags &= ~NWF_PlayAnims;
		NodeTimer = 0.f;
	}
	// Still set here only if animations came first, as a stop without them started its wait on
	// arrival.
	if (NodeWaitFlags & NWF_Wait)
	{
		StartNodeWait(Node);
		Mover.StandStill();
		return 0;
	}
	NodeTimer -= Dt;
	if (NodeTimer > 0.f)
	{
		Mover.StandStill();
		return 0;
	}
	// Sent on leaving, after the animations and the wait, so an endless wait holds it back.
	if (Node.EventName != NAME_None || Node.EventLabel != NAME_None) Host.SendPatternEvent(Node.EventName, Node.EventLabel);
	UBOOL bBackward = bRouteBackward;
	const INT Next = NextIndex(CurrentNode, bBackward);
	// Compared before SetPatrolNode, which overwrites bRouteBackward with the new direction.
	if (bBackward != bRouteBackward) Host.OnRouteTurnedBack();
	SetPatrolNode(Goal, Next, bBackward);
	// Needs the new leg's curve, so it follows SetPatrolNode.
	FindSampleAtDistance(Goal, 100.f);
	Goal.SetFlag(PGF_AtNode, 0);
	Goal.SetFlag(GXF_Arrived, 0);
	Goal.SetFlag(GXF_DirectLeg, 0);
	++GoalRouteStep(Goal);
	return 0;
}

// Called each frame. The first call finds the path and walks straight to the nearest node; after
// that the goal alternates between stops and legs. Only a missing or empty path fails; a started
// patrol keeps returning GR_Running.
INT FPatrolWalker::Execute(UEGoal& Goal)
{
	APawn* Pawn = Mover.Pawn;
	Goal.StartLocation = Pawn->Location;
	if (!Goal.HasFlag(GF_Started))
	{
		Mover.BypassActor = nullptr;
		Path = Host.GetPatrolTable().Find(Goal.Tag);
		INT Index = 0;
		if (Path < 0 || !FindNearestNode(Path, Index, Goal, 0))
		{
			Mover.StandStill();
			return GR_Failed;
		}
		Goal.PatrolPath = Path;
		const UBOOL bAlerted = Host.IsAlerted();
		if (Goal.MoveFlag == MOVE_NotSpecified) Goal.MoveFlag = MK_Patrol;
		if (Goal.WaitFlag == MOVE_NotSpecified) Goal.WaitFlag = Goal.MoveFlag;
		if (bAlerted && Goal.MoveFlag < MK_Hurry) Goal.MoveFlag = Goal.WaitFlag = MK_Alerted;
		Goal.SetFlag(DWORD(GXF_Arrived) | DWORD(PGF_AtNode) | DWORD(PGF_NodeAnims), 0);
		// A route started again draws every node's animations afresh, even where the node stood last time.
		Goal.AuxLocation = FVector(0.f, 0.f, 0.f);
		// The way to the first node follows no curve: GXF_LegInProgress keeps that point as the
		// aim until the move ends.
		Goal.SetFlag(GXF_DirectLeg | GXF_LegInProgress | GF_Started, 1);
		GoalRouteStep(Goal) = 0;
		SetPatrolNode(Goal, Index, Goal.HasFlag(PGF_Backward));
		Goal.GoalLocation = NodeLocation;
	}
	if (Goal.HasFlag(GXF_Arrived))
	{
		PatrolNodeStep(Goal);
		return GR_Running;
	}

	INT Moved;
	FMoveRequest Request;
	Request.MoveKind = LegMoveFlag;
	Request.bBackward = Goal.HasFlag(GXF_WalkBackwards);
	Request.SpeedValue = LegSpeed;
	// A node walked through takes no stop of the pawn's own; one it waits or acts at does.
	Request.bAllowStop = StopsAtNode(Goal);
	if (Goal.HasFlag(GXF_LegInProgress))
	{
		Request.Destination = Goal.GoalLocation;
		Request.Direction = Goal.GoalLocation - Pawn->Location;
		Moved = Mover.MoveToPoint(Request);
		if (Moved != MR_Moving) Goal.SetFlag(GXF_LegInProgress, 0);
	}
	else
	{
		// Near a node where it stops, the pawn leaves the curve and walks straight in, provided
		// the mesh has a path. NodeReached comes before the distance test, so the animations are
		// already drawn during the approach.
		if (!Goal.HasFlag(GXF_DirectLeg) && NodeReached(Goal) && (NodeLocation - Pawn->Location).SizeSquared2D() < DirectLegRangeSq &&
			Mover.NavMesh &&
			Mover.NavMesh->FindPath(Mover.NavMeshBase, Pawn->Location, NodeLocation, FVector(0.f, 0.f, 0.f), 0, Mover.PawnTriangle, -1))
			Goal.SetFlag(GXF_DirectLeg, 1);
		if (Goal.HasFlag(GXF_DirectLeg))
			Goal.GoalLocation = NodeLocation;
		else
		{
			// One and a half frames of walking, so the aim stays beyond what one step covers: at
			// speed 100 and 0.04 seconds that is 6 units.
			const FLOAT LookAhead = Host.GetDeltaTime() * Mover.WalkSpeed * LookAheadFactor;
			FollowLeg(Goal, LookAhead);
			if (Mover.BypassActor && Goal.GoalLocation != NodeLocation) BypassOnLeg(Goal, LookAhead);
		}
		Request.Destination = Goal.GoalLocation;
		Request.Direction = Goal.GoalLocation - Pawn->Location;
		if (Goal.HasFlag(GXF_DirectLeg))
			Moved = Mover.MoveToPoint(Request);
		else
		{
			// Along the curve the pawn steers straight at the next sample, no corridor.
			Mover.LocatePawn();
			if (Mover.PawnTriangle >= 0)
			{
				FSteerRequest Steer;
				Steer.Target = Goal.GoalLocation + FVector(0.f, 0.f, Pawn->CollisionHeight);
				Steer.MoveKind = LegMoveFlag;
				Steer.bBackward = Request.bBackward;
				Steer.SpeedValue = LegSpeed;
				// A sample of the curve is walked through, not stopped on.
				Steer.bAllowStop = 0;
				Moved = Mover.SteerStep(Steer) == 1 ? MR_Arrived : MR_Moving;
			}
			else
				Moved = Mover.MoveToPoint(Request);
		}
	}
	// A failed move counts as an arrival, so a node that cannot be reached does not hold up the
	// route.
	if (Moved == MR_Arrived || Moved == MR_Failed)
	{
		Goal.SetFlag(GXF_Arrived, 1);
		Goal.SetFlag(GXF_DirectLeg, 0);
		Mover.StandStill();
	}
	return GR_Running;
}
