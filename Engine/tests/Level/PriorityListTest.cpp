// The level information's priority list from bytecode (order, the no-list
// bit, related actors leaving with a priority-60 actor, a destroyed actor
// leaving the list) and the forwarding natives beside it.
#include "ActorNativeTestSupport.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/StaticMesh.h"
#include "core/Base/Hashes.h"
#include "../World/WorldTestSupport.h"

#include <vector>

using namespace nativetest;

// An actor whose related actors leave the list with it.
class ARelatedTestActor : public AActor
{
	DECLARE_CLASS(ARelatedTestActor, AActor, 0, EngineTest)
	std::vector<AActor*> Related;
	// Appends to the caller's list without clearing it, and ignores the INT argument.
	void CollectRelatedActors(TArray<AActor*>& OutList, INT) override
	{
		for (AActor* A : Related) OutList.AddItem(A);
	}
};
IMPLEMENT_CLASS(ARelatedTestActor)

// A level whose rain covers points with positive X and actors named as wet.
class URainAnswerLevel : public ULevel
{
	DECLARE_CLASS(URainAnswerLevel, ULevel, 0, EngineTest)
	AActor* Wet = nullptr;
	// The comparison is strict, so a point at X = 0 is dry.
	UBOOL IsPointInRain(const FVector& Point) override { return Point.X > 0.f; }
	UBOOL IsActorInRain(AActor* Actor) override { return Actor == Wet; }
};
IMPLEMENT_CLASS(URainAnswerLevel)

namespace
{
	enum
	{
		// Script bytecode calls a native by its number, so these must equal the numbers the engine
		// registers its natives under.
		NATIVE_LocalToWorld = 1130,
		NATIVE_RotateToWorld = 1131,
		NATIVE_WorldToLocal = 1132,
		NATIVE_RotateToLocal = 1133,
		NATIVE_SetStaticMesh = 1231,
		NATIVE_RandomConeDirection = 1233,
		NATIVE_GetMapName = 1419,
		NATIVE_AddToPriorityList = 1514,
		NATIVE_RemoveFromPriorityList = 1515,
		NATIVE_IsPointInRain = 3082,
		NATIVE_IsActorInRain = 3083,
	};

	class PriorityListTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Has to come first, as the objects below are constructed through the object system.
			enginetest::StartObjectSystem();
			Level = worldtest::NewObject<URainAnswerLevel>();
			Info = worldtest::NewObject<ALevelInfo>();
			Info->Level = Level;
			// The level info takes index 0 and FirstDynamicActor is 1, so each actor that Spawn
			// appends falls in the dynamic part of the list.
			Level->Actors.AddItem(Info);
			Level->FirstDynamicActor = 1;
		}
		void TearDown() override
		{
			// The level info is in Actors too, so this loop deletes it with the rest. The level
			// goes last because the actors point to it, and the array is emptied first so that it
			// holds no pointers to deleted actors.
			for (INT i = 0; i < Level->Actors.Num(); ++i) worldtest::DeleteObject(Level->Actors(i));
			Level->Actors.Empty();
			// Owned takes objects that are not in the level's actor array, such as a mesh. They go
			// after the actors that may still point to them.
			for (UObject* O : Owned) worldtest::DeleteObject(O);
			worldtest::DeleteObject(Level);
		}
		// Only stores the priority. The actor is not in the priority list until a test runs the
		// native that adds it.
		template <class T = ARelatedTestActor> T* Spawn(BYTE Priority = 0)
		{
			T* A = worldtest::NewObject<T>();
			A->Level = Level;
			A->LevelInfo = Info;
			A->PriorityByte = Priority;
			Level->Actors.AddItem(A);
			return A;
		}
		// For natives called without arguments whose result is of no interest, hence the null
		// result pointer.
		void Run(AActor* On, INT Native)
		{
			FScriptAssembler Code;
			Code.Native(Native).EndParms();
			EXPECT_FALSE(StepOn(On, Code, nullptr).Halted);
		}
		std::vector<AActor*> List()
		{
			std::vector<AActor*> Out;
			// The limit of 100 ends the walk if the links ever form a loop. The test then fails on
			// the comparison instead of hanging.
			for (AActor* A = Info->PriorityListHead; A && Out.size() < 100; A = A->PriorityNext) Out.push_back(A);
			return Out;
		}
		// T must match the type the native returns, because the result is written straight into
		// Result. It is value-initialised, so a native that writes nothing gives a zero or empty
		// answer, not a random one.
		template <class T> T Answer(AActor* On, FScriptAssembler& Code)
		{
			T Result{};
			EXPECT_FALSE(StepOn(On, Code, &Result).Halted);
			return Result;
		}
		URainAnswerLevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		std::vector<UObject*> Owned;
	};

	TEST_F(PriorityListTest, ANewcomerGoesAheadOfItsOwnPriorityAndTheNoListBitKeepsItOut)
	{
		AActor* First5 = Spawn(5);
		AActor* Three = Spawn(3);
		AActor* Second5 = Spawn(5);
		AActor* Never = Spawn(9);
		Never->ActorFlags2 |= AF2_NoPriorityList;
		// The list grows as {First5}, {First5, Three}, {Second5, First5, Three}. Never has the
		// highest priority and would be at the head if its flag did not keep it out.
		for (AActor* A : {First5, Three, Second5, Never}) Run(A, NATIVE_AddToPriorityList);
		EXPECT_EQ(List(), (std::vector<AActor*>{Second5, First5, Three}));
		// Inserting again moves the actor rather than listing it twice.
		Run(Three, NATIVE_AddToPriorityList);
		// First5 is taken out and put in ahead of its equal Second5, so the two change places.
		// Moving Three changes nothing, as no other actor has its priority.
		Run(First5, NATIVE_AddToPriorityList);
		EXPECT_EQ(List(), (std::vector<AActor*>{First5, Second5, Three}));
		Run(Second5, NATIVE_RemoveFromPriorityList);
		EXPECT_EQ(List(), (std::vector<AActor*>{First5, Three}));
		// Removal through the native also resets the actor's priority, so adding it again would
		// not restore its old place.
		EXPECT_EQ(Second5->PriorityByte, 0);
	}

	TEST_F(PriorityListTest, APriority60ActorLeavesItsRelatedActorsOfOtherPrioritiesListed)
	{
		// Stays runs parallel to Related: entry i tells whether related actor i is still listed
		// once the leaver has gone.
		struct FCase { BYTE LeaverPriority; std::vector<BYTE> Related; std::vector<UBOOL> Stays; };
		// When the leaver has priority 60, the related actor of priority 5 stays, while those of
		// 60 and 0 go with it. With a leaver of 40 all three go.
		const FCase Cases[] = {
			{60, {5, 60, 0}, {1, 0, 0}},
			{40, {5, 60, 0}, {0, 0, 0}},
		};
		for (const FCase& C : Cases)
		{
			ARelatedTestActor* Leaver = Spawn(C.LeaverPriority);
			std::vector<AActor*> Related;
			for (BYTE P : C.Related)
			{
				AActor* R = Spawn(P);
				Run(R, NATIVE_AddToPriorityList);
				// A related actor of priority 0 is still in the list, at its end.
				Related.push_back(R);
				Leaver->Related.push_back(R);
			}
			Run(Leaver, NATIVE_AddToPriorityList);
			Run(Leaver, NATIVE_RemoveFromPriorityList);
			const std::vector<AActor*> Now = List();
			// Counting, rather than searching, also catches an actor that is listed twice.
			EXPECT_EQ(std::count(Now.begin(), Now.end(), Leaver), 0);
			for (size_t i = 0; i < Related.size(); ++i)
				EXPECT_EQ(std::count(Now.begin(), Now.end(), Related[i]), C.Stays[i] ? 1 : 0) << int(C.LeaverPriority) << " " << i;
			// Both cases share one level info. The actors still listed are taken out and the head
			// is cleared, so that the second case starts from an empty list.
			for (AActor* R : Related) R->RemoveFromPriorityList(1);
			Info->PriorityListHead = nullptr;
		}
	}

	TEST_F(PriorityListTest, ADestroyedActorLeavesTheList)
	{
		AActor* Kept = Spawn(5);
		AActor* Doomed = Spawn(7);
		Run(Kept, NATIVE_AddToPriorityList);
		Run(Doomed, NATIVE_AddToPriorityList);
		ASSERT_EQ(List(), (std::vector<AActor*>{Doomed, Kept}));
		// Doomed has the higher priority and is at the head, so destroying it has to move
		// PriorityListHead on to Kept.
		EXPECT_TRUE(Level->DestroyActor(Doomed));
		EXPECT_EQ(List(), (std::vector<AActor*>{Kept})) << "no link may point at an actor the batch delete frees";
	}

	TEST_F(PriorityListTest, FrameNativesTurnThroughTheActorsRotation)
	{
		AActor* A = Spawn();
		A->Location = FVector(100, 0, 0);
		// A full turn is 65536 units, so a yaw of 16384 is a quarter turn that carries the X axis
		// onto Y. Local (1, 0, 0) becomes (0, 1, 0) when only rotated, and (100, 1, 0) once the
		// location is added. The two ToLocal cases run the same numbers backwards.
		A->Rotation = FRotator(0, 16384, 0);
		struct FCase { INT Native; FVector In, Out; };
		const FCase Cases[] = {
			{NATIVE_RotateToWorld, FVector(1, 0, 0), FVector(0, 1, 0)},
			{NATIVE_LocalToWorld, FVector(1, 0, 0), FVector(100, 1, 0)},
			{NATIVE_RotateToLocal, FVector(0, 1, 0), FVector(1, 0, 0)},
			{NATIVE_WorldToLocal, FVector(100, 1, 0), FVector(1, 0, 0)},
		};
		for (const FCase& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(C.Native).VectorConst(C.In.X, C.In.Y, C.In.Z).EndParms();
			const FVector Got = Answer<FVector>(A, Code);
			EXPECT_NEAR(Got.X, C.Out.X, 1e-3f) << C.Native;
			EXPECT_NEAR(Got.Y, C.Out.Y, 1e-3f) << C.Native;
			EXPECT_NEAR(Got.Z, C.Out.Z, 1e-3f) << C.Native;
		}
	}

	// A slope rotation from script is the actor's own: its yaw, lined up with the floor.
	class ASlopeTestActor : public AActor
	{
		DECLARE_CLASS(ASlopeTestActor, AActor, 0, EngineTest)
		FVector AskedNormal;
		// Adds 1 to the pitch and 2 to the roll, so a result that passed through this override can
		// be told from the rotation given.
		FRotator FindSlopeRotation(const FVector& FloorNormal, const FRotator& NewRotation) override
		{
			AskedNormal = FloorNormal;
			return FRotator(NewRotation.Pitch + 1, NewRotation.Yaw, NewRotation.Roll + 2);
		}
	};
	IMPLEMENT_CLASS(ASlopeTestActor)

	TEST_F(PriorityListTest, FindSlopeRotationAsksTheActor)
	{
		ASlopeTestActor* A = Spawn<ASlopeTestActor>();
		FScriptAssembler Code;
		Code.Native(1229).VectorConst(0, 0.6f, 0.8f).RotationConst(0, 1000, 0).EndParms();
		const FRotator Got = Answer<FRotator>(A, Code);
		// The 1 and the 2 come from the override and the yaw of 1000 from the script argument, so
		// both the call and its arguments got through.
		EXPECT_EQ(Got, FRotator(1, 1000, 2));
		EXPECT_EQ(A->AskedNormal, FVector(0, 0.6f, 0.8f));
	}

	TEST_F(PriorityListTest, RainMapNameAndStaticMeshNativesForwardToTheLevelAndTheActor)
	{
		AActor* A = Spawn();
		AActor* Wet = Spawn();
		Level->Wet = Wet;
		for (const auto& C : {std::pair<FLOAT, UBOOL>{5.f, 1}, {-5.f, 0}})
		{
			FScriptAssembler Code;
			Code.Native(NATIVE_IsPointInRain).VectorConst(C.first, 0, 0).EndParms();
			EXPECT_EQ(Answer<UBOOL>(A, Code), C.second);
		}
		// Both queries run on A, so the answer has to follow the actor passed as the argument, not
		// the one running the code.
		for (AActor* Other : {Wet, A})
		{
			FScriptAssembler Code;
			Code.Native(NATIVE_IsActorInRain).Token(EX_ObjectConst).Int(H(Other)).EndParms();
			EXPECT_EQ(Answer<UBOOL>(A, Code), Other == Wet);
		}
		// The map has a directory and an extension. The directory is dropped in both cases, the
		// extension only when the script passes true.
		Level->URL.Map = TEXT("..\\Maps\\Courtyard.gh3");
		for (const auto& C : {std::pair<UBOOL, const char*>{0, "Courtyard.gh3"}, {1, "Courtyard"}})
		{
			FScriptAssembler Code;
			Code.Native(NATIVE_GetMapName).Token(C.first ? EX_True : EX_False).EndParms();
			EXPECT_EQ(enginetest::Narrow(Answer<FString>(A, Code)), C.second);
		}
		UStaticMesh* Mesh = worldtest::NewObject<UStaticMesh>();
		UObject* NotAMesh = Info;
		Owned.push_back(Mesh);
		struct FCase { UObject* Given; UBOOL Answer; UStaticMesh* After; };
		// The order matters, as the cases act on the same actor. The first sets the mesh, the
		// second is refused and must leave that mesh in place, and the third clears it. Clearing
		// counts as success and answers 1.
		const FCase Cases[] = {{Mesh, 1, Mesh}, {NotAMesh, 0, Mesh}, {nullptr, 1, nullptr}};
		for (const FCase& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(NATIVE_SetStaticMesh);
			// Null has a token of its own and takes no operand, unlike an object constant.
			if (C.Given) Code.Token(EX_ObjectConst).Int(H(C.Given));
			else Code.Token(EX_NoObject);
			Code.EndParms();
			EXPECT_EQ(Answer<UBOOL>(A, Code), C.Answer);
			EXPECT_EQ(A->StaticMesh, C.After);
		}
	}

	TEST_F(PriorityListTest, ARandomConeDirectionDrawsFromTheInstalledGenerator)
	{
		AActor* A = Spawn();
		// Static, so that the lambdas below can read it without a capture.
		static FLOAT Next = 0.f;
		// The generator is installed for the whole program, not for this test alone. The call at
		// the end removes it, so that later tests do not draw from Next.
		appSetRandomFunctions({[] { return Next; }, [] { return 0; }});
		auto Cone = [&](FLOAT Angle) {
			FScriptAssembler Code;
			// The yaw of 16384 faces along +Y, so the Y part of the unit result shows how far it
			// leans from the facing: 1 is straight ahead, and less is tilted.
			Code.Native(NATIVE_RandomConeDirection).RotationConst(0, 16384, 0).FloatConst(Angle).EndParms();
			return Answer<FVector>(A, Code);
		};
		Next = 0.5f;
		const FVector Straight = Cone(90.f);
		EXPECT_NEAR(Straight.Y, 1.f, 1e-3f) << "draws of one half keep the facing";
		Next = 1.f;
		const FVector Tilted = Cone(90.f);
		const FVector Again = Cone(90.f);
		EXPECT_EQ(Tilted, Again) << "the same draws give the same direction";
		EXPECT_LT(Tilted.Y, 0.9f);
		appRemoveRandomFunctions();
	}
}
