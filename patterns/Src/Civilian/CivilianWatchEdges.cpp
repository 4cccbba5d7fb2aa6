// When the player vanishes, each searcher of the group claims an opening of
// the navigation mesh near where he was last known (a watch edge), so the
// searchers spread over the ways he may have taken; the claims live in the
// group's sighting record until a fresh sighting empties them.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/KnownActor.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/World/Model.h"

#include <algorithm>
#include <vector>

namespace
{
	constexpr FLOAT NearRadius = 350.f;
	constexpr FLOAT ViewerRadius = 1800.f;
	// The limits count entries of WatchEdges, which holds two vertex numbers per edge: 4 entries
	// are two edges, and 20 are ten.
	constexpr INT NearLimit = 4;
	constexpr INT ViewerLimit = 20;
	constexpr FLOAT MinEdgeLength = 70.f;
	constexpr FLOAT MemberClearance = 70.f;
	constexpr FLOAT KeepAway = 200.f;
	// As a cosine this is about 101 degrees, so the other party must be clearly on the far side of
	// the edge and not just level with it.
	constexpr FLOAT FacingAway = -0.2f;
	constexpr FLOAT InsideStep = 5.f;
	// About 8 degrees at most between two flat normals.
	constexpr FLOAT Straight = 0.99f;
	constexpr INT InnerEdgeKind = 1;

	struct FWatchCandidate
	{
		INT A, B;
		FVector Normal;
		FLOAT Distance;
	};

	// The unit edge direction turned flat to its left: the side the floor lies on.
	FVector EdgeNormal(const FVector& From, const FVector& To)
	{
		// An edge running along +X gives the normal (0, 1, 0); swapping the two ends would turn it
		// round, so the order of an edge's vertices matters throughout.
		const FVector D = (To - From).SafeNormal();
		return FVector(-D.Y, D.X, 0.f);
	}

	FLOAT SegmentDistance(const FVector& P, const FVector& A, const FVector& B)
	{
		const FVector D = B - A;
		const FLOAT L = D.SizeSquared();
		// T is the place of the nearest point along the segment, held between its ends. For A at
		// 0, B at 10 and P at 15 on one line, T is 1.5, is cut to 1, and the distance is 5. A
		// segment without length measures to A.
		FLOAT T = L > 0.f ? ((P - A) | D) / L : 0.f;
		T = T < 0.f ? 0.f : (T > 1.f ? 1.f : T);
		return (P - (A + D * T)).Size();
	}

	UBOOL SharesVertex(INT A, INT B, INT C, INT D) { return A == C || A == D || B == C || B == D; }
}

// Collects the free border edges near the watch point, claims one, adds the pieces that continue
// it in a straight line, and then moves this searcher's last known location to the claimed edge.
// With a viewer the radius and limit are wider and the tests differ. Each early return comes
// before the first write, so a call that fails claims nothing.
void ABaseCivilian::ClaimWatchEdge(AActor* Viewer)
{
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (Info && (Info->LevelFlags & 0x1)) return;
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = GetNavMesh();
	FNpcKnowledge* Mine = Controller ? Controller->Knowledge() : nullptr;
	// EnemyRecord is asked before EnemyIndex is used, so the array isn't indexed without a record.
	FKnownActor* Record = Mine && EnemyRecord() ? &Mine->KnownActors(Controller->EnemyIndex) : nullptr;
	// A player nobody tracks has no record to claim in.
	if (!Manager || !Pawn || !Mesh || !Record || !Controller->Enemy) return;
	FEnemySighting* S = Manager->Groups().Knowledge.FindSighting(Controller->Enemy);
	if (!S) return;
	const FLOAT R = Viewer ? ViewerRadius : NearRadius;
	if (S->WatchEdges.Num() >= (Viewer ? ViewerLimit : NearLimit)) return;
	// The first claim fixes the centre for the later ones. Each claim ends by moving
	// LastKnownLocation, so measuring from that again would let the search drift from edge to
	// edge.
	const FVector W = S->WatchPoint.IsZero() ? Record->LastKnownLocation : S->WatchPoint;
	const FName Base = Controller->GetNavMeshBaseName();
	INT Triangle = -1;
	FVector Dropped;
	if (!Mesh->FindTriangle(Base, W, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL)
		&& !Mesh->FindNearestTriangle(Base, W, Triangle, nullptr, NAV_EXCLUDE_USUAL, -1, 0, 0))
		return;
	const INT Z0 = ZoneOf(W);
	const UModel* Model = Level ? Level->Model : nullptr;
	auto ZoneSeen = [&](INT Z) {
		// A zone always sees itself, also on a level without a zone table.
		if (Z == Z0) return 1;
		return Model && Z0 >= 0 && Z0 < Model->Zones.Num() && Model->Zones(Z0).Visibility.Contains(Z) ? 1 : 0;
	};
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	const INT VertexCount = Mesh->Vertices.Num();
	auto Valid = [VertexCount](INT V) { return V >= 0 && V < VertexCount; };

	std::vector<FWatchCandidate> Candidates;
	// Edges is a flat list of triples: two vertex numbers and a kind. A remainder short of three
	// is ignored.
	const INT Triples = Mesh->Edges.Num() / 3;
	for (INT e = 0; e < Triples; ++e)
	{
		const INT A = Mesh->Edges(3 * e), B = Mesh->Edges(3 * e + 1), Kind = Mesh->Edges(3 * e + 2);
		if (Kind == InnerEdgeKind || !Valid(A) || !Valid(B)) continue;
		const FVector VA = Mesh->Vertices(A), VB = Mesh->Vertices(B);
		if ((VB - VA).Size() <= MinEdgeLength) continue;
		// One end within the radius is enough; an edge is dropped only if both ends lie outside.
		if ((VA - W).Size() >= R && (VB - W).Size() >= R) continue;
		const FVector Mid = (VA + VB) * 0.5f;
		if (!ZoneSeen(ZoneOf(Mid))) continue;
		const FVector N = EdgeNormal(VA, VB);
		UBOOL bPass = 1;
		if (Viewer)
		{
			const FVector X = Mid + FVector(0.f, 0.f, Pawn->CollisionHeight);
			for (APawn* M : Members)
				if ((M->Location - X).Size() < MemberClearance) bPass = 0;
			INT Inside = -1;
			FVector Foot;
			// The viewer must be over 200 away and on the side opposite to the floor. The lookup 5
			// inside the edge confirms that there is mesh to stand on there.
			bPass = bPass && (Viewer->Location - X).Size() > KeepAway && (N | (Viewer->Location - VB).SafeNormal()) <= FacingAway
				&& Mesh->FindTriangle(Base, X + N * InsideStep, Inside, Foot, -1, 0, 0, NAV_EXCLUDE_USUAL) && !IsNearBusyMemberPoint(X)
				&& (Record->LastKnownLocation - X).Size() >= KeepAway;
		}
		else
		{
			// The civilian joins the list for this test and is taken off again below, or the list
			// would grow with each edge.
			Members.AddItem(Pawn);
			for (APawn* M : Members)
				if ((VA - M->Location).Size() <= KeepAway || (VB - M->Location).Size() <= KeepAway || (N | (M->Location - VB).SafeNormal()) > FacingAway)
					bPass = 0;
			Members.Pop();
		}
		if (!bPass) continue;
		UBOOL bClaimed = 0;
		// Claims are compared by first vertex alone, hence the step of two.
		for (INT i = 0; i + 1 < S->WatchEdges.Num(); i += 2) bClaimed = bClaimed || S->WatchEdges(i) == A;
		if (!bClaimed) Candidates.push_back({A, B, N, SegmentDistance(W, VA, VB)});
	}
	if (Candidates.empty()) return;
	// The stable sort leaves equally distant edges in mesh order, so the same mesh and claims give
	// the same choice.
	std::stable_sort(Candidates.begin(), Candidates.end(), [](const FWatchCandidate& L, const FWatchCandidate& Rt) { return L.Distance < Rt.Distance; });

	size_t Chosen = 0;
	if (Viewer && S->WatchEdges.Num() >= 2)
	{
		// The nearest edge that doesn't touch the last entry is preferred, which spreads the
		// searchers. If all of them touch it, Chosen stays 0, the nearest.
		const INT LA = S->WatchEdges(S->WatchEdges.Num() - 2), LB = S->WatchEdges(S->WatchEdges.Num() - 1);
		for (size_t i = 0; i < Candidates.size(); ++i)
			if (!SharesVertex(Candidates[i].A, Candidates[i].B, LA, LB))
			{
				Chosen = i;
				break;
			}
	}
	const FWatchCandidate& Claim = Candidates[Chosen];
	// A watch point lying exactly on the edge gives a distance of 0, and then nothing is claimed.
	if (Claim.Distance <= 0.f) return;
	const INT FirstClaimed = S->WatchEdges.Num();
	S->WatchEdges.AddItem(Claim.A);
	S->WatchEdges.AddItem(Claim.B);
	if (S->WatchPoint.IsZero()) S->WatchPoint = W;
	// A straight border goes with its claimed piece. Each piece joins once, so the
	// walk over the growing list ends with the candidates.
	std::vector<UBOOL> Taken(Candidates.size(), 0);
	Taken[Chosen] = 1;
	for (size_t c = 1; c < Candidates.size(); ++c)
	{
		const FWatchCandidate& K = Candidates[c];
		for (INT i = 0; i + 1 < S->WatchEdges.Num() && !Taken[c]; i += 2)
		{
			const INT PA = S->WatchEdges(i), PB = S->WatchEdges(i + 1);
			if (PA == K.A || !Valid(PA) || !Valid(PB)) continue;
			// The pieces must share an end. A shared first vertex was already refused above,
			// because the claim check would take it for the same edge.
			if (K.A != PB && K.B != PA && K.B != PB) continue;
			if ((EdgeNormal(Mesh->Vertices(PA), Mesh->Vertices(PB)) | K.Normal) <= Straight) continue;
			Taken[c] = 1;
			S->WatchEdges.AddItem(K.A);
			S->WatchEdges.AddItem(K.B);
		}
	}
	// FirstClaimed was noted before anything was added, so this is the middle of the chosen edge
	// and not of a piece joined to it.
	const FVector Mid = (Mesh->Vertices(S->WatchEdges(FirstClaimed)) + Mesh->Vertices(S->WatchEdges(FirstClaimed + 1))) * 0.5f;
	Record->LastKnownLocation = Mid + FVector(0.f, 0.f, Pawn->CollisionHeight);
	// The sharing comes last, so that what is passed on already holds the new location.
	Manager->Groups().Knowledge.ShareSighting(Record->Actor, *Mine, 1, 0, 0);
}

static void intABaseCivilianexecClaimWatchEdge(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Leaving out the viewer selects the narrow search, with its radius of 350 and room for two
	// edges.
	P_GET_OPT(AActor*, Viewer, nullptr)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->ClaimWatchEdge(Viewer);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecClaimWatchEdge, 1520)
