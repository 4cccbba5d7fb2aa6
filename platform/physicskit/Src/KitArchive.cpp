/*
 * Turns a physics world into one flat byte archive and back. The writer puts settings, shapes,
 * bodies, the filter, constraints and motor actions into a memory buffer in that order, with
 * pointers replaced by indices into the shape and body lists, then sends a 12-byte header and the
 * buffer to the stream. The reader takes the same fields in the same order, so a field changed on
 * one side must change on the other. Bad input marks the byte reader as failed, and loops and
 * builders test that mark instead of each single read. A world is made after the whole archive has
 * parsed, and the reader's own references are dropped at the end whether or not that worked.
 */
#include "platform/physicskit/KitArchive.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitStream.h"
#include "platform/physicskit/KitWorld.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
	constexpr size_t MaxNameLength = 1024;
	// 268,435,456 bytes. The stream overload of ReadWorld tests this before it fetches the
	// payload.
	constexpr size_t MaxPayload = 256u << 20;
	// Compared with the context's Depth, which ReadFilterList raises by one for its members, so
	// this bounds the recursion between KitReadFilter and ReadFilterList.
	constexpr int MaxFilterDepth = 8;
	// Lengths and positions beyond this are refused: nothing in a level is that far out.
	constexpr float MaxMagnitude = 1.0e7f;
	// Three 32-bit words: magic, version and payload length. The payload length does not count
	// these 12 bytes.
	constexpr size_t HeaderSize = 12;

	void PutVector(KitByteWriter& Out, const KitVector& V)
	{
		Out.F32(V.X);
		Out.F32(V.Y);
		Out.F32(V.Z);
	}

	// Archive floats pass through here so that no NaN, infinity or huge value reaches the kit. The
	// limit itself is accepted: 1.0e7 passes and 1.1e7 fails. A refused number comes back as 0, so
	// later arithmetic on it stays finite until the caller tests Failed.
	float GetFloat(KitByteReader& In)
	{
		const float V = In.F32();
		if (!std::isfinite(V) || std::fabs(V) > MaxMagnitude)
		{
			In.Fail("a number is not finite or out of range");
			return 0.f;
		}
		return V;
	}

	// A negative value fails the reader but is still returned, so a caller must test Failed before
	// using it. GetFloat has already replaced a NaN by 0, which is why a plain comparison is
	// enough.
	float GetNonNegative(KitByteReader& In)
	{
		const float V = GetFloat(In);
		if (V < 0.f) In.Fail("a radius, extent or mass is negative");
		return V;
	}

	KitVector GetVector(KitByteReader& In)
	{
		KitVector V;
		V.X = GetFloat(In);
		V.Y = GetFloat(In);
		V.Z = GetFloat(In);
		return V;
	}

	// A constraint's wrappers (outermost first), its joint's record with the bodies as archive
	// indices (-1 for the world's fixed body) and the joint's motor, copied.
	constexpr uint32_t MaxWrapperDepth = 4;
	// The smallest record WriteConstraint can produce, with an empty name, no wrappers and no
	// motor: 14 bytes up to the body indices, 72 for six vectors, 40 for ten floats, 3 flags and
	// 16 for the target frame, 145 in sum. ReadWorld hands it to Count to bound the number of
	// constraints by the bytes left. It must follow the layout below: too large a value would
	// refuse good archives.
	constexpr size_t MinConstraintBytes = 4 + 1 + 1 + 4 + 4 + 6 * 12 + 10 * 4 + 1 + 1 + 1 + 16;

	// Wrappers are peeled from the outside in and the joint's own record follows them. The stored
	// name is the outermost constraint's, which is where BuildConstraint puts it back.
	void WriteConstraint(KitByteWriter& Out, const KitConstraint& Constraint, const KitArchiveContext& Context, const KitRigidBody* Fixed)
	{
		Out.String(Constraint.GetName());
		std::vector<const KitConstraint*> Wrappers;
		for (const KitConstraint* C = &Constraint; C->IsWrapper(); C = C->GetInner()) Wrappers.push_back(C);
		Out.U8(uint8_t(Wrappers.size()));
		for (const KitConstraint* W : Wrappers)
		{
			Out.U8(uint8_t(W->GetKind()));
			Out.F32(W->GetThreshold());
			Out.F32(W->GetTau());
			Out.F32(W->GetDamping());
		}
		const KitConstraintInfo& I = Constraint.GetInfo();
		Out.U8(uint8_t(I.Kind));
		// Minus one becomes 0xFFFFFFFF as an unsigned word, the value ReadConstraint turns back
		// into -1. The fixed body needs this mark because it is named by role, not by a place in
		// the body list.
		for (const KitRigidBody* Body : {I.BodyA, I.BodyB}) Out.U32(uint32_t(Body == Fixed ? -1 : Context.IndexOf(Body)));
		for (const KitVector* V : {&I.PivotA, &I.PivotB, &I.AxisA, &I.AxisB, &I.PerpAxisA, &I.PerpAxisB}) PutVector(Out, *V);
		// The closing 0 is a tenth float that stands for no field. ReadConstraint reads and drops
		// it, and MinConstraintBytes counts it.
		for (float V : {I.MinAngle, I.MaxAngle, I.LimitFriction, I.ConeAngle, I.TwistMin, I.TwistMax, I.PlaneMin, I.PlaneMax, I.SpringLength, 0.f})
			Out.F32(V);
		Out.U8(I.bLimitsFree ? 1 : 0);
		Out.U8(I.bMotorEnabled ? 1 : 0);
		// This flag decides whether the motor's 25 bytes follow (one for the kind, six floats), so
		// the reader must see it first.
		Out.U8(I.Motor ? 1 : 0);
		if (I.Motor)
		{
			Out.U8(uint8_t(I.Motor->Kind));
			for (float V : {I.Motor->Target, I.Motor->MaxForce, I.Motor->Strength, I.Motor->Damping, I.Motor->Tolerance, I.Motor->Period}) Out.F32(V);
		}
		for (float V : {I.TargetFrame.X, I.TargetFrame.Y, I.TargetFrame.Z, I.TargetFrame.W}) Out.F32(V);
	}

	// Refusing 2 to 255 catches a reader that has slipped out of step with the data, which a plain
	// test for non-zero would let through.
	uint8_t GetFlag(KitByteReader& In)
	{
		const uint8_t V = In.U8();
		if (V > 1) In.Fail("a flag is not 0 or 1");
		return V;
	}

	// A constraint as read, its bodies still archive indices (-1 the world's fixed body).
	struct FStoredConstraint
	{
		struct FWrapper { uint8_t Kind; float Threshold, Tau, Damping; };
		std::string Name;
		std::vector<FWrapper> Wrappers; // outermost first
		KitConstraintInfo Info;         // bodies unset
		int64_t BodyA = -1, BodyB = -1;
		bool bMotor = false;
		// The motor by value; BuildConstraint makes the counted KitMotor from it when bMotor is
		// set.
		struct
		{
			EKitMotorKind Kind = EKitMotorKind::Position;
			float Target = 0.f, MaxForce = 0.f, Strength = 0.f, Damping = 0.f, Tolerance = 0.f, Period = 0.f;
		} Motor;
	};

	// False, with the reason on the reader, when the record is not one.
	bool ReadConstraint(KitByteReader& In, size_t BodyCount, FStoredConstraint& Out)
	{
		Out.Name = In.String(MaxNameLength);
		const uint32_t Depth = In.U8();
		// Failing here also keeps the loop below from starting, so a depth byte of 200 reads no
		// wrappers.
		if (!In.Failed() && Depth > MaxWrapperDepth) In.Fail("a constraint has too many wrappers");
		for (uint32_t i = 0; i < Depth && !In.Failed(); ++i)
		{
			FStoredConstraint::FWrapper W;
			W.Kind = In.U8();
			W.Threshold = GetNonNegative(In);
			W.Tau = GetFloat(In);
			W.Damping = GetFloat(In);
			if (W.Kind != uint8_t(EKitConstraintKind::Breakable) && W.Kind != uint8_t(EKitConstraintKind::Malleable))
				In.Fail("a constraint wrapper has an unknown kind");
			Out.Wrappers.push_back(W);
		}
		KitConstraintInfo& I = Out.Info;
		const uint8_t Kind = In.U8();
		if (!In.Failed() && Kind > uint8_t(EKitConstraintKind::PoweredRagdoll)) In.Fail("a constraint has an unknown kind");
		I.Kind = EKitConstraintKind(Kind);
		for (int64_t* End : {&Out.BodyA, &Out.BodyB})
		{
			const uint32_t Index = In.U32();
			if (Index == 0xFFFFFFFFu) *End = -1;
			else if (Index < BodyCount) *End = Index;
			else In.Fail("a constraint names a body that is not there");
		}
		// This also refuses two ends that are both -1, a joint from the fixed body to itself.
		if (!In.Failed() && Out.BodyA == Out.BodyB) In.Fail("a constraint joins a body to itself");
		for (KitVector* V : {&I.PivotA, &I.PivotB, &I.AxisA, &I.AxisB, &I.PerpAxisA, &I.PerpAxisB}) *V = GetVector(In);
		for (float* V : {&I.MinAngle, &I.MaxAngle, &I.LimitFriction, &I.ConeAngle, &I.TwistMin, &I.TwistMax, &I.PlaneMin, &I.PlaneMax, &I.SpringLength})
			*V = GetFloat(In);
		// Steps over the unused tenth float; without it the flags below would be read four bytes
		// too early.
		GetFloat(In);
		I.bLimitsFree = GetFlag(In) != 0;
		I.bMotorEnabled = GetFlag(In) != 0;
		Out.bMotor = GetFlag(In) != 0;
		if (Out.bMotor)
		{
			const uint8_t MotorKind = In.U8();
			if (!In.Failed() && MotorKind > uint8_t(EKitMotorKind::SimplePosition)) In.Fail("a motor has an unknown kind");
			Out.Motor.Kind = EKitMotorKind(MotorKind);
			for (float* V : {&Out.Motor.Target, &Out.Motor.MaxForce, &Out.Motor.Strength, &Out.Motor.Damping, &Out.Motor.Tolerance, &Out.Motor.Period})
				*V = GetFloat(In);
		}
		for (float* V : {&I.TargetFrame.X, &I.TargetFrame.Y, &I.TargetFrame.Z, &I.TargetFrame.W}) *V = GetFloat(In);
		return !In.Failed();
	}

	// The joint and its wrappers between the world's bodies; null when the kit refuses them.
	KitConstraint* BuildConstraint(const FStoredConstraint& Stored, const std::vector<KitRigidBody*>& Bodies, KitRigidBody* Fixed)
	{
		KitConstraintInfo Info = Stored.Info;
		Info.BodyA = Stored.BodyA < 0 ? Fixed : Bodies[size_t(Stored.BodyA)];
		Info.BodyB = Stored.BodyB < 0 ? Fixed : Bodies[size_t(Stored.BodyB)];
		KitMotor* Motor = nullptr;
		if (Stored.bMotor)
		{
			Motor = new KitMotor();
			Motor->Kind = Stored.Motor.Kind;
			Motor->Target = Stored.Motor.Target;
			Motor->MaxForce = Stored.Motor.MaxForce;
			Motor->Strength = Stored.Motor.Strength;
			Motor->Damping = Stored.Motor.Damping;
			Motor->Tolerance = Stored.Motor.Tolerance;
			Motor->Period = Stored.Motor.Period;
		}
		Info.Motor = Motor;
		KitConstraint* Joint = KitConstraint::Create(Info);
		// Gives up the creator's reference whether or not Create succeeded, so the motor lives on
		// only through a reference the joint holds.
		if (Motor) Motor->RemoveReference();
		// Runs from the innermost wrapper outwards, because the list is stored outermost first.
		// With Breakable at 0 and Malleable at 1, the malleable wrapper goes round the joint first
		// and the breakable one round that. A null joint ends the loop.
		for (size_t i = Stored.Wrappers.size(); Joint && i-- > 0;)
		{
			const FStoredConstraint::FWrapper& W = Stored.Wrappers[i];
			KitConstraint* Wrapper = W.Kind == uint8_t(EKitConstraintKind::Breakable) ? KitConstraint::CreateBreakable(Joint, W.Threshold)
																					   : KitConstraint::CreateMalleable(Joint, W.Tau, W.Damping);
			// From here the chain is held through the wrapper. If the wrapper was refused, this
			// drops the builder's hold on the inner joint, and the null assigned next makes the
			// function return null.
			Joint->RemoveReference();
			Joint = Wrapper;
		}
		if (Joint) Joint->SetName(Stored.Name);
		return Joint;
	}

	KitCollisionFilter* ReadGroupFilter(KitByteReader& In, const KitArchiveContext&)
	{
		auto* F = new KitGroupFilter();
		if (!F->ReadState(In))
		{
			F->RemoveReference();
			return nullptr;
		}
		return F;
	}

	// The state is a count and then pairs of body indices, 8 bytes a pair. Context.Bodies must
	// already hold the bodies in archive order, which is why ReadWorld reads bodies before the
	// filter.
	KitCollisionFilter* ReadPairwiseFilter(KitByteReader& In, const KitArchiveContext& Context)
	{
		const uint32_t N = In.Count(8);
		auto* F = new KitPairwiseFilter();
		for (uint32_t i = 0; i < N && !In.Failed(); ++i)
		{
			const uint32_t A = In.U32(), B = In.U32();
			if (A >= Context.Bodies.size() || B >= Context.Bodies.size()) In.Fail("a filter names a body that is not there");
			else F->DisableCollisionsBetween(Context.Bodies[A], Context.Bodies[B]);
		}
		if (In.Failed())
		{
			// Pairs already added go with the filter, so a half-read one is never handed out.
			F->RemoveReference();
			return nullptr;
		}
		return F;
	}

	KitCollisionFilter* ReadFilterList(KitByteReader& In, const KitArchiveContext& Context)
	{
		// The smallest member is an empty name's length prefix and a state size, 4 bytes each.
		const uint32_t N = In.Count(8);
		std::vector<KitCollisionFilter*> Members;
		// A copy is deepened, not the caller's context, so members side by side share one depth
		// and only nesting adds to it.
		KitArchiveContext Inner = Context;
		++Inner.Depth;
		for (uint32_t i = 0; i < N && !In.Failed(); ++i)
			if (KitCollisionFilter* M = KitReadFilter(In, Inner)) Members.push_back(M);
		// A null from KitReadFilter comes with a failure on the reader, so a list that is built
		// has no member left out.
		KitFilterList* List = In.Failed() ? nullptr : new KitFilterList(Members);
		// Drops the references obtained by reading. After a success the list must hold its own;
		// after a failure this frees the members read so far.
		for (KitCollisionFilter* M : Members) M->RemoveReference();
		return List;
	}

	// Children before parents, each shape once.
	void CollectShapes(KitShape* Shape, std::map<const KitShape*, uint32_t>& Index, std::vector<KitShape*>& Order)
	{
		if (Index.count(Shape)) return;
		for (KitShape* Child : Shape->GetChildren()) CollectShapes(Child, Index, Order);
		Index[Shape] = uint32_t(Order.size());
		Order.push_back(Shape);
	}

	// Index must come from CollectShapes over the same shapes: at() throws for a child that was
	// not collected. The kind and radius open every record, even for kinds whose creation ignores
	// the radius, so the shortest record is the sphere's 5 bytes.
	void WriteShape(KitByteWriter& Out, const KitShape& S, const std::map<const KitShape*, uint32_t>& Index)
	{
		Out.U8(uint8_t(S.GetKind()));
		Out.F32(S.GetRadius());
		switch (S.GetKind())
		{
		case EKitShapeKind::Sphere: break;
		case EKitShapeKind::Box: PutVector(Out, S.GetHalfExtents()); break;
		case EKitShapeKind::Capsule:
		case EKitShapeKind::Triangle:
		case EKitShapeKind::ConvexVertices:
			// The count is stored even for capsules and triangles, where it is fixed, and the
			// reader checks it to be 2 or 3.
			Out.U32(uint32_t(S.GetPoints().size()));
			for (const KitVector& P : S.GetPoints()) PutVector(Out, P);
			break;
		case EKitShapeKind::MultiSphere:
			Out.U32(uint32_t(S.GetPoints().size()));
			for (size_t i = 0; i < S.GetPoints().size(); ++i)
			{
				// Centre and radius are interleaved, 16 bytes a sphere, which relies on there
				// being one radius per centre.
				PutVector(Out, S.GetPoints()[i]);
				Out.F32(S.GetSphereRadii()[i]);
			}
			break;
		case EKitShapeKind::List:
			Out.U32(uint32_t(S.GetChildren().size()));
			for (const KitShape* C : S.GetChildren()) Out.U32(Index.at(C));
			break;
		case EKitShapeKind::Transform:
			Out.U32(Index.at(S.GetChildren()[0]));
			for (const KitVector& C : S.GetChildTransform().Rotation.Col) PutVector(Out, C);
			PutVector(Out, S.GetChildTransform().Translation);
			break;
		case EKitShapeKind::TriangleMesh:
			Out.U32(uint32_t(S.GetPoints().size()));
			for (const KitVector& P : S.GetPoints()) PutVector(Out, P);
			Out.U32(uint32_t(S.GetTriangles().size()));
			for (const KitTriangleIndices& T : S.GetTriangles())
			{
				Out.U32(uint32_t(T.A));
				Out.U32(uint32_t(T.B));
				Out.U32(uint32_t(T.C));
			}
			break;
		case EKitShapeKind::BvTree: Out.U32(Index.at(S.GetChildren()[0])); break;
		case EKitShapeKind::Plane:
			PutVector(Out, S.GetPlaneNormal());
			Out.F32(S.GetPlaneDistance());
			break;
		}
	}

	// Null (with the reason on the reader) for a bad shape; children come from Shapes.
	KitShape* ReadShape(KitByteReader& In, const std::vector<KitShape*>& Shapes)
	{
		const uint8_t Kind = In.U8();
		const float Radius = GetNonNegative(In);
		if (In.Failed()) return nullptr;
		auto Child = [&]() -> KitShape* {
			const uint32_t I = In.U32();
			if (In.Failed()) return nullptr;
			// While the third shape is read, with two already in Shapes, indices 0 and 1 are valid
			// and 2 is refused.
			if (I >= Shapes.size())
			{
				In.Fail("a shape names a child that comes later or not at all");
				return nullptr;
			}
			return Shapes[I];
		};
		// Exact is the required number of points, or 0 for any number. After a failure the result
		// may be shorter than asked, so callers test Failed before they index into it.
		auto Points = [&](uint32_t Exact) {
			const uint32_t N = In.Count(12);
			std::vector<KitVector> P;
			if (Exact && N != Exact) In.Fail("a shape has the wrong number of points");
			for (uint32_t i = 0; i < N && !In.Failed(); ++i) P.push_back(GetVector(In));
			return P;
		};
		// The enum has a fixed underlying type, so any byte converts to it; a value with no case
		// drops to the failure after the switch.
		switch (EKitShapeKind(Kind))
		{
		case EKitShapeKind::Sphere: return KitShape::CreateSphere(Radius);
		case EKitShapeKind::Box:
		{
			KitVector H;
			for (int i = 0; i < 3; ++i) H[i] = GetNonNegative(In);
			return In.Failed() ? nullptr : KitShape::CreateBox(H, Radius);
		}
		case EKitShapeKind::Capsule:
		{
			const auto P = Points(2);
			return In.Failed() ? nullptr : KitShape::CreateCapsule(P[0], P[1], Radius);
		}
		case EKitShapeKind::Triangle:
		{
			const auto P = Points(3);
			return In.Failed() ? nullptr : KitShape::CreateTriangle(P[0], P[1], P[2], Radius);
		}
		case EKitShapeKind::ConvexVertices:
		{
			const auto P = Points(0);
			return In.Failed() ? nullptr : KitShape::CreateConvexVertices(P, Radius);
		}
		case EKitShapeKind::MultiSphere:
		{
			const uint32_t N = In.Count(16);
			std::vector<KitVector> Centres;
			std::vector<float> Radii;
			for (uint32_t i = 0; i < N && !In.Failed(); ++i)
			{
				Centres.push_back(GetVector(In));
				Radii.push_back(GetNonNegative(In));
			}
			return In.Failed() ? nullptr : KitShape::CreateMultiSphere(Centres, Radii);
		}
		case EKitShapeKind::List:
		{
			const uint32_t N = In.Count(4);
			std::vector<KitShape*> Children;
			for (uint32_t i = 0; i < N && !In.Failed(); ++i)
				if (KitShape* C = Child()) Children.push_back(C);
			return In.Failed() ? nullptr : KitShape::CreateList(Children);
		}
		case EKitShapeKind::Transform:
		{
			KitShape* C = Child();
			KitTransform T;
			for (KitVector& Column : T.Rotation.Col) Column = GetVector(In);
			T.Translation = GetVector(In);
			// A null child has already failed the reader, so C is not used here in that case.
			return In.Failed() ? nullptr : KitShape::CreateTransform(C, T);
		}
		case EKitShapeKind::TriangleMesh:
		{
			const auto P = Points(0);
			const uint32_t N = In.Count(12);
			// Leaving before the mesh exists means there is nothing to release. Count has also
			// bounded N by the bytes left, so a false count cannot ask for a huge capacity.
			if (In.Failed()) return nullptr;
			KitShape* Mesh = KitShape::CreateTriangleMesh(Radius, int(P.size()), int(N));
			// Vertices go in before triangles, since AddTriangle refuses an index outside the
			// vertices present.
			for (const KitVector& V : P) Mesh->AddVertex(V);
			for (uint32_t i = 0; i < N && !In.Failed(); ++i)
			{
				const uint32_t A = In.U32(), B = In.U32(), C = In.U32();
				// The three limits come before the casts: 0x80000000 and above would turn negative
				// as int32_t.
				if (A > 0x7FFFFFFFu || B > 0x7FFFFFFFu || C > 0x7FFFFFFFu || !Mesh->AddTriangle(int32_t(A), int32_t(B), int32_t(C)))
					In.Fail("a triangle names a vertex that is not there");
			}
			if (In.Failed())
			{
				Mesh->RemoveReference();
				return nullptr;
			}
			return Mesh;
		}
		case EKitShapeKind::BvTree:
		{
			KitShape* C = Child();
			if (C && C->GetKind() != EKitShapeKind::TriangleMesh) In.Fail("a tree shape is not over a triangle mesh");
			// For a tree the record's radius field is passed on as the fit tolerance of the build.
			return In.Failed() ? nullptr : KitShape::CreateBvTree(C, Radius);
		}
		case EKitShapeKind::Plane:
		{
			const KitVector N = GetVector(In);
			const float D = GetFloat(In);
			// Compares the squared length, so a normal shorter than 0.001 is refused: (0, 0,
			// 0.0005) gives 2.5e-7.
			if (!In.Failed() && N.Dot(N) < 1e-6f) In.Fail("a plane has no normal");
			return In.Failed() ? nullptr : KitShape::CreatePlane(N, D);
		}
		}
		In.Fail("a shape of an unknown kind");
		return nullptr;
	}
}

// A linear search, and -1 for a body not in the list. The index is the body's place in the order
// of GetBodies, which the reader rebuilds by creating bodies in that same order.
int KitArchiveContext::IndexOf(const KitRigidBody* Body) const
{
	const auto It = std::find(Bodies.begin(), Bodies.end(), Body);
	return It == Bodies.end() ? -1 : int(It - Bodies.begin());
}

// These keys must equal what the filters return from GetClassName, because KitWriteFilter looks
// that name up and stores it. Archives keep the names, so renaming one here makes existing
// archives with that filter unreadable.
KitClassRegistry::KitClassRegistry()
{
	Factories["KitGroupFilter"] = &ReadGroupFilter;
	Factories["KitPairwiseFilter"] = &ReadPairwiseFilter;
	Factories["KitFilterList"] = &ReadFilterList;
}

// A name already present gets the new factory, the built-in ones included.
void KitClassRegistry::RegisterFilterClass(const std::string& Name, KitFilterFactory Factory)
{
	Factories[Name] = Factory;
}

KitFilterFactory KitClassRegistry::FindFilterClass(const std::string& Name) const
{
	const auto It = Factories.find(Name);
	return It == Factories.end() ? nullptr : It->second;
}

// Stores the class name, the state's size and the state. Returns false before anything reaches Out
// when the class has no factory, since KitReadFilter could not read such a filter back.
bool KitWriteFilter(KitByteWriter& Out, const KitCollisionFilter& Filter, const KitArchiveContext& Context)
{
	if (!Context.Classes || !Context.Classes->FindFilterClass(Filter.GetClassName())) return false;
	// The size goes in front of the state and is not known until the state is written, hence the
	// separate buffer.
	KitByteWriter State;
	Filter.WriteState(State, Context);
	Out.String(Filter.GetClassName());
	Out.U32(uint32_t(State.GetBytes().size()));
	Out.Raw(State.GetBytes().data(), State.GetBytes().size());
	return true;
}

// Returns a filter the caller owns one reference to, or null with the reader failed. Callers rely
// on that pairing and test only the reader.
KitCollisionFilter* KitReadFilter(KitByteReader& In, const KitArchiveContext& Context)
{
	if (Context.Depth > MaxFilterDepth)
	{
		In.Fail("filters are nested too deeply");
		return nullptr;
	}
	const std::string Name = In.String(MaxNameLength);
	// Count limits the size to the bytes left, so the buffer allocated below cannot outgrow the
	// input.
	const uint32_t Size = In.Count(1);
	if (In.Failed()) return nullptr;
	const KitFilterFactory Factory = Context.Classes ? Context.Classes->FindFilterClass(Name) : nullptr;
	if (!Factory)
	{
		In.Fail("the filter class \"" + Name + "\" is not registered");
		return nullptr;
	}
	// The state is read on its own, so a filter can never read past its bytes.
	std::vector<uint8_t> Bytes(Size);
	for (uint32_t i = 0; i < Size; ++i) Bytes[i] = In.U8();
	KitByteReader State(Bytes.data(), Bytes.size());
	KitCollisionFilter* Filter = Factory(State, Context);
	// Left-over bytes count as a bad state. A pairwise filter with two pairs takes 4 + 16 = 20
	// bytes, so a stored size of 24 leaves 4 and is refused.
	if (State.Failed() || !Filter || State.Remaining() != 0)
	{
		In.Fail(State.Failed() ? "filter \"" + Name + "\": " + State.GetError() : "the filter \"" + Name + "\" has a bad state");
		if (Filter) Filter->RemoveReference();
		return nullptr;
	}
	return Filter;
}

// Holds one reference per name. A later object with the same name replaces the earlier one; an
// empty name or a null object is ignored.
void KitNameRegistry::Register(const std::string& Name, KitReferenced* Object)
{
	if (Name.empty() || !Object) return;
	// Comes before the release below: if the same object is registered again and the registry has
	// its last reference, releasing first would delete it.
	Object->AddReference();
	auto [It, bNew] = Objects.emplace(Name, Object);
	if (!bNew)
	{
		It->second->RemoveReference();
		It->second = Object;
	}
}

// The pointer is borrowed. It stays valid while the registry holds the object, so a caller that
// keeps it longer must add a reference.
KitReferenced* KitNameRegistry::Find(const std::string& Name) const
{
	const auto It = Objects.find(Name);
	return It == Objects.end() ? nullptr : It->second;
}

KitNameRegistry::~KitNameRegistry()
{
	for (auto& [Name, Object] : Objects) Object->RemoveReference();
}

// The stream is not touched until the whole archive is built, so a false return leaves it as it
// was.
bool KitArchiveWriter::WriteWorld(const KitWorld& World, KitStreamWriter& Stream, std::string& Error)
{
	KitArchiveContext Context;
	Context.Classes = &Classes;
	// The indices written for constraints, actions and filters refer to this list, so it must
	// match the order in which the bodies are written below.
	Context.Bodies = World.GetBodies();
	KitByteWriter Out;
	const KitWorldSettings& S = World.GetSettings();
	PutVector(Out, S.Gravity);
	PutVector(Out, S.BroadPhaseMin);
	PutVector(Out, S.BroadPhaseMax);
	Out.U32(uint32_t(S.SolverIterations));
	Out.F32(S.SolverTau);
	Out.F32(S.SolverDamping);

	std::map<const KitShape*, uint32_t> Index;
	std::vector<KitShape*> Order;
	// Numbers the shapes before any is written, because shape and body records both refer to these
	// numbers.
	for (const KitRigidBody* Body : World.GetBodies()) CollectShapes(Body->GetShape(), Index, Order);
	Out.U32(uint32_t(Order.size()));
	for (const KitShape* Shape : Order) WriteShape(Out, *Shape, Index);

	Out.U32(uint32_t(World.GetBodies().size()));
	for (const KitRigidBody* Body : World.GetBodies())
	{
		// The record carries the current transform and velocities, so the archive holds the world
		// as it is now, not as it was built.
		const KitBodyRecord R = Body->GetRecord();
		Out.String(Body->GetName());
		Out.U32(Index.at(Body->GetShape()));
		Out.U32(R.FilterWord);
		Out.U8(uint8_t(R.Motion));
		PutVector(Out, R.Position);
		Out.F32(R.Rotation.X);
		Out.F32(R.Rotation.Y);
		Out.F32(R.Rotation.Z);
		Out.F32(R.Rotation.W);
		PutVector(Out, R.LinearVelocity);
		PutVector(Out, R.AngularVelocity);
		Out.F32(R.Mass);
		PutVector(Out, R.CenterOfMass);
		for (const KitVector& C : R.Inertia.Col) PutVector(Out, C);
		Out.F32(R.LinearDamping);
		Out.F32(R.AngularDamping);
		Out.F32(R.Friction);
		Out.F32(R.Restitution);
		Out.U8(Body->IsActive() ? 1 : 0);
	}

	if (const KitCollisionFilter* Filter = World.GetCollisionFilter())
	{
		Out.U8(1);
		if (!KitWriteFilter(Out, *Filter, Context))
		{
			Error = std::string("the filter class \"") + Filter->GetClassName() + "\" is not registered";
			return false;
		}
	}
	else
		Out.U8(0);

	Out.U32(uint32_t(World.GetConstraints().size()));
	for (const KitConstraint* Constraint : World.GetConstraints()) WriteConstraint(Out, *Constraint, Context, World.GetFixedBody());
	// The archive holds motors: a level's world takes no other action (a scene's springs stay in the world it was read into).
	std::vector<const KitMotorAction*> Motors;
	for (const KitAction* Action : World.GetActions())
		if (const auto* Motor = dynamic_cast<const KitMotorAction*>(Action)) Motors.push_back(Motor);
	// The count is of the motors picked out above, not of the world's actions, or the reader would
	// expect records that were never written.
	Out.U32(uint32_t(Motors.size()));
	for (const KitMotorAction* Action : Motors)
	{
		Out.String(Action->GetName());
		Out.U32(uint32_t(Context.IndexOf(Action->GetBody())));
		PutVector(Out, Action->GetAxis());
		Out.F32(Action->SpinRate);
		Out.F32(Action->Gain);
		Out.U8(Action->bActive ? 1 : 0);
	}

	// Made last because it needs the payload's length.
	KitByteWriter Header;
	Header.U32(KitArchiveMagic);
	Header.U32(KitArchiveVersion);
	Header.U32(uint32_t(Out.GetBytes().size()));
	Stream.Write(Header.GetBytes().data(), Header.GetBytes().size());
	Stream.Write(Out.GetBytes().data(), Out.GetBytes().size());
	return true;
}

// Gathers one whole archive in memory for the other overload. It takes exactly the header and
// payload from the stream, so data that follows stays unread.
KitWorld* KitArchiveReader::ReadWorld(KitStreamReader& Stream, std::string& Error)
{
	std::vector<uint8_t> Bytes(HeaderSize);
	if (Stream.Read(Bytes.data(), HeaderSize) != HeaderSize)
	{
		Error = "the physics archive ends inside its header";
		return nullptr;
	}
	KitByteReader Header(Bytes.data(), HeaderSize);
	// Magic and version are stepped over to reach the length; the other overload checks them,
	// which is why the header stays at the front of Bytes.
	Header.U32();
	Header.U32();
	const uint32_t Payload = Header.U32();
	if (Payload > MaxPayload)
	{
		Error = "the physics archive claims more data than a world can hold";
		return nullptr;
	}
	// Grown as the bytes arrive, so a false length costs no more than what is there.
	while (Bytes.size() < HeaderSize + Payload)
	{
		// At most 65,536 bytes a turn: a payload of 100,000 arrives as 65,536 and then 34,464.
		const size_t Chunk = std::min<size_t>(HeaderSize + Payload - Bytes.size(), 1u << 16);
		const size_t Old = Bytes.size();
		Bytes.resize(Old + Chunk);
		if (Stream.Read(Bytes.data() + Old, Chunk) != Chunk)
		{
			Error = "the physics archive ends early";
			return nullptr;
		}
	}
	return ReadWorld(Bytes.data(), Bytes.size(), Error);
}

// Parses everything first and builds the world after, so most bad archives are refused before a
// world exists. The caller owns the one reference to the result; null comes with Error set.
KitWorld* KitArchiveReader::ReadWorld(const uint8_t* Data, size_t Size, std::string& Error)
{
	KitByteReader In(Data, Size);
	const uint32_t Magic = In.U32(), Version = In.U32(), Payload = In.U32();
	if (In.Failed() || Magic != KitArchiveMagic)
	{
		Error = "not a physics archive";
		return nullptr;
	}
	// The first version held no constraints.
	if (Version != KitArchiveVersion && Version != 1)
	{
		Error = "the physics archive has version " + std::to_string(Version) + ", which this build does not read";
		return nullptr;
	}
	// An exact match is needed, so both a cut-off buffer and one with extra bytes are refused.
	if (Payload != In.Remaining())
	{
		Error = "the physics archive's length does not match its data";
		return nullptr;
	}

	KitWorldSettings S;
	S.Gravity = GetVector(In);
	S.BroadPhaseMin = GetVector(In);
	S.BroadPhaseMax = GetVector(In);
	const uint32_t Iterations = In.U32();
	S.SolverTau = GetFloat(In);
	S.SolverDamping = GetFloat(In);
	if (!In.Failed() && (Iterations < 1 || Iterations > 1000)) In.Fail("the solver's iteration count is out of range");
	S.SolverIterations = int(Iterations);

	// Both lists own the creator's references. From here on errors leave by Fail or break and not
	// by return, so that the releases at the end are reached.
	std::vector<KitShape*> Shapes;
	std::vector<KitRigidBody*> Bodies;
	KitWorld* World = nullptr;
	const uint32_t ShapeCount = In.Count(5);
	for (uint32_t i = 0; i < ShapeCount && !In.Failed(); ++i)
		if (KitShape* Shape = ReadShape(In, Shapes)) Shapes.push_back(Shape);

	const uint32_t BodyCount = In.Count(4 + 4 + 4 + 1 + 4 * 35 + 1);
	for (uint32_t i = 0; i < BodyCount && !In.Failed(); ++i)
	{
		const std::string Name = In.String(MaxNameLength);
		const uint32_t ShapeIndex = In.U32();
		KitBodyRecord R;
		R.FilterWord = In.U32();
		const uint8_t Motion = In.U8();
		R.Position = GetVector(In);
		R.Rotation.X = GetFloat(In);
		R.Rotation.Y = GetFloat(In);
		R.Rotation.Z = GetFloat(In);
		R.Rotation.W = GetFloat(In);
		R.LinearVelocity = GetVector(In);
		R.AngularVelocity = GetVector(In);
		R.Mass = GetNonNegative(In);
		R.CenterOfMass = GetVector(In);
		for (KitVector& C : R.Inertia.Col) C = GetVector(In);
		R.LinearDamping = GetNonNegative(In);
		R.AngularDamping = GetNonNegative(In);
		R.Friction = GetNonNegative(In);
		R.Restitution = GetNonNegative(In);
		const uint8_t Active = In.U8();
		// A failed reader yields zeros, so this test stands before the checks below, which would
		// otherwise judge values that were never in the data.
		if (In.Failed()) break;
		if (ShapeIndex >= Shapes.size())
		{
			In.Fail("a body names a shape that is not there");
			break;
		}
		if (Motion < uint8_t(EKitMotion::BoxInertia) || Motion > uint8_t(EKitMotion::Fixed))
		{
			In.Fail("a body has an unknown motion type");
			break;
		}
		const float Length = std::sqrt(R.Rotation.X * R.Rotation.X + R.Rotation.Y * R.Rotation.Y + R.Rotation.Z * R.Rotation.Z + R.Rotation.W * R.Rotation.W);
		// A length from 0.999 to 1.001 passes, which leaves room for rounding, while an all-zero
		// rotation is refused. The values are used as stored, not normalised.
		if (std::fabs(Length - 1.f) > 1e-3f)
		{
			In.Fail("a body's rotation is not a unit quaternion");
			break;
		}
		R.Motion = EKitMotion(Motion);
		R.Shape = Shapes[ShapeIndex];
		KitRigidBody* Body = KitRigidBody::Create(R);
		if (!Body)
		{
			In.Fail("a body's record is not valid");
			break;
		}
		Body->SetName(Name);
		// Keeps the stored flag on the body itself until the body is put into the world below.
		if (!Active) Body->Deactivate();
		Bodies.push_back(Body);
	}

	KitCollisionFilter* Filter = nullptr;
	if (!In.Failed())
	{
		const uint8_t bFilter = In.U8();
		if (bFilter > 1) In.Fail("the filter flag is not 0 or 1");
		else if (bFilter)
		{
			KitArchiveContext Context;
			// The pairs of a filter name bodies by index, so this needs the complete list.
			Context.Bodies = Bodies;
			Context.Classes = &Classes;
			Filter = KitReadFilter(In, Context);
		}
	}
	// The joints name bodies by index; they are made once the world and its fixed body exist.
	std::vector<FStoredConstraint> Joints;
	// Version 1 archives go from the filter straight to the end, so both this block and the motor
	// block are skipped for them.
	if (!In.Failed() && Version >= 2)
	{
		const uint32_t Count = In.Count(MinConstraintBytes);
		for (uint32_t i = 0; i < Count && !In.Failed(); ++i)
		{
			Joints.emplace_back();
			ReadConstraint(In, Bodies.size(), Joints.back());
		}
	}
	// A motor action as read. It waits here because actions join the world after the bodies and
	// constraints.
	struct FStoredAction
	{
		std::string Name;
		uint32_t Body = 0;
		KitVector Axis;
		float SpinRate = 0.f, Gain = 0.f;
		bool bActive = false;
	};
	std::vector<FStoredAction> Actions;
	if (!In.Failed() && Version >= 2)
	{
		const uint32_t Count = In.Count(4 + 4 + 12 + 4 + 4 + 1);
		for (uint32_t i = 0; i < Count && !In.Failed(); ++i)
		{
			FStoredAction A;
			A.Name = In.String(MaxNameLength);
			A.Body = In.U32();
			A.Axis = GetVector(In);
			A.SpinRate = GetFloat(In);
			A.Gain = GetFloat(In);
			A.bActive = GetFlag(In) != 0;
			if (!In.Failed() && A.Body >= Bodies.size()) In.Fail("a motor action names a body that is not there");
			// Asks for an axis longer than 1e-6; written as a negated greater-than, it would
			// refuse a NaN too.
			if (!In.Failed() && !(A.Axis.Dot(A.Axis) > 1e-12f)) In.Fail("a motor action's axis has no length");
			Actions.push_back(A);
		}
	}
	if (!In.Failed() && In.Remaining() != 0) In.Fail("the physics archive has bytes after its end");

	if (!In.Failed())
	{
		World = new KitWorld(S);
		// The filter is in place before the first body is added. A null one means every pair
		// collides.
		World->SetCollisionFilter(Filter);
		for (KitRigidBody* Body : Bodies)
		{
			// Read before AddBody and applied again after it, so a sleeping body ends up asleep
			// whatever joining the world does to its state.
			const bool bAsleep = !Body->IsActive();
			World->AddBody(Body);
			if (bAsleep) Body->Deactivate();
			if (Names) Names->Register(Body->GetName(), Body);
		}
		for (const FStoredConstraint& Stored : Joints)
		{
			KitConstraint* Joint = BuildConstraint(Stored, Bodies, World->GetFixedBody());
			// AddConstraint can still refuse a joint the kit was willing to create. Either way the
			// whole world is dropped, and the null World stops the action loop below.
			if (!Joint || !World->AddConstraint(Joint))
			{
				if (Joint) Joint->RemoveReference();
				World->RemoveReference();
				World = nullptr;
				Error = "the physics archive is refused: a constraint's record is not valid";
				break;
			}
			if (Names) Names->Register(Joint->GetName(), Joint);
			// The world has taken its own reference, so the builder's is given up.
			Joint->RemoveReference();
		}
		for (const FStoredAction& A : Actions)
		{
			if (!World) break;
			// The axis and values were checked as they were read.
			KitMotorAction* Action = KitMotorAction::Create(Bodies[A.Body], A.Axis, A.SpinRate, A.Gain, A.bActive);
			if (!Action) continue;
			Action->SetName(A.Name);
			World->AddAction(Action);
			if (Names) Names->Register(A.Name, Action);
			Action->RemoveReference();
		}
	}
	else
		Error = "the physics archive is refused: " + In.GetError() + " (at byte " + std::to_string(In.GetOffset()) + ")";
	// Reached on success and failure alike. After a success the world's references keep the filter
	// and bodies, and the bodies keep their shapes; after a parse failure these release what had
	// been read.
	if (Filter) Filter->RemoveReference();
	for (KitRigidBody* Body : Bodies) Body->RemoveReference();
	for (KitShape* Shape : Shapes) Shape->RemoveReference();
	return World;
}
