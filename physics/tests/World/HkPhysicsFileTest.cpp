/*
 * Writes physics worlds behind the bytes of a package file and reads them back. Saving an object
 * reference gives the object a name, SavePhysicsWorld appends a block carrying it, and
 * LoadPhysicsFile turns the block into one pending world. References are resolved against that
 * world until a level's PostLoad or appTakePendingPhysicsWorld takes it. The pending world and the
 * naming frame are global, so tests clear or reset them.
 */
#include "PhysicsTestLevel.h"

#include "physics/World/HkPhysicsFile.h"
#include "physics/World/VortanEntityListener.h"
#include "platform/physicskit/KitShape.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryArchives.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"
#include "engine/Session/SaveGameTrailer.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
	// Files in a private folder through a real file manager.
	enginetest::FEngineEnvironment& Environment()
	{
		// Made on first use and never deleted, so it still stands whenever a file has to be
		// removed.
		static enginetest::FEngineEnvironment* Env = new enginetest::FEngineEnvironment("");
		return *Env;
	}

	// The destructor deletes the file even when a failed ASSERT leaves the test early. Building
	// the name calls Environment(), so the environment exists before GFileManager is used.
	struct FTempFile
	{
		FString Name;
		explicit FTempFile(const char* Leaf) : Name((Environment().Dir / Leaf).c_str()) {}
		~FTempFile() { GFileManager->Delete(*Name, 0, 1); }
		void Write(const TArray<BYTE>& Bytes) { ASSERT_TRUE(appSaveArrayToFile(Bytes, *Name)); }
		TArray<BYTE> Read()
		{
			TArray<BYTE> Bytes;
			appLoadFileToArray(Bytes, *Name);
			return Bytes;
		}
	};

	TArray<BYTE> PackageBytes()
	{
		TArray<BYTE> Bytes;
		// The value wraps at 256: i = 37 gives 259, stored as 3. The varied bytes let a shifted or
		// overwritten package show up in the comparison.
		for (INT i = 0; i < 300; ++i) Bytes.AddItem(static_cast<BYTE>(i * 7));
		return Bytes;
	}
}

TEST(HkPhysicsFile, SavedGameRestoresBodiesInMotion)
{
	FPhysicsLevel L;
	L.AddFloor();
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	for (int i = 0; i < 20; ++i) L.Data->StepPhysicsWorld(1.f / 60.f);
	KitRigidBody* Live = L.BodyOf(Crate)->KitBody;
	ASSERT_LT(Live->GetLinearVelocity().Z, -1.f) << "the crate is falling when the game is saved";

	// The package save names the body as it writes the engine object's reference;
	// the block written after the package carries that name.
	TArray<BYTE> ObjectBytes;
	FMemoryWriter Writer(ObjectBytes);
	// Has to come before SavePhysicsWorld. The body gets its name here, and a block written
	// earlier would hold a body that this reference could not find.
	appSerializeHkObjectRef(Writer, Live);
	ASSERT_FALSE(Live->GetName().empty());
	FTempFile File("save.usa");
	File.Write(PackageBytes());
	ASSERT_TRUE(L.Data->SavePhysicsWorld(*File.Name));

	const TArray<BYTE> Saved = File.Read();
	ASSERT_GT(Saved.Num(), 300);
	EXPECT_EQ(std::memcmp(Saved.GetData(), PackageBytes().GetData(), 300), 0) << "the package before the block is untouched";

	ASSERT_TRUE(LoadPhysicsFile(*File.Name));
	KitRigidBody* Restored = nullptr;
	FMemoryReader Reader(ObjectBytes);
	// Resolved while the world is still pending, before PostLoad below hands it to the level data.
	// The reader gains a reference of its own, released at the end of the test.
	appSerializeHkObjectRef(Reader, Restored);
	ASSERT_NE(Restored, nullptr) << "the name resolves against the world just read";
	UHkLevelData* Loaded = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), L.Level);
	Loaded->PostLoad();
	ASSERT_NE(Loaded->World, nullptr);
	EXPECT_EQ(Restored->GetWorld(), Loaded->World);
	EXPECT_EQ(appTakePendingPhysicsWorld(), nullptr) << "the world is adopted once";

	// Both go on falling exactly alike.
	for (int i = 0; i < 10; ++i)
	{
		// Both worlds are stepped directly, past StepPhysicsWorld, so time left in the first
		// level's accumulator cannot put them out of step. The live world has not moved since the
		// save.
		L.Data->World->Step(HK_STEP_SECONDS);
		Loaded->World->Step(HK_STEP_SECONDS);
		const KitVector A = Live->GetPosition(), B = Restored->GetPosition();
		// Compares bits, not values: a restored state that was only nearly equal would drift away
		// over the steps.
		ASSERT_EQ(std::memcmp(&A, &B, sizeof(A)), 0) << "step " << i;
		const KitVector VA = Live->GetLinearVelocity(), VB = Restored->GetLinearVelocity();
		ASSERT_EQ(std::memcmp(&VA, &VB, sizeof(VA)), 0) << "step " << i;
	}
	Restored->RemoveReference();
	Loaded->SetWorld(nullptr);
}

TEST(HkPhysicsFile, FilesWithoutAGoodBlockGiveNoWorld)
{
	FPhysicsLevel L;
	L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	FTempFile Good("good.umap");
	Good.Write(PackageBytes());
	ASSERT_TRUE(L.Data->SavePhysicsWorld(*Good.Name));
	const TArray<BYTE> Bytes = Good.Read();
	const INT N = Bytes.Num();
	// The spoilers count from the end of the file: the archive's length stands 12 bytes before it
	// and the flag 8 bytes before it. Byte 300 is the first of the block, right behind the
	// package. bResult is 1 for a file with no block at all, since that is no error, and 0 for a
	// damaged one.
	struct Case
	{
		const char* Name;
		void (*Spoil)(TArray<BYTE>&);
		UBOOL bResult;
	} Cases[] = {
		{"no block", [](TArray<BYTE>& B) { B = PackageBytes(); }, 1},
		{"zero flag", [](TArray<BYTE>& B) { std::memset(&B(B.Num() - 8), 0, 4); }, 0},
		{"length past the file", [](TArray<BYTE>& B) { std::memset(&B(B.Num() - 12), 0x7F, 4); }, 0},
		{"spoilt archive", [](TArray<BYTE>& B) { B(300) ^= 0xFF; }, 0},
		{"cut archive", [](TArray<BYTE>& B) { B(B.Num() - 12) -= 1; }, 0},
	};
	(void)N;
	for (const Case& C : Cases)
	{
		TArray<BYTE> Bad = Bytes;
		C.Spoil(Bad);
		FTempFile File("bad.umap");
		File.Write(Bad);
		// A world left pending by an earlier read must not survive a failed one.
		ASSERT_TRUE(LoadPhysicsFile(*Good.Name));
		EXPECT_EQ(LoadPhysicsFile(*File.Name), C.bResult) << C.Name;
		// Holds for the file without a block too: the load succeeds, yet the good world read just
		// before it must be gone.
		EXPECT_EQ(appTakePendingPhysicsWorld(), nullptr) << C.Name;
	}
	// The flag may be any non-zero value.
	TArray<BYTE> Seven = Bytes;
	Seven(Seven.Num() - 8) = 7;
	FTempFile File("seven.umap");
	File.Write(Seven);
	ASSERT_TRUE(LoadPhysicsFile(*File.Name));
	KitWorld* World = appTakePendingPhysicsWorld();
	ASSERT_NE(World, nullptr);
	// Taking the pending world hands its reference to the caller, who has to release it.
	World->RemoveReference();
	// A file that cannot be found counts as one without a block: success, but no world.
	EXPECT_TRUE(LoadPhysicsFile(TEXT("/nonexistent/physics/map.umap")));
	EXPECT_EQ(appTakePendingPhysicsWorld(), nullptr);
}

TEST(HkPhysicsFile, SavingTwiceAppendsTwoBlocksAndTheLastIsRead)
{
	FPhysicsLevel L;
	FTempFile File("twice.usa");
	File.Write(PackageBytes());
	ASSERT_TRUE(L.Data->SavePhysicsWorld(*File.Name));
	// Spawned between the two saves, so only the second block has a body. The count of 1 below
	// therefore tells which block was read.
	L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	ASSERT_TRUE(L.Data->SavePhysicsWorld(*File.Name));
	ASSERT_TRUE(LoadPhysicsFile(*File.Name));
	KitWorld* World = appTakePendingPhysicsWorld();
	ASSERT_NE(World, nullptr);
	EXPECT_EQ(World->GetBodies().size(), 1u);
	World->RemoveReference();
}

TEST(HkPhysicsFile, EmptyAndUnknownNamesLoadAsNoBody)
{
	// Drops any world an earlier test left pending, so the names below have nothing to resolve
	// against.
	appReleasePendingPhysics();
	KitRigidBody* None = nullptr;
	TArray<BYTE> Bytes;
	FMemoryWriter Writer(Bytes);
	appSerializeHkObjectRef(Writer, None);
	FString Unknown(TEXT("1000000000077"));
	// Written as a bare string, which works because an object reference is stored as just its
	// name.
	Writer << Unknown;
	FMemoryReader Reader(Bytes);
	KitRigidBody* Read = nullptr;
	appSerializeHkObjectRef(Reader, Read);
	EXPECT_EQ(Read, nullptr);
	// This second read gets the unknown name only if the first consumed exactly the empty one.
	appSerializeHkObjectRef(Reader, Read);
	EXPECT_EQ(Read, nullptr);
}

TEST(HkPhysicsFile, RigidBodyObjectGetsItsBodyAndListenerBackFromTheSave)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	UEHkRigidBody* Saved = L.BodyOf(Crate);
	TArray<BYTE> ObjectBytes;
	FMemoryWriter Writer(ObjectBytes);
	appSerializeHkObjectRef(Writer, Saved->KitBody);
	FTempFile File("object.usa");
	File.Write(PackageBytes());
	ASSERT_TRUE(L.Data->SavePhysicsWorld(*File.Name));
	ASSERT_TRUE(LoadPhysicsFile(*File.Name));

	UEHkRigidBody* Loaded = ConstructObject<UEHkRigidBody>(UEHkRigidBody::StaticClass(), L.Level);
	// Set before PostLoad, which ties the restored body to this actor through the shape's user
	// data and a new listener.
	Loaded->OwnerActor = Crate;
	FMemoryReader Reader(ObjectBytes);
	appSerializeHkObjectRef(Reader, Loaded->KitBody);
	const size_t Listeners = GetEventListeners().size();
	Loaded->PostLoad();
	ASSERT_NE(Loaded->KitBody, nullptr);
	EXPECT_EQ(Loaded->KitBody->GetShape()->GetUserData(), Crate);
	EXPECT_EQ(GetEventListeners().size(), Listeners + 1);
	// No level adopted this world, so the test cleans up itself: first the listeners, which point
	// at the body, then the body's reference, then the pending world.
	DeleteEventListenersOf(Loaded->KitBody);
	Loaded->KitBody->RemoveReference();
	Loaded->KitBody = nullptr;
	appReleasePendingPhysics();
}

TEST(HkPhysicsFile, SavedNamesAreAFixedWidthSerialThenTheFramesLowWord)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	KitReferenced* Body = L.BodyOf(Crate)->KitBody;
	KitReferenced* Shape = L.BodyOf(Crate)->KitBody->GetShape();
	std::vector<std::string> Names;
	// The third frame is 2^32 + 4, whose low word is 4 again. With two objects to a frame, the
	// even entries of Names belong to the body and the odd ones to the shape.
	for (QWORD Frame : {QWORD(4), QWORD(34), (QWORD(1) << 32) + 4})
		for (KitReferenced* Object : {Body, Shape})
		{
			appSetHkNameFrame(Frame);
			TArray<BYTE> Bytes;
			FMemoryWriter Writer(Bytes);
			appSerializeHkObjectRef(Writer, Object);
			// Only a reference: the next naming of this object changes it, so the list has to keep
			// a copy.
			const std::string& Name = Object->GetName();
			EXPECT_EQ(Name, std::to_string(Object->GetSerial()) + std::to_string(Frame & 0xFFFFFFFFu));
			// The equal width keeps the joined digits unambiguous. With free widths, serial 1 in
			// frame 34 and serial 13 in frame 4 would both be named 134.
			EXPECT_EQ(std::to_string(Object->GetSerial()).size(), 10u) << "every serial has the same width";
			Names.push_back(Name);
		}
	appSetHkNameFrame(0);
	EXPECT_NE(Names[0], Names[1]) << "two objects named in one frame";
	EXPECT_NE(Names[0], Names[2]) << "one object named in two frames";
	EXPECT_EQ(Names[0], Names[4]) << "only the frame's low word enters the name";
}
