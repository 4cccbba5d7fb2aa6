// How a propagated source is heard: its path to the listener inside one zone
// or through portals, the points of that path with the places where it passes
// the portals, and the virtual position, height and obstruction they give.
#include "SndPropagationZone.h"

#include "sound/SndCore.h"

#include <algorithm>
#include <cmath>

namespace
{
	void Warn(const char* Text) { SND_fn_vDisplayErrorEx(SND_ERR_WARNING, Text, 1); }

	// The points of a route: source, source-side nodes, the chain, the point on
	// the last portal, listener-side nodes, listener. The index of the point on
	// the last portal goes to VirtualIndex.
	std::vector<SNDPathPoint> RoutePoints(const SNDRoute& R, const SNDPathPoint& S, const SNDPathPoint& L, bool Primary, size_t& VirtualIndex)
	{
		std::vector<SNDPathPoint> P = {S};
		P.insert(P.end(), R.SourceSide.begin(), R.SourceSide.end());
		P.insert(P.end(), R.Between.begin(), R.Between.end());
		VirtualIndex = P.size();
		P.push_back(SndPortalMidpoint(*R.Chain.back()));
		P.insert(P.end(), R.ListenerSide.begin(), R.ListenerSide.end());
		P.push_back(L);
		P[VirtualIndex] = SndPortalCrossing(*R.Chain.back(), P[VirtualIndex - 1], P[VirtualIndex + 1]);
		if (Primary && R.Chain.size() >= 2)
		{
			const SNDPortal* Before = R.Chain[R.Chain.size() - 2];
			for (size_t k = 1; k + 1 < P.size(); ++k)
				if (P[k].Owner == Before && P[k].X == Before->MidX && P[k].Y == Before->MidY)
				{
					P[k] = SndPortalCrossing(*Before, P[k - 1], P[k + 1]);
					break;
				}
		}
		// The line from the point on the portal to the next point may meet a
		// wall of the listener's zone: the way round is put between them. A
		// wall met only where the line itself ends (the doorway's edge the
		// point snapped to, the corner it leads to) stands in no way.
		if (SndInZone(L.Zone))
		{
			const SNDPathPoint& From = P[VirtualIndex];
			const SNDPathPoint& Next = P[VirtualIndex + 1];
			std::vector<SNDPathPoint> Met;
			SndCrossPolygons(*L.Zone, From, Next, Met);
			const auto AtAnEnd = [&](const SNDPathPoint& At) { return (At.X == From.X && At.Y == From.Y) || (At.X == Next.X && At.Y == Next.Y); };
			if (std::any_of(Met.begin(), Met.end(), [&](const SNDPathPoint& At) { return !AtAnEnd(At); }))
			{
				SNDPathPoint Start = From;
				Start.Zone = L.Zone;
				std::vector<SNDPathPoint> Round;
				SndCornerPath(*L.Zone, Start, Next, &Round);
				// Corners standing on either end are those ends already.
				Round.erase(std::remove_if(Round.begin(), Round.end(), AtAnEnd), Round.end());
				P.insert(P.begin() + static_cast<std::ptrdiff_t>(VirtualIndex + 1), Round.begin(), Round.end());
			}
		}
		return P;
	}

	// The point at Length from the listener on the ray through P[k] (or the
	// first earlier point apart from the listener).
	void Along(const std::vector<SNDPathPoint>& P, size_t K, float Length, const SNDPathPoint& Source, float& X, float& Y)
	{
		const SNDPathPoint& L = P.back();
		for (size_t j = K + 1; j-- > 0;)
		{
			const float D = std::hypot(P[j].X - L.X, P[j].Y - L.Y);
			if (D == 0.f) continue;
			X = L.X + (P[j].X - L.X) * (Length / D);
			Y = L.Y + (P[j].Y - L.Y) * (Length / D);
			return;
		}
		X = Source.X, Y = Source.Y;
	}

	void VirtualPlace(const SNDPropagationManager& M, SNDPathResult& R, const SNDPathPoint& Source)
	{
		const size_t N = R.Points.size();
		R.Obstruction = SndPathObstruction(M, R.Points, R.Doors);
		Along(R.Points, N - 2, R.Length, Source, R.VirtualX, R.VirtualY);
		// Close behind a corner the direction turns smoothly towards the corner before it.
		const float Q = SndSquaredDistance(R.Points[N - 2], R.Points[N - 1]);
		if (Q < 2.f)
		{
			const float G = Q * 0.5f;
			float X, Y;
			Along(R.Points, N - 3, R.Length, Source, X, Y);
			R.VirtualX = (1.f - G) * X + G * R.VirtualX;
			R.VirtualY = (1.f - G) * Y + G * R.VirtualY;
		}
	}

	void VirtualPositions(const SNDPropagationManager& M, SNDSourcePaths& Out, const SNDPathPoint& S, const SNDPathPoint& L)
	{
		Out.Primary.Doors.clear();
		Out.Second.Doors.clear();
		SNDPathResult& P = Out.Primary;
		P.VirtualX = S.X, P.VirtualY = S.Y, P.Obstruction = 0.f;
		if (P.Points.size() == 2)
		{
			if (S.Zone == L.Zone && SndInZone(S.Zone))
			{
				std::vector<SNDDoorRef> Met;
				const SNDZone& Z = *S.Zone;
				for (size_t d = 0; d < Z.Doors.size(); ++d)
				{
					const SNDNode &A = Z.Nodes[static_cast<size_t>(Z.Doors[d].NodeA)], &B = Z.Nodes[static_cast<size_t>(Z.Doors[d].NodeB)];
					if (SndSegmentsIntersect(S, L, {A.X, A.Y, &Z}, {B.X, B.Y, &Z})) P.Doors.push_back({&Z, static_cast<int32_t>(d)});
				}
			}
			else
				SND_fn_vDisplayError(SND_ERR_WARNING, "There is no obstruction source and mic should be in the same zone");
		}
		else if (P.Points.size() >= 3)
			VirtualPlace(M, P, S);
		if (!(Out.Second.Length * 0.8f < P.Length))
		{
			Out.Second.Length = APSP_NO_PATH;
			return;
		}
		if (Out.Second.Points.size() >= 3) VirtualPlace(M, Out.Second, S);
	}
}

void SndComputeSourcePaths(const SNDPropagationManager& M, const SNDPathPoint& S, float SourceHeight, const SNDPathPoint& L, float ListenerHeight,
	SNDSourcePaths& Out, SNDSeenCache* SourceSeen, SNDSeenCache* ListenerSeen)
{
	Out = SNDSourcePaths();
	Out.Second.Length = APSP_NO_PATH;
	const bool Direct = S.Zone == L.Zone && (!SndInZone(S.Zone) || SndIsVisible(*S.Zone, S.X, S.Y, L.X, L.Y));
	if (Direct)
	{
		if (!SndInZone(S.Zone)) Warn("An invalid zone was given\n");
		Out.Primary.Points = {S, L};
		Out.Primary.Length = SndDistance(S, L);
	}
	else if (!SndInZone(S.Zone) || !SndInZone(L.Zone))
		Warn("An invalid zone was given");
	else if (S.Zone == L.Zone)
	{
		SNDSeenCache OwnSource, OwnListener;
		const SNDZone& Z = *S.Zone;
		const std::vector<SNDVisibleNode>& FromSource = SndSeenFrom(SourceSeen ? *SourceSeen : OwnSource, Z, S.X, S.Y);
		const std::vector<SNDVisibleNode>& FromListener = SndSeenFrom(ListenerSeen ? *ListenerSeen : OwnListener, Z, L.X, L.Y);
		std::vector<SNDPathPoint> Nodes;
		Out.Primary.Length = SndInZonePath(Z, FromSource, FromListener, &Nodes);
		Out.Primary.Points = {S};
		Out.Primary.Points.insert(Out.Primary.Points.end(), Nodes.begin(), Nodes.end());
		Out.Primary.Points.push_back(L);
	}
	else
	{
		SNDRoute Best, Second;
		if (!SndFindPortalRoutes(M, S, L, Best, &Second, SourceSeen, ListenerSeen))
		{
			Warn("There is no path connecting the micro and source zones");
			Out.Primary.Points = {S, L};
		}
		else
		{
			Out.PortalFlag = 1;
			Out.LastPortal = Best.Chain.back();
			size_t At = 0;
			Out.Primary.Points = RoutePoints(Best, S, L, true, At);
			Out.Primary.Length = Best.Cost;
			Out.Primary.VirtualHeight = SndVirtualHeight(*Out.LastPortal, Out.Primary.Points, At, SourceHeight, Best.Cost, ListenerHeight);
			if (Second.Cost != APSP_NO_PATH)
			{
				Out.Second.Points = RoutePoints(Second, S, L, false, At);
				Out.Second.Length = Second.Cost;
				Out.Second.VirtualHeight = SndVirtualHeight(*Second.Chain.back(), Out.Second.Points, At, SourceHeight, Best.Cost, ListenerHeight);
			}
		}
	}
	VirtualPositions(M, Out, S, L);
}
