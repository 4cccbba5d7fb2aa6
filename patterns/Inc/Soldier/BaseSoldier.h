// ABaseSoldier: the behaviour pattern of armed NPCs, built on the civilian.
// Out of combat its frame keeps nothing of a fight. An alarmed soldier does
// not run: armed and with its enemy's trail fresh, it takes cover and fires
// from it; else it searches: it walks from search point to search point,
// nearest to where its enemy was first, and looks round at each, until none is left.
#pragma once

#include "patterns/Civilian/BaseCivilian.h"
#include "patterns/Soldier/CoverSpot.h"

// Bits of ABaseSoldier::SoldierFlags.
enum ESoldierFlags : DWORD
{
	SDF_NoPeek = 0x1,
	SDF_LatentA = 0x80,
	SDF_UnderFireA = 0x1000,
	SDF_FromSearchStart = 0x4000,
	SDF_UnderFireB = 0x100000,
	SDF_ExposedHigh = 0x1000000,
	SDF_ExposedLow = 0x2000000,
	SDF_CoverHoldsBack = 0x40000000,
	SDF_SecondThreatSeesAll = 0x80000000,
};

// Bits of ABaseSoldier::CoverOptions.
enum ESoldierCoverOptions : BYTE
{
	SCO_UseCoverObject = 0x1,
	SCO_AvoidBlockedTriangles = 0x8,
	SCO_NoReachFlag = 0x20,
};

// Bits of ABaseSoldier::PeekOptions.
enum ESoldierPeekOptions : DWORD
{
	SPO_FireBackwards = 0x4,
};

// Bits of ABaseSoldier::SoldierFlags2.
enum ESoldierFlags2 : DWORD
{
	SDF2_WaitEndsAtOnce = 0x40,
	SDF2_TookFirstExtreme = 0x80,
	SDF2_MayUseDoor = 0x10000,
	SDF2_WeaponBlocked = 0x10000000,
	SDF2_CoverSearchReset = 0x20000000,
};

// Where a soldier's behaviour stands: at its orders (the patrol), in one
// step of a search, or in one step of a fight.
enum ESoldierBehaviour : BYTE
{
	SB_Default = 0,
	SB_PickingPoint = 1,
	SB_WalkingToPoint = 2,
	SB_LookingRound = 3,
	SB_SeekingCover = 4,
	SB_MovingToCover = 5,
	SB_Firing = 6,
	SB_Flanking = 7,
};

class ABaseSoldier : public ABaseCivilian
{
	DECLARE_CLASS(ABaseSoldier, ABaseCivilian, 0, TesseraAI)

public:
	// The soldier a native is called on, or null when it is called on something else.
	static ABaseSoldier* FromScript(UObject* Self, FScriptFrame& Stack);
	FCoverSearch CoverSearch;
	FVector RegroupLocation{0.f, 0.f, 0.f};
	FRegroupSearch RegroupSearch;
	// The level's cover object the chosen cover has, its anchor, the point it faces and its kind.
	INT CoverObjectIndex = -1;
	FVector CoverObjectPoint{0.f, 0.f, 0.f};
	FVector CoverObjectLookPoint{0.f, 0.f, 0.f};
	INT CoverObjectKind = 0;
	DWORD SoldierFlags = 0;
	DWORD SoldierFlags2 = 0;
	// Below 0 the wait for the followed pawn fails; script writes it.
	FLOAT FollowWaitTime = 0.f;
	FLOAT HoldTime = 0.f;
	// Seconds spent in combat mode so far; 0 outside it.
	FLOAT ActiveTime = 0.f;
	INT ExcludedVertex = -1;
	FVector LastSearchPoint{0.f, 0.f, 0.f};
	// 9: the current cover is low.
	BYTE CoverLowByte = 0;
	FCoverSpot CurrentCover;
	INT GrenadeSideSelector = 0;
	INT GrenadeTargetVertex = -1;
	INT ScriptPointTag = 0;
	FLOAT SquadReadyValue = 0.f;
	AActor* StepCoverActor = nullptr;
	FCoverSpot ChosenCover;
	BYTE CoverOptions = 0;
	TArray<FVector> UsedCorners;
	TArray<FScriptPoint> ScriptPoints;
	// The flanking walk round an obstacle's outline.
	FVector FlankPoint{0.f, 0.f, 0.f};
	TArray<INT> UsedBorderEdges;
	INT FlankLoopStart = -1, FlankLoopEnd = -1, FlankExtremeA = -1, FlankExtremeB = -1, FlankNearestEdge = -1;
	TArray<FVector> FlankPathA;
	TArray<FVector> FlankPathB;
	FVector FlankDirection{0.f, 0.f, 0.f};
	INT BorderLoopStart = -1;
	AActor* LastCoverAnchor = nullptr;
	TArray<FVector> BorderPoints;
	FLOAT FlankWalkLength = 0.f;
	FName PeekStateName;
	DWORD PartnerFlags = 0;
	TArray<INT> EnemyPathTriangles;
	DWORD PeekOptions = 0;
	BYTE SoldierBehaviour = SB_Default;
	// The walk to the current search point and when it began.
	UEGoal* SearchGoal = nullptr;
	FLOAT SearchStepStart = 0.f;
	// How long the soldier looks round at a search point, and how long a walk to one may take.
	FLOAT LookRoundSeconds = 2.f;
	FLOAT SearchWalkLimit = 30.f;

	void StaticConstructor();
	void AbortTimedBehavior() override;
	UBOOL IsReadyToPeek() const override;
	void StopBehavior() override;
	void Interrupt() override;
	void OnPeekFire(FVector& OutLocation, FVector& OutDirection) override;
	// A soldier in combat is engaging its enemy.
	UBOOL IsEngaged() const override { return (PatternFlags & PTF_Combat) != 0; }
	void ResetCoverSearch() override;
	// An armed soldier that turns alerted queues its transition to its weapon.
	void OnAlerted(const FAIEvent* Event) override;
	void ResetMoveParameters() override;
	// A walk of references (the level's cleanup) also sees the actors of its searches and covers.
	void Serialize(FArchive& Ar) override;
	void Destroy() override;

	// The enemy (and a second threat it tracks) has not been sensed for 15 s, 25 s without team mates.
	UBOOL IsEnemyTrailCold() const;
	// Every frame in combat: the known actor that counts as the second threat.
	void PickSecondThreat();
	UBOOL IsThreatening(AActor* Actor) const;
	// Hands the enemy to idle members of the group on another team.
	void ShareEnemyWithGroup();
	// The corridor to the enemy and the length of the way along it.
	void UpdateEnemyPathLength();

	// Where the enemy's eyes are; false when the enemy is no pawn.
	UBOOL GetEnemyEyePoint(FVector& Out);
	// P dropped onto the floor below it and then onto the mesh (or its nearest
	// point, raised by 10); the pawn's place when the mesh has none.
	FVector DropPointToMesh(FVector P);
	// Whether one side of the pawn, 100 units out, lies on the mesh (the other
	// is tried when the drawn one does not, and bFlipped follows); Out is the right-hand axis.
	UBOOL GetSideStepPoint(FVector& Out, UBOOL& bFlipped);
	// Native 1572: a point to dodge to across the line to the actor of record
	// RecordIndex (100 out with bFar, else 56 across and 56 towards it, the
	// other side tried when the drawn one will not do): on the mesh in the
	// pawn's area, 200 or more from where that actor was last known, and by no
	// door edge unless the pawn stands by one already. P is the last point
	// tried, Side its side (1 the left); false when it will not do or the
	// record is not there.
	UBOOL FindDodgePoint(INT RecordIndex, FVector& P, INT& Side, UBOOL bFar);
	// Native 1584: where to search for its lost enemy: where the enemy was last
	// known when that is on the mesh or the pawn's search record is empty; else,
	// with bNearest, the listed actor nearest to that place (Result kept when it
	// stands right there), or a draw among the listed actors and that place
	// that differs from LastSearchPoint (that place when none differs).
	void PickSearchPoint(FVector& Result, UBOOL bNearest);

	// --- Cover spots: placing one on the mesh and what it hides from ---------------
	// Places Spot for cover from Target: its stand point, offsets and triangle;
	// false when it cannot stand on the mesh there (or names vertices the mesh lacks).
	UBOOL PrepareCoverSpot(UENavMesh* Mesh, FName MeshBase, FCoverSpot& Spot, const FVector& Target) const;
	// The outline edge the way From -> To runs into, farthest along the way;
	// false (both vertices -1) when none stands in it.
	static UBOOL FindBlockingBorderEdge(const UENavMesh* Mesh, const FVector& From, const FVector& To, INT& VertexOne,
		INT& VertexTwo, UBOOL bSkipLow);
	// Whether Target lies on the side of Spot's edge or corner that it shelters.
	static UBOOL IsTargetCovered(const UENavMesh* Mesh, const FCoverSpot& Spot, const FVector& Target);
	// Whether the corner at the end of outline entry Entry is one a soldier may stand at.
	static UBOOL IsVertexUsable(const UENavMesh* Mesh, INT Entry);
	// Whether the enemy that Mind hunts stands where this soldier can go after
	// it: nobody of another team or group is engaged with it, nobody holds the
	// soldiers back, and its last known place is on Mind's mesh or within 200
	// of it (bOffMesh tells the last case apart).
	UBOOL IsEnemyOnMesh(AEAIController* Mind, UBOOL& bOffMesh) const;
	// Native 2113: where to fire at Target from a step 40 to the right: the
	// nearer visible end of the outline edge standing in the way, or Target
	// itself when nothing does; false when neither can be fired at.
	UBOOL FindSideStepFirePoint(const FVector& Target, FVector& Point);
	// 35 units off two walls meeting at the angle between A and B: by the sine
	// (the least offset) or by the tangent of the half angle.
	static FLOAT CornerOffset(const FVector& A, const FVector& B, UBOOL bSine);

	// Native 1490: the outline corner ahead of the pawn, within reach, that it
	// stands along one wall of and may peek round toward A or B; Corner stays
	// zero when there is none. Side: 0 or 1 the side to peek to, -1 a sharp corner.
	void FindPeekCorner(const FVector& A, const FVector& B, FVector& Corner, INT& Side, FVector& EdgePoint, FLOAT& Distance);

	// --- The squad: what this soldier's team is doing ------------------------------
	// Whether flanking is worth it: more of the team hunt this enemy than others,
	// and either a mate stands nearer to it or it is not in sight; never against Other.
	UBOOL ShouldFlank(AActor* Other);
	// A squad mate has been holding its place for more than two seconds.
	UBOOL IsMateHolding();
	// A mate of the group is firing at an enemy it is aware of.
	UBOOL IsMateFiring();
	// Someone of the team, this soldier included, is aware of its enemy.
	UBOOL IsAnyoneAware();
	// The team has squad mates and none of them is aware of its enemy.
	UBOOL IsTeamUnaware();
	// A squad mate of Pawn's, or Pawn itself, of Pawn's team is in combat.
	UBOOL IsTeamInCombat(APawn* Pawn);
	// Whether this soldier (bOnlySelf) or a squad mate of its team, fighting
	// or holding a firing cover, is under fire: hit at lately as its script
	// notes (the second note too with bCheckSecond), or pressed by the known
	// actor nearest to it.
	UBOOL IsTeamUnderFire(UBOOL bOnlySelf, UBOOL bCheckSecond);
	// Whether the pawn's active group may be given a task: no member's pattern is stopping.
	UBOOL IsGroupFree();

	// Native 1519: how much longer Other's way to this soldier's enemy is than
	// this soldier's own (the other way round while it holds a firing cover);
	// false, Gap 0, when Other is no pawn with an NPC mind.
	UBOOL GetPathLengthGap(AActor* Other, FLOAT& Gap);
	// Calls the squad mates of its team that hunt the same enemy to this soldier.
	void CallTeamToEnemy();
	// Asks for help against an enemy nobody holds yet (when bAskTeam and it
	// has team mates, or while its squad mates hold cover): the mate of its
	// team farthest from the enemy that can go after it is called to this
	// soldier; when none can because the enemy is off the mesh, the team's
	// fighters are told where the enemy is.
	void CallReinforcement(UBOOL bAskTeam);
	// Native 1571: a point script keeps, with its tag and the soldier's own tag for points.
	void AddScriptPoint(INT Tag, const FVector& Point);

	// Where its shots start: the muzzle of the weapon in its hand, else its eyes.
	FVector GetFireStart() const;
	// Native 1589: whether it has a line of fire toward AimPoint at the actor of
	// record RecordIndex: the line it last saw it along is clear (past nothing
	// but the actor itself), and a box of 30 has room for 250 toward AimPoint
	// (or meets the actor there). False for a record that is not there.
	UBOOL HasLineOfFire(const FVector& AimPoint, INT RecordIndex);
	// Native 2106: whether something stands in the way of its weapon swung toward
	// Target, a hand's breadth to its left at shoulder height; SDF2_WeaponBlocked
	// tells the same. False without a weapon.
	UBOOL IsWeaponBlocked(const FVector& Target);

	// The widest angle off its facing (degrees) it may aim at: the controller's
	// script event "GetMaximumAimAngle", else the pawn's horizontal half field of view.
	FLOAT GetMaximumAimAngle() const;
	// Native 1678: false only when its weapon was given an aim point and Point lies more than 150 from it.
	UBOOL IsNearWeaponAim(const FVector& Point) const;
	// Native 1583: whether it may aim at Target from here: off a no-aim triangle, nobody it
	// knows of crowding it within 700, by no door, Target inside the aim cone, room to sway
	// 80 either way, and a clear low line to where its enemy was last known.
	UBOOL CanAimAtEnemy(const FVector& Target);

	// Native 2110: true when Door lets it by without being used (none, or not of a kind it must
	// open); else, when the door does not refuse the pawn and it may use a door once, it takes
	// the door's interaction (to open it, or close it when open) and answers true.
	UBOOL UseDoor(AActor* Door);
	// Native 1559: whether Target (the enemy when none) may shoot it now: a player looking along
	// his weapon, from cover with a clear line from his fire start to the top of the cover,
	// else with his aim on this pawn while he stands where last known and is seen well enough
	// (or this pawn is lit or exposed); an NPC whose shoot goal aims at this pawn, aware of it.
	UBOOL IsExposedToTarget(UBOOL bFromCover, AActor* Target);

	// Native 2111: whether a fragmentation grenade may go to Target from here
	// (or from a side step out of cover); Target becomes the point to throw at.
	UBOOL CanThrowFragGrenade(FVector& Target, UBOOL bSideStep);

	// Native 1412 and its poll 1413: waits until the followed pawn is free to go
	// on and, unless the wait ends at once, close by with a way to it.
	void StartWaitForFollowedPawn(UBOOL bAtOnce);
	void PollWaitForFollowedPawn();

	// --- The cover it holds and the room round it -------------------------------------
	// Native 1495: where along the current cover's wall to stand for cover from the
	// enemy (Stand, looking at LookPoint): false when it stands well already, must
	// move far (bMoveFar) or cannot walk there; bFartherOut: it stands beyond that place.
	UBOOL CheckCoverPosition(FVector& Stand, FVector& LookPoint, UBOOL& bMoveFar, UBOOL& bFartherOut, UBOOL bSine);
	// Native 1567: room for a step of 70 to the side the peek goes to.
	UBOOL CanSideStep();
	// Native 1596: nothing but Actor or a player stands between From and where Actor was last known.
	UBOOL CanSeeKnownLocation(AActor* Actor, const FVector& From);
	// Native 1521: whether the enemy, its eyes at Eye, can see the top of the cover held
	// (with bTraceEnemy: the line from the top reaches the enemy itself; with bScore: it would notice it).
	UBOOL CanEnemySeeCoverTop(const FVector& Eye, UBOOL bScore, UBOOL bTraceEnemy);
	// Native 1671: a crouching soldier, standing up, would see its enemy's eyes.
	UBOOL CanSeeEnemyStanding();

	// --- The obstacle a pair of soldiers goes round ------------------------------------
	// The soldier the pair's other half is: the soldier pattern of the pawn its controller follows.
	ABaseSoldier* GetPairPartner() const;
	// Native 1512's search: the obstacle outline the way Start -> End first runs into
	// (within Radius of Start when Radius > 0), skipping the outlines used already and
	// ExcludedLoop; Loop its first entry. False with bRejected when it is no usable outline.
	UBOOL FindObstacleLoop(const FVector& Start, const FVector& End, INT& Loop, UBOOL& bRejected, INT ExcludedLoop, FLOAT Radius = 0.f);
	// Native 1500: the obstacle toward Point within 700, its two extreme corners as seen
	// from the pawn and where to approach it on Point's side.
	UBOOL FindObstacleToward(const FVector& Point, FVector& ExtremeA, FVector& ExtremeB, FVector& Approach);
	// Native 1586: sends this soldier and its partner round the obstacle native 1500 chose
	// last, one past PointA and one past PointB, each along its side of the outline;
	// false when a leg turns back from Target or the two ways differ by more than 1.4 times.
	UBOOL SplitAroundObstacle(const FVector& Target, const FVector& PointA, const FVector& PointB);

	// Native 2100: 2 when the obstacle search toward Point gives up on the loop it runs
	// into (the one handled last, or no obstacle's outline), looking past the first loop found.
	INT CheckObstacleTo(const FVector& Point);

	// --- Regrouping beside the enemy's region ---------------------------------------
	// Native 2115 and its poll 2116: a border triangle of the enemy's region far from the
	// squad mates and reachable round the region; RegroupLocation holds it when found.
	void StartRegroup();
	void PollRegroup();

	// --- Flanking: the side of the enemy the squad goes round by ---------------------
	// -1 none yet, else 0 or 1.
	INT FlankSide = -1;
	// Chooses the side from where the squad mates stand (those in cover by their own
	// side, the others by where they are), evens on a tie (or keeps the side), and
	// makes the walk avoid the other side; nothing when the enemy stands on the
	// pawn's own triangle. HolderSide: the side of the mate holding the enemy, -1 none.
	void ChooseFlankSide(INT& HolderSide, INT& Side, UBOOL bKeepSideOnTie, AActor* Other);
	// Native 1509: chooses afresh and tells the mate holding the enemy how the two sides stand.
	void ChooseFlankSideAndTell(AActor* Other);
	// Native 1676: the squad mate whose choice is oldest chooses again when its walk no longer ends at the enemy.
	void UpdateFlankSide();
	// Native 1670: how much longer the way to the enemy is of the last squad mate in cover on a side than this soldier's.
	FLOAT GetLeadOverMate();
	// Native 3479: a triangle that saw the enemy near where it was, reached by a walk
	// over the mesh from the pawn (through doors and blocked triangles only when allowed),
	// farther from the enemy than half the nearest fighting mate is; of several, the one
	// most across the enemy from a fighting mate. False when none is reached.
	UBOOL FindApproachPoint(AActor* Target, FVector& Result, UBOOL bAllowDoors, UBOOL bAllowBlocked);
	// How far the nearest fighting mate of the team stands from From; -1 when none does.
	FLOAT NearestFightingMateDistance(const FVector& From) const;

	// --- The cover search: a latent search spread over frames ------------------------
	// The states a squad mate stands in while it holds or looks for cover.
	FName CoverStateName;
	FName AdvanceStateName;
	// How high above a spot the sight line to the target starts, by 1.8 times: at corners and low edges, and elsewhere.
	FLOAT CornerTraceHeight = 50.f;
	FLOAT EdgeTraceHeight = 50.f;
	// Where the search measures from instead of the pawn while SDF_FromSearchStart is set.
	FVector SearchStartPoint{0.f, 0.f, 0.f};
	// Native 1497: the advancing search for cover from Target; nothing starts while the pawn is off the mesh.
	void StartFindCover(AActor* Target, const FVector& Location, const FVector& LookPoint, const FVector& FirePoint, INT Side,
		INT AreaTriangle);
	// Native 1491: the search for cover around Anchor from Target, on the mesh MeshBase carries.
	void StartFindCoverAround(AActor* Target, AActor* MeshBase, AActor* Anchor, INT AreaTriangle);
	// Native 1492: one slice of the search; ends the latent action once it is decided.
	void PollCoverSearch();
	// The search found nothing: the cover points are zero and the time of the failure is kept.
	void AbortCoverSearch();
	// The trail of the enemy is cold and every squad mate of the team holds a cover it found.
	UBOOL AreSquadMatesCovering() const;
	// The largest readiness value of the squad mates still advancing without a cover.
	FLOAT GetSquadReadyValue() const;
	// A vertex of the region's second triangle list lies within 100 of Vertex.
	UBOOL IsBesideRegion(INT Vertex, INT Region) const;
	// From where standing at Spot the soldier can fire at Target; false when nowhere (the failure
	// is noted high or low in SoldierFlags). InReach: a low shot from near enough.
	UBOOL TestCoverExposure(UENavMesh* Mesh, FName MeshBase, const FCoverSpot& Spot, const FVector& Target, FVector& FirePoint,
		UBOOL& bInReach, UBOOL bCorner, UBOOL bAtLocation, UBOOL bLowEdge, UBOOL bPreCheck);
	// No volume of the level holds Point and the enemy's place but not its sight point, or the other way round.
	UBOOL MatchesEnemyVolumes(const FVector& Point) const;
	// The level zone P lies in; 0 without a level model.
	static INT ZoneOfPoint(ULevel& Level, const FVector& P);
	// Where the line From -> To crosses a portal of zone B into zone A, or else the nearest
	// portal edge's midpoint to To (at the pawn's eye height where the edge spans it); Crossing,
	// Distance and High carry over from call to call, and a crossing ends the search (Distance 0).
	void FindZonePortalCrossing(const FVector& From, const FVector& To, INT ZoneA, INT ZoneB, FVector& Crossing,
		FLOAT& Distance, UBOOL& bHigh) const;
	// Native 3494: whether the enemy, from where it looks, could see X: by the volumes in
	// its own zone, or through a portal near where it was last known when its zone sees the other.
	UBOOL CanEnemySeePoint(const FVector& X) const;
	// Native 3486: when the enemy is unaware and out of sight, the portal by which the way to
	// Point leaves the pawn's zone (within five zones); false for a point in the pawn's zone.
	UBOOL GetZonePortalPoint(const FVector& Point, FVector& Result) const;
	// The triangle below P (Out the point on it), else the nearest one; -1 when the mesh has none.
	static INT LocateOnMesh(const UENavMesh* Mesh, FName MeshBase, const FVector& P, FVector& Out);

	// The script state the behaviour stands for: "s_Default" or "s_Search".
	FName GetBehaviourStateName() const;
	UBOOL IsSearching() const { return SoldierBehaviour >= SB_PickingPoint && SoldierBehaviour <= SB_LookingRound; }
	void BeginSearch();
	void EndSearch();

	// --- The fight: what the script's cover states do, played natively ------------
	UBOOL IsFighting() const { return SoldierBehaviour >= SB_SeekingCover; }
	// An armed soldier with an enemy in mind fights; an unarmed one searches.
	UBOOL CanFight() const;
	// Combat mode and the cover search from the enemy; without a place on the
	// mesh to search from, it fires from where it stands.
	void BeginCombat();
	// Out of combat mode, its fight's goals dropped and its cover given up.
	void EndCombat();
	// The walk to cover, the hold there, or the end of the fight.
	void TickCombat();
	// The walk to the cover found (or, when none was, a shoot goal where it stands).
	void TakeFoundCover();
	// Faces the enemy and fires from where it stands, holding that place from now.
	void StartFiring();
	// The shoot goal at the enemy.
	void GiveFireGoal();
	// While the enemy keeps out of sight, a grenade where it was last known, once the check allows one.
	void ConsiderGrenade();
	// While a mate holds the enemy, the squad's flank: the emptier side of the
	// enemy, and a place there that saw the enemy; false when it stays.
	UBOOL ConsiderFlank();
	// The walk to cover or the shoot goal, and when the current step began.
	UEGoal* CombatGoal = nullptr;
	FLOAT CombatStepStart = 0.f;
	// How long a walk to cover may take, and how long the enemy must be out of sight before a grenade.
	FLOAT CoverWalkLimit = 20.f;
	FLOAT GrenadeUnseenSeconds = 3.f;
	// When it last took aim, and how long it waits before it takes aim again.
	FLOAT FireGoalTime = 0.f;
	FLOAT ReaimSeconds = 1.f;
	// A grenade goes once a cover.
	UBOOL bGrenadeThrown = 0;
	// How long it fires from one place before it may go round the enemy's flank; once a fight.
	FLOAT FlankAfterSeconds = 3.f;
	UBOOL bFlanked = 0;

protected:
	void TickPattern(FLOAT DeltaSeconds) override;
	void HandleEvent(FAIEvent& Event) override;
	void TickBehaviour(FLOAT DeltaSeconds) override;
	void PollLatent(INT Action) override;

private:
	// The steps of the cover search, in the order they run.
	void CoverFindTarget();
	void CoverRequestGroup();
	void CoverWaitForSlot();
	void CoverGather();
	void CoverFilter();
	void CoverNearestPathPoints();
	void CoverRank();
	void CoverPreCheck();
	void CoverSightLines();
	void CoverReach();
	void CoverCompareWays();
	void CoverChoose();
	void CoverFinish();
	// Where the search aims from: Anchor's place when it has one.
	FVector CoverTargetPoint() const;
};

// The soldier's latent actions, by the index of their poll.
enum ESoldierLatent : INT
{
	SLT_WaitForFollowedPawn = 1413,
	SLT_CoverSearch = 1492,
	SLT_Regroup = 2116,
};
