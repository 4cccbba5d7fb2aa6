// The mesh-instance queries of the lamp and the computer: the flag word and
// the two lists of their per-instance mesh data, what a computer shows only
// when it needs no monitor, and the release that ends the data.
#include "GameplayTestSupport.h"

#include "core/Math/Color.h"
#include "engine/Mesh/StaticMeshInstance.h"
#include "gameplay/Objects/Computer.h"
#include "gameplay/Objects/GameLights.h"

using gameplaytest::GameplayRoomTest;

// Checks how lamps and computers pass on questions about their mesh data. Each test places an
// actor, attaches data from NewInstance or leaves it out, and asks through the AActor interface,
// as an engine caller would. The list queries fill a pointer passed by reference and leave it
// alone when there is no data, so the tests start from a known pointer and look for a change. A
// computer also asks whether it needs a monitor, but only before it says that it has an instance
// to show.
class MeshInstanceQueriesTest : public GameplayRoomTest
{
protected:
	// Red counts up from 10, so three colours have reds 10, 11 and 12 and a wrong order shows. The
	// light lists stay empty because only their number is compared.
	static UStaticMeshInstance* NewInstance(INT Colors, INT LightLists, DWORD Word)
	{
		UStaticMeshInstance* I = static_cast<UStaticMeshInstance*>(UObject::ConstructObject(UStaticMeshInstance::StaticClass(), GTransientPackage));
		for (INT c = 0; c < Colors; ++c) I->ColorStream.Colors.AddItem(FColor(static_cast<BYTE>(10 + c), 20, 30, 255));
		for (INT l = 0; l < LightLists; ++l) I->LightEntries.AddItem(TArray<FStaticMeshLightEntry>());
		I->SaveGameWord = Word;
		return I;
	}
};

TEST_F(MeshInstanceQueriesTest, ALampAnswersFromItsMeshDataAndAPlainActorFromNone)
{
	// Empty lists are mixed with filled ones, and 0x80000000 sets the top bit, which has to
	// survive the trip through a signed INT, where it reads as negative.
	const struct { INT Colors, LightLists; DWORD Word; } Cases[] = {{3, 2, 0x15}, {0, 1, 0}, {2, 0, 0x80000000u}, {0, 0, 7}};
	for (const auto& C : Cases)
	{
		AEGameplayObjectLight* Lamp = static_cast<AEGameplayObjectLight*>(Place(AEGameplayObjectLight::StaticClass(), FVector(0, 0, 0)));
		UStaticMeshInstance* Data = NewInstance(C.Colors, C.LightLists, C.Word);
		Lamp->LightMeshInstance = Data;
		// Calls through the base pointer reach the lamp's overrides by virtual dispatch.
		AActor* AsActor = Lamp;
		EXPECT_TRUE(AsActor->HasMeshInstance());
		EXPECT_EQ(AsActor->GetMeshInstanceFlags(), static_cast<INT>(C.Word));
		AsActor->SetMeshInstanceFlags(0x42);
		EXPECT_EQ(Data->SaveGameWord, 0x42u) << "the flag word is the data's own";
		const TArray<FColor>* Colors = nullptr;
		const TArray<TArray<FStaticMeshLightEntry>>* Lights = nullptr;
		// Both pointers start null, so a non-null result proves the query wrote them, even for a
		// list with no entries.
		AsActor->GetMeshInstanceListA(Colors);
		AsActor->GetMeshInstanceListB(Lights);
		ASSERT_NE(Colors, nullptr) << "an empty list is still a list";
		ASSERT_NE(Lights, nullptr);
		ASSERT_EQ(Colors->Num(), C.Colors);
		EXPECT_EQ(Lights->Num(), C.LightLists);
		if (C.Colors) EXPECT_EQ((*Colors)(C.Colors - 1).R, 10 + C.Colors - 1) << "the data's own colours, in their order";

		// A plain actor writes nothing.
		const TArray<FColor>* Untouched = Colors;
		// The qualified name bypasses the lamp's override and runs the base version, though this
		// actor does have data. The pointer must come back as it went in.
		AsActor->AActor::GetMeshInstanceListA(Untouched);
		EXPECT_EQ(Untouched, Colors);
		EXPECT_EQ(AsActor->AActor::GetMeshInstanceFlags(), 0);
	}
}

TEST_F(MeshInstanceQueriesTest, WithoutMeshDataNothingIsWrittenAndTheFlagsReadZero)
{
	AEGameplayObjectLight* Lamp = static_cast<AEGameplayObjectLight*>(Place(AEGameplayObjectLight::StaticClass(), FVector(0, 0, 0)));
	AEComputerSystem* Computer = static_cast<AEComputerSystem*>(Place(AEComputerSystem::StaticClass(), FVector(0, 0, 0)));
	// Rules out the monitor as the reason for a negative answer, so the computer's result below
	// comes from the missing data alone.
	Computer->ComputerFlags = CF_NoMonitorNeeded;
	for (AActor* A : {static_cast<AActor*>(Lamp), static_cast<AActor*>(Computer)})
	{
		// With no data there is nowhere to keep the 9, so it is dropped and the next read gives 0.
		A->SetMeshInstanceFlags(9);
		EXPECT_EQ(A->GetMeshInstanceFlags(), 0) << coretest::Narrow(A->GetClass()->GetName());
		EXPECT_FALSE(A->HasMeshInstance());
		const TArray<FColor> Mine;
		// Starts at a real list, so a query that wrote null would be caught as well.
		const TArray<FColor>* Colors = &Mine;
		A->GetMeshInstanceListA(Colors);
		EXPECT_EQ(Colors, &Mine);
		// Releasing when nothing is attached has to be harmless.
		A->ReleaseMeshInstance();
	}
}

// Having an instance takes both data and CF_NoMonitorNeeded. The second row sets other flags
// without that one and is refused; 0xFF includes it and is accepted. The flag word and the light
// lists depend on the data alone, so in the second row they still answer 3 and a list.
TEST_F(MeshInstanceQueriesTest, AComputerShowsItsMeshDataOnlyWhenItNeedsNoMonitor)
{
	const struct { UBOOL bData; DWORD Flags; UBOOL bShown; } Cases[] = {
		{1, CF_NoMonitorNeeded, 1}, {1, CF_CannotShutDown | CF_NoScreenView | CF_Portable, 0}, {0, CF_NoMonitorNeeded, 0}, {1, 0xFF, 1}};
	for (const auto& C : Cases)
	{
		AEComputerSystem* Computer = static_cast<AEComputerSystem*>(Place(AEComputerSystem::StaticClass(), FVector(0, 0, 0)));
		Computer->ComputerMeshInstance = C.bData ? NewInstance(1, 1, 3) : nullptr;
		Computer->ComputerFlags = C.Flags;
		AActor* AsActor = Computer;
		EXPECT_EQ(AsActor->HasMeshInstance(), C.bShown) << C.bData << " " << C.Flags;
		EXPECT_EQ(AsActor->HasMeshInstanceAlt(), C.bShown) << C.bData << " " << C.Flags;
		EXPECT_EQ(AsActor->GetMeshInstanceFlags(), C.bData ? 3 : 0) << "the flag word does not ask for the monitor";
		const TArray<TArray<FStaticMeshLightEntry>>* Lights = nullptr;
		AsActor->GetMeshInstanceListB(Lights);
		EXPECT_EQ(Lights != nullptr, C.bData != 0);
	}
}

// Release clears the computer's pointer, after which the flags read 0. For the lamp the hit points
// decide when it is destructed: at 0 or -5 the data goes, at 10 it stays.
TEST_F(MeshInstanceQueriesTest, AReleaseEndsTheDataAndALampShotOutLetsItsDataGo)
{
	AEComputerSystem* Computer = static_cast<AEComputerSystem*>(Place(AEComputerSystem::StaticClass(), FVector(0, 0, 0)));
	Computer->ComputerMeshInstance = NewInstance(2, 1, 1);
	Computer->ReleaseMeshInstance();
	EXPECT_EQ(Computer->ComputerMeshInstance, nullptr);
	EXPECT_EQ(Computer->GetMeshInstanceFlags(), 0);

	const struct { INT HitPoints; UBOOL bKept; } Cases[] = {{0, 0}, {-5, 0}, {10, 1}};
	for (const auto& C : Cases)
	{
		AEGameplayObjectLight* Lamp = static_cast<AEGameplayObjectLight*>(Place(AEGameplayObjectLight::StaticClass(), FVector(0, 0, 0)));
		Lamp->LightMeshInstance = NewInstance(1, 0, 0);
		Lamp->HitPoints = C.HitPoints;
		// Called directly, without dealing damage, so the hit points set above are what the
		// handler sees.
		Lamp->eventDestructed();
		EXPECT_EQ(Lamp->LightMeshInstance != nullptr, C.bKept != 0) << C.HitPoints;
		EXPECT_EQ(Lamp->HasMeshInstance(), C.bKept) << C.HitPoints;
	}
}
