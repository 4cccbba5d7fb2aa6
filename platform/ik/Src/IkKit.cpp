// The kit's objects and its solver. Everything is plain arithmetic on floats
// in a fixed order, so one input always gives the same pose.
#include "platform/ik/IkKit.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
	// Parent of each solver node in the fixed body layout (-1: the root or unused).
	int NodeParent(int Node)
	{
		// Only these links are known to the body, and they hold whether or not a definition lists
		// the nodes in between. The left hand, for example, climbs 14, 13, 12, 11, 29, 10, 9, 0.
		// Each chain must end at -1, because IsBelow follows it until the id turns negative; a
		// loop here would hang the solver.
		switch (Node)
		{
		case 1: case 5: case 9: return 0;
		case 2: return 1; case 3: return 2; case 4: return 3;
		case 6: return 5; case 7: return 6; case 8: return 7;
		case 10: return 9; case 29: return 10; case 30: return 29; case 20: return 30;
		case 11: return 29; case 12: return 11; case 13: return 12; case 14: return 13;
		case 15: return 29; case 16: return 15; case 17: return 16; case 18: return 17;
		default: return -1;
		}
	}

	struct Vec
	{
		float X = 0, Y = 0, Z = 0;
	};
	Vec Add(Vec A, Vec B) { return { A.X + B.X, A.Y + B.Y, A.Z + B.Z }; }
	Vec Sub(Vec A, Vec B) { return { A.X - B.X, A.Y - B.Y, A.Z - B.Z }; }
	Vec Mul(Vec A, float S) { return { A.X * S, A.Y * S, A.Z * S }; }
	float Dot(Vec A, Vec B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
	Vec Cross(Vec A, Vec B) { return { A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X }; }
	float Len(Vec A) { return std::sqrt(Dot(A, A)); }
	// A vector too short to have a direction becomes exactly zero, and Between tests for that
	// zero.
	Vec Unit(Vec A)
	{
		const float L = Len(A);
		return L > 1e-8f ? Mul(A, 1.f / L) : Vec{ 0, 0, 0 };
	}
	Vec Lerp(Vec A, Vec B, float T) { return Add(A, Mul(Sub(B, A), T)); }
	// Axis I of a transform is column I of its upper 3x3; the translation is row 3.
	Vec Axis(const IkMatrix& M, int I) { return { M.M[0][I], M.M[1][I], M.M[2][I] }; }
	void SetAxis(IkMatrix& M, int I, Vec V) { M.M[0][I] = V.X; M.M[1][I] = V.Y; M.M[2][I] = V.Z; }
	Vec Origin(const IkMatrix& M) { return { M.M[3][0], M.M[3][1], M.M[3][2] }; }
	void SetOrigin(IkMatrix& M, Vec V) { M.M[3][0] = V.X; M.M[3][1] = V.Y; M.M[3][2] = V.Z; }
	Vec FromArray(const float V[3]) { return { V[0], V[1], V[2] }; }
	void ToArray(Vec V, float Out[3]) { Out[0] = V.X; Out[1] = V.Y; Out[2] = V.Z; }

	// A rotation as a unit quaternion (x, y, z, w); Apply turns a vector.
	struct Quat
	{
		float X = 0, Y = 0, Z = 0, W = 1;
	};
	// Computes V + 2w(U x V) + 2U x (U x V) for the vector part U. This is a pure rotation only
	// while Q has unit length.
	Vec Apply(const Quat& Q, Vec V)
	{
		const Vec U{ Q.X, Q.Y, Q.Z };
		const Vec T = Mul(Cross(U, V), 2.f);
		return Add(Add(V, Mul(T, Q.W)), Cross(U, T));
	}
	Quat AxisAngle(Vec Axis, float Angle)
	{
		const Vec U = Unit(Axis);
		const float S = std::sin(Angle * 0.5f);
		return { U.X * S, U.Y * S, U.Z * S, std::cos(Angle * 0.5f) };
	}
	// The shortest rotation that turns direction From into direction To.
	Quat Between(Vec From, Vec To)
	{
		const Vec A = Unit(From), B = Unit(To);
		const float D = Dot(A, B);
		// Without two directions there is no turn to find. Directions closer than about 0.08
		// degrees count as equal, because their cross product is a poor axis.
		if (Len(A) == 0.f || Len(B) == 0.f || D >= 0.999999f) return Quat{};
		Vec Axis = Cross(A, B);
		// The directions are opposite here, so their cross product vanishes and an axis square to
		// A serves instead. For A = (1, 0, 0), crossing with X gives zero again, so Y is tried and
		// the half turn goes about Z.
		if (Len(Axis) < 1e-6f)
		{
			Axis = Cross(A, Vec{ 1, 0, 0 });
			if (Len(Axis) < 1e-6f) Axis = Cross(A, Vec{ 0, 1, 0 });
		}
		// Only the lower bound needs a clamp, since a D near or above 1 has already returned.
		// Below -1, rounding would make acos return NaN.
		return AxisAngle(Axis, std::acos(D < -1.f ? -1.f : D));
	}
	// The rotation that carries the axes of From onto the axes of To.
	Quat Relative(const IkMatrix& From, const IkMatrix& To)
	{
		// C = To * From^T over the axis columns: the rotation that turns each
		// axis of From into the same axis of To.
		float R[3][3];
		// The product is a rotation only if both matrices have unit axes square to each other,
		// since the transpose of From stands in for its inverse.
		for (int i = 0; i < 3; ++i)
			for (int j = 0; j < 3; ++j)
				R[i][j] = To.M[i][0] * From.M[j][0] + To.M[i][1] * From.M[j][1] + To.M[i][2] * From.M[j][2];
		auto C = [&](int i, int j) { return R[i][j]; };
		Quat Q;
		const float Trace = C(0, 0) + C(1, 1) + C(2, 2);
		// Each branch divides by four times one quaternion component, and the tests pick a
		// component that is well away from zero. A half turn about X has the diagonal (1, -1, -1)
		// and trace -1, so W is 0 and the X branch runs instead: S = 4 and Q = (1, 0, 0, 0).
		if (Trace > 0.f)
		{
			// Trace + 1 equals 4w squared, so S is 4w. For a quarter turn about Z the trace is 1,
			// S is about 2.828, and both Z and W come to about 0.707.
			const float S = std::sqrt(Trace + 1.f) * 2.f;
			Q = { (C(2, 1) - C(1, 2)) / S, (C(0, 2) - C(2, 0)) / S, (C(1, 0) - C(0, 1)) / S, 0.25f * S };
		}
		else if (C(0, 0) > C(1, 1) && C(0, 0) > C(2, 2))
		{
			const float S = std::sqrt(1.f + C(0, 0) - C(1, 1) - C(2, 2)) * 2.f;
			Q = { 0.25f * S, (C(0, 1) + C(1, 0)) / S, (C(0, 2) + C(2, 0)) / S, (C(2, 1) - C(1, 2)) / S };
		}
		else if (C(1, 1) > C(2, 2))
		{
			const float S = std::sqrt(1.f + C(1, 1) - C(0, 0) - C(2, 2)) * 2.f;
			Q = { (C(0, 1) + C(1, 0)) / S, 0.25f * S, (C(1, 2) + C(2, 1)) / S, (C(0, 2) - C(2, 0)) / S };
		}
		else
		{
			const float S = std::sqrt(1.f + C(2, 2) - C(0, 0) - C(1, 1)) * 2.f;
			Q = { (C(0, 2) + C(2, 0)) / S, (C(1, 2) + C(2, 1)) / S, 0.25f * S, (C(1, 0) - C(0, 1)) / S };
		}
		// Rounding in the axes leaves Q slightly off unit length, which Apply would turn into a
		// change of scale.
		const float L = std::sqrt(Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W);
		if (L > 0.f) Q = { Q.X / L, Q.Y / L, Q.Z / L, Q.W / L };
		return Q;
	}
	// The part Weight (0..1) of a rotation, along the same arc.
	Quat Partial(Quat Q, float Weight)
	{
		// Q and -Q are the same rotation, and the one with W >= 0 has an angle of at most half a
		// turn. With W = -0.5 the angle would read 240 degrees; after the flip it is 120 degrees
		// the other way round, so a partial weight takes the short way.
		if (Q.W < 0.f) Q = { -Q.X, -Q.Y, -Q.Z, -Q.W };
		const float W = Q.W > 1.f ? 1.f : Q.W;
		const float Angle = 2.f * std::acos(W);
		const Vec Axis{ Q.X, Q.Y, Q.Z };
		// Next to no turn leaves no usable axis, so the result is the identity.
		if (Len(Axis) < 1e-7f) return Quat{};
		return AxisAngle(Axis, Angle * Weight);
	}
	float Clamp01(float V) { return V < 0.f ? 0.f : V > 1.f ? 1.f : V; }
}

// Arrays are indexed directly by node id. Has marks the listed nodes, while Reference holds a
// matrix for every id, listed or not.
struct IkDefinition
{
	bool Has[IK_MAX_NODES];
	IkMatrix Reference[IK_MAX_NODES];
	bool Finalized;
};

// Holds its own copies of the node flags and transforms and no pointer to the definition. The
// transforms share one space and are not relative to a parent, so moving a joint means moving each
// node below it as well.
struct IkState
{
	bool Has[IK_MAX_NODES];
	IkMatrix Node[IK_MAX_NODES];
};

// Matrix starts as the pose that IkInitEffectorSet copies in and becomes a target when
// IkSetEffectorTarget overwrites it. The setters clamp the reaches, so the solver uses them as
// weights without checking their range.
struct IkEffectorSet
{
	float TranslationReach[IK_EFFECTOR_COUNT];
	float RotationReach[IK_EFFECTOR_COUNT];
	float Pull[IK_EFFECTOR_COUNT];
	IkMatrix Matrix[IK_EFFECTOR_COUNT];
	unsigned Options;
};

namespace
{
	IkMatrix Unit4()
	{
		IkMatrix M{};
		M.M[0][0] = M.M[1][1] = M.M[2][2] = M.M[3][3] = 1.f;
		return M;
	}
	bool ValidNode(int Node) { return Node >= 0 && Node < IK_MAX_NODES; }
	bool ValidEffector(int Id) { return Id >= 0 && Id < IK_EFFECTOR_COUNT; }

	// The node an effector drives, -1 for effectors the solver leaves alone.
	int EffectorNode(int Id)
	{
		switch (Id)
		{
		case IKE_Hips: return IKN_Hips;
		case IKE_LeftAnkle: return IKN_LeftFoot;
		case IKE_RightAnkle: return IKN_RightFoot;
		case IKE_LeftWrist: return IKN_LeftHand;
		case IKE_RightWrist: return IKN_RightHand;
		case IKE_ChestEnd: return IKN_Chest;
		case IKE_LeftFoot: return IKN_LeftToe;
		case IKE_RightFoot: return IKN_RightToe;
		case IKE_Head: return IKN_Head;
		case IKE_LeftHip: return IKN_LeftUpLeg;
		case IKE_RightHip: return IKN_RightUpLeg;
		default: return -1;
		}
	}

	// A node counts as below itself, which is how TurnSubtree and MoveSubtree include their root.
	// The walk ignores Has, so a node missing from the definition does not cut off those beneath
	// it.
	bool IsBelow(int Node, int Ancestor)
	{
		for (int P = Node; P >= 0; P = NodeParent(P))
			if (P == Ancestor) return true;
		return false;
	}

	// Turns Root and every node below it by Q about Pivot.
	void TurnSubtree(IkState& S, int Root, const Quat& Q, Vec Pivot)
	{
		// Nodes can be visited in any order: each is changed from its own transform only, and
		// Pivot is a copy that stays put even when the root's own matrix is rewritten.
		for (int N = 0; N < IK_MAX_NODES; ++N)
		{
			if (!S.Has[N] || !IsBelow(N, Root)) continue;
			IkMatrix& M = S.Node[N];
			for (int I = 0; I < 3; ++I) SetAxis(M, I, Apply(Q, Axis(M, I)));
			// The origin circles the pivot, so a node whose origin is the pivot turns in place.
			SetOrigin(M, Add(Pivot, Apply(Q, Sub(Origin(M), Pivot))));
		}
	}
	void MoveSubtree(IkState& S, int Root, Vec Delta)
	{
		for (int N = 0; N < IK_MAX_NODES; ++N)
			if (S.Has[N] && IsBelow(N, Root)) SetOrigin(S.Node[N], Add(Origin(S.Node[N]), Delta));
	}
	// Turns a node (and what hangs below it) toward the target's axes by the rotation reach.
	void ReachRotation(IkState& S, int Node, const IkMatrix& Target, float Weight)
	{
		// The pivot is the node's own origin, so the node keeps its position while whatever hangs
		// below it swings round. Weight 1 lands on the target's axes.
		if (Weight <= 0.f || !S.Has[Node]) return;
		TurnSubtree(S, Node, Partial(Relative(S.Node[Node], Target), Weight), Origin(S.Node[Node]));
	}

	void SolveLimb(IkState& S, int Upper, int Middle, int End, const IkMatrix& Target, float Reach)
	{
		// A limb is solved only when all three joints exist; with one missing, the pose is left
		// alone.
		if (Reach <= 0.f || !S.Has[Upper] || !S.Has[Middle] || !S.Has[End]) return;
		const Vec A = Origin(S.Node[Upper]), B = Origin(S.Node[Middle]), C = Origin(S.Node[End]);
		// Reach blends from where the end is now, which already includes the hip and chest steps.
		// It scales the distance to cover, not the joint angles.
		const Vec Goal = Lerp(C, Origin(Target), Reach);
		// Without a bend the limb keeps bending the way its middle joint's forward axis points.
		const Vec Hint = Axis(S.Node[Middle], 0);
		float Ap[3], Bp[3], Cp[3], Tp[3], Hp[3], NewB[3], NewC[3];
		ToArray(A, Ap); ToArray(B, Bp); ToArray(C, Cp); ToArray(Goal, Tp); ToArray(Hint, Hp);
		// The result flag is not needed, since a goal out of reach still yields usable joint
		// positions.
		IkSolveTwoBone(Ap, Bp, Cp, Tp, Hp, NewB, NewC);
		// The two-bone step keeps the upper bone's length, so turning the old bone direction onto
		// the new one brings the middle joint to NewB.
		const Quat First = Between(Sub(B, A), Sub(FromArray(NewB), A));
		TurnSubtree(S, Upper, First, A);
		// The first turn carried the end joint along, so its position must be read again.
		// Measuring the second turn from C would count the first one twice.
		const Vec MovedC = Origin(S.Node[End]);
		const Quat Second = Between(Sub(MovedC, FromArray(NewB)), Sub(FromArray(NewC), FromArray(NewB)));
		TurnSubtree(S, Middle, Second, FromArray(NewB));
	}

	// Turns Parent so that the child node's origin points at the target.
	void AimAt(IkState& S, int Parent, int Child, const IkMatrix& Target, float Reach)
	{
		if (Reach <= 0.f || !S.Has[Parent] || !S.Has[Child]) return;
		const Vec P = Origin(S.Node[Parent]);
		const Vec Now = Sub(Origin(S.Node[Child]), P);
		const Vec Want = Sub(Origin(Target), P);
		// This is a turn only, so the child keeps its distance from the parent and ends up in the
		// target's direction rather than on it. With 90 degrees between the directions and Reach
		// 0.5, the parent turns by 45.
		TurnSubtree(S, Parent, Partial(Between(Now, Want), Reach), P);
	}
}

bool IkSolveTwoBone(const float InA[3], const float InB[3], const float InC[3], const float InTarget[3],
	const float InHint[3], float OutB[3], float OutC[3])
{
	const Vec A = FromArray(InA), B = FromArray(InB), C = FromArray(InC), T = FromArray(InTarget);
	const float Upper = Len(Sub(B, A));
	const float Lower = Len(Sub(C, B));
	Vec ToTarget = Sub(T, A);
	float Dist = Len(ToTarget);
	// A target on the root gives no direction, so the present line from root to end is used.
	const Vec U = Dist > 1e-6f ? Mul(ToTarget, 1.f / Dist) : Unit(Sub(C, A));
	// The bend side: the middle joint's offset from the root-to-target line.
	Vec Side = Sub(Sub(B, A), Mul(U, Dot(Sub(B, A), U)));
	// The hint counts only by its part square to the target line; a hint along that line is no
	// help and falls through to the next choice.
	if (Len(Side) < 1e-5f) Side = Sub(FromArray(InHint), Mul(U, Dot(FromArray(InHint), U)));
	// The last resort is some direction square to U: it is crossed with Z, or with X when U itself
	// runs almost along Z.
	if (Len(Side) < 1e-5f) Side = Cross(U, Len(Cross(U, Vec{ 0, 0, 1 })) > 1e-3f ? Vec{ 0, 0, 1 } : Vec{ 1, 0, 0 });
	const Vec V = Unit(Side);
	bool Reached = true;
	const float MaxDist = Upper + Lower;
	// Bones of unequal length cannot fold to nothing: with 10 and 4, the end stays at least 6 from
	// the root.
	const float MinDist = std::fabs(Upper - Lower);
	if (Dist >= MaxDist)
	{
		Dist = MaxDist;
		// Dist has just been overwritten, so the true distance is measured again. A target exactly
		// at full length still counts as reached.
		Reached = Len(Sub(T, A)) <= MaxDist;
	}
	else if (Dist < MinDist)
	{
		// The target is too near, so the limb folds flat with its end on the target line and false
		// is returned here as well. For bones of 10 and 4 the cosine becomes 1, the middle lies at
		// 10 and the end at 6.
		Dist = MinDist;
		Reached = false;
	}
	// Law of cosines for the angle at the root. Two bones of 10 and a distance of 12 give 144 /
	// 240 = 0.6, so the sine is 0.8 and the middle sits 6 along the line and 8 to the bend side.
	float CosA = (Upper > 0.f && Dist > 0.f) ? (Upper * Upper + Dist * Dist - Lower * Lower) / (2.f * Upper * Dist) : 1.f;
	// Rounding just past 1 would put a negative number under the square root below.
	CosA = CosA < -1.f ? -1.f : CosA > 1.f ? 1.f : CosA;
	const float SinA = std::sqrt(1.f - CosA * CosA);
	ToArray(Add(A, Add(Mul(U, Upper * CosA), Mul(V, Upper * SinA))), OutB);
	ToArray(Add(A, Mul(U, Dist)), OutC);
	return Reached;
}

IkDefinition* IkCreateDefinition(const int* NodeIds, int Count, IkAllocFn Alloc)
{
	void* Memory = Alloc(sizeof(IkDefinition));
	if (!Memory) return nullptr;
	// Placement new leaves these plain fields unset, so each one has to be filled in below.
	IkDefinition* D = new (Memory) IkDefinition;
	std::memset(D->Has, 0, sizeof(D->Has));
	for (int N = 0; N < IK_MAX_NODES; ++N) D->Reference[N] = Unit4();
	D->Finalized = false;
	// The cap counts list entries, not valid ids, so an invalid id still uses up a place. A null
	// list or a count of zero or less gives a definition without nodes, and repeated ids do no
	// harm.
	if (Count > IK_MAX_NODE_LIST) Count = IK_MAX_NODE_LIST;
	for (int i = 0; NodeIds && i < Count; ++i)
		if (ValidNode(NodeIds[i])) D->Has[NodeIds[i]] = true;
	return D;
}

void IkDestroyDefinition(IkDefinition* Definition, IkFreeFn Free)
{
	// The types have no destructors to run, so handing back the block is enough. Free must be the
	// counterpart of the Alloc that made it.
	if (Definition) Free(Definition);
}

bool IkDefinitionHasNode(const IkDefinition* Definition, int Node)
{
	return Definition && ValidNode(Node) && Definition->Has[Node];
}

void IkSetReferenceTransform(IkDefinition* Definition, int Node, const IkMatrix& M)
{
	// Once the definition is finalised, later calls are silently ignored.
	if (Definition && ValidNode(Node) && !Definition->Finalized) Definition->Reference[Node] = M;
}

void IkFinalizeDefinition(IkDefinition* Definition)
{
	if (Definition) Definition->Finalized = true;
}

IkState* IkCreateState(const IkDefinition* Definition, IkAllocFn Alloc)
{
	void* Memory = Alloc(sizeof(IkState));
	if (!Memory) return nullptr;
	IkState* S = new (Memory) IkState;
	for (int N = 0; N < IK_MAX_NODES; ++N)
	{
		// The reference pose is copied at this moment, so reference transforms have to be set
		// before the state is made. A null definition gives a state with no nodes, which the
		// solver leaves untouched.
		S->Has[N] = Definition && Definition->Has[N];
		S->Node[N] = Definition ? Definition->Reference[N] : Unit4();
	}
	return S;
}

void IkDestroyState(IkState* State, IkFreeFn Free)
{
	if (State) Free(State);
}

void IkSetNodeState(IkState* State, int Node, const IkMatrix& M)
{
	// Sets this one node only; the nodes below it are not carried along. An id outside the
	// definition is stored too, but the solver passes it over.
	if (State && ValidNode(Node)) State->Node[Node] = M;
}

void IkGetNodeState(const IkState* State, int Node, IkMatrix& Out)
{
	// Out is written in every case, with the identity standing in for a null state or a bad id.
	Out = (State && ValidNode(Node)) ? State->Node[Node] : Unit4();
}

IkEffectorSet* IkCreateEffectorSet(IkAllocFn Alloc)
{
	void* Memory = Alloc(sizeof(IkEffectorSet));
	if (!Memory) return nullptr;
	IkEffectorSet* E = new (Memory) IkEffectorSet;
	for (int i = 0; i < IK_EFFECTOR_COUNT; ++i)
	{
		// With all reaches at 0, a new set leaves the pose alone until a reach is raised.
		E->TranslationReach[i] = E->RotationReach[i] = E->Pull[i] = 0.f;
		E->Matrix[i] = Unit4();
	}
	E->Options = 0;
	return E;
}

void IkDestroyEffectorSet(IkEffectorSet* Set, IkFreeFn Free)
{
	if (Set) Free(Set);
}

void IkSetTranslationReach(IkEffectorSet* Set, int Id, float Value)
{
	if (Set && ValidEffector(Id)) Set->TranslationReach[Id] = Clamp01(Value);
}
void IkSetRotationReach(IkEffectorSet* Set, int Id, float Value)
{
	if (Set && ValidEffector(Id)) Set->RotationReach[Id] = Clamp01(Value);
}
void IkSetPull(IkEffectorSet* Set, int Id, float Value)
{
	if (Set && ValidEffector(Id)) Set->Pull[Id] = Clamp01(Value);
}
float IkGetTranslationReach(const IkEffectorSet* Set, int Id) { return Set && ValidEffector(Id) ? Set->TranslationReach[Id] : 0.f; }
float IkGetRotationReach(const IkEffectorSet* Set, int Id) { return Set && ValidEffector(Id) ? Set->RotationReach[Id] : 0.f; }
float IkGetPull(const IkEffectorSet* Set, int Id) { return Set && ValidEffector(Id) ? Set->Pull[Id] : 0.f; }

void IkInitEffectorSet(IkEffectorSet* Set, const IkDefinition* Definition, const IkState* State)
{
	if (!Set || !Definition || !State) return;
	for (int Id = 0; Id < IK_EFFECTOR_COUNT; ++Id)
	{
		const int Node = EffectorNode(Id);
		// This overwrites any targets set earlier, so it belongs before IkSetEffectorTarget.
		// Reaches and options are left as they are.
		Set->Matrix[Id] = (Node >= 0 && Definition->Has[Node]) ? State->Node[Node] : Unit4();
	}
}

void IkGetEffectorMatrix(const IkEffectorSet* Set, int Id, IkMatrix& Out)
{
	Out = (Set && ValidEffector(Id)) ? Set->Matrix[Id] : Unit4();
}

void IkSetEffectorTarget(IkEffectorSet* Set, int Id, const IkMatrix& M)
{
	if (Set && ValidEffector(Id)) Set->Matrix[Id] = M;
}

void IkSetSolveOptions(IkEffectorSet* Set, unsigned Options)
{
	if (Set) Set->Options = Options;
}
unsigned IkGetSolveOptions(const IkEffectorSet* Set) { return Set ? Set->Options : 0u; }

void IkSolve(const IkDefinition* Definition, IkState* State, const IkEffectorSet* Set)
{
	if (!Definition || !State || !Set) return;
	IkState& S = *State;
	const IkEffectorSet& E = *Set;
	// Hips: the whole body follows the hips' move and turn.
	if (S.Has[IKN_Hips])
	{
		const float T = E.TranslationReach[IKE_Hips];
		if (T > 0.f)
			MoveSubtree(S, IKN_Hips, Mul(Sub(Origin(E.Matrix[IKE_Hips]), Origin(S.Node[IKN_Hips])), T));
		// Runs after the move, so that the body turns about the hips' new position.
		ReachRotation(S, IKN_Hips, E.Matrix[IKE_Hips], E.RotationReach[IKE_Hips]);
	}
	ReachRotation(S, IKN_LeftUpLeg, E.Matrix[IKE_LeftHip], E.RotationReach[IKE_LeftHip]);
	ReachRotation(S, IKN_RightUpLeg, E.Matrix[IKE_RightHip], E.RotationReach[IKE_RightHip]);
	// The arms and the head hang below the chest, so this has to come before the limbs; later it
	// would drag the wrists off their targets.
	ReachRotation(S, IKN_Chest, E.Matrix[IKE_ChestEnd], E.RotationReach[IKE_ChestEnd]);
	// Limbs: the end joint reaches its target, then turns toward its target's axes.
	struct FLimb { int Effector, Upper, Middle, End; };
	static const FLimb Limbs[4] = {
		{ IKE_LeftAnkle, IKN_LeftUpLeg, IKN_LeftLeg, IKN_LeftFoot },
		{ IKE_RightAnkle, IKN_RightUpLeg, IKN_RightLeg, IKN_RightFoot },
		{ IKE_LeftWrist, IKN_LeftArm, IKN_LeftForeArm, IKN_LeftHand },
		{ IKE_RightWrist, IKN_RightArm, IKN_RightForeArm, IKN_RightHand },
	};
	for (const FLimb& L : Limbs)
	{
		SolveLimb(S, L.Upper, L.Middle, L.End, E.Matrix[L.Effector], E.TranslationReach[L.Effector]);
		// The end joint turns about its own origin, so the position just reached is kept.
		ReachRotation(S, L.End, E.Matrix[L.Effector], E.RotationReach[L.Effector]);
	}
	// Feet: the foot turns so that its toe points at the foot target.
	AimAt(S, IKN_LeftFoot, IKN_LeftToe, E.Matrix[IKE_LeftFoot], E.TranslationReach[IKE_LeftFoot]);
	// The foot turns about its own origin, so the ankle stays in place. This comes after the
	// ankle's rotation reach and can change the axes that step gave the foot.
	AimAt(S, IKN_RightFoot, IKN_RightToe, E.Matrix[IKE_RightFoot], E.TranslationReach[IKE_RightFoot]);
	ReachRotation(S, IKN_Head, E.Matrix[IKE_Head], E.RotationReach[IKE_Head]);
}

namespace
{
	// Normalises in place; a vector too short to have a direction stays as it is.
	Vec NormalOrSame(Vec A)
	{
		// Unlike Unit, this returns a vector shorter than 1e-4 unchanged instead of as zero.
		const float SquareSum = Dot(A, A);
		return SquareSum >= 1e-8f ? Mul(A, 1.f / std::sqrt(SquareSum)) : A;
	}

	// Rodrigues' formula, which expects Axis to have unit length.
	Vec TurnAbout(Vec V, float Angle, Vec Axis)
	{
		const float C = std::cos(Angle), S = std::sin(Angle);
		return Add(Add(Mul(V, C), Mul(Cross(Axis, V), S)), Mul(Axis, Dot(Axis, V) * (1.f - C)));
	}

	// A target beyond the limb's length gives a cosine above 1, which the clamp turns into angle
	// 0, a straight limb. NaN passes through and is caught by the caller's finite checks.
	float AngleOf(float Cosine) { return std::acos(Cosine < -1.f ? -1.f : Cosine > 1.f ? 1.f : Cosine); }

	bool Finite(Vec A) { return std::isfinite(A.X) && std::isfinite(A.Y) && std::isfinite(A.Z); }

	void ClearTurns(const Vec& Middle, IkLimbTurns& Out)
	{
		for (int i = 0; i < 3; ++i) Out.UpperAxis[i] = Out.LowerAxis[i] = i == 0 ? 1.f : 0.f;
		Out.UpperAngle = Out.LowerAngle = 0.f;
		ToArray(Middle, Out.Middle);
	}
}

void IkSolveLimbTurns(const float InRoot[3], const float InMiddle[3], const float InEnd[3], const float InTarget[3],
	float UpperLength, float LowerLength, IkLimbTurns& Out)
{
	const Vec P0 = FromArray(InRoot), P1 = FromArray(InMiddle), P2 = FromArray(InEnd), T = FromArray(InTarget);
	// Filled in first, so that each early return leaves a complete answer with the middle joint
	// where it was.
	ClearTurns(P1, Out);
	Vec V = Sub(T, P0);
	const float D = Len(V);
	// A target on the root or an upper bone of no length has no bend angle (it would be NaN).
	if (!(D > 1e-4f) || !(UpperLength > 0.f)) return;
	const Vec U01 = NormalOrSame(Sub(P1, P0)), U02 = NormalOrSame(Sub(P2, P0));
	// The angle at the root between the target line and the upper bone, from the lengths passed in
	// rather than those measured in the pose. Lengths of 10 and D = 12 give a cosine of 0.6, about
	// 53 degrees.
	const float RootAngle = AngleOf((UpperLength * UpperLength + D * D - LowerLength * LowerLength) / (2.f * D * UpperLength));
	// Near the upper bone's line the target gives no plane of its own: the limb keeps the one it bends in now.
	Vec N = Dot(V, U01) >= 0.9f ? Cross(U02, U01) : Cross(V, U01);
	N = NormalOrSame(N);
	V = NormalOrSame(V);
	const Vec Reach = Mul(V, UpperLength);
	// The middle joint has two mirrored places, one on each side of the target line. For a target
	// at (12, 0, 0) and N along +Z they are (6, 8, 0) and (6, -8, 0).
	const Vec K1 = Add(P0, TurnAbout(Reach, RootAngle, N));
	const Vec K2 = Add(P0, TurnAbout(Reach, RootAngle, Mul(N, -1.f)));
	const Vec Side = NormalOrSame(Cross(U02, U01));
	// K2 wins if swinging the upper bone to it goes round the same way as the present bend. A
	// perfectly straight limb has a zero Side, so the product is 0 and K2 is taken.
	const Vec K = Dot(NormalOrSame(Cross(U01, Sub(K2, P0))), Side) >= 0.f ? K2 : K1;
	const Vec W = NormalOrSame(Sub(K, P0));
	const Vec UpperAxis = NormalOrSame(Cross(U01, W));
	const float UpperAngle = AngleOf(Dot(W, U01));
	// The lower bone's turn starts from its direction in the given pose, not from where the upper
	// bone's turn would carry it, so the two turns are independent of each other.
	const Vec Lower = NormalOrSame(Sub(P2, P1)), Wanted = NormalOrSame(Sub(T, K));
	const Vec LowerAxis = NormalOrSame(Cross(Lower, Wanted));
	const float LowerAngle = AngleOf(Dot(Wanted, Lower));
	// Lengths or places so large that their squares overflow give no turn rather than NaN.
	if (!Finite(K) || !Finite(UpperAxis) || !Finite(LowerAxis) || !std::isfinite(UpperAngle) || !std::isfinite(LowerAngle)) return;
	// Out receives the turns only after all checks have passed, so a failed solve keeps the
	// cleared values.
	ToArray(UpperAxis, Out.UpperAxis);
	Out.UpperAngle = UpperAngle;
	ToArray(LowerAxis, Out.LowerAxis);
	Out.LowerAngle = LowerAngle;
	ToArray(K, Out.Middle);
}
