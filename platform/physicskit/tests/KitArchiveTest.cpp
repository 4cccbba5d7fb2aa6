/*
 * Checks that a world written to an archive reads back the same, and that damaged archives are
 * refused with a reason. The helpers build a world, archive it to a byte vector, and hand the
 * caller the one reference that is left. The round trips compare the read world with what was
 * built, then archive it again and expect identical bytes. The refusal tests spoil a copy of a
 * good archive, so they depend on the exact byte layout and must change with it.
 */
#include "KitTestWorld.h"

#include "platform/physicskit/KitArchive.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitStream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace KitTest;

namespace
{
	struct BufferWriter : KitStreamWriter
	{
		std::vector<uint8_t> Bytes;
		void Write(const void* Data, size_t Size) override
		{
			const uint8_t* P = static_cast<const uint8_t*>(Data);
			Bytes.insert(Bytes.end(), P, P + Size);
		}
	};

	// Keeps a reference to the vector, which must therefore outlive the reader.
	struct BufferReader : KitStreamReader
	{
		const std::vector<uint8_t>& Bytes;
		size_t Offset = 0;
		explicit BufferReader(const std::vector<uint8_t>& B) : Bytes(B) {}
		size_t Read(void* Data, size_t Size) override
		{
			// A read past the end is cut short and returns the smaller count. IsOk turns false as
			// soon as the last byte is taken, not only after a short read.
			const size_t N = std::min(Size, Bytes.size() - Offset);
			std::memcpy(Data, Bytes.data() + Offset, N);
			Offset += N;
			return N;
		}
		bool IsOk() const override { return Offset < Bytes.size(); }
	};

	// A floor, two boxes sharing one shape (one asleep), a group filter in a list with a pairwise one.
	KitWorld* MakeWorld()
	{
		KitWorld* World = new KitWorld(Settings());
		KitRigidBody* Floor = MakeFloor();
		KitRigidBody* A = MakeBox({0.f, 0.f, 1.f});
		KitBodyRecord R = A->GetRecord();
		R.Position = {2.f, 0.f, 1.f};
		R.LinearVelocity = {0.f, 1.f, 0.f};
		// Made from A's record, so both boxes point to the same shape, which the round trip checks
		// for.
		KitRigidBody* B = KitRigidBody::Create(R);
		Floor->SetName("100000000042");
		A->SetName("100000000043");
		World->AddBody(Floor);
		World->AddBody(A);
		World->AddBody(B);
		// B sleeps while its record holds a velocity of 1 along Y, so the archive has to carry the
		// velocity and the sleeping state separately.
		B->Deactivate();
		KitGroupFilter* Group = new KitGroupFilter();
		Group->DisableCollisionBetween(1, 9);
		KitPairwiseFilter* Pairs = new KitPairwiseFilter();
		Pairs->DisableCollisionsBetween(A, B);
		KitFilterList* List = new KitFilterList({Group, Pairs});
		World->SetCollisionFilter(List);
		// Gives up the references taken by creating the objects; from here on they live through
		// the world and the filter list.
		for (KitReferenced* O : std::initializer_list<KitReferenced*>{Group, Pairs, List, Floor, A, B}) O->RemoveReference();
		return World;
	}

	std::vector<uint8_t> Write(const KitWorld& World)
	{
		KitArchiveWriter Writer;
		BufferWriter Out;
		std::string Error;
		EXPECT_TRUE(Writer.WriteWorld(World, Out, Error)) << Error;
		return Out.Bytes;
	}

	void PutU32(std::vector<uint8_t>& B, size_t At, uint32_t V)
	{
		for (int i = 0; i < 4; ++i) B[At + i] = uint8_t(V >> (8 * i));
	}
}

TEST(KitArchive, WorldRoundTripsWithNamesStatesAndFilter)
{
	KitWorld* World = MakeWorld();
	const std::vector<uint8_t> Bytes = Write(*World);
	EXPECT_EQ(Bytes, Write(*World)) << "the same world must give the same bytes";

	KitNameRegistry* Names = new KitNameRegistry();
	KitArchiveReader Reader(Names);
	BufferReader In(Bytes);
	std::string Error;
	KitWorld* Read = Reader.ReadWorld(In, Error);
	ASSERT_NE(Read, nullptr) << Error;
	ASSERT_EQ(Read->GetBodies().size(), 3u);
	// Only the floor and the first box were named, so the unnamed B must add no entry.
	EXPECT_EQ(Names->Size(), 2u);
	EXPECT_EQ(Names->Find("100000000043"), Read->GetBodies()[1]);
	const KitRigidBody* B = Read->GetBodies()[2];
	// Exact comparison is right here, because floats are archived by their bit patterns and not as
	// rounded text.
	EXPECT_EQ(B->GetPosition().X, 2.f);
	EXPECT_EQ(B->GetLinearVelocity().Y, 1.f);
	EXPECT_FALSE(B->IsActive());
	EXPECT_TRUE(Read->GetBodies()[1]->IsActive());
	// One shape for the two boxes, as written.
	EXPECT_EQ(Read->GetBodies()[1]->GetShape(), B->GetShape());
	ASSERT_NE(Read->GetCollisionFilter(), nullptr);
	EXPECT_STREQ(Read->GetCollisionFilter()->GetClassName(), "KitFilterList");
	EXPECT_FALSE(Read->GetCollisionFilter()->IsCollisionEnabled(1, 9));
	EXPECT_FALSE(Read->GetCollisionFilter()->IsBodyPairEnabled(*Read->GetBodies()[1], *B));
	// The pair of floor and B was not disabled, which shows that the filter still tells pairs
	// apart and does not simply refuse them all.
	EXPECT_TRUE(Read->GetCollisionFilter()->IsBodyPairEnabled(*Read->GetBodies()[0], *B));
	// Written again, the read world gives the bytes it came from.
	EXPECT_EQ(Write(*Read), Bytes);

	Read->RemoveReference();
	Names->RemoveReference();
	World->RemoveReference();
}

TEST(KitArchive, BadArchivesAreRefusedWithAReason)
{
	KitWorld* World = MakeWorld();
	const std::vector<uint8_t> Good = Write(*World);
	World->RemoveReference();
	// Offsets: 12 header bytes, then 9 floats and 3 words of settings, then the shape count.
	const size_t ShapeCount = 12 + 48;
	struct Case
	{
		const char* Name;
		// Spoils a copy of the good archive. The trailing case also corrects the payload length at
		// offset 8, since otherwise the length would no longer match the input. The vertex index
		// case adds up the header (12), settings (48), shape count (4), kind and radius (5),
		// vertex count (4), vertices (4 of 12 bytes) and triangle count (4), and writes index 4
		// where only 0 to 3 exist.
		void (*Spoil)(std::vector<uint8_t>&);
		// A fragment looked for in the reader's error, so that an archive refused for some other
		// reason fails the test.
		const char* Reason;
	} Cases[] = {
		{"magic", [](std::vector<uint8_t>& B) { B[0] ^= 1; }, "not a physics archive"},
		{"version", [](std::vector<uint8_t>& B) { PutU32(B, 4, 99); }, "version 99"},
		{"truncated", [](std::vector<uint8_t>& B) { B.resize(B.size() - 7); }, "ends early"},
		{"length", [](std::vector<uint8_t>& B) { PutU32(B, 8, 0xFFFFFFF0u); }, "more data than"},
		{"trailing", [](std::vector<uint8_t>& B) { B.push_back(0); PutU32(B, 8, uint32_t(B.size() - 12)); }, "after its end"},
		{"shape count", [](std::vector<uint8_t>& B) { PutU32(B, 12 + 48, 0x10000000u); }, "count is larger"},
		{"gravity", [](std::vector<uint8_t>& B) { PutU32(B, 12, 0x7FC00000u); }, "not finite"},
		{"iterations", [](std::vector<uint8_t>& B) { PutU32(B, 12 + 36, 0u); }, "iteration count"},
		// The floor's mesh is the first shape: kind 8, radius, 4 vertices, 2 triangles.
		{"vertex index", [](std::vector<uint8_t>& B) { PutU32(B, 12 + 48 + 4 + 5 + 4 + 48 + 4, 4u); }, "vertex that is not there"},
		{"shape kind", [](std::vector<uint8_t>& B) { B[12 + 48 + 4] = 77; }, "unknown kind"},
	};
	(void)ShapeCount;
	for (const Case& C : Cases)
	{
		std::vector<uint8_t> Bad = Good;
		C.Spoil(Bad);
		KitNameRegistry* Names = new KitNameRegistry();
		KitArchiveReader Reader(Names);
		BufferReader In(Bad);
		std::string Error;
		KitWorld* Read = Reader.ReadWorld(In, Error);
		EXPECT_EQ(Read, nullptr) << C.Name;
		EXPECT_NE(Error.find(C.Reason), std::string::npos) << C.Name << ": " << Error;
		// A refused archive must leave no names behind, even if the fault lies after some of the
		// bodies.
		EXPECT_EQ(Names->Size(), 0u) << C.Name;
		if (Read) Read->RemoveReference();
		Names->RemoveReference();
	}
}

TEST(KitArchive, UnregisteredFilterClassesAreRefusedBothWays)
{
	// Behaves as its base and differs only in its class name, which is what the archive looks
	// filters up by.
	struct OwnFilter : KitGroupFilter
	{
		const char* GetClassName() const override { return "OwnFilter"; }
	};
	KitWorld* World = new KitWorld(Settings());
	KitCollisionFilter* F = new OwnFilter();
	World->SetCollisionFilter(F);
	F->RemoveReference();
	KitArchiveWriter Writer;
	BufferWriter Out;
	std::string Error;
	EXPECT_FALSE(Writer.WriteWorld(*World, Out, Error));
	EXPECT_NE(Error.find("OwnFilter"), std::string::npos);

	// Registered with this writer alone. The reader below has its own classes and must still
	// refuse the name.
	Writer.GetClasses().RegisterFilterClass("OwnFilter", [](KitByteReader& In, const KitArchiveContext&) -> KitCollisionFilter* {
		auto* G = new OwnFilter();
		G->ReadState(In);
		return G;
	});
	// Out is used a second time, so the refused write must have left nothing in it that would
	// upset the reader.
	ASSERT_TRUE(Writer.WriteWorld(*World, Out, Error));
	KitArchiveReader Reader(nullptr);
	BufferReader In(Out.Bytes);
	EXPECT_EQ(Reader.ReadWorld(In, Error), nullptr);
	EXPECT_NE(Error.find("\"OwnFilter\" is not registered"), std::string::npos) << Error;
	World->RemoveReference();
}

namespace
{
	// Two boxes joined by a breakable limited hinge with a motor, one hung from the world by a ball joint.
	KitWorld* MakeJointedWorld()
	{
		KitWorld* World = new KitWorld(Settings());
		KitRigidBody* A = MakeBox({0.f, 0.f, 2.f});
		KitRigidBody* B = MakeBox({1.f, 0.f, 2.f});
		A->SetName("100000000050");
		B->SetName("100000000051");
		World->AddBody(A);
		World->AddBody(B);
		KitConstraintInfo Hinge;
		Hinge.Kind = EKitConstraintKind::LimitedHinge;
		Hinge.BodyA = A;
		Hinge.BodyB = B;
		// The boxes stand 1 apart along X, so both pivots fall on the same point at X 0.5 and the
		// hinge starts out closed.
		Hinge.PivotA = {0.5f, 0.f, 0.f};
		Hinge.PivotB = {-0.5f, 0.f, 0.f};
		Hinge.AxisA = Hinge.AxisB = {0.f, 0.f, 1.f};
		Hinge.bLimitsFree = false;
		Hinge.MinAngle = -0.5f;
		Hinge.MaxAngle = 0.75f;
		KitMotor* Motor = new KitMotor();
		Motor->Kind = EKitMotorKind::Velocity;
		Motor->Target = 2.f;
		Motor->MaxForce = 30.f;
		Hinge.Motor = Motor;
		Hinge.bMotorEnabled = true;
		KitConstraint* Joint = KitConstraint::Create(Hinge);
		Motor->RemoveReference();
		// The name and the place in the world belong to the wrapper; the hinge inside is reached
		// only through it.
		KitConstraint* Breakable = KitConstraint::CreateBreakable(Joint, 16.f);
		Breakable->SetName("100000000052");
		World->AddConstraint(Breakable);
		KitConstraintInfo Ball;
		Ball.BodyA = World->GetFixedBody();
		Ball.BodyB = A;
		// The fixed body serves as body A, so this pivot is in effect a point in the world, 3 up
		// from the origin.
		Ball.PivotA = {0.f, 0.f, 3.f};
		KitConstraint* Hang = KitConstraint::Create(Ball);
		Hang->SetName("100000000053");
		World->AddConstraint(Hang);
		KitMotorAction* Spin = KitMotorAction::Create(B, {0.f, 0.f, 2.f}, 3.f, 0.5f, true);
		Spin->SetName("100000000054");
		World->AddAction(Spin);
		for (KitReferenced* R : std::initializer_list<KitReferenced*>{Joint, Breakable, Hang, Spin, A, B}) R->RemoveReference();
		return World;
	}

	std::vector<uint8_t> Archive(const KitWorld& World)
	{
		KitArchiveWriter Writer;
		BufferWriter Out;
		std::string Error;
		EXPECT_TRUE(Writer.WriteWorld(World, Out, Error)) << Error;
		return Out.Bytes;
	}
}

TEST(KitArchive, ConstraintsTravelWithTheirWrappersMotorsAndNames)
{
	KitWorld* World = MakeJointedWorld();
	const std::vector<uint8_t> Bytes = Archive(*World);
	// Released before the archive is read, so that nothing in the result can lean on the original
	// world.
	World->RemoveReference();

	KitNameRegistry* Names = new KitNameRegistry();
	KitArchiveReader Reader(Names);
	std::string Error;
	KitWorld* Back = Reader.ReadWorld(Bytes.data(), Bytes.size(), Error);
	ASSERT_NE(nullptr, Back) << Error;
	ASSERT_EQ(2u, Back->GetConstraints().size());
	const KitConstraint* Door = Back->GetConstraints()[0];
	ASSERT_EQ(EKitConstraintKind::Breakable, Door->GetKind());
	EXPECT_FLOAT_EQ(16.f, Door->GetThreshold());
	EXPECT_EQ(Door, Names->Find("100000000052"));
	// GetKind gives the outermost wrapper's kind, whereas GetInfo reaches through to the hinge
	// within.
	const KitConstraintInfo& I = Door->GetInfo();
	EXPECT_EQ(EKitConstraintKind::LimitedHinge, I.Kind);
	EXPECT_EQ(Back->GetBodies()[0], I.BodyA);
	EXPECT_EQ(Back->GetBodies()[1], I.BodyB);
	EXPECT_FALSE(I.bLimitsFree);
	EXPECT_FLOAT_EQ(0.75f, I.MaxAngle);
	ASSERT_NE(nullptr, I.Motor);
	EXPECT_EQ(EKitMotorKind::Velocity, I.Motor->Kind);
	EXPECT_FLOAT_EQ(30.f, I.Motor->MaxForce);
	EXPECT_TRUE(I.bMotorEnabled);
	const KitConstraint* Hang = Back->GetConstraints()[1];
	// The anchor has to come back as the new world's own fixed body, not as one more body in its
	// list.
	EXPECT_EQ(Back->GetFixedBody(), Hang->GetBodyA());
	EXPECT_FLOAT_EQ(3.f, Hang->GetInfo().PivotA.Z);
	ASSERT_EQ(1u, Back->GetActions().size());
	const auto* Spin = dynamic_cast<const KitMotorAction*>(Back->GetActions()[0]);
	ASSERT_NE(nullptr, Spin);
	EXPECT_EQ(Back->GetBodies()[1], Spin->GetBody());
	// The action was created with an axis of length 2; a length of 1 shows that it is normalised.
	EXPECT_FLOAT_EQ(1.f, Spin->GetAxis().Z);
	EXPECT_FLOAT_EQ(3.f, Spin->SpinRate);
	EXPECT_TRUE(Spin->bActive);
	EXPECT_EQ(Spin, Names->Find("100000000054"));
	// The same world archives to the same bytes.
	EXPECT_EQ(Bytes, Archive(*Back));
	Back->RemoveReference();
	Names->RemoveReference();
}

TEST(KitArchive, ConstraintRecordsAreChecked)
{
	KitWorld* World = MakeJointedWorld();
	const std::vector<uint8_t> Good = Archive(*World);
	World->RemoveReference();
	// The hinge's record follows its name (4 + 12 bytes), its wrapper count and wrapper, and its kind.
	size_t Record = 0;
	// Finds the name by its 12 characters together with the low byte of the length in front of it.
	// Record then points just past the name, at the wrapper count; the wrapper's kind is at +1,
	// the joint's kind at +14 and body A's index at +15.
	for (size_t i = 0; i + 12 <= Good.size(); ++i)
		if (std::memcmp(Good.data() + i, "100000000052", 12) == 0 && i >= 4 && Good[i - 4] == 12) Record = i + 12;
	ASSERT_NE(0u, Record);
	struct FCase { const char* Name; size_t Offset; uint8_t Value; };
	const FCase Cases[] = {
		{"too many wrappers", Record, 9},
		{"unknown wrapper kind", Record + 1, 0},
		{"unknown joint kind", Record + 1 + 13, 40},
		{"body out of range", Record + 1 + 13 + 1, 7},
		// The action's body index is followed by its axis, values and flag: 25 bytes from the end.
		{"motor action's body out of range", Good.size() - 25, 9},
	};
	for (const FCase& C : Cases)
	{
		std::vector<uint8_t> Bad = Good;
		// One byte is enough: the indices are little-endian, so changing the low byte turns a
		// small index into 7 or 9, and the world has only two bodies.
		Bad[C.Offset] = C.Value;
		KitArchiveReader Reader(nullptr);
		std::string Error;
		KitWorld* Back = Reader.ReadWorld(Bad.data(), Bad.size(), Error);
		EXPECT_EQ(nullptr, Back) << C.Name;
		EXPECT_NE(std::string::npos, Error.find("refused")) << C.Name << ": " << Error;
		if (Back) Back->RemoveReference();
	}
}

TEST(KitArchive, FirstVersionArchivesHoldNoConstraints)
{
	KitWorld* World = MakeWorld();
	std::vector<uint8_t> Bytes = Archive(*World);
	World->RemoveReference();
	// Version 1: no constraint or action counts at the end.
	Bytes.resize(Bytes.size() - 8);
	// The low byte of the version word; its other three bytes are already zero.
	Bytes[4] = 1;
	// The header's length must shrink with the data, or the archive would be refused for claiming
	// more than it holds.
	const uint32_t Payload = uint32_t(Bytes.size() - 12);
	std::memcpy(Bytes.data() + 8, &Payload, 4);
	KitArchiveReader Reader(nullptr);
	std::string Error;
	KitWorld* Back = Reader.ReadWorld(Bytes.data(), Bytes.size(), Error);
	ASSERT_NE(nullptr, Back) << Error;
	EXPECT_EQ(3u, Back->GetBodies().size());
	EXPECT_TRUE(Back->GetConstraints().empty());
	Back->RemoveReference();
}
