// What the level's zones tell the soldier about a lost enemy: whether the
// enemy could see a point through the portal near where it was, and by which
// portal the way to a point leaves the soldier's own zone.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavWorld.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Scene/PortalPolygon.h"
#include "engine/World/Model.h"
#include "game/Pawns/EPawn.h"

#include <bitset>
#include <cmath>

namespace
{
	constexpr DWORD ClosedPortalSurfaceFlag = 0x2;
	constexpr FLOAT SightNearKnown = 300.f;
	constexpr FLOAT SightFarFromPoint = 200.f;
	// Must exceed any distance met in a level, since a candidate is taken only when it is nearer
	// than the current one.
	constexpr FLOAT StartDistance = 1.0e7f;
	// The start zone has depth 1, so a chain of five zones from the target to the one beside Home
	// is still found, and a chain of six is not.
	constexpr INT RouteDepth = 5;
	constexpr FLOAT HighCrossingShare = 0.7f;

	// The zone on the other side of portal node N from Zone; -1 when N does not touch Zone.
	INT OtherSide(const FBspNode& N, INT Zone)
	{
		// A node with Zone on both sides gives Zone back; Walk drops that case.
		if (N.FrontZone == Zone) return N.BackZone;
		if (N.BackZone == Zone) return N.FrontZone;
		return -1;
	}

	// Gathers the zones through which a way from the start zone enters Home. It holds the model by
	// reference, so it must not outlive it.
	struct FZoneRoute
	{
		const UModel& Model;
		INT Home;
		std::bitset<MAX_ZONES> Entered;
		std::bitset<MAX_ZONES> Marked;

		// Depth first from Zone: a zone next to Home is marked; Home itself ends the branch.
		void Walk(INT Zone, INT Depth)
		{
			// Never cleared on the way back, so each zone is walked at most once and rings of
			// zones come to an end.
			Entered.set(Zone);
			const TArray<INT>& Portals = Model.Zones(Zone).ZoneIndices;
			for (INT p = 0; p < Portals.Num(); ++p)
			{
				if (!Model.Nodes.IsValidIndex(Portals(p))) continue;
				const INT Next = OtherSide(Model.Nodes(Portals(p)), Zone);
				// The MAX_ZONES bound must come before the bit sets are touched, as they hold no
				// more entries than that.
				if (Next < 0 || Next >= MAX_ZONES || Next >= Model.Zones.Num() || Next == Zone) continue;
				if (Next == Home)
					Marked.set(Zone);
				else if (Depth < RouteDepth && !Entered.test(Next))
					Walk(Next, Depth + 1);
			}
		}
	};
}

// Crossing, Distance and bHigh carry the best result so far in and out, so the caller sets them
// once and may call for several zones in turn; the nearest crossing wins. When nothing better
// turns up they stay as they were.
void ABaseSoldier::FindZonePortalCrossing(const FVector& From, const FVector& To, INT ZoneA, INT ZoneB, FVector& Crossing,
	FLOAT& Distance, UBOOL& bHigh) const
{
	APawn* Pawn = GetPawn();
	const UModel* Model = Level ? Level->Model : nullptr;
	if (!Pawn || !Model || ZoneB < 0 || ZoneB >= Model->Zones.Num()) return;
	FVector Eye = Pawn->Location + FVector(0.f, 0.f, Pawn->BaseEyeHeight), Facing;
	// The eye height above the pawn's place is the fallback; an AEPawn replaces it with its own
	// view point. Only the height is used afterwards.
	if (AEPawn* Body = Cast<AEPawn>(Pawn)) Body->GetViewPoint(Eye, Facing, nullptr);
	const FLOAT EyeZ = Eye.Z;
	UBOOL bTaken = 0;
	const TArray<INT>& Portals = Model->Zones(ZoneB).ZoneIndices;
	for (INT p = 0; p < Portals.Num(); ++p)
	{
		const INT NodeIndex = Portals(p);
		if (!Model->Nodes.IsValidIndex(NodeIndex)) continue;
		const FBspNode& Node = Model->Nodes(NodeIndex);
		// The list is that of ZoneB, so this leaves the portals that join the two zones.
		if (Node.FrontZone != ZoneA && Node.BackZone != ZoneA) continue;
		if (!Model->Surfaces.IsValidIndex(Node.Surface) || (Model->Surfaces(Node.Surface).PolyFlags & ClosedPortalSurfaceFlag)) continue;
		FScenePolygon Poly;
		if (!appPortalWorldPolygon(*Model, NodeIndex, Poly)) continue;
		const INT Count = Poly.NumVertices;
		const FVector N = Poly.Normal;
		// Where the line meets the portal's plane; a line along the plane meets it nowhere.
		const FLOAT Along = (To - From) | N;
		if (std::fabs(Along) > 1.0e-6f)
		{
			// From plus a share of the way to To: with the start 30 units from the plane and the
			// end 120 units from the start, both along the normal, the share is 0.25.
			const FVector M = From + (To - From) * (((Poly.Vertices[0] - From) | N) / Along);
			// Inside when it lies on the same side of every edge, whichever way the polygon winds.
			INT Positive = 0, Negative = 0;
			for (INT i = 0; i < Count; ++i)
			{
				const FVector& A = Poly.Vertices[i];
				const FVector& B = Poly.Vertices[(i + 1) % Count];
				// The edge crossed with the normal points sideways in the portal's plane, so the
				// sign tells on which side of the edge M lies. A point exactly on an edge gives 0
				// and counts for neither side, so it is inside.
				const FLOAT Side = ((B - A) ^ N) | (M - A);
				Positive += Side > 0.f;
				Negative += Side < 0.f;
			}
			if (Positive == 0 || Negative == 0)
			{
				// The straight line goes through the opening, so there is no detour: To itself is
				// the answer, and distance 0 cannot be beaten by a later portal.
				Distance = 0.f;
				Crossing = To;
				return;
			}
		}
		for (INT i = 0; i < Count; ++i)
		{
			const FVector& A = Poly.Vertices[i];
			const FVector& B = Poly.Vertices[(i + 1) % Count];
			FVector Mid = (A + B) * 0.5f;
			// On an edge that spans eye height the candidate moves to that height, while X and Y
			// stay halfway. An edge from 0 to 200 with the eye at 150 gives 150 instead of 100.
			if ((EyeZ > A.Z && EyeZ < B.Z) || (EyeZ > B.Z && EyeZ < A.Z)) Mid.Z = EyeZ;
			const FLOAT D = FDist(Mid, To);
			if (D < Distance)
			{
				Crossing = Mid;
				Distance = D;
				bTaken = 1;
			}
		}
		if (bTaken)
		{
			// Tells whether the portal reaches both above and below the pawn's own height. With
			// the pawn at 100, a portal from 0 to 250 does and one from 150 to 250 does not; a
			// corner at exactly 100 counts as below.
			UBOOL bAbove = 0, bBelow = 0;
			for (INT i = 0; i < Count; ++i)
			{
				if (Poly.Vertices[i].Z > Pawn->Location.Z)
					bAbove = 1;
				else
					bBelow = 1;
			}
			bHigh = bAbove && bBelow;
		}
	}
}

UBOOL ABaseSoldier::CanEnemySeePoint(const FVector& X) const
{
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	if (!K || !Level || !K->KnownActors.IsValidIndex(Controller->EnemyIndex)) return 0;
	const FKnownActor& R = K->KnownActors(Controller->EnemyIndex);
	const FVector S = R.SightPoint, Known = R.LastKnownLocation;
	// The sight point must be close to where the enemy was last known, yet clear of the asked
	// point.
	if (!(FDist(S, Known) < SightNearKnown && FDist(S, X) > SightFarFromPoint)) return 0;
	const INT SightZone = ZoneOfPoint(*Level, S), KnownZone = ZoneOfPoint(*Level, Known);
	// Within one zone no portal is involved, and the volumes decide.
	if (SightZone == KnownZone) return MatchesEnemyVolumes(X);
	if (!appZoneSeesZone(Level->Model, KnownZone, SightZone)) return 0;
	FVector Crossing(0.f, 0.f, 0.f);
	FLOAT Distance = StartDistance;
	UBOOL bHigh = 0;
	FindZonePortalCrossing(S, Known, SightZone, KnownZone, Crossing, Distance, bHigh);
	// A zero Crossing means that no portal was found. A straight passage has distance 0 and
	// passes; an edge 320 units from the known place does not.
	return !Crossing.IsZero() && Distance < SightNearKnown;
}

UBOOL ABaseSoldier::GetZonePortalPoint(const FVector& Point, FVector& Result) const
{
	APawn* Pawn = GetPawn();
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	const UModel* Model = Level ? Level->Model : nullptr;
	if (!Pawn || !K || !Model || !K->KnownActors.IsValidIndex(Controller->EnemyIndex)) return 0;
	const FKnownActor& R = K->KnownActors(Controller->EnemyIndex);
	// Only for a lost enemy: while the soldier is aware of it, or its last known place is in
	// sight, Result stays untouched.
	if (R.Awareness != AWARE_None || R.Has(KF_LastKnownInSight)) return 0;
	const INT Target = ZoneOfPoint(*Level, Point), Home = ZoneOfPoint(*Level, Pawn->Location);
	if (Target == Home) return 0;
	FVector Crossing(0.f, 0.f, 0.f);
	FLOAT Distance = StartDistance;
	UBOOL bHigh = 0;
	// Zones past the bound of the zone sets, or that the model lacks, lead nowhere.
	if (Target < MAX_ZONES && Target < Model->Zones.Num() && Home < MAX_ZONES)
	{
		FZoneRoute Route{*Model, Home, {}, {}};
		// Walks back from the target, so the marked zones are those next to Home from which the
		// target can be reached.
		Route.Walk(Target, 1);
		// Distance carries over from zone to zone, so the nearest crossing of all is kept, and a
		// straight passage ends the search.
		for (INT Zone = 0; Zone < MAX_ZONES && Distance != 0.f; ++Zone)
			if (Route.Marked.test(Zone)) FindZonePortalCrossing(Pawn->Location, Point, Home, Zone, Crossing, Distance, bHigh);
	}
	const UBOOL bConnected = Home < Model->Zones.Num() && Model->Zones(Home).Connectivity.Contains(Target);
	// Crossing equals Point when the way is straight, and then its height is kept. Otherwise a
	// pawn at height 100 with a CollisionHeight of 80 gets a crossing at 156.
	if (!bConnected && bHigh && !Crossing.IsZero() && Crossing != Point)
		Crossing.Z = Pawn->Location.Z + HighCrossingShare * Pawn->CollisionHeight;
	// Written even when nothing was found, so Result is then the zero vector along with the answer
	// no.
	Result = Crossing;
	return !Crossing.IsZero();
}

static void intABaseSoldierexecGetZonePortalPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_GET_REF(FVector, Out)
	P_FINISH
	const ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->GetZonePortalPoint(Point, Out) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecGetZonePortalPoint, 3486)

static void intABaseSoldierexecCanEnemySeePoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Found before the argument is read, unlike in the other wrappers, because the default for a
	// left-out Point is the soldier's own place.
	const ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	const APawn* Pawn = S ? S->GetPawn() : nullptr;
	P_GET_OPT(FVector, Point, Pawn ? Pawn->Location : FVector(0.f, 0.f, 0.f))
	P_FINISH
	P_RESULT(UBOOL, S ? S->CanEnemySeePoint(Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCanEnemySeePoint, 3494)
