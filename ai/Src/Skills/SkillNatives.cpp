// The controller's script natives for its doors, ladders, held edges, its go-labels, a
// corridor searched ahead and its posture transitions, reached by index only.
// The door's frame is taken from the door actor itself: the side of a point
// is the side of the door's plane it lies on.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Skills/LadderUse.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsRotation.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/NpcTransitions.h"

#include <algorithm>
#include <cmath>

namespace
{
	AEAIController* MindOf(UObject* Self, FScriptFrame& Stack) { return Cast<AEAIController>(Self ? Self : Stack.Object); }

	constexpr DWORD SF_StopWanted = 0x1;
	constexpr DWORD SF_Reversed = 0x4;
	// A side edge of a doorway along the wall.
	constexpr INT WallEdgeFlag = 0x8;
	// How far off its wall a side edge may lean and still be one.
	constexpr FLOAT SquareTolerance = 0.05f;
	// How far in front of the door frame a pawn placed at a door stands.
	constexpr FLOAT FrameStandOff = 45.f;
	// The ladder spot's cylinder leaves this much of the pawn's height out (its feet over the rungs).
	constexpr FLOAT LadderHeadroomCut = 40.f;
	constexpr FLOAT StepAsideReach = 2.1f;
	constexpr INT StepAsideTurn = 70 * 65536 / 360;
	constexpr BYTE AIEVENT_StepAside = 182;
	constexpr DWORD StepAsideEventFlag = 0x4;

	// The door frame's side axis: a door stands upright, so its yaw alone gives it.
	FVector DoorSideAxis(const AActor& Door) { return FRotator(0, Door.Rotation.Yaw + 16384, 0).Vector(); }
	// 1 on the side the frame's side axis points away from, 2 on the other.
	INT DoorSideOf(const AActor& Door, const FVector& Point) { return ((Point - Door.Location) | DoorSideAxis(Door)) < 0.f ? 1 : 2; }

	UBOOL IsDoorTriangle(const FEdgeUseTable& Table, INT T) { return Table.Test(T, EUB_Door); }

	// The vertices of the edge triangle T shares with its k-th neighbour.
	void SharedEdge(const FNavTriangle& T, INT k, INT& A, INT& B)
	{
		A = T.V[k];
		B = T.V[(k + 1) % 3];
	}

	UBOOL ValidTriangle(const UENavMesh& Mesh, INT T) { return T >= 0 && T < Mesh.Triangles.Num(); }
	UBOOL ValidVertex(const UENavMesh& Mesh, INT V) { return V >= 0 && V < Mesh.Vertices.Num(); }

	// Stands the placed pawn at Where facing along Facing.
	void PlacePawn(APawn& Placed, const FVector& Where, const FVector& Facing)
	{
		if (Placed.Controller) Placed.Controller->Destination = Where;
		if (Placed.RotationParams) Placed.RotationParams->DesiredRotation = Facing.Rotation();
	}

	// Beside the door on the far triangle, square to the wall: the corner of
	// the doorway nearest to where the NPC came from, off the wall by two radii.
	UBOOL PlaceBesideDoor(AEAIController& C, const UENavMesh& Mesh, const FEdgeUseTable& Table, APawn& Placed)
	{
		const AActor* Door = C.DoorUse.Door;
		const INT T0 = C.DoorUse.Triangles[0], T1 = C.DoorUse.Triangles[1];
		if (!Door || !ValidTriangle(Mesh, T0) || !ValidTriangle(Mesh, T1)) return 0;
		const FLOAT D0 = (Mesh.Triangles(T0).Centroid - Door->Location).SizeSquared();
		const FLOAT D1 = (Mesh.Triangles(T1).Centroid - Door->Location).SizeSquared();
		const FNavTriangle& W = Mesh.Triangles(D1 > D0 ? T1 : T0);
		INT DoorA = -1, DoorB = -1, SideA = -1, SideB = -1;
		for (INT k = 0; k < 3; ++k)
		{
			if (!ValidTriangle(Mesh, W.N[k])) continue;
			if (IsDoorTriangle(Table, W.N[k]))
				SharedEdge(W, k, DoorA, DoorB);
			else
				SharedEdge(W, k, SideA, SideB);
		}
		if (DoorA < 0 || SideA < 0) return 0;
		// The two edges meet at one vertex; the others are the doorway's corner candidates.
		INT Common = -1, First = -1, Second = -1;
		if (DoorA == SideA || DoorA == SideB) Common = DoorA;
		else if (DoorB == SideA || DoorB == SideB) Common = DoorB;
		if (Common < 0) return 0;
		First = DoorA == Common ? DoorB : DoorA;
		Second = SideA == Common ? SideB : SideA;
		if (!ValidVertex(Mesh, First) || !ValidVertex(Mesh, Second)) return 0;
		const UBOOL bFirstNearer = (Mesh.Vertices(First) - C.DoorSide).SizeSquared() <= (Mesh.Vertices(Second) - C.DoorSide).SizeSquared();
		const INT N = bFirstNearer ? First : Second, K = bFirstNearer ? Second : First;
		INT Other = -1, Flags = 0;
		for (INT e = 0; e + 2 < Mesh.Edges.Num(); e += 3)
		{
			const INT A = Mesh.Edges(e), B = Mesh.Edges(e + 1);
			const INT End = A == N ? B : (B == N ? A : -1);
			if (End < 0 || End == K) continue;
			Other = End;
			Flags = Mesh.Edges(e + 2);
			break;
		}
		if (!ValidVertex(Mesh, Other) || !(Flags & WallEdgeFlag)) return 0;
		const FVector S = (Mesh.Vertices(Other) - Mesh.Vertices(N)).SafeNormal();
		const FVector D = (Mesh.Vertices(K) - Mesh.Vertices(N)).SafeNormal();
		if (std::fabs(D | S) > SquareTolerance) return 0;
		const APawn& Body = *C.Pawn;
		PlacePawn(Placed, Mesh.Vertices(N) + S * (2.f * Body.CollisionRadius) - D * 2.f + FVector(0.f, 0.f, Body.CollisionHeight),
			D * -1.f);
		return 1;
	}

	// In front of the door on the near triangle's open side, facing into it;
	// with a door, in front of its frame on that side instead.
	UBOOL PlaceAtDoorway(AEAIController& C, const UENavMesh& Mesh, const FEdgeUseTable& Table, APawn& Placed)
	{
		const INT T0 = C.DoorUse.Triangles[0];
		if (!ValidTriangle(Mesh, T0)) return 0;
		const FNavTriangle& T = Mesh.Triangles(T0);
		INT A = -1, B = -1;
		for (INT k = 0; k < 3 && A < 0; ++k)
			if (ValidTriangle(Mesh, T.N[k]) && !IsDoorTriangle(Table, T.N[k])) SharedEdge(T, k, A, B);
		if (!ValidVertex(Mesh, A) || !ValidVertex(Mesh, B)) return 0;
		const FVector VA = Mesh.Vertices(A), VB = Mesh.Vertices(B);
		const FVector M = (VA + VB) * 0.5f;
		const FVector Edge = VA - VB;
		const FVector Into = (Edge ^ (T.Centroid - M)) ^ Edge;
		const FLOAT H = C.Pawn->CollisionHeight;
		FVector Where = M + FVector(0.f, 0.f, H);
		FVector Facing = Into;
		if (const AActor* Door = C.DoorUse.Door)
		{
			const FVector Y = DoorSideAxis(*Door);
			const FLOAT Sign = DoorSideOf(*Door, Where) == 1 ? -1.f : 1.f;
			const FLOAT Height = Where.Z + Sign * FrameStandOff * Y.Z;
			Where = Door->Location + Y * (Sign * FrameStandOff);
			Where.Z = Height;
			Facing = Y * -Sign;
		}
		PlacePawn(Placed, Where, Facing);
		return 1;
	}

	UBOOL PlaceForDoor(AEAIController& C, APawn* Placed, INT Mode)
	{
		FEdgeUseTable* Table = C.EdgeUseTable();
		if (!Placed || !C.Pawn || !C.NavMesh || !Table) return 0;
		return Mode == 1 ? PlaceBesideDoor(C, *C.NavMesh, *Table, *Placed) : PlaceAtDoorway(C, *C.NavMesh, *Table, *Placed);
	}

	// Another NPC holds the doorway ahead, which this one has not claimed.
	UBOOL IsDoorEdgeUsable(AEAIController& C)
	{
		const FDoorUse& Use = C.DoorUse;
		FEdgeUseTable* Table = C.EdgeUseTable();
		if ((Use.Passage & (DPB_Found | DPB_Ahead)) != (DPB_Found | DPB_Ahead) || !Use.Door || !Table) return 0;
		const INT T0 = Use.Triangles[0], T1 = Use.Triangles[1];
		if (!Table->Test(T0, EUB_DoorInUse) && !Table->Test(T1, EUB_DoorInUse)) return 0;
		return !C.MarkedEdge.Is(T0, T1);
	}

	UBOOL LadderSpotOnMesh(const AEAIController& C, const FVector& Spot)
	{
		if (!C.NavMesh) return 0;
		INT Triangle = -1;
		FVector Dropped;
		return C.NavMesh->FindTriangle(C.GetNavMeshBaseName(), Spot, Triangle, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL);
	}

	// A switch into or out of the alternate stance (the stops of the walk that turn it round) may start now.
	UBOOL CanStartStopTransition(AEAIController& C)
	{
		AEPawn* Body = C.GetTransitionPawn();
		if (!Body) return 0;
		FTransitionCheckArgs Args;
		Args.Pawn = Body;
		Args.Owner = &C;
		Args.Controller = C.Transition;
		Args.MoveType = C.TransitionMoveKind;
		const FVector Forward = Body->Rotation.Vector();
		Args.Facing = FVector(Forward.X, Forward.Y, 0.f).SafeNormal();
		Args.Direction = FVector(C.TransitionDirection.X, C.TransitionDirection.Y, 0.f).SafeNormal();
		Args.Location = Body->Location;
		return appNpcCheckStanceSwitch(Args) != 0;
	}
}

// An NPC standing where this one comes off its ladder is asked to step aside; true while this one waits for it.
UBOOL AskOccupantToMove(AEAIController& C)
{
	APawn* Body = C.Pawn;
	if (!Body || !C.Host || C.LadderDirection.IsZero()) return 0;
	const FLOAT Radius = Body->CollisionRadius, Half = std::max(0.f, Body->CollisionHeight - LadderHeadroomCut);
	APawn* Occupant = nullptr;
	for (AActor* A : C.Host->GetPawnList())
	{
		APawn* P = Cast<APawn>(A);
		if (!P || P == Body) continue;
		const FVector D = P->Location - C.LadderPoint;
		if (D.Size2D() < Radius + P->CollisionRadius && std::fabs(D.Z) < Half + P->CollisionHeight)
		{
			Occupant = P;
			break;
		}
	}
	AEAIController* Other = Occupant && C.Host->IsNPCPawn(Occupant) ? Cast<AEAIController>(Occupant->Controller) : nullptr;
	if (!Other || !C.AIManager) return 0;
	const FVector Dir = C.LadderDirection.SafeNormal();
	FVector Spots[3] = {Dir, Dir.RotateBy(FRotator(0, StepAsideTurn, 0)), Dir.RotateBy(FRotator(0, -StepAsideTurn, 0))};
	for (FVector& S : Spots) S = C.LadderPoint + S * (StepAsideReach * Radius);
	if (!Other->WaitFocus.IsZero())
	{
		const FVector Focus = Other->WaitFocus;
		std::stable_sort(Spots, Spots + 3,
			[&](const FVector& L, const FVector& R) { return (L - Focus).SizeSquared() < (R - Focus).SizeSquared(); });
	}
	FVector Aside = Spots[0];
	for (const FVector& S : Spots)
		if (LadderSpotOnMesh(C, S))
		{
			Aside = S;
			break;
		}
	FAIEvent E;
	E.Code = AIEVENT_StepAside;
	E.Subject = Body;
	E.Location = Aside;
	E.EventFlags |= StepAsideEventFlag;
	C.AIManager->SendAIEvent(Other, E);
	return 1;
}

static void intAEAIControllerexecInitController(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEAIController* C = MindOf(Self, Stack)) C->InitController();
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecInitController, 1802)

static void intAEAIControllerexecMarkEdge(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEAIController* C = MindOf(Self, Stack)) C->MarkEdge(C->MarkedEdge.Flags);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecMarkEdge, 1806)

static void intAEAIControllerexecUnmarkEdge(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	P_RESULT(INT, C ? C->ReleaseMarkedEdge() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecUnmarkEdge, 1807)

static void intAEAIControllerexecCommitPath(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	if (!C) return;
	C->GoalTriangle = C->PendingGoalTriangle;
	if (C->Host)
	{
		FNpcMover& M = C->Host->Mover;
		M.GoalTriangle = C->PendingGoalTriangle;
		M.PathTriangles = C->PendingPathTriangles;
		M.PathFlags &= ~static_cast<DWORD>(PF_SearchNeeded);
	}
	C->PendingPathTriangles.Empty();
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecCommitPath, 2253)

static void intAEAIControllerexecGoOutLabel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, bLadder)
	P_FINISH
	if (AEAIController* C = MindOf(Self, Stack)) C->SendGoLabel(0, bLadder != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecGoOutLabel, 2312)

static void intAEAIControllerexecPlaceForDoor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Placed)
	P_GET(INT, Mode)
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	P_RESULT(UBOOL, C ? PlaceForDoor(*C, Cast<APawn>(Placed), Mode) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecPlaceForDoor, 2313)

static void intAEAIControllerexecNotifyFlareLightOut(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	if (AActor* Pattern = C ? dynamic_cast<AActor*>(C->Pattern) : nullptr) Pattern->RaiseEvent(FName(TEXT("NotifyFlareLightOut")));
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecNotifyFlareLightOut, 2344)

static void intAEAIControllerexecIsReverseTransition(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	P_RESULT(UBOOL, C && (C->ScriptFlags & SF_Reversed) ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecIsReverseTransition, 2400)

static void intAEAIControllerexecRequestStopTransition(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEAIController* C = MindOf(Self, Stack)) C->ScriptFlags |= SF_StopWanted;
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecRequestStopTransition, 2401)

static void intAEAIControllerexecCanStartStopTransition(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	P_RESULT(UBOOL, C ? CanStartStopTransition(*C) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecCanStartStopTransition, 2402)

static void intAEAIControllerexecIsDoorEdgeUsable(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	P_RESULT(UBOOL, C ? IsDoorEdgeUsable(*C) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecIsDoorEdgeUsable, 2405)

static void intAEAIControllerexecAskOccupantToMove(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	P_RESULT(UBOOL, C ? AskOccupantToMove(*C) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecAskOccupantToMove, 2406)
