#include "KitTestWorld.h"

#include "platform/physicskit/KitArchive.h"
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

	struct BufferReader : KitStreamReader
	{
		const std::vector<uint8_t>& Bytes;
		size_t Offset = 0;
		explicit BufferReader(const std::vector<uint8_t>& B) : Bytes(B) {}
		size_t Read(void* Data, size_t Size) override
		{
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
		KitRigidBody* B = KitRigidBody::Create(R);
		Floor->SetName("100000000042");
		A->SetName("100000000043");
		World->AddBody(Floor);
		World->AddBody(A);
		World->AddBody(B);
		B->Deactivate();
		KitGroupFilter* Group = new KitGroupFilter();
		Group->DisableCollisionBetween(1, 9);
		KitPairwiseFilter* Pairs = new KitPairwiseFilter();
		Pairs->DisableCollisionsBetween(A, B);
		KitFilterList* List = new KitFilterList({Group, Pairs});
		World->SetCollisionFilter(List);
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
	EXPECT_EQ(Names->Size(), 2u);
	EXPECT_EQ(Names->Find("100000000043"), Read->GetBodies()[1]);
	const KitRigidBody* B = Read->GetBodies()[2];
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
		void (*Spoil)(std::vector<uint8_t>&);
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
		EXPECT_EQ(Names->Size(), 0u) << C.Name;
		if (Read) Read->RemoveReference();
		Names->RemoveReference();
	}
}

TEST(KitArchive, UnregisteredFilterClassesAreRefusedBothWays)
{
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

	Writer.GetClasses().RegisterFilterClass("OwnFilter", [](KitByteReader& In, const KitArchiveContext&) -> KitCollisionFilter* {
		auto* G = new OwnFilter();
		G->ReadState(In);
		return G;
	});
	ASSERT_TRUE(Writer.WriteWorld(*World, Out, Error));
	KitArchiveReader Reader(nullptr);
	BufferReader In(Out.Bytes);
	EXPECT_EQ(Reader.ReadWorld(In, Error), nullptr);
	EXPECT_NE(Error.find("\"OwnFilter\" is not registered"), std::string::npos) << Error;
	World->RemoveReference();
}
