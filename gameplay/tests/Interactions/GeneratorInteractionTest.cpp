// The generator's interaction: offered only in front of the generator, a
// switch that toggles it at once and stays, and a pierce that breaks it and
// removes the interaction.
#include "GameplayTestSupport.h"

#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/GeneratorInteraction.h"
#include "gameplay/Objects/Generator.h"

// Stands in for the generator and records what reaches it. The override doesn't pass events on, so
// a Trigger or TakeDamage ends in these two lists and its effect is read from them.
class AGeneratorTestGenerator : public AEGenerator
{
	DECLARE_CLASS(AGeneratorTestGenerator, AEGenerator, 0, GameplayTest)
	std::vector<std::string> Kinds;
	std::vector<INT> DamageTypes;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Parms arrives untyped, so this struct must keep the fields in the order and types the
		// sender uses; otherwise Kind would be read from the wrong bytes.
		struct FTrigger { AActor* Other; APawn* Instigator; FName Kind; };
		if (Event == FName(NAME_Trigger) && Parms) Kinds.push_back(coretest::Narrow(*static_cast<FTrigger*>(Parms)->Kind));
		if (Event == FName(TEXT("TakeDamage")) && Parms) DamageTypes.push_back(static_cast<FTakeDamageParms*>(Parms)->DamageType);
	}
};
IMPLEMENT_CLASS(AGeneratorTestGenerator)

class AGeneratorTestUse : public AEGeneratorInteraction
{
	DECLARE_CLASS(AGeneratorTestUse, AEGeneratorInteraction, 0, GameplayTest)
	std::vector<std::string> States;
	void DeliverEvent(FName Event, void* Parms) override
	{
		struct FParms { AActor* Actor; FName State; FName Label; };
		if (Event == FName(TEXT("ActorGotoState")) && Parms) States.push_back(coretest::Narrow(*static_cast<FParms*>(Parms)->State));
	}
};
IMPLEMENT_CLASS(AGeneratorTestUse)

using gameplaytest::GameplayRoomTest;

class GeneratorInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		C = LogInPlayerAt(FVector(0, -60, 0));
		ASSERT_NE(C, nullptr);
		// Its front faces -Y: the player stands in front of it.
		G = static_cast<AGeneratorTestGenerator*>(Place(AGeneratorTestGenerator::StaticClass(), FVector(0, 0, 0)));
		U = static_cast<AGeneratorTestUse*>(Place(AGeneratorTestUse::StaticClass(), FVector(0, 0, 0)));
		// The owner is set before PostBeginPlay, because the first test expects the interaction to
		// hold G as its Generator once this setup is done.
		U->SetOwner(G);
		U->PostBeginPlay();
		U->UserController = C;
	}
	APlayerController* C = nullptr;
	AGeneratorTestGenerator* G = nullptr;
	AGeneratorTestUse* U = nullptr;
};

TEST_F(GeneratorInteractionTest, OnlyAPlayerInFrontIsOfferedTheGenerator)
{
	ASSERT_EQ(U->Generator, G);
	// The last two cases are both about 60.2 units away, so only the angle tells them apart: (40,
	// -45) is about 41.6 degrees off -Y and (45, -40) about 48.4, with the edge of the cone
	// between them.
	const struct { const char* What; FVector Pawn; UBOOL bReachable; } Cases[] = {
		{"straight in front", FVector(0, -60, 0), 1},
		{"behind it", FVector(0, 60, 0), 0},
		{"beside it", FVector(60, 0, 0), 0},
		{"just inside the front's cone", FVector(40, -45, 0), 1},
		{"just outside it", FVector(45, -40, 0), 0},
	};
	for (const auto& Case : Cases)
	{
		C->Pawn->Location = Case.Pawn;
		EXPECT_EQ(U->IsReachable(), Case.bReachable) << Case.What;
	}
	TArray<FInteractionText> Lines;
	// The pawn still stands at the last case's place, outside the cone, yet both lines are added:
	// listing the lines doesn't depend on IsReachable.
	U->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 2);
	EXPECT_EQ(Lines(0).Kind, GU_Switch);
	EXPECT_EQ(Lines(1).Kind, GU_Pierce);
}

TEST_F(GeneratorInteractionTest, ASwitchTogglesAtOnceAndStaysAPierceBreaksItAndGoes)
{
	U->InitInteract(C, GU_Switch);
	EXPECT_EQ(G->Kinds, std::vector<std::string>{"Toggle"});
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr) << "the switch ended at once";
	EXPECT_FALSE(U->IsPendingDelete());

	// This reuses the interaction the switch left in place, so it also shows that a switch doesn't
	// use it up.
	U->InitInteract(C, GU_Pierce);
	EXPECT_EQ(U->States, std::vector<std::string>{"s_PierceObject"});
	EXPECT_EQ(appCurrentInteractionOf(C), U);
	EXPECT_TRUE(G->DamageTypes.empty()) << "script's animation pierces later";
	// Called by hand where the animation would call it. This is the step that deals the damage,
	// and InitInteract only sends the player into the piercing state.
	U->Interact(C);
	EXPECT_EQ(G->DamageTypes, std::vector<INT>{GENERATOR_PierceDamageType});
	// Still only the Toggle from the switch: the pierce reaches the generator as damage and adds
	// no trigger.
	EXPECT_EQ(G->Kinds.size(), 1u);
	EXPECT_TRUE(U->IsPendingDelete());
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
}
