// The rigid-body collections of a scene file's subspace: each body built from
// its primitives into one kit body, the pairs that must not collide, and the
// bodies added to the world.
#include "physics/Scene/SceneImporter.h"

#include "SceneReading.h"

#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneTokenStream.h"
#include "physics/World/HkMassProperties.h"
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <cmath>
#include <cstdint>

namespace
{
	// The group bit a file sets for a body that collides with nothing.
	constexpr uint32_t DisableAllBit = 1u << 31;

	using namespace SceneReading;

	// The mass properties of a shape given a mass, by its volume.
	bool ShapeMass(const KitShape* Shape, float Mass, KitMassProperties& Out)
	{
		KitMassProperties Unit;
		ComputeShapeMassProperties(Shape, KitTransform(), Unit);
		// Written as a negated test so that a not-a-number mass is refused along with zero; Out is
		// then left untouched.
		if (!(Unit.Mass > 0.f)) return false;
		// A shape that computes to a mass of 4 and is to weigh 10 is scaled by 2.5.
		Unit.Scale(Mass / Unit.Mass);
		Out = Unit;
		return true;
	}

	// A body's name as the kit keeps it.
	std::string KitName(const std::string& Name)
	{
		std::string Out = Name;
		for (char& C : Out)
			if (C == ' ') C = '_';
		return Out;
	}
}

// One primitive between its reading and the building of its body's shape. It can be moved but not
// copied: the destructor gives back the single reference, and a bitwise copy would give it back
// twice.
struct SceneImporter::FPrimitive
{
	std::string Name;
	float Mass = 0.f;
	KitTransform Placement; // in the simulated body's frame
	uint32_t CollisionMask = 0;
	KitShape* Shape = nullptr; // one counted reference

	FPrimitive() = default;
	FPrimitive(FPrimitive&& O) noexcept : Name(std::move(O.Name)), Mass(O.Mass), Placement(O.Placement), CollisionMask(O.CollisionMask), Shape(O.Shape)
	{
		// The emptied source no longer releases the reference when it is destroyed, as happens
		// whenever the vector of primitives grows.
		O.Shape = nullptr;
	}
	FPrimitive(const FPrimitive&) = delete;
	FPrimitive& operator=(const FPrimitive&) = delete;
	FPrimitive& operator=(FPrimitive&&) = delete;
	~FPrimitive()
	{
		if (Shape) Shape->RemoveReference();
	}
};

int SceneImporter::GetBodyCount() const
{
	int Count = 0;
	for (const SceneCollection& C : Collections) Count += int(C.Bodies.size());
	return Count;
}

const SceneBody* SceneImporter::GetBody(int Index) const
{
	// Turned away before the cast to size_t below, where a negative index would become a huge one.
	if (Index < 0) return nullptr;
	for (const SceneCollection& C : Collections)
	{
		if (size_t(Index) < C.Bodies.size()) return C.Bodies[size_t(Index)].get();
		// The index runs on through the collections in order. With collections of 3 and 2 bodies,
		// index 4 becomes 1 and picks the second body of the second collection.
		Index -= int(C.Bodies.size());
	}
	return nullptr;
}

namespace
{
	const SceneBody* FindIn(const std::vector<std::unique_ptr<SceneBody>>& Bodies, const std::string& Name)
	{
		// Only the requested name is lowered, not the stored one: "CRATE" finds a body stored as
		// "crate", but one stored as "Crate" needs that exact spelling. Among duplicates the first
		// body wins.
		const std::string Lower = SceneLowerName(Name);
		for (const auto& B : Bodies)
			if (B->Name == Name || B->Name == Lower) return B.get();
		return nullptr;
	}
}

const SceneBody* SceneImporter::FindBody(const std::string& Name) const
{
	for (const SceneCollection& C : Collections)
		if (const SceneBody* B = FindIn(C.Bodies, Name)) return B;
	return nullptr;
}

void SceneImporter::ReadCollection(SceneTokenStream& Stream, SceneImportReport& Report)
{
	SceneCollection Collection;
	Collection.Name = Stream.ReadName(Report);
	Report.PushContext("RIGIDBODY COLLECTION", Collection.Name.c_str());
	Stream.Expect(SceneToken::Keyword("ODE_SOLVER"));
	// The format is positional, so values that are not used must still be read to bring the stream
	// to the next field.
	Stream.ReadToken();
	Stream.Expect(SceneToken::Keyword("REFRESH_RATE"));
	Stream.ReadFloat();

	SceneToken Word = Stream.ReadToken();
	while (Is(Word, "BEGIN_RIGID_BODY") && !Stream.AtEnd())
	{
		// Null means the body was ignored. ReadRigidBody has by then tried to move the stream past
		// END_RIGID_BODY, so the loop goes on with the word after it.
		if (std::unique_ptr<SceneBody> Body = ReadRigidBody(Stream, Report)) Collection.Bodies.push_back(std::move(Body));
		Word = Stream.ReadToken();
	}
	while (Is(Word, "NO_COLLISION") && !Stream.AtEnd())
	{
		const std::string A = Stream.ReadString();
		const std::string B = Stream.ReadString();
		// Both names are looked up in this collection alone, so a pair cannot reach a body of
		// another one. A body ignored above is unknown here too, which costs a report line and not
		// the import.
		const SceneBody* BodyA = FindIn(Collection.Bodies, A);
		const SceneBody* BodyB = FindIn(Collection.Bodies, B);
		if (!BodyA) Report.AddLine("Unknown rigidbody: " + A + " in disabled collision pair.");
		else if (!BodyB) Report.AddLine("Unknown rigidbody: " + B + " in disabled collision pair.");
		else
		{
			// Created at the first valid pair and reused by the following ones; without a valid
			// pair no filter is installed here.
			if (!PairwiseFilter)
			{
				PairwiseFilter = new KitPairwiseFilter();
				InstallFilter(PairwiseFilter);
			}
			PairwiseFilter->DisableCollisionsBetween(BodyA->Body, BodyB->Body);
		}
		Word = Stream.ReadToken();
	}
	// Bodies enter the world only after the pairs are read, so the disabled pairs are already in
	// the filter by then. Deactivation comes after the body has been added.
	for (const auto& Body : Collection.Bodies)
	{
		World.AddBody(Body->Body);
		if (Body->bDeactivate) Body->Body->Deactivate();
	}
	if (!Is(Word, "END_COLLECTION")) SceneError("Unexpected token in RIGIDBODY COLLECTION");
	Report.PopContext();
	Collections.push_back(std::move(Collection));
}

std::unique_ptr<SceneBody> SceneImporter::ReadRigidBody(SceneTokenStream& Stream, SceneImportReport& Report)
{
	auto Body = std::make_unique<SceneBody>();
	Body->Name = Stream.ReadName(Report);
	Report.PushContext("RIGIDBODY", Body->Name.c_str());
	const int32_t Version = Stream.GetVersion();

	KitBodyRecord Record;
	// The fields stand in a fixed order. A wrong keyword is reported by Expect but still consumed,
	// and reading goes on with the value after it.
	Stream.Expect(SceneToken::Keyword("ELLASTICITY"));
	const float Restitution = Stream.ReadFloat();
	Stream.Expect(SceneToken::Keyword("STATIC_FRICTION"));
	const float Friction = Stream.ReadFloat();
	Stream.Expect(SceneToken::Keyword("DYNAMIC_FRICTION"));
	// Read past and dropped; the body's single friction value is the static one.
	Stream.ReadFloat();
	Stream.Expect(SceneToken::Keyword("ROTATION"));
	const KitMatrix3 Rotation = KitMatrix3::FromQuaternion(Stream.ReadRotation());
	Stream.Expect(SceneToken::Keyword("TRANSLATION"));
	const KitVector Translation = Stream.ReadVector();
	Stream.Expect(SceneToken::Keyword("LINEAR_VELOCITY"));
	const KitVector LinearVelocity = Stream.ReadVector();
	Stream.Expect(SceneToken::Keyword("ANGULAR_VELOCITY"));
	const KitVector AngularVelocity = Stream.ReadVector();
	Stream.Expect(SceneToken::Keyword("COLLISIONS_DISABLED"));
	const bool bCollisionsDisabled = Stream.ReadBool();
	Stream.Expect(SceneToken::Keyword("ACTIVE"));
	// Kept inverted and only noted here; ReadCollection acts on it once the body is in the world.
	Body->bDeactivate = !Stream.ReadBool();
	Stream.Expect(SceneToken::Keyword("DISPLACEMENT"));
	const KitVector Displacement = Stream.ReadVector();
	// Files below version 2000 carry no filter word. It then stays 0 until the primitives'
	// collision masks are gathered below.
	uint32_t FilterInfo = 0;
	bool bKeyframed = false;
	if (Version >= 2000)
	{
		Stream.Expect(SceneToken::Keyword("COLLISION_FILTER_INFO"));
		FilterInfo = static_cast<uint32_t>(Stream.ReadInt());
		Stream.Expect(SceneToken::Keyword("KEYFRAMED"));
		bKeyframed = Stream.ReadBool();
	}

	SceneToken Word = Stream.ReadToken();
	if (Is(Word, "DISPLAY_BODY"))
	{
		Stream.ReadString();
		if (Version >= 160)
		{
			Stream.Expect(SceneToken::Keyword("CASTS_SHADOWS"));
			Stream.ReadBool();
		}
		Word = Stream.ReadToken();
	}

	// Placements in the file's body frame move by the displacement into the simulated body's frame.
	const KitTransform DisplacementShift(KitMatrix3(), Displacement);
	std::vector<FPrimitive> Primitives;
	while (Is(Word, "BEGIN_PRIMITIVE") && !Stream.AtEnd())
	{
		const SceneToken Type = Stream.ReadToken();
		if (Is(Type, "GeometricPrimitive") || Is(Type, "SphericalPrimitive"))
		{
			FPrimitive Primitive;
			if (ReadPrimitive(Type, Stream, Report, Primitive))
			{
				// With a displacement of (1,0,0), a primitive at (2,0,0) in the file ends up at
				// (3,0,0).
				Primitive.Placement = DisplacementShift * Primitive.Placement;
				Primitives.push_back(std::move(Primitive));
			}
		}
		else
		{
			Report.AddLine("Primitive not imported: " + Type.Text);
			// Skips to the end of the unknown primitive, so that the next word read is again a
			// primitive or the end of the body.
			SceneRecover(Stream, Report, "Unknown primitive type in rigid body", "END_PRIMITIVE", true);
		}
		Word = Stream.ReadToken();
	}

	if (Version < 2000)
	{
		// The body takes the union of its primitives' masks: 0x1 and 0x4 give 0x5.
		for (const FPrimitive& P : Primitives) FilterInfo |= P.CollisionMask;
		// Tested before the bit is set for COLLISIONS_DISABLED below, so the warning speaks only
		// of masks that came with the bit from the file.
		if (FilterInfo & DisableAllBit)
		{
			Report.AddLine("You are using collision group 32 for one or more of your rigid bodies. This has been reserved for physkit 2 "
						   "import of disable all collisions.");
			Report.AddLine("This could cause some unexpected behavior.");
		}
		if (bCollisionsDisabled)
		{
			Report.AddLine("In hkexport2, the disable all collions option is handled using bit 32 of the group collision filter.");
			FilterInfo |= DisableAllBit;
		}
	}

	// The common way out for a body that is not kept. If its end has already been read, only the
	// reason is reported; otherwise the stream is moved past it. It also pops the context pushed
	// at the start, so callers must return its result at once. It does not release Shape.
	auto Ignore = [&](const std::string& Why) -> std::unique_ptr<SceneBody> {
		if (Is(Word, "END_RIGID_BODY")) Report.AddLine(Why);
		else SceneRecover(Stream, Report, Why, "END_RIGID_BODY", true);
		Report.PopContext();
		return nullptr;
	};
	if (Primitives.empty()) return Ignore("No primitives found, this body will be ignored.");
	// A place that is not a number would reach every body the world compares it with.
	if (!Finite(Translation) || !Finite(Displacement))
		return Ignore("The rigid body's place is not a number, this body will be ignored.");

	// Undoes the shift given to the primitives, so nothing moves in the world. With no rotation, a
	// translation of 5 and a displacement of 1 along X, the body sits at 4; a primitive at 2 in
	// the file is now at 3, and 4 + 3 equals the file's 5 + 2.
	KitTransform Simulated(Rotation, Translation - Rotation * Displacement);
	KitShape* Shape = nullptr;
	if (Primitives.size() == 1)
	{
		FPrimitive& Only = Primitives[0];
		if (IsIdentity(Only.Placement) || bFold)
		{
			// Folding moves the primitive's placement into the body's pose, which avoids a
			// transform shape. The placement must then become the identity, because the mass
			// properties below are computed from it.
			if (!IsIdentity(Only.Placement)) Simulated = Simulated * Only.Placement;
			Only.Placement = KitTransform();
			Shape = Only.Shape;
			// Whichever branch made it, Shape holds a reference of its own, apart from the one the
			// primitive releases when the vector goes. It is given back after the body is created.
			Shape->AddReference();
		}
		else Shape = KitShape::CreateTransform(Only.Shape, Only.Placement);
	}
	else
	{
		std::vector<KitShape*> Children;
		// Both branches leave one reference per child with this function, so the loop after
		// CreateList can release them all alike.
		for (const FPrimitive& P : Primitives)
			Children.push_back(IsIdentity(P.Placement) ? (P.Shape->AddReference(), P.Shape) : KitShape::CreateTransform(P.Shape, P.Placement));
		Shape = KitShape::CreateList(Children);
		for (KitShape* Child : Children) Child->RemoveReference();
	}

	float TotalMass = 0.f;
	std::vector<KitMassElement> Elements;
	for (const FPrimitive& P : Primitives)
	{
		// A primitive without mass still collides as part of the shape but adds nothing to the
		// mass or inertia.
		if (!(P.Mass > 0.f)) continue;
		// Counted even if ShapeMass fails below; the inertia is scaled up for the difference
		// later.
		TotalMass += P.Mass;
		KitMassElement Element;
		Element.Transform = P.Placement;
		if (ShapeMass(P.Shape, P.Mass, Element.Properties)) Elements.push_back(Element);
	}
	// KEYFRAMED outranks mass. Otherwise any positive mass makes the body movable, and a total of
	// zero fixes it in place.
	Record.Motion = bKeyframed ? EKitMotion::Keyframed : TotalMass > 0.f ? EKitMotion::BoxInertia : EKitMotion::Fixed;
	if (TotalMass > 0.f)
	{
		const KitMassProperties Combined = KitMass::Combine(Elements.data(), int(Elements.size()));
		// The kit needs a tensor for a moving body; a keyframed one of no mass has none to check.
		if (!(Combined.Inertia(0, 0) > 0.f) || !std::isfinite(Combined.Mass))
		{
			// Ignore knows nothing of the shape, so its reference is given back first.
			Shape->RemoveReference();
			return Ignore("Invalid inertial tensor for rigid body, this body will be ignored.");
		}
		Record.Mass = TotalMass;
		Record.CenterOfMass = Combined.CenterOfMass;
		// Primitives whose shape gave no mass properties are missing from Combined. With masses 3
		// and 1 where the second has none, the inertia is multiplied by 4/3 to match the total of
		// 4.
		Record.Inertia = Combined.Inertia * (TotalMass / Combined.Mass);
	}
	else Record.Mass = 0.f;

	Record.Shape = Shape;
	Record.FilterWord = FilterInfo;
	Record.Position = Simulated.Translation;
	Record.Rotation = Simulated.Rotation.ToQuaternion();
	// A value that is not finite is passed over, and the record keeps its default.
	if (std::isfinite(Restitution)) Record.Restitution = Restitution;
	if (std::isfinite(Friction)) Record.Friction = Friction;
	// Velocities from the file reach only bodies moved by the simulation; fixed and keyframed ones
	// keep the record's defaults.
	if (Record.Motion == EKitMotion::BoxInertia)
	{
		if (Finite(LinearVelocity)) Record.LinearVelocity = LinearVelocity;
		if (Finite(AngularVelocity)) Record.AngularVelocity = AngularVelocity;
	}
	Body->Body = KitRigidBody::Create(Record);
	// Released before the result is tested, so a refused body does not leak its shape.
	Shape->RemoveReference();
	if (!Body->Body) return Ignore("The kit refused the rigid body, this body will be ignored.");
	Body->Body->SetName(KitName(Body->Name));
	// The file's pose as seen from the simulated body, which GetFileTransform multiplies back on.
	// In the example of 5 and 1 above the offset is 1, and 4 + 1 gives the file's 5. Folding adds
	// the inverse of the primitive's placement to it.
	const KitTransform Offset = Inverse(Simulated) * KitTransform(Rotation, Translation);
	if (!IsIdentity(Offset))
	{
		Body->bHasFrameOffset = true;
		Body->FrameOffset = Offset;
	}
	// Only reported: the body is complete by now and is kept.
	if (!Is(Word, "END_RIGID_BODY")) SceneError("Unexpected token importing rigidbody");
	Report.PopContext();
	return Body;
}

bool SceneImporter::ReadPrimitive(const SceneToken& Type, SceneTokenStream& Stream, SceneImportReport& Report, FPrimitive& Out)
{
	const bool bSphere = Is(Type, "SphericalPrimitive");
	Out.Name = Stream.ReadName(Report);
	Report.PushContext(bSphere ? "SPHERE PRIMITIVE" : "GEOMETRIC PRIMITIVE", Out.Name.c_str());
	Stream.Expect(SceneToken::Keyword("MASS"));
	Out.Mass = Stream.ReadFloat();
	Stream.Expect(SceneToken::Keyword("ROTATION"));
	const KitMatrix3 Rotation = KitMatrix3::FromQuaternion(Stream.ReadRotation());
	Stream.Expect(SceneToken::Keyword("TRANSLATION"));
	const KitVector Translation = Stream.ReadVector();
	Out.Placement = KitTransform(Rotation, Translation);
	if (Stream.GetVersion() >= 1350)
	{
		Stream.Expect(SceneToken::Keyword("COLLISION_MASK"));
		Out.CollisionMask = static_cast<uint32_t>(Stream.ReadInt());
	}

	// Each use comes after END_PRIMITIVE has been read, so a dropped primitive leaves the stream
	// at the next word of the body. A shape already stored in Out is released by the caller's
	// FPrimitive.
	auto Drop = [&](const std::string& Why) {
		if (!Why.empty()) Report.AddLine(Why);
		Report.PopContext();
		return false;
	};
	if (bSphere)
	{
		Stream.Expect(SceneToken::Keyword("RADIUS"));
		const float Radius = Stream.ReadFloat();
		Stream.Expect(SceneToken::Keyword("COLLISIONS_DISABLED"));
		Stream.ReadBool();
		Stream.Expect(SceneToken::Keyword("END_PRIMITIVE"));
		if (!(Radius > 0.f) || !std::isfinite(Radius)) return Drop("Sphere radius is not a positive number; this primitive is dropped.");
		Out.Shape = KitShape::CreateSphere(Radius);
	}
	else
	{
		Stream.Expect(SceneToken::Keyword("GEOMETRY"));
		const std::string GeometryName = Stream.ReadString();
		bool bConvex = false;
		if (Stream.GetVersion() >= 140)
		{
			Stream.Expect(SceneToken::Keyword("CONVEX"));
			bConvex = Stream.ReadBool();
		}
		Stream.Expect(SceneToken::Keyword("COLLISIONS_DISABLED"));
		Stream.ReadBool();
		Stream.Expect(SceneToken::Keyword("END_PRIMITIVE"));

		const SceneGeometry* Geometry = nullptr;
		// The loop does not stop at a match, so the last geometry of that name is used.
		for (const auto& G : Geometries)
			if (G->GetName() == GeometryName) Geometry = G.get();
		if (!Geometry)
		{
			SceneError("Unknown geometry used in Geometric Primitive");
			// The error is already reported, so the empty text adds no line and only the context
			// is popped.
			return Drop("");
		}
		if (!bConvex && Out.Mass > 0.f)
		{
			Report.AddLine("Concave objects with mass are unsupported; this primitive will be simulated as a convex mesh.");
			// Steers the choice for files below version 2000 to a box or hull instead of the mesh.
			bConvex = true;
		}
		KitShape* Chosen = nullptr;
		bool bBoxFrame = false;
		// From version 2000 the geometry's own kind picks the shape. Before that the CONVEX flag
		// does: the mesh if it is false, else the box if the geometry has one, else the hull.
		if (Stream.GetVersion() >= 2000)
		{
			switch (Geometry->GetKind())
			{
			// A mesh that must move is simulated by its hull, as the line above says.
			case ESceneShapeKind::Mesh: Chosen = bConvex && Out.Mass > 0.f ? Geometry->GetHullShape() : Geometry->GetMeshShape(); break;
			case ESceneShapeKind::Hull: Chosen = Geometry->GetHullShape(); break;
			case ESceneShapeKind::Box: Chosen = Geometry->GetBoxShape(); bBoxFrame = true; break;
			case ESceneShapeKind::Capsule: Chosen = Geometry->GetCapsuleShape(); bBoxFrame = true; break;
			}
		}
		else if (!bConvex) Chosen = Geometry->GetMeshShape();
		else if (Geometry->GetBoxShape())
		{
			Chosen = Geometry->GetBoxShape();
			bBoxFrame = true;
		}
		else Chosen = Geometry->GetHullShape();
		// The vertices do not form the box or capsule the geometry asks for: the primitive has no shape.
		if (!Chosen) return Drop("Geometry " + GeometryName + " does not form its shape; this primitive is dropped.");
		// Box and capsule shapes lie in a frame of their own within the geometry, so that frame is
		// applied before the primitive's placement.
		if (bBoxFrame) Out.Placement = Out.Placement * Geometry->GetBoxFrame();
		// The geometry keeps its reference for other primitives; this one belongs to the
		// FPrimitive.
		Chosen->AddReference();
		Out.Shape = Chosen;
	}
	// Tested after the box frame is multiplied in, so a bad frame is caught as well.
	if (!Finite(Out.Placement.Translation)) return Drop("Primitive placement is not a number; this primitive is dropped.");
	if (!std::isfinite(Out.Mass) || Out.Mass < 0.f)
	{
		Report.AddLine("Primitive mass is not a mass; the primitive weighs nothing.");
		// The shape is kept for collision. If no other primitive has mass, the body becomes fixed
		// unless it is keyframed.
		Out.Mass = 0.f;
	}
	Report.PopContext();
	return true;
}
