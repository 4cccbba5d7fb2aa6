// How an NPC walks over the navigation mesh: it snaps its destination onto
// the mesh, keeps a corridor of triangles to it, pulls the corridor tight
// into the farthest point it can walk to straight, and steers its pawn there
// around the pawns and objects that stand in the way. The NPC controller owns
// one and calls it once a frame while a goal walks.
#pragma once

#include "ai/Movement/MoveRequest.h"
#include "ai/Skills/MoveSpeed.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"
#include "core/Math/Box.h"

class AActor;
class APawn;
class FNavWorld;
class FNpcMover;
class UENavMesh;

// Bits of FNpcMover::PathFlags.
enum EPathFlags : DWORD
{
	PF_SearchNeeded = 0x1,
	PF_Searched = 0x2,
	PF_ForceSearch = 0x4,
};

// What the walk asks of its controller, the AI manager and the level.
class FMoverHost
{
public:
	virtual ~FMoverHost() = default;
	virtual FLOAT GetDeltaTime() const = 0;
	virtual FNavWorld& GetWorld() = 0;
	// The level's pawn list: pawns, and the movable objects that can stand in a pawn's way.
	virtual const TArray<AActor*>& GetPawnList() const = 0;
	// The AI manager grants a corridor search this frame.
	virtual UBOOL TakeSearchTurn() { return 1; }
	virtual UBOOL IsAlerted() const { return 0; }
	virtual UBOOL IsNPCPawn(AActor* Actor) const;
	// The walking state of another NPC pawn's controller, or none.
	virtual FNpcMover* MoverOf(AActor* Pawn) { (void)Pawn; return nullptr; }
	// The actor's collision box in its own frame; the default is its collision cylinder's.
	virtual FBox GetCollisionBox(AActor* Actor) const;
	// A still NPC stands in the way: it is told to move (at most once a second).
	virtual void SendBlockedEvent(AActor* Blocker) { (void)Blocker; }
	// A player pawn this NPC knows of but does not see is not walked around.
	virtual UBOOL IsUnseenKnownPlayer(AActor* Actor) const { (void)Actor; return 0; }
	// Something stands on the destination: it is told it is in the way (the event may repeat; the manager keeps one a frame).
	virtual void SendDestinationBlockedEvent(AActor* Blocker) { (void)Blocker; }
	// A transition of the pawn moves it this frame: the walk neither steers nor stops it.
	virtual UBOOL IsMoveHeld() const { return 0; }
	// Before a steered move a start, a stop (at StopOffset from the pawn, when
	// bStop) or a turn may play first; true when one started and holds the pawn.
	virtual UBOOL CheckMoveTransition(const FVector& Destination, const FVector& Direction, BYTE MoveKind, const FVector& StopOffset,
		UBOOL bStop, FLOAT SpeedValue)
	{
		(void)Destination; (void)Direction; (void)MoveKind; (void)StopOffset; (void)bStop; (void)SpeedValue;
		return 0;
	}
	// The NPC standing in the way this frame, or none; a transition may pass it.
	virtual void NoteBlockingPawn(AActor* Blocker) { (void)Blocker; }
	// The pace the pawn walks at while a transition shapes it (a stop easing it toward its own speed).
	virtual FLOAT TransitionPace(FLOAT Pace) const { return Pace; }
	// What the NPC's pattern, glance and level add to the speed question of
	// this frame's walk (its kind, speed value and the pawn's default are set).
	virtual void AskMoveSpeed(FMoveSpeedAsk& Ask) const { (void)Ask; }
	// The NPC follows a leader, which finds room for the group itself.
	virtual UBOOL HasLeader() const { return 0; }
	// The pawn sits or lies down on the seat the NPC heads for once it has come
	// to it; true ends the steering step (a seated pawn stays where it is).
	virtual UBOOL TakeSeat() { return 0; }
	// The look-ahead meets the portal between triangles A and B: a ladder edge
	// is claimed and its ladder taken here. True ends the frame's walk (the NPC
	// waits for another on the ladder, or the climb has begun).
	virtual UBOOL CheckLadderPortal(INT A, INT B, const FVector& Midpoint)
	{
		(void)A; (void)B; (void)Midpoint;
		return 0;
	}
	// The look-ahead meets the portal between triangles A and B: a shut door
	// there is opened before the NPC walks on. True ends the frame's walk (the
	// NPC waits for the door, or for another NPC in the doorway).
	virtual UBOOL CheckDoorPortal(INT A, INT B, const FVector& Midpoint)
	{
		(void)A; (void)B; (void)Midpoint;
		return 0;
	}
	// Where the NPC last knew its enemy to be; 0 without an enemy record.
	virtual UBOOL GetEnemyLastKnownLocation(FVector& Out) const { (void)Out; return 0; }
	// The next place on the way to Destination over the level's navigation
	// points (the destination itself once no point lies between); 0 when the
	// points give no way there. The default searches the pawn's route.
	virtual UBOOL FindRouteStep(APawn* Pawn, const FVector& Destination, FVector& Step);
};

// What PlanBypass found for the other side, when asked.
struct FBypassAlternative
{
	INT Result = -1;
	AActor* Blocker = nullptr;
	FVector Point{0.f, 0.f, 0.f};
};

// What FindBlocker found on a segment.
struct FBlockerHit
{
	AActor* Blocker = nullptr;
	FVector Plus{0.f, 0.f, 0.f};
	FVector Minus{0.f, 0.f, 0.f};
	UBOOL bAtTarget = 0;
};

class FNpcMover
{
public:
	FNpcMover(FMoverHost& InHost, APawn* InPawn) : Host(InHost), Pawn(InPawn) {}

	// --- Walking (one call per frame) -------------------------------------------
	INT MoveToPoint(const FMoveRequest& Request);
	INT SteerStep(const FSteerRequest& Request);
	void LocatePawn();
	INT LocatePoint(const FVector& Point, FVector& Out, INT Hint) const;
	UBOOL TriangleHasFlags(INT Triangle, INT Flags) const;
	// The pawn's step toward Point ends within this frame.
	UBOOL PassesPoint(const FVector& Point, const FVector& Offset) const;
	void StandStill();
	// The mesh changed under the walk (a door opened or shut): the corridor
	// and its smoothed points are searched again on the next step, without
	// waiting for the manager's search turn.
	void Replan();

	// --- Obstacles and bypass -------------------------------------------------------
	FBox ObstacleBox(AActor* Actor) const;
	FLOAT ObstacleRadius(const FBox& Box, AActor* Actor) const;
	void TangentPoints(AActor* Blocker, AActor* Mover, FVector& First, FVector& Second) const;
	FVector ChooseBypassPoint(const FVector& Start, const FVector& Goal, const FVector& Left, const FVector& Right, UBOOL bUseVelocity);
	UBOOL ComputeBypassPoints(const FVector& Start, const FVector& Direction, FVector& PlusPoint, FVector& MinusPoint, FLOAT& Distance,
		AActor* Blocker) const;
	FBlockerHit FindBlocker(const FVector& Start, const FVector& End, AActor* Target);
	INT PlanBypass(const FVector& From, const FVector& To, FVector& Out, AActor*& Blocker, INT Side, AActor* Target, INT Depth,
		FBypassAlternative* Alternative);
	INT ChooseBypass(FVector& From, const FVector& To, FVector& Out, INT Side);
	INT ComputeBypass(const FVector& From, const FVector& To, FVector& Out);
	// --- Two NPCs meeting head-on ------------------------------------------------------
	// 1 when the walk goes on (Destination may move to a point round the
	// other pawn), 0 when this NPC waits for the other to pass.
	INT NegotiateOncoming(FVector& Destination);

	// --- The smoothed path along the corridor -----------------------------------------
	// The corridor pulled tight into corner points from From to To (cached
	// while the corridor and the first leg hold); returns the path's flat length.
	FLOAT BuildPathPoints(const FVector& From, const FVector& To, const TArray<INT>& Corridor, TArray<FVector>& Points);
	FLOAT GetPathLength();
	UBOOL IsOnCrouchTriangle() const;
	// The triangles about the enemy's last known place (its own and the
	// neighbours it has), which hidden and set searches keep their distance from.
	void GetCorridorCorners(TArray<INT>& Out) const;

	// Another pawn, or an object whose collision box holds Point, stands there.
	UBOOL IsPointOccupied(const FVector& Point) const;
	// The actor a pawn-sized cylinder at Point would overlap, or none.
	AActor* FindPointBlocker(const FVector& Point) const;
	// An occupied destination is moved to a free spot near the pawn, when one is found.
	void ClearDestination(FVector& Destination);

	FMoverHost& Host;
	APawn* Pawn = nullptr;
	UENavMesh* NavMesh = nullptr;
	FName NavMeshBase;
	FLOAT WalkSpeed = 150.f;
	FLOAT RunSpeed = 400.f;
	// Where the pace lies between the walk (0) and the run (1), and the start-up
	// ramp of the ordinary walks; both change a little every steered frame.
	FLOAT MoveSpeed = 0.f;
	FLOAT SpeedRamp = 1.f;

	INT PawnTriangle = -1;
	INT GoalTriangle = -1;
	TArray<INT> PathTriangles;
	// The triangles an avoid-marked walk keeps out of, the patterns' to fill.
	TArray<INT> AvoidTriangles;
	DWORD PathFlags = 0;
	INT PathEndTriangle = -1;
	FVector MoveDestination{0.f, 0.f, 0.f};
	FVector SavedDestination{0.f, 0.f, 0.f};
	FVector SteerTarget{0.f, 0.f, 0.f}; // the last steering target, for the curious
	BYTE MoveKind = MK_None;

	AActor* BypassActor = nullptr;
	DWORD BypassSide = 0;
	DWORD BypassState = 0;
	DWORD BypassOptions = 0;
	FLOAT BypassTimer = 0.f;
	FLOAT BlockedEventCooldown = 0.f;
	TArray<AActor*> IgnoredPawns;
	// The pairing with another NPC that walks towards this one.
	APawn* FollowedPawn = nullptr;
	UBOOL bPairInitiator = 0;
	INT OncomingSide = 0; // 0 none, 1 or 2: the tangent point in use
	FLOAT OncomingTimer = 0.f;
	DWORD OncomingFlags = 0; // 0x1: the two are within 120 units
	FLOAT YieldTimer = 0.f;  // while positive the NPC stands and lets the other pass
	DWORD NegotiateFlags = 0; // 0x1: negotiate with FollowedPawn

	TArray<FVector> PathPoints;
	INT PathFirstTriangle = -1;
	INT PathLastTriangle = -1;
	FLOAT PathLength = 0.f; // beyond the first leg
	FVector DestinationBlocked{0.f, 0.f, 0.f}; // the free spot found for an occupied destination
	FVector BlockedDestination{0.f, 0.f, 0.f}; // the destination it replaced
	// PlanBypass calls left this frame: a plan and its two checks each branch and recurse five deep.
	INT BypassBudget = 0;
	// The walk over the navigation points where the mesh gives no way: the
	// step it heads for and the destination that step was found for.
	UBOOL bOnRoute = 0;
	FVector RouteStep{0.f, 0.f, 0.f};
	FVector RouteDestination{0.f, 0.f, 0.f};

private:
	enum { BYPASS_BUDGET = 32 };
	UBOOL TrimCorridor();
	UBOOL SearchCorridor(const FMoveRequest& Request);
	// The mesh gives no way (there is none, the destination is off it or no
	// corridor joins the two): the walk follows the route over the level's
	// navigation points, one step at a time; it fails when they give none.
	INT MoveAlongRoute(const FMoveRequest& Request);
	// One steering step toward Target; arrived when Target is the destination and is reached.
	INT SteerToward(const FVector& Target, const FVector& Destination, const FMoveRequest& Request);
	// The farthest corridor point the pawn can walk to straight; 0 when the
	// corridor broke and no steering happens this frame.
	UBOOL LookAhead(FVector& Target);
	UBOOL PortalEnds(INT k, FVector& A, FVector& B) const;
	UBOOL VisibleThroughPortals(const FVector& Point, INT LastPortal) const;
	UBOOL UsableBypassPoint(const FVector& Point, FLOAT Height) const;
	UBOOL BlockerMoves(AActor* Actor) const;
	void SmoothCorridor(const FVector& From, const FVector& To, const TArray<INT>& Corridor, TArray<FVector>& Out) const;
};
