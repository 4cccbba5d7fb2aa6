// A character struck by the short-range attack: stopped where it stands, its
// controller and body in the unconscious state of the game's guard classes,
// and an NPC's mind told to let its goals go.
#include "GameLoginFixture.h"

#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/KnockOut.h"
#include "game/Pawns/NpcControllerLink.h"
#include "game/Rules/ScriptClassBuilder.h"

namespace
{
	struct FCountingMind : FNpcControllerLink
	{
		INT OutOfAction = 0;
		void TakeOutOfAction() override { ++OutOfAction; }
	};

	// A guard's body and mind as a map's script classes give them: each with the unconscious state.
	UClass* GuardClass(const TCHAR* Name, const TCHAR* Native)
	{
		UObject* Package = gametest::GameScriptPackage();
		if (UClass* Built = FindObject<UClass>(Package, Name)) return Built;
		FString Error;
		UClass* Class = appNewGameScriptClass(Package, {Name, Native}, Error);
		if (!Class) return nullptr;
		FScriptClassBuilder B(Package, Class);
		B.State(KNOCKED_OUT_STATE);
		B.Finish();
		return Class;
	}

	class KnockOutTest : public gametest::LoginRoomTest
	{
	};
}

TEST_F(KnockOutTest, TheStruckGuardsMindAndBodyLieUnconsciousAndHisMindLetsHisGoalsGo)
{
	const FName Out(KNOCKED_OUT_STATE);
	const struct
	{
		const char* What;
		UClass* Body;
		UClass* Mind;
		UBOOL bLinked;
		UBOOL bOut;
		INT Told;
	} Cases[] = {
		{"a guard", GuardClass(TEXT("KnockOutGuard"), TEXT("AEAIPawn")), GuardClass(TEXT("KnockOutGuardMind"), TEXT("AController")), 1, 1, 1},
		{"a guard whose mind has not taken him", GuardClass(TEXT("KnockOutGuard"), TEXT("AEAIPawn")),
			GuardClass(TEXT("KnockOutGuardMind"), TEXT("AController")), 0, 1, 0},
		// The player's classes have no such state: he is only stopped.
		{"the player's character", gametest::ScriptClass(TEXT("GHPawn")), gametest::ScriptClass(TEXT("GHPlayerController")), 0, 0, 0},
	};
	for (const auto& Case : Cases)
	{
		ASSERT_NE(Case.Body, nullptr) << Case.What;
		ASSERT_NE(Case.Mind, nullptr) << Case.What;
		auto* Body = static_cast<APawn*>(Place(Case.Body, FVector(0, 0, 0)));
		auto* Mind = static_cast<AController*>(Place(Case.Mind, FVector(0, 0, 0)));
		// Spawned, each runs script: each has its state frame.
		Body->CreateStateFrame();
		Mind->CreateStateFrame();
		Body->Controller = Mind;
		Mind->Pawn = Body;
		FCountingMind Link;
		if (Case.bLinked)
			if (AEAIPawn* Npc = Cast<AEAIPawn>(Body)) Npc->SetAIController(Mind, &Link);
		Body->Velocity = FVector(100, 0, 0);
		Body->Acceleration = FVector(0, 50, 0);
		appKnockOut(Body);
		EXPECT_EQ(Body->Velocity, FVector(0, 0, 0)) << Case.What;
		EXPECT_EQ(Body->Acceleration, FVector(0, 0, 0)) << Case.What;
		EXPECT_EQ(Mind->IsInState(Out) != 0, Case.bOut != 0) << Case.What;
		EXPECT_EQ(Body->IsInState(Out) != 0, Case.bOut != 0) << Case.What;
		EXPECT_EQ(Link.OutOfAction, Case.Told) << Case.What;
		if (AEAIPawn* Npc = Cast<AEAIPawn>(Body)) Npc->SetAIController(nullptr, nullptr);
	}
	appKnockOut(nullptr);
}
