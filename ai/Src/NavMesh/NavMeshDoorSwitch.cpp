// Door switches: a switch enables and disables triangles, adjusts flags and
// links, moves the actors it governs and updates the edge records, then has
// every AI planning on the mesh plan again. The build works out each switch's
// edge changes and the alternate state with the marked switches applied.
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"

namespace
{
	// Pairs compare in either order because a rebuilt outline may list the same edge from its
	// other end.
	UBOOL SamePair(INT A, INT B, INT C, INT D) { return (A == C && B == D) || (A == D && B == C); }

	// The first record of a {vertex, vertex, flags} list with the pair (A, B), either order; -1 when none.
	INT FindEdgeRecord(const TArray<INT>& List, INT A, INT B)
	{
		for (INT e = 0; e + 2 < List.Num(); e += 3)
			if (SamePair(List(e), List(e + 1), A, B)) return e;
		return -1;
	}

	UBOOL HoldsRecord(const TArray<INT>& List, INT A, INT B, INT Flags)
	{
		for (INT e = 0; e + 2 < List.Num(); e += 3)
			if (SamePair(List(e), List(e + 1), A, B) && List(e + 2) == Flags) return 1;
		return 0;
	}

	// Calls Do for every entry of List that names a triangle of the mesh: a
	// switch authored for another mesh must not write past this one.
	template <class F> void ForTriangles(const TArray<INT>& List, INT Count, F&& Do)
	{
		for (INT i = 0; i < List.Num(); ++i)
			if (List(i) >= 0 && List(i) < Count) Do(List(i));
	}

	// Disabling runs second, so a triangle named in both lists ends up disabled. The alternate set
	// may be shorter and has its own bound check.
	void SetEnabledFromSwitch(const FNavDoorSwitch& W, TArray<FNavTriangle>& Main, TArray<FNavTriangle>& Alt)
	{
		ForTriangles(W.EnableTriangles, Main.Num(), [&](INT t) {
			Main(t).bEnabled = 1;
			if (t < Alt.Num()) Alt(t).bEnabled = 1;
		});
		ForTriangles(W.DisableTriangles, Main.Num(), [&](INT t) {
			Main(t).bEnabled = 0;
			if (t < Alt.Num()) Alt(t).bEnabled = 0;
		});
	}

	// What the build's switch passes change and give back: the outline, the
	// triangles and the edges (kept in SavedEdges while a pass runs).
	struct FSavedBuildState
	{
		UENavMesh& Mesh;
		const TArray<INT> Outline;
		const TArray<FNavTriangle> Triangles;

		explicit FSavedBuildState(UENavMesh& M) : Mesh(M), Outline(M.BorderEdgesCopy), Triangles(M.Triangles) { M.SavedEdges = M.Edges; }
		// Lets each switch start from the same base triangles, with no effects left over from the
		// switch before it.
		void RestoreTriangles() { Mesh.Triangles = Triangles; }
		void Restore()
		{
			RestoreTriangles();
			Mesh.Edges = Mesh.SavedEdges;
			// Both outline arrays get the one saved list, since BuildBorderEdges leaves them
			// equal.
			Mesh.BorderEdgesCopy = Outline;
			Mesh.BorderEdges = Outline;
		}
	};

	UBOOL Lists(const TArray<INT>& List, INT Value)
	{
		for (INT i = 0; i < List.Num(); ++i)
			if (List(i) == Value) return 1;
		return 0;
	}
}

// Works in a fixed order: triangle states, links and outline, then actors and geometry, then the
// edge records, which need the new outline. Quiet only holds back the pose changes; doors are
// still notified and geometry is still switched.
void UENavMesh::ApplyDoorSwitch(FNavDoorSwitch& W, INT Quiet, FNavWorld& Level)
{
	// Taken before Edges is emptied: it supplies flags for surviving edges and shows below which
	// edges appeared or vanished.
	const TArray<INT> Previous = Edges;
	const INT N = Triangles.Num();
	SetEnabledFromSwitch(W, Triangles, AltTriangles);
	ForTriangles(W.CrouchTriangles, N, [&](INT t) { Triangles(t).bCrouch = 1; });
	ForTriangles(W.BlockTriangles, N, [&](INT t) { Triangles(t).Flags |= NTF_Restricted; });
	// Clearing comes after blocking, so a triangle in both lists ends with no flags. These three
	// lists leave the alternate triangles alone.
	ForTriangles(W.ClearTriangles, N, [&](INT t) { Triangles(t).Flags = 0; });

	// Enabling can create links between triangles that had none, so everything is linked afresh,
	// which also leaves out the disabled triangles. A switch that only disables just has to remove
	// links.
	if (W.EnableTriangles.Num() > 0)
	{
		LinkTriangles(Triangles, 1, 0, 1);
		LinkTriangles(AltTriangles, 0, 0, 1);
	}
	else
	{
		for (TArray<FNavTriangle>* Set : {&Triangles, &AltTriangles})
			for (INT t = 0; t < Set->Num(); ++t)
				for (INT& Slot : (*Set)(t).N)
					if (Slot >= 0 && Lists(W.DisableTriangles, Slot)) Slot = -1;
		// The cut links are joined again so that the outline runs past them,
		// and cut once more after it.
		for (INT c = 0; c + 1 < LinkCuts.Num(); c += 2)
		{
			const INT From = LinkCuts(c), To = LinkCuts(c + 1);
			if (From < 0 || From >= N || To < 0 || To >= N) continue;
			FNavTriangle& T = Triangles(To);
			const FNavTriangle& F = Triangles(From);
			for (INT k = 0; k < 3; ++k)
			{
				// Only an empty slot whose edge also belongs to From is filled, so the cut link
				// returns to the edge it came from.
				if (T.N[k] != -1) continue;
				const INT A = T.V[k], B = T.V[(k + 1) % 3];
				UBOOL Shared = 0;
				for (INT j = 0; j < 3 && !Shared; ++j) Shared = SamePair(F.V[j], F.V[(j + 1) % 3], A, B);
				if (!Shared) continue;
				T.N[k] = From;
				break;
			}
		}
		// Runs after the rejoining, so a disabled triangle does not keep a link that was just
		// restored to it.
		ForTriangles(W.DisableTriangles, N, [&](INT t) {
			for (INT& Slot : Triangles(t).N) Slot = -1;
			if (t < AltTriangles.Num())
				for (INT& Slot : AltTriangles(t).N) Slot = -1;
		});
		BuildBorderEdges(Triangles);
		for (INT c = 0; c + 1 < LinkCuts.Num(); c += 2)
		{
			const INT From = LinkCuts(c), To = LinkCuts(c + 1);
			if (To < 0 || To >= N) continue;
			for (INT k = 0; k < 3; ++k)
				if (Triangles(To).N[k] == From)
				{
					Triangles(To).N[k] = -1;
					if (To < AltTriangles.Num()) AltTriangles(To).N[k] = -1;
					break;
				}
		}
	}
	// Must follow the flag and link changes, because it copies the new outline and compares the
	// flags of linked triangles.
	BuildFlagBoundaryEdges();

	for (INT m = 0; m < W.Moves.Num(); ++m)
	{
		const FNavSwitchMove& Move = W.Moves(m);
		if (!Move.Actor) continue;
		if (Level.IsDoor(Move.Actor))
		{
			Level.NotifyDoorSwitch(Move.Actor);
			continue;
		}
		FVector Location(0.f, 0.f, 0.f);
		FRotator Rotation(0, 0, 0);
		Level.GetPose(Move.Actor, Location, Rotation);
		if (Quiet || (Location == Move.LocationB && Rotation == Move.RotationB)) continue;
		if (W.SwitchFlags & NSF_SmoothMove) Level.BeginPendingMove(Move.Actor, Move.LocationB, Move.RotationB);
		else Level.SetPose(Move.Actor, Move.LocationB, Move.RotationB);
	}
	for (INT g = 0; g < W.GeometryOff.Num(); ++g) Level.SwitchGeometry(W.GeometryOff(g), 0);
	for (INT g = 0; g < W.GeometryOn.Num(); ++g) Level.SwitchGeometry(W.GeometryOn(g), 1);

	Edges.Empty();
	for (INT e = 0; e + 1 < BorderEdges.Num(); e += 2)
	{
		const INT A = BorderEdges(e), B = BorderEdges(e + 1);
		// An edge no record knows has no flags.
		INT Flags = 0;
		// The first source that knows the edge wins: the changes worked out for this switch, then
		// the records before it, then SavedEdges from the build. If EdgeChanges holds {9,7,1} and
		// Previous holds {7,9,6}, edge (7,9) gets 1.
		for (const TArray<INT>* Source : {static_cast<const TArray<INT>*>(&W.EdgeChanges), &Previous, static_cast<const TArray<INT>*>(&SavedEdges)})
		{
			const INT At = FindEdgeRecord(*Source, A, B);
			if (At < 0) continue;
			Flags = (*Source)(At + 2);
			break;
		}
		Edges.AddItem(A);
		Edges.AddItem(B);
		Edges.AddItem(Flags);
	}
	// The alternate records follow the live ones in three steps: shared edges take the new flags,
	// edges new to the outline are added, and edges gone from it are removed.
	for (INT e = 0; e + 2 < AltEdges.Num(); e += 3)
	{
		const INT At = FindEdgeRecord(Edges, AltEdges(e), AltEdges(e + 1));
		if (At >= 0) AltEdges(e + 2) = Edges(At + 2);
	}
	for (INT e = 0; e + 2 < Edges.Num(); e += 3)
		if (FindEdgeRecord(Previous, Edges(e), Edges(e + 1)) < 0 && FindEdgeRecord(AltEdges, Edges(e), Edges(e + 1)) < 0)
			for (INT k = 0; k < 3; ++k) AltEdges.AddItem(Edges(e + k));
	for (INT e = 0; e + 2 < Previous.Num(); e += 3)
	{
		if (FindEdgeRecord(Edges, Previous(e), Previous(e + 1)) >= 0) continue;
		const INT At = FindEdgeRecord(AltEdges, Previous(e), Previous(e + 1));
		// Removes the whole record of three, or all later records would be read out of step.
		if (At >= 0) AltEdges.Remove(At, 3);
	}
	Level.NotifyNavMeshChanged(this);
	W.SwitchFlags |= NSF_Applied;
}

// Applies each switch of this mesh by itself to the base state, classifies the outline again and
// keeps the records that differ. ApplyDoorSwitch later looks them up instead of running line
// checks.
void UENavMesh::BuildDoorSwitchEdges(FNavWorld& Level)
{
	TArray<FNavDoorSwitch>* Switches = Level.DoorSwitches();
	if (!Switches) return;
	FSavedBuildState Saved(*this);
	for (INT s = 0; s < Switches->Num(); ++s)
	{
		FNavDoorSwitch& W = (*Switches)(s);
		if (W.NavMeshActor != Owner) continue;
		SetEnabledFromSwitch(W, Triangles, AltTriangles);
		LinkTriangles(Triangles, 1, 0, 1);
		TArray<AActor*> Uncollided;
		for (INT m = 0; m < W.Moves.Num(); ++m)
		{
			const FNavSwitchMove& Move = W.Moves(m);
			if (!Move.Actor) continue;
			// An actor with equal start and end poses has no move to show, so its collision is
			// turned off for the classification and back on afterwards.
			if (Move.LocationA == Move.LocationB && Move.RotationA == Move.RotationB)
			{
				Level.SetCollision(Move.Actor, 0);
				Uncollided.AddItem(Move.Actor);
			}
			else Level.SetPose(Move.Actor, Move.LocationB, Move.RotationB);
		}
		// The poses and collision must be in place before the line checks of ClassifyBorderEdges
		// run.
		Level.RebuildCollision();
		ClassifyBorderEdges(Level);
		for (INT a = 0; a < Uncollided.Num(); ++a) Level.SetCollision(Uncollided(a), 1);
		W.EdgeChanges.Empty();
		// A record counts as changed if its pair is new or its flags differ. With {3,4,1} saved,
		// {4,3,1} is skipped and {3,4,6} is stored.
		for (INT e = 0; e + 2 < Edges.Num(); e += 3)
			if (!HoldsRecord(SavedEdges, Edges(e), Edges(e + 1), Edges(e + 2)))
				for (INT k = 0; k < 3; ++k) W.EdgeChanges.AddItem(Edges(e + k));
		Saved.RestoreTriangles();
		for (INT m = 0; m < W.Moves.Num(); ++m)
			if (W.Moves(m).Actor) Level.SetPose(W.Moves(m).Actor, W.Moves(m).LocationA, W.Moves(m).RotationA);
	}
	Saved.Restore();
}

// Unlike BuildDoorSwitchEdges, this applies the marked switches together, so the alternate state
// shows their combined effect.
void UENavMesh::BuildAltState(FNavWorld& Level)
{
	TArray<FNavDoorSwitch>* Switches = Level.DoorSwitches();
	if (!Switches) return;
	FSavedBuildState Saved(*this);
	auto Marked = [&](const FNavDoorSwitch& W) { return W.NavMeshActor == Owner && (W.SwitchFlags & NSF_AltState); };
	for (INT s = 0; s < Switches->Num(); ++s)
	{
		const FNavDoorSwitch& W = (*Switches)(s);
		if (!Marked(W)) continue;
		SetEnabledFromSwitch(W, Triangles, AltTriangles);
		for (INT m = 0; m < W.Moves.Num(); ++m)
			if (W.Moves(m).Actor) Level.SetPose(W.Moves(m).Actor, W.Moves(m).LocationB, W.Moves(m).RotationB);
	}
	LinkTriangles(Triangles, 1, 0, 1);
	// The alternate arrays are filled while the switched state is live; Restore then puts back the
	// base triangles, edges and outline without touching them.
	AltTriangles = Triangles;
	Level.RebuildCollision();
	ClassifyBorderEdges(Level);
	AltEdges = Edges;
	for (INT s = 0; s < Switches->Num(); ++s)
	{
		const FNavDoorSwitch& W = (*Switches)(s);
		if (!Marked(W)) continue;
		for (INT m = 0; m < W.Moves.Num(); ++m)
			if (W.Moves(m).Actor) Level.SetPose(W.Moves(m).Actor, W.Moves(m).LocationA, W.Moves(m).RotationA);
	}
	Saved.Restore();
}
