// The geometry a path leans on (where it passes a portal, the height it is
// heard from, the obstruction of its bends and the doors it crosses) and what
// a propagated source reports to the sound engine: its place and its
// occlusion block.
#include "SndPropagationZone.h"

#include "sound/SndCore.h"
#include "sound/SndSound3D.h"

#include <algorithm>
#include <cmath>

namespace
{
	// A point exactly on the portal's line counts as the positive side, so the result is never 0
	// and two results can be compared with ==.
	float Side(const SNDPortal& P, const SNDPathPoint& Q)
	{
		return SndCross(P.X2 - P.X1, P.Y2 - P.Y1, P.X1 - Q.X, P.Y1 - Q.Y) >= 0.f ? 1.f : -1.f;
	}

	// Index must be a valid node index of Z. The node's door id is carried along in the point.
	SNDPathPoint DoorNode(const SNDZone& Z, int32_t Index)
	{
		const SNDNode& N = Z.Nodes[static_cast<size_t>(Index)];
		return {N.X, N.Y, &Z, nullptr, N.DoorId};
	}

	// Several legs of a path may meet one door. It is listed once, in the order of first meeting,
	// so that it does not occlude twice.
	void AddDoor(std::vector<SNDDoorRef>& Crossed, const SNDDoorRef& Ref)
	{
		if (std::find(Crossed.begin(), Crossed.end(), Ref) == Crossed.end()) Crossed.push_back(Ref);
	}

	// Every door of the zone but the skipped one whose segment meets P-Q.
	void AddDoorsMet(const SNDZone& Z, const SNDPathPoint& P, const SNDPathPoint& Q, const SNDDoorRef& Skip, std::vector<SNDDoorRef>& Crossed)
	{
		for (size_t d = 0; d < Z.Doors.size(); ++d)
		{
			const SNDDoorRef Ref = {&Z, static_cast<int32_t>(d)};
			if (Ref == Skip) continue;
			if (SndSegmentsIntersect(P, Q, DoorNode(Z, Z.Doors[d].NodeA), DoorNode(Z, Z.Doors[d].NodeB))) AddDoor(Crossed, Ref);
		}
	}

	// The zone a leg of a path runs in: its first end's, its second end's, or
	// that of the portals the two ends lie on.
	const SNDZone* LegZone(const SNDPathPoint& P, const SNDPathPoint& Q)
	{
		if (SndInZone(P.Zone)) return P.Zone;
		if (SndInZone(Q.Zone)) return Q.Zone;
		if (P.Owner && Q.Owner)
			if (const SNDZone* Z = SndSharedZone(*P.Owner, *Q.Owner)) return Z;
		// As a last resort the second end's portal decides alone, through its first zone. A null
		// result makes SndPathObstruction return 0.
		return Q.Owner ? Q.Owner->ZoneA : nullptr;
	}

	void TooManyOpenings() { SND_fn_vDisplayErrorEx(SND_ERR_WARNING, "You have reached the maximum number of dynamic opening in the path", 1); }

	// Replaces the material list only, so the weight already set by SndFillOcclusion stays.
	void FillPath(const SNDPropagationManager& M, const SNDPathResult& Path, int32_t HostHandle, SndOcclusionPath& Out)
	{
		Out.MaterialCount = 0;
		for (const SNDDoorRef& Ref : Path.Doors)
		{
			// The door is looked up again because its zone may have gone since the path was
			// computed.
			const SNDDoor* D = SndFindDoor(M, Ref);
			// A door does not occlude its own sound.
			if (!D || D->OccluderId == HostHandle) continue;
			if (Out.MaterialCount == SND_C_OCCLUSION_MATERIALS)
			{
				TooManyOpenings();
				continue;
			}
			Out.Materials[Out.MaterialCount++] = {D->SecondValue, D->State};
		}
	}
}

// Finds where the path from Previous to Next passes the portal. If it misses the opening, one of
// the portal's two ends is used instead.
SNDPathPoint SndPortalCrossing(const SNDPortal& Portal, const SNDPathPoint& Previous, const SNDPathPoint& Next)
{
	const SNDPathPoint E1 = {Portal.X1, Portal.Y1, SndOnPortal(), &Portal, Portal.DoorId};
	const SNDPathPoint E2 = {Portal.X2, Portal.Y2, SndOnPortal(), &Portal, Portal.DoorId};
	SNDPathPoint A = Previous;
	const float DX = E2.X - E1.X, DY = E2.Y - E1.Y, Span = DX * DX + DY * DY;
	// Both ends on one side: the path bounces off the portal's line, so the
	// crossing is that of the mirrored previous point.
	if (Side(Portal, A) == Side(Portal, Next) && Span > 0.f)
	{
		// T is the foot of the perpendicular as a fraction of the portal. With a portal from (0,0)
		// to (4,0), a previous point (1,2) and a next point (3,2), T is 0.25 and the foot (1,0).
		// The mirrored point is (1,-2), and its line to (3,2) crosses the portal at (2,0). Span
		// must be above zero for this division.
		const float T = (DX * (A.X - E1.X) + DY * (A.Y - E1.Y)) / Span;
		const float FX = E1.X + T * DX, FY = E1.Y + T * DY;
		A.X = 2.f * FX - A.X, A.Y = 2.f * FY - A.Y;
	}
	SNDPathPoint At;
	SNDPathPoint Result;
	// When there is no crossing, the branch below still reads At, so it relies on what
	// SndSegmentIntersection leaves there. The end nearer to At wins, and a tie goes to E2.
	if (SndSegmentIntersection(A, Next, E1, E2, At))
		Result = At;
	else
		Result = SndSquaredDistance(E1, At) < SndSquaredDistance(E2, At) ? E1 : E2;
	// Marks the point as lying on the portal whichever branch gave it. LegZone and
	// SndPathObstruction depend on the owner and the zone marker.
	Result.Zone = SndOnPortal();
	Result.Owner = &Portal;
	Result.DoorId = Portal.DoorId;
	return Result;
}

// Unfolds the path into one vertical plane with the portal at distance 0, the listener at E and
// the source at E - PathLength. If the straight line between them passes the opening, the source
// keeps its height. Otherwise the line is bent over the nearer edge and extended to the full path
// length.
float SndVirtualHeight(const SNDPortal& Portal, const std::vector<SNDPathPoint>& P, size_t Index, float SourceHeight, float PathLength,
	float ListenerHeight)
{
	if (Index >= P.size()) return 0.f;
	// E runs from the portal's middle to P[Index], then along the remaining points to the
	// listener, the last point.
	float E = std::hypot(Portal.MidX - P[Index].X, Portal.MidY - P[Index].Y);
	for (size_t k = Index; k + 1 < P.size(); ++k) E += SndDistance(P[k], P[k + 1]);
	// The unfolded path's vertical plane: distance along it, height.
	const SNDPathPoint Listener = {E, ListenerHeight}, Source = {E - PathLength, SourceHeight};
	const SNDPathPoint Low = {0.f, Portal.FirstHeight}, High = {0.f, Portal.SecondHeight};
	if (SndSegmentsIntersect(Source, Listener, Low, High)) return SourceHeight;
	SNDPathPoint At;
	SndSegmentIntersection(Source, Listener, Low, High, At);
	const float H = SndSquaredDistance(Low, At) < SndSquaredDistance(High, At) ? Low.Y : High.Y;
	// With E = 4 and PathLength = 10, F is 2.5; a listener at height 1 and an edge at 3 then give
	// 1 + 2.5 * 2 = 6. If E is 0, F = 1 gives the edge's own height.
	const float F = E == 0.f ? 1.f : PathLength / E;
	return ListenerHeight + F * (H - ListenerHeight);
}

const SNDDoor* SndFindDoor(const SNDPropagationManager& M, const SNDDoorRef& Ref)
{
	// The zone pointer is compared with the live zones before it is followed, since a stored
	// reference may outlive its zone. The returned pointer holds only while the zones stay
	// unchanged.
	if (!Ref.Zone || std::find(M.Zones.begin(), M.Zones.end(), Ref.Zone) == M.Zones.end()) return nullptr;
	if (Ref.Index < 0 || static_cast<size_t>(Ref.Index) >= Ref.Zone->Doors.size()) return nullptr;
	return &Ref.Zone->Doors[static_cast<size_t>(Ref.Index)];
}

// Adds up the bends at the inner points of P and collects the doors its legs meet. Crossed is
// appended to, not cleared, so the caller must empty it for a new path. Fewer than two points give
// 0; exactly two skip the loop, and only the final leg is checked for doors.
float SndPathObstruction(const SNDPropagationManager& M, const std::vector<SNDPathPoint>& P, std::vector<SNDDoorRef>& Crossed)
{
	const size_t N = P.size();
	if (N < 2) return 0.f;
	float Sum = 0.f;
	// Lives across the loop, so a skipped door stays skipped on later legs, including the last
	// one, until another replaces it.
	SNDDoorRef Skip;
	for (size_t c = 2; c < N; ++c)
	{
		const SNDPathPoint &Pp = P[c - 2], &Q = P[c - 1], &R = P[c];
		if (Q.DoorId != APSP_NO_DOOR)
		{
			SNDDoorRef Found;
			// A point knows only a door id, so the zones are searched for the first door whose
			// occluder id matches.
			for (const SNDZone* Z : M.Zones)
			{
				for (size_t d = 0; d < Z->Doors.size() && !Found.Zone; ++d)
					if (Z->Doors[d].OccluderId == Q.DoorId) Found = {Z, static_cast<int32_t>(d)};
				if (Found.Zone) break;
			}
			if (Found.Zone)
			{
				const SNDDoor& D = Found.Zone->Doors[static_cast<size_t>(Found.Index)];
				const SNDPathPoint A = DoorNode(*Found.Zone, D.NodeA), B = DoorNode(*Found.Zone, D.NodeB);
				// The cross products are near 0 when the legs run parallel to the door, and then
				// the door is not taken as crossed here. The outgoing leg is counted only while R
				// is not the path's last point.
				float X = std::fabs(SndCross(Q.X - Pp.X, Q.Y - Pp.Y, B.X - A.X, B.Y - A.Y));
				if (c + 1 < N) X += std::fabs(SndCross(B.X - A.X, B.Y - A.Y, R.X - Q.X, R.Y - Q.Y));
				if (X < -0.00001f || X > 0.00001f)
				{
					// Q may stand on one end of the door. The test below needs the opposite end to
					// tell a turn round the door from a way through it.
					const SNDPathPoint& Other = SndSamePoint(A, Q) ? B : A;
					if (Q.Zone == SndOnPortal())
						AddDoor(Crossed, Found);
					else if (SndPointReached(Other, Pp, Q, R))
						Skip = Found; // the path only turns round the door's end
					else
						AddDoor(Crossed, Found);
				}
			}
		}
		const SNDZone* Z = LegZone(Pp, Q);
		// Without a zone for a leg the whole result is 0, but doors already collected stay in
		// Crossed.
		if (!Z) return 0.f;
		AddDoorsMet(*Z, Pp, Q, Skip, Crossed);
		const float UX = Q.X - Pp.X, UY = Q.Y - Pp.Y, VX = R.X - Q.X, VY = R.Y - Q.Y;
		const float LU = std::sqrt(UX * UX + UY * UY), LV = std::sqrt(VX * VX + VY * VY);
		// K is the cosine of the turn, so the bend |K - 1| is 0 straight on, 1 at a right angle
		// and 2 for turning back. A leg of no length counts as straight, which also avoids
		// dividing by 0.
		const float K = (LU > 0.f && LV > 0.f) ? (UX * VX + UY * VY) / (LU * LV) : 1.f;
		// W is the squared length of the leg after the bend, whichever leg that is. Below 2 the
		// bend is scaled by W / 2: a right angle followed by a leg of length 1 adds 0.5. At W = 2
		// the factor reaches 1, so there is no jump.
		const float W = LV * LV;
		// A bend just before a short last leg is heard only in part.
		Sum += W < 2.f ? std::fabs(K - 1.f) * (W * 0.5f) : std::fabs(K - 1.f);
	}
	// The loop checks only the leg before each bend, so the final leg is left for here.
	if (SndInZone(P[N - 1].Zone)) AddDoorsMet(*P[N - 1].Zone, P[N - 2], P[N - 1], Skip, Crossed);
	// With a normaliser of 4, a sum of 1 gives 0.25. Without a positive normaliser any bend counts
	// as full obstruction. A NaN fails the >= 0 test below and becomes 0.
	const float Result = M.BendNormaliser > 0.f ? Sum / M.BendNormaliser : (Sum > 0.f ? 1.f : 0.f);
	// The sound engine takes 0..1 whatever the points were.
	return Result >= 0.f ? (Result > 1.f ? 1.f : Result) : 0.f;
}

void SndPropagatedPosition(SNDSourcePaths& S, float SourceHeight, float LX, float LY, float Out[3])
{
	const float Primary = S.Primary.Length, Second = S.Second.Length;
	// The second path takes part only while it is shorter than 1.25 times the primary one. The
	// test against 0 protects the division that follows.
	if (S.PortalFlag && Second * 0.8f < Primary && Second != 0.f)
	{
		// W grows from 0 at a length ratio of 0.8 to 0.5 at equal lengths; 9 against 10 gives
		// 0.25. At 0.5 both paths weigh the same, so the place does not jump when they swap ranks.
		const float W = (Primary / Second - 0.8f) * 2.5000002f;
		const float XX = (1.f - W) * S.Primary.VirtualX + W * S.Second.VirtualX;
		const float XY = (1.f - W) * S.Primary.VirtualY + W * S.Second.VirtualY;
		const float L = (1.f - W) * Primary + W * Second;
		const float D = std::hypot(XX - LX, XY - LY);
		// Mixing two points can bring the result too near the listener. The ratio moves it back
		// out to the blended length L, and the 0.001 keeps the division defined when the mix falls
		// on the listener.
		const float Ratio = L / (D + 0.001f);
		// Stored in the source's paths because SndFillOcclusion takes its path weights from it.
		// That function therefore uses the blend of the latest call here.
		S.Blend = W;
		Out[0] = LX + Ratio * (XX - LX);
		Out[1] = LY + Ratio * (XY - LY);
		Out[2] = (1.f - W) * S.Primary.VirtualHeight + W * S.Second.VirtualHeight;
		return;
	}
	S.Blend = 0.f;
	Out[0] = S.Primary.VirtualX;
	Out[1] = S.Primary.VirtualY;
	// Only a path through portals has a virtual height; otherwise the source's own height is used.
	Out[2] = S.PortalFlag ? S.Primary.VirtualHeight : SourceHeight;
}

void SndFillOcclusion(const SNDPropagationManager& M, const SNDSourcePaths& S, int32_t HostHandle, const SNDDoorItem* Extra, int32_t ExtraCount,
	SndOcclusionBlock& Block)
{
	Block = SndOcclusionBlock();
	Block.Paths[0].Weight = 1.f - S.Blend;
	Block.Paths[1].Weight = S.Blend;
	Block.PathCount = 1;
	if (!S.Primary.Points.empty())
	{
		Block.DirectObstruction = S.Primary.Obstruction;
		FillPath(M, S.Primary, HostHandle, Block.Paths[0]);
	}
	if (S.Second.Length != APSP_NO_PATH && !S.Second.Points.empty())
	{
		Block.PathCount = 2;
		// With obstructions 0.2 and 0.6 and a blend of 0.25 this gives 0.6 * 0.25 + 0.2 * 0.75 =
		// 0.3.
		Block.DirectObstruction = S.Second.Obstruction * S.Blend + S.Primary.Obstruction * (1.f - S.Blend);
		FillPath(M, S.Second, HostHandle, Block.Paths[1]);
	}
	// The host's record has room for two pairs; a larger count is not believed.
	const int32_t Count = Extra ? std::clamp(ExtraCount, 0, 2) : 0;
	// The host's openings apply to each path in use. They come after the path's doors and share
	// the same material limit.
	for (int32_t e = 0; e < Count; ++e)
		for (uint32_t p = 0; p < Block.PathCount; ++p)
		{
			SndOcclusionPath& Path = Block.Paths[p];
			if (Path.MaterialCount == SND_C_OCCLUSION_MATERIALS)
			{
				TooManyOpenings();
				continue;
			}
			Path.Materials[Path.MaterialCount++] = {Extra[e].Value, Extra[e].State};
		}
}

namespace
{
	// The source a sound engine object stands for, when it is still one of ours.
	SNDSource* SourceOf(SNDPropagationManager& M, intptr_t Object)
	{
		// Object is only compared as a number, never followed, so a handle to a source that has
		// gone simply finds nothing.
		for (SNDSource* S : M.Sources)
			if (reinterpret_cast<intptr_t>(S) == Object) return S;
		return nullptr;
	}

	// Runs the answer with the manager's lock held, host callbacks included. Without a manager or
	// source it returns an empty Result, which is 0 for integers, so functions with output arrays
	// fill in defaults first. The null casts serve only to name the return type and are never
	// evaluated.
	template <typename Answer>
	auto WithSource(intptr_t Object, Answer&& A) -> decltype(A(*static_cast<SNDPropagationManager*>(nullptr), *static_cast<SNDSource*>(nullptr)))
	{
		using Result = decltype(A(*static_cast<SNDPropagationManager*>(nullptr), *static_cast<SNDSource*>(nullptr)));
		SNDPropagationManager* M = SndPropagationManager();
		if (!M) return Result();
		std::lock_guard<std::recursive_mutex> Global(M->Lock);
		SNDSource* S = SourceOf(*M, Object);
		if (!S) return Result();
		return A(*M, *S);
	}

	void Velocity(intptr_t O, float* Out)
	{
		Out[0] = Out[1] = Out[2] = 0.f;
		WithSource(O, [Out](SNDPropagationManager&, SNDSource& S) {
			if (S.Type->Callbacks.Velocity) S.Type->Callbacks.Velocity(S.Host, Out);
		});
	}
	void ExtraFactors(intptr_t O, float* Out)
	{
		// These defaults stand when the source is unknown or has no callback.
		Out[0] = Out[1] = Out[2] = 1.f;
		WithSource(O, [Out](SNDPropagationManager&, SNDSource& S) {
			if (S.Type->Callbacks.ExtraFactors) S.Type->Callbacks.ExtraFactors(S.Host, Out);
		});
	}
	int32_t GameValue(intptr_t O, int32_t Index)
	{
		return WithSource(O, [Index](SNDPropagationManager&, SNDSource& S) {
			return S.Type->Callbacks.GameValue ? S.Type->Callbacks.GameValue(S.Host, Index) : 0;
		});
	}
	int32_t MultiLayer(intptr_t O, int32_t Layer, int32_t Kind)
	{
		return WithSource(O, [Layer, Kind](SNDPropagationManager&, SNDSource& S) {
			return S.Type->Callbacks.MultiLayer ? S.Type->Callbacks.MultiLayer(S.Host, Layer, Kind) : 0;
		});
	}
	int32_t MicroValue(intptr_t O, intptr_t Micro)
	{
		return WithSource(O, [Micro](SNDPropagationManager&, SNDSource& S) {
			// A source without this callback answers 1, while an unknown source answers 0.
			return S.Type->Callbacks.MicroValue ? S.Type->Callbacks.MicroValue(S.Host, Micro) : 1;
		});
	}
	int32_t RollOff(intptr_t O, float* Out)
	{
		return WithSource(O, [Out](SNDPropagationManager&, SNDSource& S) {
			return S.Type->Callbacks.RollOff ? S.Type->Callbacks.RollOff(S.Host, Out) : 0;
		});
	}
}

void SndPropagatedSourcePosition(intptr_t Object, float* Out)
{
	Out[0] = Out[1] = Out[2] = 0.f;
	WithSource(Object, [Out](SNDPropagationManager& M, SNDSource& S) {
		// When propagation is off, the source is reported at its real place with height 0. The
		// stored primary obstruction is cleared too, because SndFillOcclusion reads it.
		if (!M.Enabled)
		{
			Out[0] = S.Position.X, Out[1] = S.Position.Y, Out[2] = 0.f;
			S.Paths.Primary.Obstruction = 0.f;
			return;
		}
		float At[3];
		SndPropagatedPosition(S.Paths, S.Height, M.GameListener.Position.X, M.GameListener.Position.Y, At);
		// The host may turn the computed place into its own coordinates, using the source's zone.
		// Without the callback the place is passed on as it is.
		if (S.Type->Callbacks.Place)
			S.Type->Callbacks.Place(S.Host, At[0], At[1], At[2], const_cast<SNDZone*>(S.Position.Zone), Out);
		else
			Out[0] = At[0], Out[1] = At[1], Out[2] = At[2];
	});
}

int32_t SndPropagatedSourceOcclusion(intptr_t Object, SndOcclusionBlock* Block)
{
	*Block = SndOcclusionBlock();
	return WithSource(Object, [Block](SNDPropagationManager& M, SNDSource& S) {
		// Starts zeroed, so without a callback there are no items and nothing is added.
		SNDExtraOpenings Extra = {};
		if (S.Type->Callbacks.ExtraOpenings) S.Type->Callbacks.ExtraOpenings(S.Host, &Extra);
		// Door ids and host handles are one kind of 32-bit value.
		SndFillOcclusion(M, S.Paths, static_cast<int32_t>(S.Host), Extra.Items, Extra.Count, *Block);
		return 1;
	});
}

// May be called repeatedly: once the type exists, its id is returned unchanged. Until the sound
// engine has started, the result stays negative and a later call can try again.
int32_t SndEnsureSoundType(SNDPropagationManager& M)
{
	if (M.SoundType >= 0 || !SND_fn_bIsSoundStarted()) return M.SoundType;
	SndTypeCallbacks C = {};
	C.Position = SndPropagatedSourcePosition;
	C.Velocity = Velocity;
	C.ExtraFactors = ExtraFactors;
	C.GameValue = GameValue;
	C.MultiLayer = MultiLayer;
	C.Environment = SndPropagatedSourceOcclusion;
	C.MicroValue = MicroValue;
	M.SoundType = SND_fn_lCreateSoundObjectType(&C, M.VolumeLine);
	// The roll-off callback is set by a separate call that needs the new type's id, so it follows
	// a successful registration.
	if (M.SoundType >= 0) SND_fn_vSetRetRollOffSoundObjectType(M.SoundType, RollOff);
	return M.SoundType;
}
