// The AI manager's group questions and team settings, and the exposure of
// the meshes to a tracked enemy that the searches ask about.
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"

#include "core/Base/Hashes.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// UpdateEnemyExposure starts a mesh's record afresh once the enemy's eye is farther than this
	// from where the record began.
	constexpr FLOAT RestartDistance = 150.f;
	constexpr FLOAT CandidateReach = 1500.f;
	// Caps the line checks of one UpdateEnemyExposure call. Candidates skipped for their parity do
	// not count towards it.
	constexpr INT ChecksPerCall = 10;
	constexpr FLOAT EyeHeightShare = 0.8f;
	constexpr FLOAT TriangleEyeRaise = 120.f;
	constexpr DWORD ExposureTraceFlags = 0xC0028;
	// Triangle flags that keep a triangle out of the exposure.
	constexpr INT ExcludedTriangleFlags = 0x1 | 0x4 | 0x1000;
	// The level info's first mode bit: both sighting records take turns.
	constexpr DWORD TwoPlayerModeBit = 0x1;

	UBOOL IsDying(const AActor* A)
	{
		static const FName Dying(TEXT("s_Dying"), NameAddPermanent);
		return A && A->IsInState(Dying);
	}
}

// Creates the helper on the first call, so the functions here go through Groups() and not through
// GroupWork, which is null until then.
FAIManagerGroups& AEAIManager::Groups()
{
	if (!GroupWork) GroupWork = new FAIManagerGroups(*this);
	return *GroupWork;
}

void AEAIManager::GetGroupMembers(APawn* Pawn, TArray<APawn*>& Out, UBOOL bMode1, UBOOL bGroupWork)
{
	Groups().GetMembers(Pawn, Out, bMode1, bGroupWork);
}

FVector AEAIManager::GetKnownLocation(AActor* Actor)
{
	return Groups().Knowledge.GetKnownLocation(Actor);
}

FLOAT AEAIManager::GetLastSeenTime(AActor* Actor)
{
	return Groups().Knowledge.GetLastSeenTime(Actor);
}

UObject* AEAIManager::GetSightingGroup(AActor* Actor)
{
	return Groups().Knowledge.GetSightingGroup(Actor);
}

APawn* AEAIManager::GetNearestAttacker(AActor* Actor)
{
	return Groups().Knowledge.GetNearestAttacker(Actor);
}

APawn* AEAIManager::FindEngagedPawn(AActor* Enemy)
{
	return Groups().Knowledge.FindEngagedPawn(Enemy);
}

// Gathers the knowledge of the controllers that have one and lets the group knowledge set the
// enemy in them. A null enemy changes nothing, so this cannot be used to clear one.
void AEAIManager::SetGlobalEnemy(APawn* Enemy)
{
	if (!Enemy) return;
	TArray<FNpcKnowledge*> Minds;
	for (AEAIController* C : Controllers)
		if (FNpcKnowledge* K = C ? C->Knowledge() : nullptr) Minds.AddItem(K);
	Groups().Knowledge.SetGlobalEnemy(Enemy, Minds);
	// Each controller keeps its own copy of the enemy and its index. Without this second pass
	// those copies would still hold the values from before the call.
	for (AEAIController* C : Controllers)
		if (C && C->Knowledge())
		{
			C->Enemy = C->Knowledge()->Enemy;
			C->EnemyIndex = C->Knowledge()->EnemyIndex;
		}
}

// Narrows the group members to those with a pattern and the same team as C's pawn. Callers rely on
// the pattern test: SetTeamAlert and CanPeekFire use the pattern of each returned pawn without
// checking it for null.
void AEAIManager::GetTeam(AEAIController* C, TArray<APawn*>& Out)
{
	Out.Empty();
	if (!C || !C->Pawn) return;
	FAIManagerGroups& G = Groups();
	TArray<APawn*> Members;
	G.GetMembers(C->Pawn, Members, 0, 0);
	const BYTE Team = G.TeamOf(C->Pawn);
	for (APawn* M : Members)
		if (FAIManagerGroups::PatternOf(M) && G.TeamOf(M) == Team) Out.AddItem(M);
}

void AEAIManager::SetTeamAlert(UBOOL bValue, AEAIController* C)
{
	if (!C || !C->Pawn) return;
	TArray<APawn*> Team;
	GetTeam(C, Team);
	for (APawn* M : Team)
	{
		FAIEventPattern* P = FAIManagerGroups::PatternOf(M);
		if (bValue)
			P->ChangePatternFlags(GPF_TeamAlert, 0);
		else
			P->ChangePatternFlags(0, GPF_TeamAlert | GPF_TeamCover);
	}
	if (!bValue && C->Pattern) C->Pattern->ChangePatternFlags(0, GPF_TeamCover);
}

// C's own pawn is added to the list by hand. It has not passed GetTeam's pattern test, hence the
// null check in this loop that SetTeamAlert does without.
void AEAIManager::SetTeamCover(UBOOL bValue, AEAIController* C)
{
	if (!C || !C->Pawn) return;
	TArray<APawn*> Team;
	GetTeam(C, Team);
	Team.AddItem(C->Pawn);
	for (APawn* M : Team)
		if (FAIEventPattern* P = FAIManagerGroups::PatternOf(M)) P->ChangePatternFlags(bValue ? DWORD(GPF_TeamCover) : 0u, GPF_TeamAlert | GPF_TeamCover);
}

// One teammate in s_PeekFire without GPF_SharedPeek is enough for a no. An empty team, which a
// null C also gives, means yes.
UBOOL AEAIManager::CanPeekFire(AEAIController* C)
{
	static const FName PeekFire(TEXT("s_PeekFire"), NameAddPermanent);
	TArray<APawn*> Team;
	GetTeam(C, Team);
	for (APawn* M : Team)
	{
		const FAIEventPattern* P = FAIManagerGroups::PatternOf(M);
		if (P->IsInPatternState(PeekFire) && !(P->GetPatternFlags() & GPF_SharedPeek)) return 0;
	}
	return 1;
}

// The first teammate that settles the question ends the loop, so list order matters. A fighting
// mate followed by one whose enemy is dead gives 1; the same two in reverse order give 0.
UBOOL AEAIManager::TeamCombatState(AEAIController* C)
{
	TArray<APawn*> Team;
	GetTeam(C, Team);
	for (APawn* M : Team)
	{
		const AEAIController* Mate = FAIManagerGroups::ControllerOf(M);
		if (Mate->Enemy && Mate->Enemy->Health <= 0) return 0;
		if (Mate->Pattern->GetPatternFlags() & PMF_Combat) return 1;
	}
	return 0;
}

// Picks one mover for the whole team and tells C whether it is the one. Members with a cover
// search time of zero come first, and of these the farthest from the enemy wins; otherwise the
// smallest time wins. With members at 400 and 900 units, both at time zero, and a third at time
// 12, the one at 900 is chosen, and only its own controller gets 1.
UBOOL AEAIManager::ChooseTeamMover(AEAIController* C)
{
	static const FName TakeCoverB(TEXT("s_TakeCoverB"), NameAddPermanent);
	static const FName Fire(TEXT("s_Fire"), NameAddPermanent);
	if (!C || !C->Pawn) return 0;
	TArray<APawn*> Candidates;
	GetTeam(C, Candidates);
	Candidates.AddItem(C->Pawn);
	const FVector EnemyAt = GetKnownLocation(C->Enemy);
	APawn* Farthest = nullptr;
	FLOAT FarthestDistance = 0.f;
	APawn* Earliest = nullptr;
	FLOAT EarliestTime = 0.f;
	for (APawn* M : Candidates)
	{
		const FAIEventPattern* P = FAIManagerGroups::PatternOf(M);
		// This filter runs before the cover test below, so a member taking cover holds the team
		// only if it is in combat and does not lead a joint action.
		if (!P || !(P->GetPatternFlags() & PMF_Combat) || (P->GetPatternFlags() & GPF_LeadsJoint)) continue;
		// One member taking cover holds the whole team.
		if (P->IsInPatternState(TakeCoverB)) return 0;
		if (P->IsInPatternState(Fire)) continue;
		const FLOAT Time = P->GetCoverSearchTime();
		if (Time == 0.f)
		{
			const FLOAT Distance = FDist(M->Location, EnemyAt);
			// The comparison is strict: of two equally distant members the earlier one in the list
			// stays.
			if (Distance > FarthestDistance)
			{
				Farthest = M;
				FarthestDistance = Distance;
			}
		}
		else if (!Earliest || Time < EarliestTime)
		{
			Earliest = M;
			EarliestTime = Time;
		}
	}
	// Both are null when each candidate was skipped, and the answer is then 0 for C as well.
	APawn* Chosen = Farthest ? Farthest : Earliest;
	return Chosen && Chosen == C->Pawn;
}

// Moves the pawn, and the group members that share its old team, to the team of a group member
// already in combat, then shares what is known of the enemy. It does nothing for a controller that
// already knows a player pawn.
void AEAIManager::JoinCombatTeam(APawn* Pawn)
{
	AEAIController* C = FAIManagerGroups::ControllerOf(Pawn);
	AEAIPawn* Body = Cast<AEAIPawn>(Pawn);
	if (!C || !Body || !HasNoFlaggedKnownPawn(C)) return;
	const FAIEventPattern* Group = FAIManagerGroups::GroupPatternOf(Pawn);
	const TArray<APawn*>* Pawns = Group ? Group->GetGroupPawns() : nullptr;
	if (!Pawns) return;
	FAIManagerGroups& G = Groups();
	INT Found = -1;
	for (APawn* M : *Pawns)
	{
		if (!M || M == Pawn || M->IsPendingDestroy()) continue;
		const AEAIController* Mate = FAIManagerGroups::ControllerOf(M);
		// Later matches overwrite earlier ones, so the last able fighter in the group's list
		// decides the team. -1 remains when there is none.
		if (Mate && Mate->Pattern && (Mate->Pattern->GetPatternFlags() & PMF_Combat) && G.IsAble(Mate->Pawn)) Found = G.TeamOf(M);
	}
	if (Found < 0) return;
	// Saved before any team byte changes, because the loop below picks the members to move by
	// comparing with the old value.
	const BYTE OldTeam = Body->TeamByte;
	TArray<APawn*> Members;
	G.GetMembers(Pawn, Members, 0, 0);
	for (APawn* M : Members)
		if (AEAIPawn* MateBody = Cast<AEAIPawn>(M); MateBody && MateBody->TeamByte == OldTeam) MateBody->TeamByte = static_cast<BYTE>(Found);
	Body->TeamByte = static_cast<BYTE>(Found);

	FNpcKnowledge* K = C->Knowledge();
	APawn* Enemy = C->Enemy;
	if (!K || !Enemy) return;
	const INT Index = K->FindKnownActor(Enemy);
	// The controller's own record is brought up to the group's location and time first, so that
	// ShareSighting is handed those values and not older ones.
	if (Index >= 0)
	{
		K->KnownActors(Index).LastKnownLocation = GetKnownLocation(Enemy);
		K->KnownActors(Index).LastSensedTime = GetLastSeenTime(Enemy);
	}
	G.Knowledge.ShareSighting(Enemy, *K, 1, 1, 0);
}

// Answers 1 if no known actor is a player pawn. A controller without knowledge, or a null one,
// also counts as knowing none.
UBOOL AEAIManager::HasNoFlaggedKnownPawn(const AEAIController* C) const
{
	const FNpcKnowledge* K = C ? C->Knowledge() : nullptr;
	if (!K) return 1;
	for (const FKnownActor& R : K->KnownActors)
		if (R.Actor && R.Actor->IsPlayerPawn()) return 0;
	return 1;
}

// Takes the triangle found at the point or, failing that, the nearest one, and returns its area.
// The zero vector stands for no point and gives -1, as does a search in which both attempts fail.
INT AEAIManager::FindMeshArea(UENavMesh* Mesh, const FVector& Point)
{
	if (!Mesh || Point.IsZero()) return -1;
	INT Triangle = -1;
	FVector Dropped;
	if (!Mesh->FindTriangle(NAME_None, Point, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_WIDE) || Triangle < 0)
		if (!Mesh->FindNearestTriangle(NAME_None, Point, Triangle, nullptr, NAV_EXCLUDE_WIDE, -1, 0, 0) || Triangle < 0) return -1;
	return Mesh->GetAreaOf(Triangle, -1);
}

// Fills Out from the record that UpdateEnemyExposure builds up over many calls; no line is checked
// here. The return value is the mask entry of MeshBase and not a count, so the number of triangles
// has to be read from Out.
INT AEAIManager::GetExposedTriangles(UENavMesh* Mesh, FName MeshBase, AActor* Enemy, const FVector& Point, FLOAT Radius, TArray<INT>& Out)
{
	Out.Empty();
	if (!Enemy || !Mesh) return 0;
	const INT Base = Mesh->FindMaskEntry(MeshBase);
	FGroupKnowledge& K = Groups().Knowledge;
	const FEnemySighting* S = K.FindSighting(Enemy);
	if (!S) return Base;
	// Works only because FindSighting returns an element of K.Sightings itself: the difference is
	// its index, and Exposure is indexed by the same slot.
	const INT Slot = static_cast<INT>(S - K.Sightings);
	const FMeshExposure* Record = nullptr;
	for (const FMeshExposure& R : Exposure[Slot])
		if (R.Mesh == Mesh) Record = &R;
	if (!Record) return 0;
	const FLOAT RadiusSquared = Radius * Radius;
	for (INT i = Record->ExposedTriangles.Num() - 1; i >= 0; --i)
	{
		const FExposureEntry& E = Record->ExposedTriangles(i);
		if (E.Triangle < 0 || E.Triangle >= Mesh->Triangles.Num()) continue;
		// Measures from where the enemy stood when the entry was made, not from the triangle, and
		// ignores height. With Radius 500 the limit is 250000, so an enemy 300 and 400 units off
		// along the two axes just passes.
		if ((E.EnemyLocation - Point).SizeSquared2D() > RadiusSquared) continue;
		// Keeps triangles whose mask has the bit of this mesh base: entry 3 tests 1 << 3, or 8. A
		// negative entry turns the filter off.
		if (Base >= 0 && !(Mesh->Triangles(E.Triangle).Mask & (1u << (Base & 31)))) continue;
		Out.AddItem(E.Triangle);
	}
	return Base;
}

// Spreads the exposure search over many calls. One call works on one enemy, one group, one mesh
// and at most ten line checks; the cursors in the sighting and the record say where the next call
// goes on.
void AEAIManager::UpdateEnemyExposure()
{
	FGroupKnowledge& K = Groups().Knowledge;
	const ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (Info && (Info->LevelFlags & TwoPlayerModeBit))
	{
		// The slot changes only if the other sighting has an enemy that is not dying. With a
		// single living enemy the turns therefore stay with it once its slot is reached.
		if (ExposureSlot == 1 && K.Sightings[0].Enemy && !IsDying(K.Sightings[0].Enemy)) ExposureSlot = 0;
		else if (ExposureSlot == 0 && K.Sightings[1].Enemy && !IsDying(K.Sightings[1].Enemy)) ExposureSlot = 1;
	}
	else
		ExposureSlot = 0;
	FEnemySighting& S = K.Sightings[ExposureSlot];
	AActor* Enemy = S.Enemy;
	const INT GroupCount = GroupPatterns.Num();
	if (!Enemy || GroupCount == 0) return;

	// The loop only steps over groups that are inactive or have no pawns, and its bound ends it
	// when all are. The first usable group ends the call, whatever work it gave.
	for (INT Tried = 0; Tried < GroupCount; ++Tried)
	{
		if (S.GroupCursor < 0 || S.GroupCursor >= GroupCount) S.GroupCursor = 0;
		const FAIEventPattern* Group = GroupPatterns(S.GroupCursor);
		auto NextGroup = [&] { S.GroupCursor = (S.GroupCursor + 1) % GroupCount; };
		const TArray<APawn*>* Pawns = Group && Group->IsActiveGroup() ? Group->GetGroupPawns() : nullptr;
		if (!Pawns)
		{
			NextGroup();
			continue;
		}
		TArray<UENavMesh*> Meshes;
		// The list is rebuilt in each call from able members doing group work, and a mesh shared
		// by several of them appears once.
		for (APawn* P : *Pawns)
		{
			const AEAIController* C = FAIManagerGroups::ControllerOf(P);
			if (!C || !C->NavMesh || !Groups().IsAble(C->Pawn) || C->IsHeldByPlayer() || !C->Pattern) continue;
			if (C->Pattern->GetPatternFlags() & GPF_GroupWork) Meshes.AddUniqueItem(C->NavMesh);
		}
		if (Meshes.Num() == 0)
		{
			S.MeshCursor = 0;
			NextGroup();
			return;
		}
		// The list may have shrunk since the last call, so the stored cursor is checked again
		// before use.
		if (S.MeshCursor < 0 || S.MeshCursor >= Meshes.Num()) S.MeshCursor = 0;
		UENavMesh* Mesh = Meshes(S.MeshCursor);
		const FVector Eye = Enemy->Location + FVector(0.f, 0.f, EyeHeightShare * Enemy->CollisionHeight);
		FMeshExposure* Record = nullptr;
		for (FMeshExposure& R : Exposure[ExposureSlot])
			if (R.Mesh == Mesh) Record = &R;
		if (!Record)
		{
			Exposure[ExposureSlot].AddItem(FMeshExposure());
			// The pointer is taken after AddItem, since adding an element can move the array.
			Record = &Exposure[ExposureSlot](Exposure[ExposureSlot].Num() - 1);
			Record->Mesh = Mesh;
		}
		// The distance is measured from the eye position at the last restart, not at the last
		// call, so slow movement adds up: steps of 60 units restart the record at the third, at
		// 180. Smaller shifts keep the entries already found.
		if ((Eye - Record->CheckedFrom).Size() > RestartDistance)
		{
			Record->CheckedFrom = Eye;
			Record->NextCandidate = 0;
			Record->ExposureFlags &= ~EXF_OddParity;
			Record->ExposedTriangles.Empty();
		}

		S.EnemyArea = FindMeshArea(Mesh, Eye);
		TArray<INT> Listed;
		// Candidates come from two sources: the triangles of the enemy's mesh area and those in
		// the enemy's zone.
		Mesh->GetAreaTriangles(S.EnemyArea, Listed, 1);
		for (INT t = 0; t < Mesh->Triangles.Num(); ++t)
			if (Mesh->Triangles(t).Zone == Enemy->Region.ZoneNumber) Listed.AddUniqueItem(t);
		TArray<INT> Candidates;
		TArray<FLOAT> Distances;
		for (INT t : Listed)
		{
			if (t < 0 || t >= Mesh->Triangles.Num()) continue;
			const FNavTriangle& T = Mesh->Triangles(t);
			const FLOAT D = (T.Centroid - Eye).Size();
			if (D > CandidateReach || (T.Flags & ExcludedTriangleFlags) || Candidates.FindItemIndex(t) != INDEX_NONE) continue;
			// Nearest first; equal distances keep their order.
			INT At = Candidates.Num();
			while (At > 0 && Distances(At - 1) > D) --At;
			Candidates.InsertItem(t, At);
			Distances.InsertItem(D, At);
		}
		// Drops entries whose triangle is no longer a candidate. The walk goes backwards because
		// Remove shifts the entries behind the removed one.
		for (INT i = Record->ExposedTriangles.Num() - 1; i >= 0; --i)
			if (Candidates.FindItemIndex(Record->ExposedTriangles(i).Triangle) == INDEX_NONE) Record->ExposedTriangles.Remove(i);

		// Read the flag by its effect: clear, as after a restart, it selects the odd positions;
		// set, the even ones. Starting at 0 with it clear, a call checks 1, 3 and so on up to 19,
		// and the call that starts at 2 checks 3 to 21.
		const UBOOL bEven = (Record->ExposureFlags & EXF_OddParity) != 0;
		INT Checks = 0;
		for (INT i = Record->NextCandidate; i < Candidates.Num() && Checks < ChecksPerCall; ++i)
		{
			if (((i % 2) == 0) != bEven) continue;
			const INT t = Candidates(i);
			// The old entry goes before the new check, so a triangle that is now hidden leaves the
			// list and one still exposed is not listed twice.
			for (INT e = Record->ExposedTriangles.Num() - 1; e >= 0; --e)
				if (Record->ExposedTriangles(e).Triangle == t) Record->ExposedTriangles.Remove(e);
			++Checks;
			FCheckResult Hit;
			const FVector From = Mesh->Triangles(t).Centroid + FVector(0.f, 0.f, TriangleEyeRaise);
			// A non-zero result means that the line from above the triangle to the enemy's eye is
			// clear. Without a level there is nothing to trace against, and the triangle counts as
			// exposed.
			if (!Level || Level->SingleLineCheck(Hit, Enemy, Eye, From, ExposureTraceFlags))
			{
				FExposureEntry Entry;
				Entry.Triangle = t;
				Entry.EnemyLocation = Enemy->Location;
				Entry.FoundTime = Level ? static_cast<FLOAT>(Level->TimeSeconds) : 0.f;
				Record->ExposedTriangles.AddItem(Entry);
			}
		}
		// One step a call, however many were visited: consecutive calls check overlapping windows.
		++Record->NextCandidate;
		if (Record->NextCandidate < Candidates.Num()) return;
		// A pass covers only half the positions. The flipped flag leaves the other half for the
		// next time the cursors come back to this mesh.
		Record->NextCandidate = 0;
		Record->ExposureFlags ^= EXF_OddParity;
		++S.MeshCursor;
		if (S.MeshCursor < Meshes.Num()) return;
		S.MeshCursor = 0;
		NextGroup();
		return;
	}
}

FCoverGroup* AEAIManager::RequestCoverGroup(UObject* Pattern, UENavMesh* Mesh, AActor* MeshBase, AActor* Threat,
	FLOAT ViewDistance, FLOAT ViewAngle, UBOOL bFirstFlag, INT Kind)
{
	return CoverGroups.Request(Pattern, Mesh, MeshBase, Threat, ViewDistance, ViewAngle, bFirstFlag, Kind);
}

UBOOL AEAIManager::FindCoverGroupEntry(UENavMesh* Mesh, AActor* Threat, INT Kind, const FCoverMesh*& Out) const
{
	// The frame is cut to 32 bits exactly as in StepCoverGroups, so that both work with the same
	// frame numbers.
	Out = CoverGroups.Find(Mesh, Threat, Kind, static_cast<INT>(static_cast<DWORD>(CurrentFrame())));
	return Out != nullptr;
}

void AEAIManager::StepCoverGroups()
{
	// The callback tells the cover search where a threat is. For a player that is the location the
	// group knows, not the true one, and a dead player gives none; other threats report their
	// actual location.
	CoverGroups.Step(static_cast<INT>(static_cast<DWORD>(CurrentFrame())), [this](AActor* Threat, FVector& Out) -> UBOOL {
		if (!Threat->IsPlayerPawn())
		{
			Out = Threat->Location;
			return 1;
		}
		const APawn* Player = Cast<APawn>(Threat);
		if (Player && Player->Health < 1) return 0;
		Out = GetKnownLocation(Threat);
		return 1;
	});
}
