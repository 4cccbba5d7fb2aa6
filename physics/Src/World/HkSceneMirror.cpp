/*
 * Copies bodies, shapes and joints as seen in a mirror that negates Y, which turns a scene from
 * one handedness to the other. Bodies have to be mirrored before the joints between them, since a
 * joint finds its ends among the copies already made. Shapes are remembered too, so bodies sharing
 * a shape also share its mirrored copy.
 */
#include "physics/World/HkSceneMirror.h"

#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <vector>

namespace
{
	KitVector FlipY(const KitVector& V) { return KitVector(V.X, -V.Y, V.Z); }

	// A rotation seen in the mirror: M R M with M the Y reflection.
	KitMatrix3 FlipY(const KitMatrix3& R)
	{
		KitMatrix3 Out = R;
		// An entry changes sign when just one of its row and column is Y: (0,1), (1,0), (1,2) and
		// (2,1). Entry (1,1) would be negated twice and so stays.
		for (int Row = 0; Row < 3; ++Row)
			for (int Column = 0; Column < 3; ++Column)
				if ((Row == 1) != (Column == 1)) Out(Row, Column) = -R(Row, Column);
		return Out;
	}
}

KitConstraint* HkCopyConstraintChain(const KitConstraint* Source, const std::function<KitConstraint*(const KitConstraint& Joint)>& CopyJoint)
{
	if (!Source) return nullptr;
	if (!Source->IsWrapper()) return CopyJoint(*Source);
	// Goes in to the real joint first, then rebuilds the wrappers from the inside out. A joint
	// that cannot be copied makes the whole chain null.
	KitConstraint* Inner = HkCopyConstraintChain(Source->GetInner(), CopyJoint);
	if (!Inner) return nullptr;
	KitConstraint* Wrapper = Source->GetKind() == EKitConstraintKind::Breakable
		? KitConstraint::CreateBreakable(Inner, Source->GetThreshold())
		: KitConstraint::CreateMalleable(Inner, Source->GetTau(), Source->GetDamping());
	// The wrapper now keeps the inner joint, so the reference from its creation is dropped.
	Inner->RemoveReference();
	return Wrapper;
}

KitTransform HkSceneMirror::MirrorTransform(const KitTransform& T) { return KitTransform(FlipY(T.Rotation), FlipY(T.Translation)); }

HkSceneMirror::~HkSceneMirror()
{
	for (auto& Entry : Shapes)
		if (Entry.second) Entry.second->RemoveReference();
}

// Each non-null result carries a reference the caller must release, whether the shape is new or
// remembered.
KitShape* HkSceneMirror::MirrorShape(const KitShape* Shape)
{
	if (!Shape) return nullptr;
	auto Found = Shapes.find(Shape);
	if (Found != Shapes.end())
	{
		// A null is remembered as well, so a shape that could not be mirrored is not tried again.
		if (Found->second) Found->second->AddReference();
		return Found->second;
	}
	KitShape* Copy = nullptr;
	switch (Shape->GetKind())
	{
	case EKitShapeKind::Sphere:
	case EKitShapeKind::Box:
		// Symmetric about their own centre: the shape itself serves.
		Copy = const_cast<KitShape*>(Shape);
		Copy->AddReference();
		break;
	case EKitShapeKind::ConvexVertices:
	{
		std::vector<KitVector> Points;
		for (const KitVector& P : Shape->GetPoints()) Points.push_back(FlipY(P));
		Copy = KitShape::CreateConvexVertices(Points, Shape->GetRadius());
		break;
	}
	case EKitShapeKind::Capsule:
		Copy = KitShape::CreateCapsule(FlipY(Shape->GetPoints()[0]), FlipY(Shape->GetPoints()[1]), Shape->GetRadius());
		break;
	case EKitShapeKind::List:
	{
		std::vector<KitShape*> Children;
		bool bComplete = true;
		for (const KitShape* Child : Shape->GetChildren())
		{
			KitShape* Mirrored = MirrorShape(Child);
			if (!Mirrored) bComplete = false;
			else Children.push_back(Mirrored);
		}
		// One child without a mirror image fails the whole list, as a partial list would change
		// the body's form.
		if (bComplete) Copy = KitShape::CreateList(Children);
		// Runs in either case, so the children's references are given back even when no list was
		// made.
		for (KitShape* Child : Children) Child->RemoveReference();
		break;
	}
	case EKitShapeKind::Transform:
		if (KitShape* Child = MirrorShape(Shape->GetChildren()[0]))
		{
			const KitTransform& T = Shape->GetChildTransform();
			Copy = KitShape::CreateTransform(Child, MirrorTransform(T));
			Child->RemoveReference();
		}
		break;
	// Meshes and the other kinds left give null, and MirrorBody then makes no copy.
	default: break;
	}
	Shapes[Shape] = Copy;
	// The first reference belongs to the map until the destructor, the second goes to the caller.
	if (Copy) Copy->AddReference();
	return Copy;
}

KitRigidBody* HkSceneMirror::MirrorBody(const KitRigidBody* Body)
{
	if (!Body) return nullptr;
	KitBodyRecord Record = Body->GetRecord();
	KitShape* Shape = MirrorShape(Body->GetShape());
	if (!Shape) return nullptr;
	Record.Shape = Shape;
	Record.Position = FlipY(Record.Position);
	Record.CenterOfMass = FlipY(Record.CenterOfMass);
	// The axis with Y negated and the angle negated.
	Record.Rotation = KitQuaternion{-Record.Rotation.X, Record.Rotation.Y, -Record.Rotation.Z, Record.Rotation.W};
	// The products of inertia that involve Y change sign, while the diagonal stays as it was.
	Record.Inertia = FlipY(Record.Inertia);
	if (Record.Mass > 0.f)
	{
		Record.LinearVelocity = FlipY(Record.LinearVelocity);
		// A spin is mirrored as the rotation is: the axis's X and Z change sign, so the copy
		// turns the other way about a vertical axis as its mirror image must.
		const KitVector W = Record.AngularVelocity;
		// A spin of (0, 0, 2) becomes (0, 0, -2), while (0, 2, 0) about the mirrored axis stays
		// the same.
		Record.AngularVelocity = KitVector(-W.X, W.Y, -W.Z);
	}
	else
	{
		Record.LinearVelocity = KitVector();
		Record.AngularVelocity = KitVector();
	}
	KitRigidBody* Copy = KitRigidBody::Create(Record);
	Shape->RemoveReference();
	if (Copy)
	{
		Copy->SetName(Body->GetName());
		// The map takes no reference, so the copy must be kept alive elsewhere while joints are
		// still being mirrored.
		Bodies[Body] = Copy;
	}
	return Copy;
}

KitConstraint* HkSceneMirror::MirrorConstraint(const KitConstraint* Constraint, KitRigidBody* FixedBody)
{
	return HkCopyConstraintChain(Constraint, [&](const KitConstraint& Joint) -> KitConstraint* {
		KitConstraintInfo Info = Joint.GetInfo();
		auto Copy = [&](KitRigidBody* Body) -> KitRigidBody* {
			// The fixed body of whatever world the source is in stands for the target world's
			// fixed body.
			if (Body == FixedBody || (Body && Body->GetWorld() && Body == Body->GetWorld()->GetFixedBody())) return FixedBody;
			auto Found = Bodies.find(Body);
			return Found == Bodies.end() ? nullptr : Found->second;
		};
		Info.BodyA = Copy(Info.BodyA);
		Info.BodyB = Copy(Info.BodyB);
		// A joint with an end that was not mirrored is dropped.
		if (!Info.BodyA || !Info.BodyB) return nullptr;
		// The kit derives the third axis from these two by a cross product.
		for (KitVector* V : {&Info.PivotA, &Info.PivotB, &Info.AxisA, &Info.AxisB, &Info.PerpAxisA, &Info.PerpAxisB}) *V = FlipY(*V);
		// A quarter turn about Z, (0, 0, 0.707, 0.707), becomes (0, 0, -0.707, 0.707), a quarter
		// turn the other way.
		Info.TargetFrame = KitQuaternion{-Info.TargetFrame.X, Info.TargetFrame.Y, -Info.TargetFrame.Z, Info.TargetFrame.W};
		return KitConstraint::Create(Info);
	});
}
