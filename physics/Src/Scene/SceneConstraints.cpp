// The actions of a scene file's subspace (springs, dashpots, motors) and the
// constraint solvers with their constraints, each kind read by its own
// grammar and built into the kit's joint that does what it asks.
#include "physics/Scene/SceneImporter.h"

#include "SceneReading.h"

#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneTokenStream.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace
{
	using namespace SceneReading;

	// Each value of the grammars comes after its keyword.
	float F(SceneTokenStream& S, const char* Keyword)
	{
		// Callers that drop the result still need the call: it carries the stream past the keyword
		// and its value, and the next read would meet them otherwise.
		S.Expect(SceneToken::Keyword(Keyword));
		return S.ReadFloat();
	}
	KitVector V(SceneTokenStream& S, const char* Keyword)
	{
		S.Expect(SceneToken::Keyword(Keyword));
		return S.ReadVector();
	}
	KitMatrix3 R(SceneTokenStream& S, const char* Keyword)
	{
		// The file stores the rotation as a quaternion; the joints are set up from matrix columns,
		// so it is turned into a matrix here.
		S.Expect(SceneToken::Keyword(Keyword));
		return KitMatrix3::FromQuaternion(S.ReadRotation());
	}
	bool B(SceneTokenStream& S, const char* Keyword)
	{
		S.Expect(SceneToken::Keyword(Keyword));
		return S.ReadBool();
	}
	std::string Str(SceneTokenStream& S, const char* Keyword)
	{
		S.Expect(SceneToken::Keyword(Keyword));
		return S.ReadString();
	}
	// The two-body flag of the versions that have it; true when absent.
	bool TwoBodied(SceneTokenStream& S, const char* Keyword = "TWO_BODIED")
	{
		// A version 1320 file has no such flag, so nothing is read and the second body is expected
		// to follow; from 1330 on the flag decides.
		return S.GetVersion() >= 1330 ? B(S, Keyword) : true;
	}

	KitVector Normalised(const KitVector& V)
	{
		// A length of 1e-6 or less, or one that is not a number, fails the test below and gives
		// the zero vector instead of a division by almost nothing. Callers have to expect that
		// zero.
		const float L = std::sqrt(V.Dot(V));
		return L > 1e-6f ? V * (1.f / L) : KitVector();
	}

	// Some axis at right angles to A.
	KitVector AnyPerpendicular(const KitVector& A)
	{
		// For a unit A, crossing with a nearly parallel axis would leave almost no length to
		// normalise, so X is used only while A leans away from it. With A = (1, 0, 0) the Y axis
		// is taken and the result is (0, 0, 1).
		const KitVector Other = std::fabs(A.X) < 0.9f ? KitVector(1.f, 0.f, 0.f) : KitVector(0.f, 1.f, 0.f);
		return Normalised(A.Cross(Other));
	}

	// Rotation about a unit axis by an angle in radians.
	KitMatrix3 AxisAngle(const KitVector& Axis, float Angle)
	{
		// A quaternion holds the half angle: a quarter turn about Z has H = pi/4 and becomes about
		// (0, 0, 0.707, 0.707).
		const float H = 0.5f * Angle, S = std::sin(H);
		const KitVector U = Normalised(Axis);
		return KitMatrix3::FromQuaternion(KitQuaternion{U.X * S, U.Y * S, U.Z * S, std::cos(H)});
	}

	// Puts a pair of bounds in rising order, so 0.5 and -0.5 come out as -0.5 and 0.5. A bound
	// that is not a number compares false and leaves the pair as it was.
	void Order(float& Min, float& Max)
	{
		if (Min > Max) std::swap(Min, Max);
	}

	// What is kept of a constraint's breaking data. The linear strength has a meaning only when
	// the flag is set.
	struct FBreakable
	{
		bool bBreakable = false;
		float Linear = 0.f;
	};

	// Reads the breaking block, which must be consumed whole even for a joint that cannot break:
	// the two strengths are there only when the flag is true, while STRENGTH and TAU follow in
	// both cases.
	FBreakable ReadBreakable(SceneTokenStream& S, SceneImportReport& Report)
	{
		FBreakable Out;
		Out.bBreakable = B(S, "IS_BREAKABLE");
		if (Out.bBreakable)
		{
			Out.Linear = F(S, "LINEAR_STRENGTH");
			F(S, "ANGULAR_STRENGTH");
		}
		F(S, "STRENGTH");
		F(S, "TAU");
		// Of the two strengths only the linear one is kept, and the importer of an older file is
		// told so in the report.
		if (Out.bBreakable && S.GetVersion() < 2000)
		{
			char Line[160];
			std::snprintf(Line, sizeof(Line),
				"Physkit 2 breakable constraint has only one tolerance value, this will be taken from the linear strength parameter: %f.",
				static_cast<double>(Out.Linear));
			Report.AddLine(Line);
		}
		return Out;
	}
}

// A body an action or constraint names: the simulated body, and the file's body frame in it.
struct SceneImporter::FBodyRef
{
	// Borrowed, not owned. Null stands for a side the file gives no body; ReadConstraint puts the
	// world's fixed body there before it creates the joint.
	KitRigidBody* Body = nullptr;
	KitTransform Frame; // identity for the world's fixed body
	// A point or axis of the file's body frame in the simulated body's.
	KitVector Point(const KitVector& P) const { return Frame.Apply(P); }
	// Directions take the rotation but not the offset. With a Frame that only shifts by (1, 0, 0),
	// the point (0, 0, 0) becomes (1, 0, 0) while the axis (0, 1, 0) stays as it is.
	KitVector Axis(const KitVector& A) const { return Frame.Rotation * A; }
	// A world point or axis in the simulated body's frame.
	KitVector WorldPoint(const KitVector& P) const { return Body ? SceneReading::Inverse(Body->GetTransform()).Apply(P) : P; }
	// The transpose of a rotation is its inverse. Without a body the world value is returned
	// unchanged, which is right for the fixed body that takes that side.
	KitVector WorldAxis(const KitVector& A) const { return Body ? Body->GetTransform().Rotation.Transposed() * A : A; }
	// Takes a point that has already gone through Point(), not one straight from the file's body
	// frame.
	KitVector ToWorld(const KitVector& LocalSimulated) const { return Body ? Body->GetTransform().Apply(LocalSimulated) : LocalSimulated; }
};

// Fails both for a name that is not known and for a listed body that has no simulated one. Out is
// written only on success, so a failed lookup leaves it with its null body.
bool SceneImporter::FindActionBody(const std::string& Name, FBodyRef& Out) const
{
	const SceneBody* Found = FindBody(Name);
	if (!Found || !Found->Body) return false;
	Out.Body = Found->Body;
	Out.Frame = Found->FrameOffset;
	return true;
}

// Adds up the constraints of the listed actions; actions that are not solvers contribute none.
int SceneImporter::GetConstraintCount() const
{
	int Count = 0;
	for (const auto& A : Actions) Count += int(A->Constraints.size());
	return Count;
}

// Numbers the constraints straight through the actions in file order. With actions holding 2 and 3
// constraints, index 3 becomes 1 in the second action, and index 5 runs off the end and gives
// null. The importer keeps ownership of the result.
const SceneConstraint* SceneImporter::GetConstraint(int Index) const
{
	if (Index < 0) return nullptr;
	for (const auto& A : Actions)
	{
		if (size_t(Index) < A->Constraints.size()) return A->Constraints[size_t(Index)].get();
		Index -= int(A->Constraints.size());
	}
	return nullptr;
}

// Picks the reader by the type word. Each reader consumes its action up to END_ACTION, so the
// subspace loop can go on with the next word.
void SceneImporter::ReadAction(SceneTokenStream& Stream, SceneImportReport& Report)
{
	// Kinds that get an explanation of their own in the report, ahead of the general line that the
	// recovery adds for every action not imported.
	static const std::pair<const char*, const char*> Declined[] = {
		{"SuspensionDashpot", "ACTION: Suspension Dashpot not supported in Physkit 2 and ignored on import."},
		{"SpinDashpot", "ACTION: Spin Dashpot not supported in Physkit 2 and ignored on import."},
		{"Drag", "ACTION: Drag action not supported in Physkit 2 and ignored on import."},
		{"Deactivator", "ACTION: Old deactivator not supported in Physkit 2 and ignored on import."},
		{"KeyFrame", "ACTION: Keyframes for unyielding bodies not imported."},
	};
	const SceneToken Type = Stream.ReadToken();
	std::unique_ptr<SceneAction> Action;
	if (Is(Type, "Spring") || Is(Type, "Dashpot") || Is(Type, "AngularDashpot")) Action = ReadSpringOrDashpot(Type.Text, Stream, Report);
	else if (Is(Type, "Motor")) Action = ReadMotor(Stream, Report);
	else if (Is(Type, "FastConstraintSolver")) Action = ReadSolver(Stream, Report);
	else
	{
		for (const auto& D : Declined)
			if (Is(Type, D.first)) Report.AddLine(D.second);
		SceneRecover(Stream, Report, "ACTION not imported: " + Type.Text, "END_ACTION", true);
		return;
	}
	// An action may come back without a kit action, for a dashpot or an unknown body for example.
	// It is still listed, so the list shows what the file held.
	if (Action->KitAction) World.AddAction(Action->KitAction);
	Actions.push_back(std::move(Action));
}

// Reads three grammars that share their head and their end. The values have to be read in file
// order even where they are not used. Only a spring can get a kit action, and every way out goes
// through Done.
std::unique_ptr<SceneAction> SceneImporter::ReadSpringOrDashpot(const std::string& Type, SceneTokenStream& Stream, SceneImportReport& Report)
{
	auto Action = std::make_unique<SceneAction>();
	const bool bSpring = Type == "Spring", bLinear = Type == "Dashpot";
	Action->TypeName = bSpring ? "Spring" : bLinear ? "Dashpot" : "AngularDashpot";
	Action->Name = Stream.ReadName(Report);
	Report.PushContext(bSpring ? "SPRING" : bLinear ? "LINEAR DASHPOT" : "ANGULAR DASHPOT", Action->Name.c_str());
	const std::string Unknown = (bSpring ? "Unknown Rigidbody in Spring: " : bLinear ? "Unknown Rigidbody in Dashpot: " : "Unknown Rigidbody in AngularDashpot: ") + Action->Name;
	FBodyRef RefA, RefB;
	// The name is listed before the lookup, so an unknown body still shows in BodyNames. On
	// failure the recovery has already dealt with the rest of the action, so the caller must
	// return at once and not expect END_ACTION itself.
	auto Body = [&](const char* Keyword, FBodyRef& Ref) {
		Action->BodyNames.push_back(Str(Stream, Keyword));
		if (FindActionBody(Action->BodyNames.back(), Ref)) return true;
		// The dashpot's line goes to the report before the recovery adds it again.
		if (bLinear) Report.AddLine(Unknown);
		SceneRecover(Stream, Report, Unknown, "END_ACTION", true);
		return false;
	};
	// Closes the report context and hands the action over. It leaves Action empty, so it can only
	// be used as the final return.
	auto Done = [&]() {
		Report.PopContext();
		return std::move(Action);
	};
	Str(Stream, "COLLECTION");
	if (bSpring)
	{
		if (!Body("BODY_A", RefA)) return Done();
		const KitVector PointA = RefA.Point(V(Stream, "POINT_A"));
		// Before version 1350 a spring has no flag and names two bodies.
		const bool bTwo = Stream.GetVersion() >= 1350 ? B(Stream, "HAS_TWO_BODIES") : true;
		if (bTwo && !Body("BODY_B", RefB)) return Done();
		// Without a second body the spring holds to the world's fixed body, at a world point.
		const KitVector PointB = bTwo ? RefB.Point(V(Stream, "POINT_B")) : V(Stream, "POINT_B");
		const float Strength = F(Stream, "RESTITUTION");
		const float RestLength = F(Stream, "REST_LENGTH");
		const float Damping = F(Stream, "DAMPING");
		// Files below version 140 carry no direction flags, and their springs act both when
		// squeezed and when stretched.
		bool bOnCompression = true, bOnExtension = true;
		if (Stream.GetVersion() >= 140)
		{
			bOnCompression = B(Stream, "ON_COMPRESSION");
			bOnExtension = B(Stream, "ON_EXTENSION");
		}
		Stream.Expect(SceneToken::Keyword("END_ACTION"));
		// Values the kit cannot hold (not finite, a negative rest length, one body twice) leave the spring listed without an action.
		Action->KitAction = KitSpringAction::Create(RefA.Body, PointA, bTwo ? RefB.Body : World.GetFixedBody(), PointB, Strength, RestLength,
			Damping, bOnCompression, bOnExtension);
		return Done();
	}
	else
	{
		// Dashpots give their values before their bodies, the reverse of a spring, which is why
		// the two branches cannot share the body lookup.
		F(Stream, "STRENGTH");
		F(Stream, "DAMPING");
		const bool bTwo = B(Stream, "TWO_BODIES");
		if (!Body("BODY_A", RefA)) return Done();
		if (bLinear)
		{
			// A linear dashpot is followed by points and an angular one by a rotation. They are
			// read only to bring the stream to END_ACTION.
			V(Stream, "LOCAL_POINT_A");
			if (bTwo)
			{
				if (!Body("BODY_B", RefB)) return Done();
				V(Stream, "LOCAL_POINT_B");
			}
			else V(Stream, "WORLD_POINT_A");
		}
		else
		{
			if (bTwo && !Body("BODY_B", RefB)) return Done();
			R(Stream, "ROTATION");
		}
	}
	// The kit simulates no dashpots: the action is listed without a kit action.
	Stream.Expect(SceneToken::Keyword("END_ACTION"));
	return Done();
}

// Reads a motor on a single body. An unknown body or a value that is not finite still yields a
// listed action, only without a kit action.
std::unique_ptr<SceneAction> SceneImporter::ReadMotor(SceneTokenStream& Stream, SceneImportReport& Report)
{
	auto Action = std::make_unique<SceneAction>();
	Action->TypeName = "Motor";
	Action->Name = Stream.ReadName(Report);
	Report.PushContext("MOTOR ACTION", Action->Name.c_str());
	Action->BodyNames.push_back(Str(Stream, "RIGID_BODY"));
	FBodyRef Ref;
	// The context is popped by hand on this path as well, so that later report lines are not filed
	// under this motor.
	if (!FindActionBody(Action->BodyNames.back(), Ref))
	{
		const std::string Unknown = "Unknown rigid body in motor: " + Action->Name;
		Report.AddLine(Unknown);
		SceneRecover(Stream, Report, Unknown, "END_ACTION", true);
		Report.PopContext();
		return Action;
	}
	const KitVector Axis = V(Stream, "AXIS");
	const float Speed = F(Stream, "ANGULAR_SPEED");
	const float Gain = F(Stream, "GAIN");
	Stream.Expect(SceneToken::Keyword("END_ACTION"));
	// The file's axis is in the body; the kit's motor spins about a world axis.
	const KitVector WorldAxis = Ref.Body->GetTransform().Rotation * Ref.Axis(Axis);
	if (Finite(WorldAxis) && std::isfinite(Speed) && std::isfinite(Gain))
		Action->KitAction = KitMotorAction::Create(Ref.Body, WorldAxis, Speed, Gain, true);
	Report.PopContext();
	return Action;
}

// Reads the constraints one after another and keeps those the world accepts, then the solver's own
// trailing values.
std::unique_ptr<SceneAction> SceneImporter::ReadSolver(SceneTokenStream& Stream, SceneImportReport& Report)
{
	auto Action = std::make_unique<SceneAction>();
	Action->TypeName = "FastConstraintSolver";
	Action->Name = Stream.ReadName(Report);
	Report.PushContext("FAST CONSTRAINT SOLVER", Action->Name.c_str());
	SceneToken Word = Stream.ReadToken();
	while (Is(Word, "BEGIN_CONSTRAINT") && !Stream.AtEnd())
	{
		const SceneToken Type = Stream.ReadToken();
		// A null result is not the end of the solver: ReadConstraint has dealt with the rest of
		// that constraint, so the loop carries on with the next word.
		if (std::unique_ptr<SceneConstraint> C = ReadConstraint(Type, Stream, Report))
		{
			const KitRigidBody* A = C->Joint->GetBodyA();
			const KitRigidBody* Bd = C->Joint->GetBodyB();
			// A joint between two fixed bodies has nothing to move. It is reported and then freed
			// with C, as is one that the world turns down.
			if (A->IsFixed() && Bd->IsFixed())
				Report.AddLine("Constraint " + C->Name + " will be ignored since it constrains two fixed objects");
			else if (World.AddConstraint(C->GetOutermost()))
				Action->Constraints.push_back(std::move(C));
		}
		Word = Stream.ReadToken();
	}
	// The loop also stops at the end of the file or at a stray word, and this check tells those
	// from a proper end of the list.
	if (!Is(Word, "RB_COLLECTION")) SceneError("Unexpected token. RB_COLLECTION was expected");
	Stream.ReadString();
	// The collection name and the threshold, which exists from version 1340, are read past and not
	// used.
	if (Stream.GetVersion() >= 1340) F(Stream, "DEACTIVATION_THRESHOLD");
	Stream.Expect(SceneToken::Keyword("END_ACTION"));
	Report.PopContext();
	return Action;
}

// Turns one constraint of the file into a kit joint: the case for its kind fills Info with pivots
// and axes in the simulated bodies' frames, and the shared tail sets the bodies and creates the
// joint. It returns null for an unsupported kind, an unknown body, a slide without direction or a
// joint the kit refuses.
std::unique_ptr<SceneConstraint> SceneImporter::ReadConstraint(const SceneToken& Type, SceneTokenStream& Stream, SceneImportReport& Report)
{
	enum EKind { PointToPoint, Ragdoll, Hinge, Wheel, LimitedPointToPoint, StiffSpring, Prismatic, Unknown };
	EKind Kind = Unknown;
	if (Is(Type, "PointToPoint") || Is(Type, "FatPointToPoint")) Kind = PointToPoint;
	else if (Is(Type, "Ragdoll")) Kind = Ragdoll;
	else if (Is(Type, "Hinge")) Kind = Hinge;
	else if (Is(Type, "Carwheel")) Kind = Wheel;
	else if (Is(Type, "LimitedPointToPoint")) Kind = LimitedPointToPoint;
	else if (Is(Type, "StiffSpring")) Kind = StiffSpring;
	else if (Is(Type, "Prismatic")) Kind = Prismatic;
	// Tested before the tables below are indexed, since Unknown has no entry in them.
	if (Kind == Unknown)
	{
		SceneRecover(Stream, Report, "Import of constraint type: " + Type.Text + " unsupported in Physkit 2.", "END_CONSTRAINT", false);
		return nullptr;
	}
	// Both tables are indexed by Kind, so a new kind has to be added to the enum and to each table
	// at the same position, ahead of Unknown.
	static const char* const TypeNames[] = {"PointToPoint", "Ragdoll", "Hinge", "Wheel", "LimitedPointToPoint", "StiffSpring", "Prismatic"};
	static const char* const Contexts[] = {"POINT TO POINT CONSTRAINT", "RAGDOLL CONSTRAINT", "HINGE CONSTRAINT", "Wheel CONSTRAINT",
		"POINT TO POINT CONSTRAINT", "STIFF SPRING CONSTRAINT", "PRISMATIC CONSTRAINT"};

	auto C = std::make_unique<SceneConstraint>();
	C->TypeName = TypeNames[Kind];
	C->Name = Stream.ReadName(Report);
	Report.PushContext(Contexts[Kind], C->Name.c_str());
	const int32_t Version = Stream.GetVersion();
	FBodyRef A, Bd; // A: the first or reference body; Bd: the second or attached one
	// As with the actions, a failed lookup has already recovered the stream, so the caller only
	// has to return GiveUp().
	auto Body = [&](const char* Keyword, FBodyRef& Out, const char* UnknownText) {
		if (FindActionBody(Str(Stream, Keyword), Out)) return true;
		SceneRecover(Stream, Report, UnknownText + C->Name, "END_CONSTRAINT", false);
		return false;
	};
	// Balances the context pushed above; every early return after that push has to come through
	// here.
	auto GiveUp = [&]() -> std::unique_ptr<SceneConstraint> {
		Report.PopContext();
		return nullptr;
	};
	KitConstraintInfo Info;
	FBreakable Breakable;
	switch (Kind)
	{
	case PointToPoint:
	case StiffSpring:
	{
		const char* UnknownText = Kind == StiffSpring ? "Unknown Rigidbody in Stiff Spring: " : "Unknown Rigidbody in Point to Point: ";
		// Only the point to point grammars have this leading value, and only before version 1320.
		if (Kind == PointToPoint && Version < 1320) F(Stream, "TAU");
		const bool bTwo = TwoBodied(Stream);
		if (!Body("RIGID_BODY_A", A, UnknownText)) return GiveUp();
		Info.PivotA = A.Point(V(Stream, "LOCAL_POINT_A"));
		// With one body the other side is held at the place in the world where A's pivot is now.
		// For an unrotated body at (0, 5, 0) and a pivot of (0, 1, 0), PivotB is (0, 6, 0).
		if (bTwo)
		{
			if (!Body("RIGID_BODY_B", Bd, UnknownText)) return GiveUp();
			Info.PivotB = Bd.Point(V(Stream, "LOCAL_POINT_B"));
		}
		else Info.PivotB = A.ToWorld(Info.PivotA);
		// A point to point joint leaves Info.Kind at its default; only the spring has to change
		// it.
		if (Kind == StiffSpring)
		{
			Info.Kind = EKitConstraintKind::StiffSpring;
			Info.SpringLength = F(Stream, "SPRING_LENGTH");
		}
		if (Version >= 1370) Breakable = ReadBreakable(Stream, Report);
		break;
	}
	case Ragdoll:
	{
		const bool bTwo = TwoBodied(Stream);
		// In a one-body ragdoll it is the reference that is left out. A then keeps its null body
		// and identity frame, so its values are taken as world values.
		if (bTwo && !Body("RIGID_BODY_REFERENCE", A, "Unknown Reference Rigidbody in Ragdoll: ")) return GiveUp();
		if (!Body("RIGID_BODY_ATTACHED", Bd, "Unknown Attached Rigidbody in Ragdoll: ")) return GiveUp();
		KitVector TwistA, PlaneA, TwistB, PlaneB;
		// Older files give one pivot and one pair of axes in world space. Taking the same values
		// into each body's frame makes the two sides coincide in the bodies' current pose.
		if (Version < 1370)
		{
			const KitVector Pivot = V(Stream, "WORLD_PIVOT_POINT"), Twist = V(Stream, "TWIST_AXIS"), Plane = V(Stream, "PLANE_AXIS");
			Info.PivotA = A.WorldPoint(Pivot);
			Info.PivotB = Bd.WorldPoint(Pivot);
			TwistA = A.WorldAxis(Twist);
			PlaneA = A.WorldAxis(Plane);
			TwistB = Bd.WorldAxis(Twist);
			PlaneB = Bd.WorldAxis(Plane);
		}
		else
		{
			static const char* const Ref[] = {"CS_TO_REF_TM_COL0", "CS_TO_REF_TM_COL1", "CS_TO_REF_TM_COL2", "CS_TO_REF_TM_COL3"};
			static const char* const Att[] = {"CS_TO_ATT_TM_COL0", "CS_TO_ATT_TM_COL1", "CS_TO_ATT_TM_COL2", "CS_TO_ATT_TM_COL3"};
			KitVector RefCols[4], AttCols[4];
			// The columns describe the joint's frame in each body: 0 is the twist axis, 2 the
			// plane axis and 3 the pivot. Column 1 is read only to keep the stream in step.
			for (int i = 0; i < 4; ++i) RefCols[i] = V(Stream, Ref[i]);
			for (int i = 0; i < 4; ++i) AttCols[i] = V(Stream, Att[i]);
			TwistA = A.Axis(RefCols[0]);
			PlaneA = A.Axis(RefCols[2]);
			Info.PivotA = A.Point(RefCols[3]);
			TwistB = Bd.Axis(AttCols[0]);
			PlaneB = Bd.Axis(AttCols[2]);
			Info.PivotB = Bd.Point(AttCols[3]);
			// In these versions the breaking block sits between the frames and the limits, so it
			// cannot be moved to the shared tail.
			Breakable = ReadBreakable(Stream, Report);
		}
		Info.TwistMin = F(Stream, "TWIST_MIN");
		Info.TwistMax = F(Stream, "TWIST_MAX");
		const float ConeMin = F(Stream, "CONE_MIN"), ConeMax = F(Stream, "CONE_MAX");
		Info.PlaneMin = F(Stream, "PLANE_MIN");
		Info.PlaneMax = F(Stream, "PLANE_MAX");
		if (Version >= 2000) F(Stream, "FRICTION");
		Info.Kind = EKitConstraintKind::Ragdoll;
		// The kit gets a single half angle. Bounds of -0.2 and 0.6 give an angle of 0.4 and a
		// centre of 0.2, and A's twist axis is then turned by -0.2 about its plane axis. Bounds of
		// -0.5 and 0.5 give 0.5 and no turn.
		Info.ConeAngle = 0.5f * (ConeMax - ConeMin);
		const float Centre = 0.5f * (ConeMax + ConeMin);
		// A cone that is not centred on the twist axis is a centred cone about a turned axis.
		if (std::fabs(Centre) > 0.001f) TwistA = AxisAngle(PlaneA, -Centre) * TwistA;
		Info.AxisA = TwistA;
		Info.PerpAxisA = PlaneA;
		Info.AxisB = TwistB;
		Info.PerpAxisB = PlaneB;
		break;
	}
	case Hinge:
	case Wheel:
	{
		// Both kinds end up as the kit's limited hinge and differ in their keywords, in which body
		// may be missing and in what follows the breaking block.
		const bool bHinge = Kind == Hinge;
		const bool bTwo = TwoBodied(Stream);
		// A one-body hinge keeps A and lets the world take B's side. A one-body wheel is the other
		// way round: the wheel is Bd and the world stands in for the chassis.
		if (bHinge)
		{
			if (!Body("RIGID_BODY_A", A, "Unknown Rigidbody in Hinge: ")) return GiveUp();
			if (bTwo && !Body("RIGID_BODY_B", Bd, "Unknown Rigidbody in Hinge: ")) return GiveUp();
		}
		else
		{
			if (bTwo && !Body("RIGID_BODY_CHASSIS", A, "Unknown Chassis Rigidbody in Wheel Constraint: ")) return GiveUp();
			if (!Body("RIGID_BODY_WHEEL", Bd, "Unknown Wheel Rigidbody in Wheel Constraint: ")) return GiveUp();
		}
		if (Version < 1370)
		{
			const KitVector Pos = V(Stream, bHinge ? "WORLD_HINGE_POS" : "WORLD_CONSTRAINT_POS");
			const KitVector Dir = V(Stream, bHinge ? "WORLD_HINGE_DIR" : "WORLD_SPIN_AXIS");
			// An old hinge gives only its direction, so a perpendicular is made up. Which one does
			// not matter as long as both bodies are given the same world vector.
			const KitVector Perp = bHinge ? AnyPerpendicular(Dir) : V(Stream, "WORLD_SUSPENSION_AXIS");
			Info.PivotA = A.WorldPoint(Pos);
			Info.PivotB = Bd.WorldPoint(Pos);
			Info.AxisA = A.WorldAxis(Dir);
			Info.AxisB = Bd.WorldAxis(Dir);
			Info.PerpAxisA = A.WorldAxis(Perp);
			Info.PerpAxisB = Bd.WorldAxis(Perp);
		}
		else if (bHinge)
		{
			// Each value is read in a statement of its own because the file's order must hold.
			// Without a second body Bd's frame is the identity, and the B values pass through as
			// world values.
			Info.PivotA = A.Point(V(Stream, "HINGE_POS_IN_A"));
			Info.PivotB = Bd.Point(V(Stream, "HINGE_POS_IN_B"));
			Info.AxisA = A.Axis(V(Stream, "HINGE_DIR_IN_A"));
			Info.AxisB = Bd.Axis(V(Stream, "HINGE_DIR_IN_B"));
			Info.PerpAxisA = A.Axis(V(Stream, "HINGE_DIR_PERP_IN_A"));
			Info.PerpAxisB = Bd.Axis(V(Stream, "HINGE_DIR_PERP_IN_B"));
		}
		else
		{
			Info.PivotA = A.Point(V(Stream, "POINT_IN_CHASSIS"));
			Info.PivotB = Bd.Point(V(Stream, "POINT_IN_WHEEL"));
			Info.AxisA = A.Axis(V(Stream, "HINGE_IN_CHASSIS"));
			Info.AxisB = Bd.Axis(V(Stream, "HINGE_IN_WHEEL"));
			// There is no place for the steering axis in Info; it is read to reach the suspension
			// axis.
			V(Stream, "STEERING_IN_CHASSIS");
			Info.PerpAxisA = A.Axis(V(Stream, "SUSPENSION_IN_CHASSIS"));
			// The wheel's own perpendicular: the chassis one carried through the two bodies' frames.
			Info.PerpAxisB = Bd.WorldAxis(A.Body ? A.Body->GetTransform().Rotation * Info.PerpAxisA : Info.PerpAxisA);
		}
		if (Version >= 1370) Breakable = ReadBreakable(Stream, Report);
		Info.Kind = EKitConstraintKind::LimitedHinge;
		// Free is the starting point, and only a hinge that says it is limited changes it. A wheel
		// stays free.
		Info.bLimitsFree = true;
		if (bHinge)
		{
			if (B(Stream, "IS_LIMITED"))
			{
				Info.bLimitsFree = false;
				Info.MinAngle = F(Stream, "LIMIT_MIN_ANGLE");
				Info.MaxAngle = F(Stream, "LIMIT_MAX_ANGLE");
				Info.LimitFriction = F(Stream, "LIMIT_FRICTION");
			}
		}
		else
		{
			// The kit has no suspension: a wheel turns freely on its axle and its spring values are read past.
			static const char* const Values[] = {"SUSPENSION_MIN", "SUSPENSION_MAX", "SUSPENSION_FRICTION", "SPIN_VELOCITY", "SPIN_GAIN", "SPIN_FRICTION"};
			for (const char* Keyword : Values) F(Stream, Keyword);
		}
		break;
	}
	case LimitedPointToPoint:
	{
		const char* UnknownText = "Unknown Rigidbody in Point to Point: ";
		if (Version < 1320) F(Stream, "TAU");
		const bool bTwo = TwoBodied(Stream);
		if (!Body("RIGID_BODY_A", A, UnknownText)) return GiveUp();
		const KitVector PosA = V(Stream, "LOCAL_POS_A");
		const KitMatrix3 RotA = R(Stream, "LOCAL_ROT_A");
		// Filled from the file for two bodies, or from A's current pose further down for one.
		KitTransform FrameB;
		if (bTwo)
		{
			if (!Body("RIGID_BODY_B", Bd, UnknownText)) return GiveUp();
			const KitVector PosB = V(Stream, "LOCAL_POS_B");
			const KitMatrix3 RotB = R(Stream, "LOCAL_ROT_B");
			// The product applies the right-hand side first: joint frame to the file's body frame,
			// then on to the simulated body's.
			FrameB = Bd.Frame * KitTransform(RotB, PosB);
		}
		const KitTransform FrameA = A.Frame * KitTransform(RotA, PosA);
		// With one body the world holds the frame where body A's is now.
		if (!bTwo) FrameB = A.Body->GetTransform() * FrameA;
		float Limits[6];
		static const char* const Names[] = {"TWIST_MIN", "TWIST_MAX", "PARALLEL_MIN", "PARALLEL_MAX", "PERPENDICULAR_MIN", "PERPENDICULAR_MAX"};
		for (int i = 0; i < 6; ++i) Limits[i] = F(Stream, Names[i]);
		// The file may give a pair in either order, but the minimum and maximum fields below rely
		// on the smaller one coming first.
		for (int i = 0; i < 6; i += 2) Order(Limits[i], Limits[i + 1]);
		if (Version >= 1370) Breakable = ReadBreakable(Stream, Report);
		// The kit's cone-and-twist joint holds it: the twist range about the frame's first axis,
		// the wider of the parallel bounds as the cone, the perpendicular range as the plane.
		Info.Kind = EKitConstraintKind::Ragdoll;
		Info.PivotA = FrameA.Translation;
		Info.PivotB = FrameB.Translation;
		Info.AxisA = FrameA.Rotation.Col[0];
		Info.PerpAxisA = FrameA.Rotation.Col[1];
		Info.AxisB = FrameB.Rotation.Col[0];
		Info.PerpAxisB = FrameB.Rotation.Col[1];
		Info.TwistMin = Limits[0];
		Info.TwistMax = Limits[1];
		// The cone is symmetric, so only the larger size counts: parallel bounds of -0.3 and 0.7
		// give a cone angle of 0.7.
		Info.ConeAngle = std::max(std::fabs(Limits[2]), std::fabs(Limits[3]));
		Info.PlaneMin = Limits[4];
		Info.PlaneMax = Limits[5];
		break;
	}
	case Prismatic:
	{
		// Read in every version, unlike the flag of the other kinds, which TwoBodied assumes to be
		// true before 1330.
		const bool bTwo = B(Stream, "TWO_BODIED");
		if (bTwo && !Body("RIGID_BODY_REFERENCE", A, "Unknown Reference Rigidbody in Prismatic: ")) return GiveUp();
		if (!Body("RIGID_BODY_ATTACHED", Bd, "Unknown Attached Rigidbody in Prismatic: ")) return GiveUp();
		const KitMatrix3 BToA = R(Stream, "B_TO_A_ROTATION");
		const KitVector Offset = V(Stream, "B_TO_A_TRANSLATION");
		// A direction too short to normalise becomes zero here and is turned away below, once the
		// whole constraint has been read.
		const KitVector Slide = Normalised(V(Stream, "SLIDE_DIRECTION_RELATIVE_TO_A"));
		if (Version >= 1370)
		{
			Breakable = ReadBreakable(Stream, Report);
			// The limit values are present only when the flag is true. They are read past, and
			// Info takes none of them.
			if (B(Stream, "IS_LIMITED"))
			{
				F(Stream, "LIMIT_MIN");
				F(Stream, "LIMIT_MAX");
				F(Stream, "LIMIT_FRICTION");
			}
		}
		// Body B's frame sits at the offset in A's; the slide axis and a perpendicular one are carried across.
		const KitVector Perp = AnyPerpendicular(Slide);
		Info.Kind = EKitConstraintKind::Prismatic;
		Info.PivotA = A.Point(Offset);
		// The origin of B's frame in the file, which Point moves to its place in the simulated
		// body; the two origins can differ.
		Info.PivotB = Bd.Point(KitVector());
		Info.AxisA = A.Axis(Slide);
		Info.PerpAxisA = A.Axis(Perp);
		// BToA turns B's directions into A's, so its transpose goes back. If BToA turns B's X axis
		// onto A's Y, a slide along Y in A is a slide along X in B.
		Info.AxisB = Bd.Axis(BToA.Transposed() * Slide);
		Info.PerpAxisB = Bd.Axis(BToA.Transposed() * Perp);
		// No recovery has run on this path, so END_CONSTRAINT has to be consumed here before
		// giving up, or the solver loop would meet it as its next word.
		if (Slide == KitVector())
		{
			Stream.Expect(SceneToken::Keyword("END_CONSTRAINT"));
			Report.AddLine("The slide direction has no length; the constraint is not built.");
			return GiveUp();
		}
		break;
	}
	case Unknown: break;
	}
	Stream.Expect(SceneToken::Keyword("END_CONSTRAINT"));
	// A side left without a body is attached to the world's fixed body, whose frame the cases
	// above assumed when they left its values in world space.
	Info.BodyA = A.Body ? A.Body : World.GetFixedBody();
	Info.BodyB = Bd.Body ? Bd.Body : World.GetFixedBody();
	C->Joint = KitConstraint::Create(Info);
	// The closing keyword has been read by now, so a refused joint costs only this constraint and
	// the solver goes on.
	if (!C->Joint) return GiveUp();
	// The kit is given the square of the file's linear strength, so 30 is passed as 900.
	if (Breakable.bBreakable) C->Breakable = KitConstraint::CreateBreakable(C->Joint, Breakable.Linear * Breakable.Linear);
	Report.PopContext();
	return C;
}
