// ABaseCivilian: the behaviour pattern of a human NPC (and, through the
// soldier, of armed ones). Its frame keeps the NPC's mesh area, shares the
// alert of its leader or partner and counts its reaction timer down; it runs
// the latent searches of its behaviour over the NPC's search manager, and an
// unarmed NPC that is alarmed runs from the threat.
#pragma once

#include "patterns/Base/BasePattern.h"

#include "ai/Search/SearchManager.h"
#include "patterns/Civilian/CivilianCover.h"

class AESearchPoint;
struct FKnownActor;
struct FRotator;
struct FScriptFrame;
class UEGoal;

// Bits of ABaseCivilian::CivilianFlags.
enum ECivilianFlags : DWORD
{
	CVF_WaitSignal = 0x2,
	CVF_NotReadyToPeek = 0x4,
	CVF_SecondThreat = 0x80,
	CVF_ChoosePoint = 0x800,
	CVF_InCombat = 0x1000,
};

// The latent actions of the civilian's natives, by the index of their poll.
enum ECivilianLatent : INT
{
	CLT_WaitForSignal = 1409,
	CLT_HideFromThreat = 1475,
	CLT_FindViewSpot = 1477,
	CLT_FindViewSpotNear = 1478,
	CLT_PickNextSearchPoint = 1479,
	CLT_MoveToActor = 1484,
};

// Bits of FHideCandidate::CandidateFlags.
enum EHideCandidateFlags : DWORD
{
	HCF_Low = 0x1,        // reached crouched
	HCF_CornerOnly = 0x2, // the corner itself, no flee ray
};

// Bits of ABaseCivilian::MoveFlags for the hide search.
enum EHideMoveFlags : DWORD
{
	HMF_SearchOn = 0x1,    // search on from a shadow already stood in, skipping its edges
	HMF_Direction = 0x2,   // no spot back towards the enemy
	HMF_PassBy = 0x4,      // no spot whose way passes the enemy
	HMF_PreferFar = 0x8,
};

// One hiding-point candidate of the civilian's hide search.
struct FHideCandidate
{
	INT CornerVertex = -1;
	INT EdgeVertex = -1;
	INT SideVertex = -1;
	INT Triangle = -1;
	FVector Anchor{0.f, 0.f, 0.f};
	FVector FleeDirection{0.f, 0.f, 0.f};
	FVector EdgeNormal{0.f, 0.f, 0.f};
	FVector Point{0.f, 0.f, 0.f};
	FLOAT RayDistance = 0.f;
	FLOAT RayOffset = 0.f;
	FLOAT PathLength = 0.f;
	DWORD CandidateFlags = 0;
};

// The hide search's scratch lists, kept between its steps.
struct FHideWorkspace
{
	TArray<INT> Edges;
	TArray<FVector> Points;
	TArray<FVector> Blockers;

	void Empty()
	{
		Edges.Empty();
		Points.Empty();
		Blockers.Empty();
	}
};

// The answers of the darkness check of the way ahead.
enum EFleeRouteAnswer : INT
{
	FRA_Lit = 0,
	FRA_Dark = 1,
	FRA_Undecided = 2,
};

// The light levels a civilian tells shadow from light by, as the game's rules give them.
struct FCivilianLightLevels
{
	FLOAT ShadowLightLevel;
	FLOAT LitLightLevel;
	FLOAT DarknessThreshold;
};

// Where a civilian's behaviour stands.
enum ECivilianBehaviour : BYTE
{
	CB_Default = 0,
	CB_Fleeing = 1,
	CB_Hiding = 2,
};

class ABaseCivilian : public ABasePattern, public FSearchHost
{
	DECLARE_CLASS(ABaseCivilian, ABasePattern, 0, TesseraAI)

public:
	INT FriendWarnIndex = 0;
	INT HideVertex = -1;
	// Counts down while 0 or more; script sets it.
	FLOAT ReactionTimer = -1.f;
	FLOAT LastLedgeCheckTime = 0.f;
	DWORD CivilianFlags = 0;
	FVector HideFromLocation{0.f, 0.f, 0.f};
	FVector LeaderPointCache{0.f, 0.f, 0.f};
	AActor* AreaVolume = nullptr;
	AActor* ScriptedEventSource = nullptr;
	BYTE CivilianStateBits = 0;
	// The flee route's workspace: its start and end, triangles, points, length
	// and sample counters, and what its patrol goal was when it was built.
	FVector FleeVectorA{0.f, 0.f, 0.f};
	FVector FleeVectorB{0.f, 0.f, 0.f};
	TArray<INT> FleeTriangles;
	TArray<FVector> FleePoints;
	// The corridor and smoothed points of the last path query.
	TArray<INT> PathTriangles;
	TArray<FVector> PathPoints;
	FLOAT FleeScores[4] = {0.f, 0.f, 0.f, 0.f};
	INT FleeIndices[4] = {-1, -1, -1, -1};
	TArray<AActor*> MarkedActors;
	// Every point the cover-point searches tried.
	TArray<FVector> ReservedPoints;
	AActor* MoveThreat = nullptr;
	FVector MoveThreatLocation{0.f, 0.f, 0.f};
	TArray<FHideCandidate> MoveSteps;
	INT MoveStepCursor = 0;
	INT MoveStepIndex = 0;
	FLOAT MoveStepTime = -1.f;
	DWORD MoveFlags = 0;
	FLOAT MoveNearDistance = 150.f;
	FLOAT MoveFarDistance = 500.f;
	FLOAT MoveSpeedScale = 1.5f;
	FHideWorkspace MoveWorkspace;
	FVector ViewPoint{0.f, 0.f, 0.f};
	FVector SearchVector{0.f, 0.f, 0.f};
	AActor* ViewTarget = nullptr;
	TArray<FVector> SearchPoints;
	INT GoalActorStepA = 0;
	AActor* GoalActor = nullptr;
	INT GoalActorStepB = 0;
	FVector Destination{0.f, 0.f, 0.f};
	AESearchPoint* SearchResultPoint = nullptr;
	// Level times of recorded events; 0 an empty slot.
	FLOAT EventTimes[5] = {0.f, 0.f, 0.f, 0.f, 0.f};
	// The cover edges the hide search works from, made for MoveThreatLocation.
	TArray<FCoverEdge> HideCoverEdges;
	// How the pawn moves to the spot its last latent search chose (a goal move kind; 0 as it likes).
	BYTE MovePosture = 0;
	// The search points of a pattern that plays outside a level.
	TArray<AESearchPoint*> SearchPointsOutsideLevel;
	BYTE CivilianBehaviour = CB_Default;
	// How often the pattern rose into alert.
	INT TimesAlerted = 0;
	// The name its queued look-around goals take unless told another.
	FName DefaultGoalName;

	void StaticConstructor();
	void AbortTimedBehavior() override;
	void StopBehavior() override;
	void Interrupt() override;
	INT GetOpenDoorType() override;
	void ResetMoveParameters() override;
	void OnAlerted(const FAIEvent* Event) override;
	// The darkness check of the way ahead (bEnemy: towards the enemy): lit, dark or undecided.
	virtual INT FindFleeRoute(UBOOL bEnemy);
	// Forgets the stored flee route and its sample counters.
	void ResetFleeRoute();
	// A walk of references (the level's cleanup) also sees the actors the pattern names.
	void Serialize(FArchive& Ar) override;
	void Destroy() override;

	// The controller's search manager, answered by this pattern; none without a controller.
	UESearchManager* GetSearchManager();
	// Native 1486 and its poll: picks the next search point; Destination holds it when done.
	void StartPickNextSearchPoint(const FVector& Direction);
	void PollPickNextSearchPoint();
	// Natives 1470 and 1473 and their polls: a spot from which a point is seen; Destination holds it.
	void StartFindViewSpot(const FVector& InViewPoint, const FVector& TargetLocation, AActor* Target, const FVector& Dest, UBOOL bNear);
	void PollFindViewSpot(UBOOL bNear);
	// The centre of a triangle that sees A near Centre, away from the members' goals and nearest the pawn, the near ones first.
	UBOOL FindSearchSpot(AActor* A, const FVector& Centre, FVector& Result, FLOAT MaxDistance);
	// Native 1483 and its poll: the point of the mesh by an NPC pawn.
	void StartMoveToActor(AActor* A);
	void PollMoveToActor();
	// Native 1463: starts the latent hide from Threat; Destination starts at Initial.
	void StartHideFromThreat(AActor* Threat, const FVector& Initial, UBOOL bSearchOn);
	// Native 1475: one slice of the hide search; ends the latent action when it is decided.
	void PollHideFromThreat();
	// The way along Points through Corridor keeps clear of Threat: no ladder unless allowed, and
	// when it comes nearer the threat than at its start, never within 70 of it.
	UBOOL IsRouteSafe(const FVector& Threat, const TArray<INT>& Corridor, const TArray<FVector>& Points, UBOOL bLaddersAllowed) const;
	// Native 2284: the pawn stands in a shadow its enemy's cover edges cast.
	UBOOL IsSheltered();
	// The civilian a script native of this class runs on.
	static ABaseCivilian* FromScript(UObject* Self, FScriptFrame& Stack);
	// Where a pawn looks from: its view point, or its eye height above its place.
	static FVector ViewPointOf(APawn* Pawn);
	// What the NPC knows of its enemy; none without a controller, its knowledge or a valid index.
	const FKnownActor* EnemyRecord() const;
	// The NPC's current goal; none without a controller or goal list.
	UEGoal* GetHeadGoal() const;
	// Native 1411 and its poll 1409: waits until the script sets the signal bit.
	void StartWaitForSignal();
	void PollWaitForSignal();
	// Only while the reaction timer is not running.
	void SetGoalAuxPoint(const FVector& V, FLOAT T, UBOOL bSetTimer);
	void SetGoalLocation(const FVector& V);
	UBOOL IsOnFlaggedDefaultWait() const;
	UBOOL PointsOnSameSide(const FVector& A, const FVector& B) const;
	UBOOL IsPointInPawnArea(const FVector& P) const;
	FVector GetApproachPoint(const AActor* A) const;
	UBOOL IsPawnNearInArea(const APawn* P) const;
	// The look-around at a searched place: a turn to the most open way, then a glance to
	// each side (with animations, or as plain waits that skip a blocked side).
	void QueueSearchLookAround();
	void QueueSearchGlance();
	void QueueHandSignal();
	// The event's check location: a point 120 beside its location, at right angles to its subject, on its second location's side.
	void SetEventSidePoint(FAIEvent& Event) const;
	// How far the pawn sees along an absolute yaw (degrees) from just below its eyes, up to Length.
	FLOAT MeasureOpenDistance(FLOAT YawDegrees, FLOAT Length) const;
	// The yaw (degrees) of the most open of ten ways round the pawn, smoothed with its neighbours.
	FLOAT ChooseOpenYaw() const;
	void QueueLookAnimAtSide(UBOOL bFirstSide, BYTE Priority, FName Name);
	UBOOL QueueLookAtAngle(FLOAT BaseYaw, UBOOL bFirstSide, BYTE Priority, FName Name);
	// The game info's light levels; their defaults in a level without game rules.
	FCivilianLightLevels GetLightLevels() const;
	// Darkness and the leader's way. Light levels are the level's at a point and the pawn's own.
	void GetCorridor(TArray<INT>& Out) const;
	FLOAT LightAt(const FVector& P) const;
	FLOAT PawnLight() const;
	UBOOL IsConcealedPoint(const FVector& P, FVector& Result);
	// Opaque electro-chromatic glass on the line from the pawn's eyes to P.
	UBOOL FindOpaqueGlass(const FVector& P, AActor*& Glass) const;
	// Whether the pawn should go for the glass's switch rather than the glass: the switch is off and nearer.
	UBOOL PreferGlassSwitch(AActor* Glass) const;
	// The opaque glass in the way to P, or its switch when that is the better way to clear it.
	UBOOL FindBlockingGlass(const FVector& P, AActor*& Found) const;
	// The way to the event's second point stays in the pawn's area, off door triangles, and is dark 600 on.
	UBOOL IsPathToEventDark();
	UBOOL CanStopInShadow(const FVector& P);
	UBOOL AmNearerToLeaderPoint();
	UBOOL WillMeetLeaderAtLadder() const;
	// The group: tell a guard where the enemy is, call team mates in combat, ask for an able one.
	void Revive(AActor* Downed);
	UBOOL IsPointNearGroupMember(const FVector& P) const;
	// One member a granted turn is told where the threat of the timed behaviour is.
	void WarnNextGroupMember();
	UBOOL IsNearBusyMemberPoint(const FVector& X) const;
	// Claims an opening of the mesh near where the enemy vanished, for this searcher alone.
	void ClaimWatchEdge(AActor* Viewer);
	void ReportEnemyTo(AActor* Receiver);
	void CallCombatTeam();
	UBOOL HasAbleTeamMember(APawn* Of) const;
	// The objects it uses. Where to stand at Obj (a two-sided one's nearer side, remembered in its record)
	// and the point 100 along the way to face there; zero without a record.
	FVector GetInteractionPoint(AActor* Obj);
	FVector GetInteractionFacingPoint(AActor* Obj) const;
	// The entry of List after Entry (0: its first): 1 with one, 2 after its last, 0 for none.
	INT GetNextListEntry(AActor* List, INT& Entry, UBOOL& bEntryFlag);
	// The level's places. The nearest free claimable point within 1200 of P that the pawn sees, held for 300 s.
	UBOOL ClaimNearbyLevelPoint(const FVector& P, FVector& Result);
	// The first volume with a powered light that holds P decides: its light when switched off.
	UBOOL FindSwitchedOffLight(const FVector& P, AActor*& Light) const;
	UBOOL IsLightOffAt(const FVector& P, AActor* Light) const;
	// The nearest entrance of the first enabled area that holds P but not the pawn; P becomes the point
	// 100 inside it. False when P is on the mesh and nearer than the entrance.
	UBOOL GetAreaEntrance(FVector& P, FVector& EntranceLocation, INT& EntranceData);
	// The nearest alarm panel of the pawn's group records within MaxDistance whose standing point is in the
	// pawn's mesh area and away from the enemy, else the nearest in a zone the pawn sees.
	UBOOL FindAlarmPanel(AActor*& Panel, FVector& Point, FLOAT MaxDistance);
	// The group's member to join near P: awake, on both meshes, within 1500, best by team, reach, sight and distance.
	UBOOL FindFriendToJoin(APawn*& Friend, const FVector& P);
	// No member of the group in that mesh area stands within 500 of the pawn.
	UBOOL IsRegionClearOfGroup(INT Region) const;
	// The small questions of its script.
	void RecordEventTime(FLOAT Now);
	BYTE GetEventTimeLevel() const;
	UBOOL IsWayClearOfPoint(const FVector& Dest, const FVector& Point) const;
	UBOOL IsPointAtLowAngle(const FVector& P) const;
	FVector GetPointAhead(const FRotator& R) const;
	UBOOL IsAheadOfMovement(const AActor* A, const FVector& P) const;
	UBOOL IsComingTowardsMe(const AActor* A) const;
	// -1 with Index -1 when the NPC knows no one.
	FLOAT FindNearestKnownActor(const FVector& P, INT& Index, UBOOL bUseLastKnownLocation) const;
	UBOOL IsAwayFromKnownActors() const;
	// The enemy questions answer false without an enemy record.
	UBOOL IsEnemyBehindMe() const;
	UBOOL IsEnemyFacingAway() const;
	UBOOL IsBetweenMeAndEnemy(const FVector& P) const;
	UBOOL IsMarkedActor(AActor* A) const;
	// The mesh triangle under P (the nearest one when none is) becomes the pattern's tracked point; -1 clears it.
	void SetTrackedPoint(UBOOL bSet, const FVector& P);
	// The door the controller holds the doorway of, and its door point.
	UBOOL GetDoorInUse(AActor*& Door, FVector& DoorPoint) const;
	// The weapon in the pawn's hand (else its primary one) is being reloaded or has an empty clip.
	UBOOL IsWeaponReloading() const;
	// A player's weapon in either reload state, another pawn's in its reload state.
	static UBOOL IsActorReloading(AActor* A);
	// A player enemy while he is targetable; any other pawn.
	UBOOL IsEnemyTargetable() const;
	// A (the enemy when none) is the targetable player, seen where he stands, aiming at our pawn and not reloading.
	UBOOL IsEnemyAimingAtMe(AActor* A);
	// Our pawn lies within a tenth (flat) and a fifth (in space) of the player's view angle.
	UBOOL IsInPlayerAimCone(AActor* A) const;
	// Getting out of a threat's way.
	// A straight move the pawn can make now (bForce: whatever its pace).
	UBOOL CanMoveDirectlyTo(const FVector& P, UBOOL bForce);
	UBOOL CheckSideStepPoint(const FVector& P, FLOAT& Distance);
	// Native 1582: 360 straight away from the enemy, when the pawn can move there directly now.
	UBOOL GetRetreatPoint(FVector& Point);
	// Native 2105: gives up the door the NPC holds (its edge marked as a door in use and nothing else).
	void ReleaseHeldDoor();
	// Side-steps off the threat's line, then the nearest mesh corner far from the threat and everyone known.
	UBOOL FindEscapePoint(AActor* Threat, FVector& Point, UBOOL& bCompromise, UBOOL bSkipSideSteps);
	UBOOL FindCoverBesideObstacle(AActor* Obstacle, const FVector& P, const FVector& Toward, FVector& Point);
	// The first door edge of the mesh less than 200 from P across and below it by less than 120.
	UBOOL FindDoorEdgeNear(const FVector& P, AActor*& Door, FVector& Mid, UBOOL bOnlyUsed) const;
	// The doors other living NPCs with a pattern are passing now (their door found and ahead of them).
	void CollectDoorsInUse(TArray<AActor*>& Doors) const;
	// A short step away from Threat (the enemy when none), or towards a neighbour triangle away from it.
	UBOOL FindStepAwayPoint(FVector& P, UBOOL bDirectionOnly, UBOOL bWhileMoving, AActor* Threat, UBOOL bUseNeighbours);
	// Dest becomes the point Distance short of its end along the path there; the pawn's place when the path is shorter.
	void PointShortOfPath(FVector& Dest, FLOAT Distance);
	// The mesh triangle under P, else the nearest one; -1 without one.
	INT MeshTriangleAt(const FVector& P) const;
	// Whether the NPC pawn A stands in our area of the mesh.
	UBOOL IsActorReachable(AActor* A) const;
	// With A: whether someone of A's group and team is reachable; else whether P is.
	UBOOL IsReachable(AActor* A, const FVector& P);
	// Whether the head goal (or, for a default one, the pawn) moves crouched.
	UBOOL IsMovingCrouched() const;
	// Whether the last event burst came from about the way of an earlier one.
	UBOOL IsThreatFromSameDirection() const;
	// Whether A is an NPC pawn walking our navigation mesh.
	UBOOL IsOnMyNavMesh(AActor* A) const;
	UBOOL CanSeeEnemyEyes();
	UBOOL IsLineClear(const FVector& Target, AActor* Ignored, UBOOL bFromRaisedPoint, UBOOL bPawnsDoNotBlock);
	// To, or 30 short of what a raised line from From to To meets.
	FVector ClipMove(const FVector& From, const FVector& To);
	UBOOL IsInMyZone(const FVector& P) const;
	UBOOL IsInViewAngle(const FVector& P, INT Angle) const;
	// Whether the enemy sees our pawn: an NPC's finished look, a player's field of view.
	UBOOL IsInEnemyView() const;
	// Whether a pattern of the level waits on a goal of our controller.
	UBOOL IsAwaitedByPattern() const;
	// 500 away from the threat in the first of five clear ways round the way it comes from.
	UBOOL FindFleePoint(AActor* Threat, FVector& Point);
	// 350 to one side of the pawn's facing, never towards the enemy.
	UBOOL FindSideStepPoint(FVector& Point);
	// 210 from P on the far side of Door from the one who matters, off everyone's points.
	UBOOL FindCoverBesideDoor(AActor* Door, const FVector& P, FVector& Point, UBOOL& bAwayFromEnemy);
	// How far P lies from the nearest known actor as it stands now; no one known is infinitely far.
	FLOAT KnownActorDistance(const FVector& P) const;
	// Keeps a tried cover point, dropping the oldest beyond a bound.
	void ReservePoint(const FVector& P);
	// The other NPCs' pawns and the points they face while waiting.
	void GetOtherNpcPoints(TArray<FVector>& Out) const;
	// A goal of this pattern's for the NPC (none without a goal list): a walk to Where, or a wait there.
	UEGoal* GiveGoal(BYTE Type, const FVector& Where, FName Name, BYTE Priority, BYTE MoveFlag);
	// The NPC's waiting place when nothing else is asked becomes Where.
	void StayAt(const FVector& Where);
	// The goal is no longer in the NPC's goal list: it finished (or was taken away).
	UBOOL IsGoalOver(const UEGoal* Goal) const;
	// None of the group's members that take part in squad work is on this NPC's team.
	UBOOL HasNoTeamMates() const;
	// The group's members (mode 0; with bGroupWork only those in squad work); empty without a manager.
	void GetGroupMembers(TArray<APawn*>& Out, UBOOL bGroupWork) const;
	// Some triangle of the corridor carries the mesh's ladder flag; false without a mesh.
	UBOOL HasLadderTriangle(const TArray<INT>& Triangles) const;
	// The update rate the pawn's skeletal mesh takes this frame.
	FLOAT GetMeshUpdateRate() const;

	// FSearchHost
	FLOAT GetTime() const override { return AEPattern::GetTime(); }
	UENavMesh* GetNavMesh() const override;
	FVector GetPawnLocation() const override;
	INT GetPawnTriangle() const override;
	FLOAT GetPawnCollisionHeight() const override;
	UBOOL GetEnemyLocation(FVector& Out) const override;
	UBOOL CanSee(const FVector& Eye, const FVector& Point, AActor* Target) override;
	INT ZoneOf(const FVector& Point) const override;
	UBOOL TakePathTurn() override;
	void GetLevelSearchPoints(TArray<AESearchPoint*>& Out) const override;
	UBOOL IsGroupSearching() const override;
	void GetExposedTriangles(AActor* Target, const FVector& Point, FLOAT Radius, TArray<INT>& Out) override;

protected:
	void TickPattern(FLOAT DeltaSeconds) override;
	void HandleEvent(FAIEvent& Event) override;
	void PollLatent(INT Action) override;
	// An alarmed civilian runs to the place of its area farthest from the threat.
	void Flee(const FVector& Threat);
	// The hide search ended: walk to the spot it chose, or run when it found none.
	void GoToHidingSpot();
	// Some outline edge of the mesh gives cover from Threat.
	UBOOL HasCoverFrom(const FVector& Threat);
	UBOOL PawnIsAble() const;
	// Raises the alert to that of the members in the same mesh area.
	void ShareGroupAlert();
	UEGoal* FleeGoal = nullptr;

private:
	// The steps of the hide search.
	void HideClaimPlanner();
	void HideCollectCandidates();
	void HidePlaceCandidates();
	void HideSortCandidates();
	void HideCheckVisibility();
	void HideCheckRoutes();
	void HideChoose();
	void HideFail(UBOOL bClearDestination);
	// The spot can be seen from the threat position.
	UBOOL IsSpotSeenFrom(const FVector& Spot, const FVector& Threat, const FVector& Eye);
	FVector FootLocation() const;
};
