// Spawn, Destroy and SetTimer reached from bytecode in the box room, and the
// placement natives that read boxes, containment and a pawn's posture.
#include "ActorNativeTestSupport.h"
#include "LevelRoomFixture.h"
#include "engine/Level/Brush.h"
#include "engine/Mesh/StaticMesh.h"

using namespace nativetest;
using namespace roomtest;

namespace
{
	// The bytecode calls natives by number, so these values must equal the indices under which the
	// engine registers them.
	enum
	{
		NATIVE_Spawn = 278,
		NATIVE_Destroy = 279,
		NATIVE_SetTimer = 280,
		NATIVE_GetBoundingBox = 1405,
		NATIVE_EncompassesPoint = 1551,
		NATIVE_IsCrouched = 1121,
		NATIVE_GetMeshInstanceScalar = 1321,
		NATIVE_SetMeshInstanceScalar = 1322,
	};

	// Puts a test actor into the room's level as the running object, with the level and level
	// information set that the natives work through.
	class ActorSpawnNatives : public LevelRoomTest
	{
	protected:
		ANativeTestActor* Self = nullptr;
		void SetUp() override
		{
			LevelRoomTest::SetUp();
			enginetest::StartObjectSystem();
			RegisterTestNatives();
			Self = NewObject<ANativeTestActor>();
			Self->Level = Level;
			Self->LevelInfo = Info;
			// Place and yaw differ from zero, so a spawn that takes them over can be told from one
			// that leaves defaults.
			Self->Location = FVector(10, 20, 0);
			Self->Rotation = FRotator(0, 4000, 0);
			Level->Actors.AddItem(Self);
		}
	};
}

TEST_F(ActorSpawnNatives, SpawnPlacesTheClassWithOwnerTagAndDefaults)
{
	AActor* Owner = AddActor(FVector(0, 0, 0), 5.f, 5.f, 0);
	const FName Tag(TEXT("Spawned"));
	struct FCase
	{
		const char* What;
		UClass* Class;
		UBOOL bOwner, bTag, bPlace;
		FVector Location;
		UBOOL bSpawns;
	};
	const FCase Cases[] = {
		{"at the actor's own place, without a tag", AActor::StaticClass(), 0, 0, 0, FVector(), 1},
		{"where asked, with owner and tag", AActor::StaticClass(), 1, 1, 1, FVector(-40, 30, 0), 1},
		{"no class", nullptr, 1, 1, 0, FVector(), 0},
		{"a class that is no actor", UModel::StaticClass(), 0, 0, 0, FVector(), 0},
	};
	for (const FCase& C : Cases)
	{
		FScriptAssembler Code;
		Code.Native(NATIVE_Spawn);
		// A missing class goes in as an explicit null object, whereas the optional parameters
		// below are left out with EX_Nothing.
		if (C.Class) Code.Token(EX_ObjectConst).Int(H(C.Class));
		else Code.Token(EX_NoObject);
		if (C.bOwner) Code.Token(EX_ObjectConst).Int(H(Owner));
		else Code.Token(EX_Nothing);
		if (C.bTag) Code.NameConst(Tag.GetIndex());
		else Code.Token(EX_Nothing);
		// Location and rotation are two parameters, so leaving them out takes two empty tokens.
		// The yaw of 100 differs from the running actor's 4000, which shows where the rotation
		// came from.
		if (C.bPlace) Code.VectorConst(C.Location.X, C.Location.Y, C.Location.Z).RotationConst(0, 100, 0);
		else Code.Token(EX_Nothing).Token(EX_Nothing);
		Code.EndParms();
		const INT Count = Level->Actors.Num();
		// Starts as a non-null value, so a null result proves that the native wrote it.
		AActor* Result = reinterpret_cast<AActor*>(0x1);
		EXPECT_FALSE(StepOn(Self, Code, &Result).Halted) << C.What;
		if (!C.bSpawns)
		{
			EXPECT_EQ(Result, nullptr) << C.What;
			EXPECT_EQ(Level->Actors.Num(), Count) << C.What;
			continue;
		}
		ASSERT_NE(Result, nullptr) << C.What;
		// Count was taken before the call, so an index of at least Count means a new entry in the
		// level's list.
		EXPECT_GE(Level->FindActorIndex(Result), Count) << C.What;
		EXPECT_EQ(Result->Tag, C.bTag ? Tag : FName(NAME_None)) << C.What;
		EXPECT_EQ(Result->Owner, C.bOwner ? Owner : nullptr) << C.What;
		ExpectVector(Result->Location, C.bPlace ? C.Location : Self->Location);
		EXPECT_EQ(Result->Rotation.Yaw, C.bPlace ? 100 : Self->Rotation.Yaw) << C.What;
	}
}

// Destroy comes last because it takes the running actor out of the level.
TEST_F(ActorSpawnNatives, DestroyAndSetTimerActOnTheRunningActor)
{
	FScriptAssembler Timer;
	Timer.Native(NATIVE_SetTimer).FloatConst(1.5f).Token(EX_False).EndParms();
	StepOn(Self, Timer, nullptr);
	EXPECT_FLOAT_EQ(Self->TimerRate, 1.5f);
	EXPECT_FALSE(Self->HasFlag1(AF1_TimerLoop));
	// A counter already under way, so the 0 expected below can only come from the disarming call.
	Self->TimerCounter = 0.7f;
	// A rate of 0 disarms the timer and still sets the loop bit.
	FScriptAssembler Disarm;
	Disarm.Native(NATIVE_SetTimer).FloatConst(0.f).Token(EX_True).EndParms();
	StepOn(Self, Disarm, nullptr);
	EXPECT_FLOAT_EQ(Self->TimerRate, 0.f);
	EXPECT_FLOAT_EQ(Self->TimerCounter, 0.f);
	EXPECT_TRUE(Self->HasFlag1(AF1_TimerLoop));

	FScriptAssembler Destroy;
	Destroy.Native(NATIVE_Destroy).EndParms();
	UBOOL bDestroyed = 0;
	StepOn(Self, Destroy, &bDestroyed);
	EXPECT_TRUE(bDestroyed);
	EXPECT_TRUE(Self->IsPendingDestroy());
	EXPECT_EQ(Level->FindActorIndex(Self), INDEX_NONE);
}

TEST_F(ActorSpawnNatives, PlacementQueriesAnswerFromMeshBrushAndPosture)
{
	// The box of the static mesh, scaled but neither turned nor moved.
	UStaticMesh* Mesh = NewObject<UStaticMesh>();
	Mesh->BoundingBox = FBox(FVector(-1, -2, -3), FVector(4, 5, 6));
	Self->DrawScale = 2.f;
	Self->DrawScale3D = FVector(1, 10, 100);
	// A quarter turn, which together with the actor's place would show in the box if either were
	// applied.
	Self->Rotation = FRotator(0, 16384, 0);
	FScriptAssembler Box;
	Box.Native(NATIVE_GetBoundingBox);
	Var(Box, TEXT("BoxMin"));
	Var(Box, TEXT("BoxMax"));
	Box.Token(EX_Nothing).EndParms();
	// Without a mesh the native leaves the out variables alone, so BoxMin keeps the 9s it was
	// created with.
	StepOn(Self, Box, nullptr);
	ExpectVector(Self->BoxMin, FVector(9, 9, 9));
	Self->StaticMesh = Mesh;
	// The same code can be stepped again, since StepOn makes a new frame at its start each time.
	StepOn(Self, Box, nullptr);
	// The factors are DrawScale times DrawScale3D, here 2, 20 and 200, so the corner (-1, -2, -3)
	// becomes (-2, -40, -600) and (4, 5, 6) becomes (8, 100, 1200).
	ExpectVector(Self->BoxMin, FVector(-2, -40, -600));
	ExpectVector(Self->BoxMax, FVector(8, 100, 1200));
	// The mesh is deleted at the end of this test while the actor lives on, so the actor must let
	// go of it.
	Self->StaticMesh = nullptr;

	// A volume without a brush holds no point.
	AVolume* Volume = NewObject<AVolume>();
	FScriptAssembler Holds;
	Holds.Native(NATIVE_EncompassesPoint).VectorConst(0, 0, 0).EndParms();
	UBOOL bHolds = 1;
	StepOn(Volume, Holds, &bHolds);
	EXPECT_FALSE(bHolds);
	DeleteObject(Volume);

	// A pawn without a skeletal instance reads 0 and stores nothing.
	ANativeTestPawn* Pawn = NewObject<ANativeTestPawn>();
	Pawn->PawnFlags |= PF_IsCrouched;
	FScriptAssembler Crouched;
	Crouched.Native(NATIVE_IsCrouched).EndParms();
	UBOOL bCrouched = 0;
	StepOn(Pawn, Crouched, &bCrouched);
	EXPECT_TRUE(bCrouched);
	FScriptAssembler Set;
	Set.Native(NATIVE_SetMeshInstanceScalar).FloatConst(3.f).EndParms();
	StepOn(Pawn, Set, nullptr);
	FScriptAssembler Get;
	Get.Native(NATIVE_GetMeshInstanceScalar).EndParms();
	// Neither 0 nor the 3 passed in above, so the result shows that the native answered and that
	// nothing was stored.
	FLOAT Scalar = -1.f;
	StepOn(Pawn, Get, &Scalar);
	EXPECT_FLOAT_EQ(Scalar, 0.f);
	DeleteObject(Pawn);
	DeleteObject(Mesh);
}

TEST_F(ActorSpawnNatives, SmallHelpersFindByTagTurnIntoTheActorsFrameAndRateFades)
{
	AActor* First = AddActor(FVector(0, 0, 0), 5.f, 5.f, 0);
	AActor* Second = AddActor(FVector(0, 0, 0), 5.f, 5.f, 0);
	First->Tag = Second->Tag = FName(TEXT("Door"));
	// Makes sure that an actor carries None, so the search for None below has something it could
	// wrongly match.
	Level->Actors(0)->Tag = NAME_None;
	// Two actors share the tag, and the one added first is the answer.
	EXPECT_EQ(Self->FindActorByTag(FName(TEXT("Door"))), First);
	EXPECT_EQ(Self->FindActorByTag(FName(TEXT("Window"))), nullptr);
	EXPECT_EQ(Self->FindActorByTag(NAME_None), nullptr) << "None names nothing, though actors carry it";

	// Facing +Y, a point ahead of the actor lies on its own X axis.
	Self->Location = FVector(10, 20, 0);
	Self->Rotation = FRotator(0, 16384, 0);
	// The point lies (0, 5, 3) from the actor. With the quarter turn, world +Y is the actor's own
	// X, which gives (5, 0, 3).
	ExpectVector(Self->WorldToLocal(FVector(10, 25, 3)), FVector(5, 0, 3));

	// The ratio is elapsed over total, so 3 of 4 gives 0.75. A total of zero or less counts as a
	// finished fade and gives 1, with no division by zero.
	struct FCase { INT Elapsed, Total; FLOAT Ratio; };
	for (const FCase& C : {FCase{3, 4, 0.75f}, FCase{5, 0, 1.f}, FCase{1, -2, 1.f}, FCase{0, 8, 0.f}})
		EXPECT_FLOAT_EQ(AActor::FadeRatio(C.Elapsed, C.Total), C.Ratio) << C.Elapsed << "/" << C.Total;
	// No fade was started on this actor, and that also reads as finished.
	EXPECT_FLOAT_EQ(Self->GetFadeRatio(), 1.f);
}
