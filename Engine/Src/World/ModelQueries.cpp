// The collision queries that walk a model's tree: the region of a point, the
// fast visibility line, and the point and line checks with and without an
// extent. Brush owners apply their frame to every plane.
#include "engine/World/Model.h"

#include "engine/World/TraceFlags.h"
#include "engine/World/WorldHooks.h"

#include "HullList.h"

#include <algorithm>

namespace
{
	const BYTE REGION_NODE_MASK = 0x21;
	const FLOAT LINE_TOLERANCE = 0.001f;
	// Widens the reach slightly when choosing children, so rounding does not skip a hull; the hull
	// planes themselves use the plain support.
	const FLOAT SUPPORT_SCALE = 1.001f;
	const FLOAT PARALLEL_EPSILON = 0.00001f;
	const FLOAT PUSH_OUT_SCALE = 1.02f;
	// Doubles as the mark that no hull has yet recorded a plane in front of the point.
	const FLOAT NO_DEPTH_YET = 100000.f;
	// Lies beyond the segment's end at time 1, so the first hull's entry is not cut off.
	const FLOAT NO_HIT_YET = 2.f;

	// Carries the empty-or-solid state down the tree. The front of a node with a polygon and no
	// masked flag is empty space; other nodes pass the state on unchanged.
	UBOOL FrontOutside(UBOOL Outside, const FBspNode& Node, BYTE Mask)
	{
		return Outside || (Node.VertexCount && !(Node.NodeFlags & Mask));
	}
	// The counterpart for the back: a node with a polygon and no masked flag makes it solid, and
	// other nodes pass the state on.
	UBOOL BackOutside(UBOOL Outside, const FBspNode& Node, BYTE Mask)
	{
		return Outside && (!Node.VertexCount || (Node.NodeFlags & Mask));
	}
	// The low byte of the trace flags serves directly as a set of node flags to ignore.
	BYTE ExtentNodeMask(DWORD TraceFlags) { return static_cast<BYTE>((TraceFlags & 0xFF) | REGION_NODE_MASK); }

	// What every check needs of its owner and the model.
	struct FCheckFrame
	{
		const UModel& Model;
		// Null without an owner frame; otherwise points at this object's own FrameStore. A copy
		// would still point into the original, which is why the checks hold the struct by
		// reference.
		const FCoords* Frame = nullptr;
		FCoords FrameStore;

		FCheckFrame(const UModel& InModel, AActor* Owner) : Model(InModel)
		{
			FPrimitiveOwner O;
			if (appDescribePrimitiveOwner(Owner, O) && O.HasFrame)
			{
				FrameStore = O.LocalToWorld;
				Frame = &FrameStore;
			}
		}
		FPlane PlaneOf(const FBspNode& Node) const { return Frame ? appTransformPlaneBy(Node.Plane, *Frame) : Node.Plane; }
	};

	// --- Fast line -------------------------------------------------------------

	UBOOL FastLineFrom(const TArray<FBspNode>& Nodes, INT NodeIndex, FVector End, FVector Start, UBOOL Outside)
	{
		// Returns nonzero when every leaf the segment passes is empty. At a crossing the half near
		// End is recursed into and the loop goes on with the half near Start, so one solid leaf
		// ends the search.
		while (NodeIndex != INDEX_NONE)
		{
			const FBspNode& Node = Nodes(NodeIndex);
			const FLOAT DS = Node.Plane.PlaneDot(Start);
			const FLOAT DE = Node.Plane.PlaneDot(End);
			const bool StartFront = DS >= 0.f;
			const bool EndFront = DE >= 0.f;
			const UBOOL Keeps = Node.NodeFlags & NF_NotCsg;
			if (StartFront != EndFront)
			{
				// DS and DE have different signs here. With DS 3 and DE -1, the crossing lies 3/4
				// of the way to End.
				const FVector Middle = Start + (End - Start) * (DS / (DS - DE));
				const UBOOL EndOutside = Keeps ? Outside : (EndFront ? 1 : 0);
				if (!FastLineFrom(Nodes, EndFront ? Node.Front : Node.Back, End, Middle, EndOutside)) return 0;
				End = Middle;
			}
			// An NF_NotCsg node leaves the state as it was; any other node sets it afresh from the
			// side taken.
			Outside = Keeps ? Outside : (StartFront ? 1 : 0);
			NodeIndex = StartFront ? Node.Front : Node.Back;
		}
		return Outside;
	}

	// --- Zero-extent line ------------------------------------------------------

	struct FZeroLineCheck
	{
		FZeroLineCheck(const FCheckFrame& InC, DWORD InTraceFlags) : C(InC), TraceFlags(InTraceFlags) {}

		const FCheckFrame& C;
		DWORD TraceFlags;
		// Set by the first empty leaf and kept for the rest of the walk, which therefore must
		// visit the leaves in order from start to end.
		UBOOL PassedEmpty = 0;
		// The hit: where the segment entered the solid leaf, through which node.
		FVector HitLocation;
		FVector HitNormal;
		INT HitNode = INDEX_NONE;

		// EntryNode and EntryPlane: the node whose plane the piece Start..End began at (-1 for the segment's start).
		UBOOL Walk(INT NodeIndex, const FVector& Start, const FVector& End, UBOOL Outside, INT EntryNode, const FPlane& EntryPlane)
		{
			// Returns 1 as soon as a leaf stops the segment, with the Hit fields set, and 0 when
			// the whole piece gets through.
			FVector From = Start;
			for (;;)
			{
				if (NodeIndex == INDEX_NONE) return Leaf(Outside, From, EntryNode, EntryPlane);
				const FBspNode& Node = C.Model.Nodes(NodeIndex);
				const FPlane Plane = C.PlaneOf(Node);
				const FLOAT DS = Plane.PlaneDot(From);
				const FLOAT DE = Plane.PlaneDot(End);
				// Trace bit 0x10 is left out here and counts only when the segment crosses the
				// plane, so a node with that flag can act differently in the two cases.
				const BYTE SideMask = static_cast<BYTE>((TraceFlags & 0xEF) | REGION_NODE_MASK);
				// The front test comes first, so a piece lying in the plane goes to the front. The
				// tolerance also avoids splitting off slivers: DS 0.0005 with DE -5 goes wholly to
				// the back.
				if (DS > -LINE_TOLERANCE && DE > -LINE_TOLERANCE)
				{
					Outside = FrontOutside(Outside, Node, SideMask);
					if (Node.Front == INDEX_NONE) return Leaf(Outside, From, EntryNode, EntryPlane);
					NodeIndex = Node.Front;
				}
				else if (DS < LINE_TOLERANCE && DE < LINE_TOLERANCE)
				{
					Outside = BackOutside(Outside, Node, SideMask);
					if (Node.Back == INDEX_NONE) return Leaf(Outside, From, EntryNode, EntryPlane);
					NodeIndex = Node.Back;
				}
				else
				{
					// Crossed: the piece on the start's side comes first along the segment.
					const BYTE CrossMask = static_cast<BYTE>((TraceFlags & 0xFF) | REGION_NODE_MASK);
					// One end is at least the tolerance in front and the other at least that far
					// behind, so the divisor cannot be zero.
					const FVector Middle = From + (End - From) * (DS / (DS - DE));
					const bool StartFront = DS >= 0.f;
					const UBOOL NearOutside = StartFront ? FrontOutside(Outside, Node, CrossMask) : BackOutside(Outside, Node, CrossMask);
					const UBOOL FarOutside = StartFront ? BackOutside(Outside, Node, CrossMask) : FrontOutside(Outside, Node, CrossMask);
					// The near half must be finished first: its hit is the earlier one, and it may
					// set PassedEmpty for the far half. A missing child is handled as a leaf by
					// the callee.
					if (Walk(StartFront ? Node.Front : Node.Back, From, Middle, NearOutside, EntryNode, EntryPlane)) return 1;
					From = Middle;
					// From here on the piece begins at this plane, so a solid leaf reached next
					// reports this node and its normal.
					EntryNode = NodeIndex;
					const FPlane Crossed = Plane;
					Outside = FarOutside;
					NodeIndex = StartFront ? Node.Back : Node.Front;
					return Walk(NodeIndex, From, End, Outside, EntryNode, Crossed);
				}
			}
		}

		UBOOL Leaf(UBOOL Outside, const FVector& Entry, INT EntryNode, const FPlane& EntryPlane)
		{
			if (Outside)
			{
				PassedEmpty = 1;
				return 0;
			}
			// A segment that starts inside solid geometry is not stopped until it has been in empty space.
			if ((TraceFlags & TF_UseResponses) && !PassedEmpty) return 0;
			// The piece's start is where it came into the solid leaf. If that is the start of the
			// whole segment, there is no entry node and the normal is zero.
			HitLocation = Entry;
			HitNormal = EntryNode == INDEX_NONE ? FVector(0.f, 0.f, 0.f) : FVector(EntryPlane.X, EntryPlane.Y, EntryPlane.Z);
			HitNode = EntryNode;
			return 1;
		}
	};

	// --- Extent checks over hulls ----------------------------------------------

	struct FExtentCheck
	{
		FExtentCheck(const FCheckFrame& InC, FCheckResult& InHit, AActor* InOwner, UModel* InPrimitive, const FVector& InStart,
			const FVector& InEnd, const FVector& InExtent, BYTE InNodeMask)
			: C(InC), Hit(InHit), Owner(InOwner), Primitive(InPrimitive), Start(InStart), End(InEnd), Extent(InExtent), NodeMask(InNodeMask)
		{
		}

		const FCheckFrame& C;
		FCheckResult& Hit;
		AActor* Owner;
		UModel* Primitive;
		FVector Start, End, Extent;
		BYTE NodeMask;
		UBOOL Hits = 0;
		// Shared by all hulls of a point check: the smallest positive plane distance recorded so
		// far.
		FLOAT BestDepth = NO_DEPTH_YET;

		// Line: descends into the children the swept extent reaches, nearer side first.
		void LineVisit(INT NodeIndex, UBOOL Outside)
		{
			const FBspNode& Node = C.Model.Nodes(NodeIndex);
			const FPlane Plane = C.PlaneOf(Node);
			const FLOAT DS = Plane.PlaneDot(Start);
			const FLOAT DE = Plane.PlaneDot(End);
			const FLOAT S = ExtentSupport(Plane, Extent) * SUPPORT_SCALE;
			// The extent touches a side if either end of the move comes within S of it. With S 16,
			// DS 100 and DE 10 reach both sides, while DS 100 and DE 50 reach the front alone.
			const bool MayBack = DS <= S || DE <= S;
			const bool MayFront = DS >= -S || DE >= -S;
			// Moving towards the back, the front is nearer. An early hit lowers Hit.Time, which
			// lets later hulls be dismissed sooner.
			const bool FrontFirst = DS >= DE;
			for (INT Pass = 0; Pass < 2; ++Pass)
			{
				const bool Front = (Pass == 0) == FrontFirst;
				if (Front ? !MayFront : !MayBack) continue;
				const UBOOL ChildOutside = Front ? FrontOutside(Outside, Node, NodeMask) : BackOutside(Outside, Node, NodeMask);
				const INT Child = Front ? Node.Front : Node.Back;
				if (Child != INDEX_NONE) LineVisit(Child, ChildOutside);
				else if (!ChildOutside && Node.CollisionBound() != INDEX_NONE) LineHull(NodeIndex);
			}
		}

		// Clips the move against the hull's planes, each pushed out by the extent's support. The
		// hull is hit when the last entry comes before the first exit.
		void LineHull(INT HullNode)
		{
			FHullPlane Planes[MAX_HULL_PLANES];
			FBox Box;
			const INT Count = FHullList::Gather(C.Model, C.Model.Nodes(HullNode).CollisionBound(), C.Frame, Planes, Box);
			// Exit starts at the best time so far, so a later hull counts only if it is entered
			// earlier.
			FLOAT Entry = -1.f, Exit = Hit.Time;
			FVector EntryNormal;
			INT EntryNode = INDEX_NONE;
			bool Missed = false;
			ForEachHullPlane(Planes, Count, Box, C.Frame != nullptr, [&](const FHullPlane& P)
			{
				const FLOAT DS = P.Plane.PlaneDot(Start);
				const FLOAT DE = P.Plane.PlaneDot(End);
				const FLOAT S = ExtentSupport(P.Plane, Extent);
				// Positive when the move goes towards the back of the plane, that is into the
				// hull.
				const FLOAT Along = DS - DE;
				// A start already inside the pushed-out plane enters at once.
				const FLOAT M = (DS > DE && 0.f <= DS && DS < S) ? 0.f : DS - S;
				// Leaving: DS -60, DE 40 and S 10 give -70 / -100, an exit at 0.7.
				if (Along < -PARALLEL_EPSILON) Exit = std::min(Exit, M / Along);
				else if (Along > PARALLEL_EPSILON)
				{
					// Entering: DS 50, DE -50 and S 10 give 40 / 100, an entry at 0.4.
					const FLOAT T = M / Along;
					// The plane entered last is the one that stops the extent, so its normal is
					// kept.
					if (T > Entry)
					{
						Entry = T;
						EntryNormal = P.Plane;
						EntryNode = P.Node;
					}
				}
				else if (DS > S && DE > S) Missed = true;
				if (Entry >= Exit) Missed = true;
				return !Missed;
			});
			// A start that is behind the planes it moves against has a negative entry time and is
			// not stopped, so a move can get out of a hull it began deep inside.
			if (Missed || !(Entry >= 0.f && Entry < Exit && Exit > 0.f && Entry <= 1.f)) return;
			Hit.Time = Entry;
			Hit.Normal = EntryNormal;
			Hit.Actor = Owner;
			Hit.Primitive = Primitive;
			// A bevel has no node of its own, so the node that owns the hull is reported instead.
			Hit.Item = EntryNode == INDEX_NONE ? HullNode : EntryNode;
			Hits = 1;
		}

		// Point: the front side when the box reaches it, then on into the back unless it lies wholly in front.
		void PointVisit(INT NodeIndex, UBOOL Outside)
		{
			while (NodeIndex != INDEX_NONE)
			{
				const FBspNode& Node = C.Model.Nodes(NodeIndex);
				const FPlane Plane = C.PlaneOf(Node);
				const FLOAT D = Plane.PlaneDot(Start);
				const FLOAT S = ExtentSupport(Plane, Extent) * SUPPORT_SCALE;
				// Between -S and S both sides are visited, the front by recursion and the back by
				// the loop.
				if (D > -S)
				{
					const UBOOL FrontOut = FrontOutside(Outside, Node, NodeMask);
					if (Node.Front != INDEX_NONE) PointVisit(Node.Front, FrontOut);
					else if (!FrontOut && Node.CollisionBound() != INDEX_NONE) PointHull(NodeIndex);
				}
				if (D > S) return;
				// Updated after the front visit, which needs the state as it was on arrival at
				// this node.
				Outside = BackOutside(Outside, Node, NodeMask);
				if (Node.Back == INDEX_NONE)
				{
					if (!Outside && Node.CollisionBound() != INDEX_NONE) PointHull(NodeIndex);
					return;
				}
				NodeIndex = Node.Back;
			}
		}

		// The record takes the push-out of a hull only when all its planes
		// touch: a hull that turns out clear leaves the record alone. The
		// plane kept is the nearest one in front of the point (the smallest
		// positive distance); a point inside every plane is pushed out
		// through the plane it lies least deep behind.
		void PointHull(INT HullNode)
		{
			FHullPlane Planes[MAX_HULL_PLANES];
			FBox Box;
			const INT Count = FHullList::Gather(C.Model, C.Model.Nodes(HullNode).CollisionBound(), C.Frame, Planes, Box);
			bool Contact = true;
			// Starting from the depth of earlier hulls means this one replaces the record only
			// with a nearer plane.
			FLOAT Best = BestDepth;
			bool HaveFront = false;
			FHullPlane FrontPlane, InsidePlane;
			FLOAT FrontS = 0.f, InsideD = 0.f, InsideS = 0.f;
			bool HaveInside = false;
			ForEachHullPlane(Planes, Count, Box, C.Frame != nullptr, [&](const FHullPlane& P)
			{
				const FLOAT D = P.Plane.PlaneDot(Start);
				const FLOAT S = ExtentSupport(P.Plane, Extent);
				// Merely touching the pushed-out plane is no contact. One such plane clears the
				// whole hull, so the visit stops.
				if (S <= D)
				{
					Contact = false;
					return false;
				}
				if (0.f < D && D < Best)
				{
					Best = D;
					FrontPlane = P;
					FrontS = S;
					HaveFront = true;
				}
				// Keeps the largest distance; for a point behind every plane, that is the one
				// nearest to zero.
				if (!HaveInside || D > InsideD)
				{
					InsidePlane = P;
					InsideD = D;
					InsideS = S;
					HaveInside = true;
				}
				return true;
			});
			if (!Contact) return;
			// Set for any hull in contact, even if an earlier hull keeps the record.
			Hits = 1;
			if (HaveFront)
			{
				BestDepth = Best;
				Record(FrontPlane, Best, FrontS);
			}
			else if (HaveInside && BestDepth == NO_DEPTH_YET && Hit.Normal.IsZero())
			{
				// Record sets a normal, so a second hull that encloses the point does not replace
				// this. A later hull with a plane in front still can.
				Record(InsidePlane, InsideD, InsideS);
			}
		}

		void Record(const FHullPlane& P, FLOAT D, FLOAT S)
		{
			const FVector Normal = P.Plane;
			Hit.Normal = Normal;
			// S - D is the overlap along the normal. With S 10 and D 4, the location moves 6 *
			// 1.02 = 6.12, a little clear of the plane.
			Hit.Location = Start + Normal * (PUSH_OUT_SCALE * (S - D));
			Hit.Actor = Owner;
			Hit.Primitive = Primitive;
			// For a bevel this is -1; unlike LineHull, there is no fallback to the hull's node.
			Hit.Item = P.Node;
			Hit.Time = 0.f;
		}
	};
}

// Walks to the leaf holding Location and reports its leaf, zone and zone actor. The node planes
// are used as stored, so Location must be in the model's own space.
FPointRegion UModel::PointRegion(AActor* DefaultZone, const FVector& Location) const
{
	if (Nodes.Num() == 0) return FPointRegion(DefaultZone, INDEX_NONE, 0);
	INT NodeIndex = 0;
	bool Front = false;
	for (;;)
	{
		const FBspNode& Node = Nodes(NodeIndex);
		// A point on the plane belongs to the front here; the zero-extent PointCheck puts it at
		// the back.
		Front = Node.Plane.PlaneDot(Location) >= 0.f;
		const INT Next = Front ? Node.Front : Node.Back;
		if (Next == INDEX_NONE) break;
		NodeIndex = Next;
	}
	const FBspNode& Last = Nodes(NodeIndex);
	const INT Leaf = Front ? Last.FrontLeaf : Last.BackLeaf;
	const BYTE Zone = ZoneCount ? (Front ? Last.FrontZone : Last.BackZone) : 0;
	// A zone beyond the list or without an actor falls back to DefaultZone, though its number is
	// still returned.
	AActor* ZoneActor = (Zone < Zones.Num() && Zones(Zone).ZoneActor) ? Zones(Zone).ZoneActor : DefaultZone;
	return FPointRegion(ZoneActor, Leaf, Zone);
}

// Returns nonzero when the segment is clear. No owner frame is applied, so both ends are in the
// model's space.
UBOOL UModel::FastLineCheck(const FVector& End, const FVector& Start) const
{
	if (Nodes.Num() == 0) return RootIsOutside;
	return FastLineFrom(Nodes, 0, End, Start, RootIsOutside);
}

// Returns 0 when the move is stopped and 1 when it is clear; a model without nodes answers with
// RootIsOutside. A zero extent walks the leaves as a plain segment, any other extent is tested
// against the hulls.
UBOOL UModel::LineCheck(FCheckResult& Hit, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD TraceFlags)
{
	if (Nodes.Num() == 0) return RootIsOutside;
	const FCheckFrame C(*this, Owner);
	const FVector Delta = End - Start;
	if (Extent.IsZero())
	{
		FZeroLineCheck Check(C, TraceFlags);
		if (!Check.Walk(0, Start, End, RootIsOutside, INDEX_NONE, FPlane())) return 1;
		Hit.Location = Check.HitLocation;
		Hit.Normal = Check.HitNormal;
		Hit.Primitive = this;
		Hit.Item = Check.HitNode;
		Hit.Actor = Owner;
		const FLOAT Length2 = Delta.SizeSquared();
		// A segment of no length that starts in solid space is stopped where it stands.
		Hit.Time = Length2 > 0.f ? ((Hit.Location - Start) | Delta) / Length2 : 0.f;
		if (TraceFlags & TF_Material)
		{
			// Replaces the tree node with the coplanar node whose polygon holds the hit. Item is
			// -1, and the material null, when none does.
			Hit.Item = Check.HitNode == INDEX_NONE ? INDEX_NONE : FindNodeAtPoint(Check.HitNode, Hit.Location);
			Hit.Material = Hit.Item == INDEX_NONE ? nullptr : Surfaces(Nodes(Hit.Item).Surface).Material;
		}
		// A solid leaf can be entered from the back of a plane, so the normal is turned to oppose
		// the move.
		if ((Hit.Normal | Delta) > 0.f) Hit.Normal = -Hit.Normal;
		return 0;
	}
	FExtentCheck Check(C, Hit, Owner, this, Start, End, Extent, ExtentNodeMask(TraceFlags));
	const FLOAT SavedTime = Hit.Time;
	// LineHull reads Hit.Time as its upper limit, so the caller's value is set aside and put back
	// on a miss.
	Hit.Time = NO_HIT_YET;
	Check.LineVisit(0, RootIsOutside);
	if (!Check.Hits)
	{
		Hit.Time = SavedTime;
		return 1;
	}
	Hit.Location = Start + Delta * Hit.Time;
	return 0;
}

UBOOL UModel::PointCheck(FCheckResult& Hit, AActor* Owner, const FVector& Location, const FVector& Extent, DWORD TraceFlags)
{
	// The normal must be zero before the extent check, since PointHull takes a zero normal to mean
	// that nothing has been recorded.
	Hit.Normal = FVector(0.f, 0.f, 0.f);
	Hit.Location = Location;
	Hit.Primitive = this;
	Hit.Actor = Owner;
	Hit.Time = 0.f;
	if (Nodes.Num() == 0) return RootIsOutside;
	const FCheckFrame C(*this, Owner);
	if (Extent.IsZero())
	{
		UBOOL Outside = RootIsOutside;
		INT NodeIndex = 0;
		for (;;)
		{
			const FBspNode& Node = Nodes(NodeIndex);
			const bool Front = C.PlaneOf(Node).PlaneDot(Location) > 0.f;
			// Without an extent the trace flags play no part; only the fixed node mask is used.
			Outside = Front ? FrontOutside(Outside, Node, REGION_NODE_MASK) : BackOutside(Outside, Node, REGION_NODE_MASK);
			const INT Next = Front ? Node.Front : Node.Back;
			if (Next == INDEX_NONE)
			{
				// Packs the last node and the side into one number: node 7 gives 15 for its front
				// and 14 for its back.
				Hit.Item = 2 * NodeIndex + (Front ? 1 : 0);
				return Outside;
			}
			NodeIndex = Next;
		}
	}
	// The location stands for both ends, as a point check has no movement.
	FExtentCheck Check(C, Hit, Owner, this, Location, Location, Extent, ExtentNodeMask(TraceFlags));
	Check.PointVisit(0, RootIsOutside);
	return Check.Hits ? 0 : 1;
}
