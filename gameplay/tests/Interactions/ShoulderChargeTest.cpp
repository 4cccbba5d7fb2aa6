// The charge set from the partner's shoulders: placing only up there, setting
// off only by its placer back on his feet, and a placing that ends up there
// keeping the spot for the set-off.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/ShoulderChargeInteraction.h"

class AShoulderTestPlayer : public APlayerController
{
	DECLARE_CLASS(AShoulderTestPlayer, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		const FNativeMember Members[] = {
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("SecondaryInteraction"), CPP_PROPERTY_OFFSET(SecondaryInteraction), NMK_Object, 1, AActor::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	AActor* CurrentInteraction = nullptr;
	AActor* SecondaryInteraction = nullptr;
};
IMPLEMENT_CLASS(AShoulderTestPlayer)

class AShoulderTestUse : public AEShoulderChargeInteraction
{
	DECLARE_CLASS(AShoulderTestUse, AEShoulderChargeInteraction, 0, GameplayTest)
	std::vector<std::string> States;
	void DeliverEvent(FName Event, void* Parms) override
	{
		struct FParms { AActor* Actor; FName State; FName Label; };
		if (Event == FName(TEXT("ActorGotoState")) && Parms)
			States.push_back(coretest::Narrow(*static_cast<FParms*>(Parms)->State) + ":" + coretest::Narrow(*static_cast<FParms*>(Parms)->Label));
	}
};
IMPLEMENT_CLASS(AShoulderTestUse)

using gameplaytest::GameplayRoomTest;

class ShoulderChargeTest : public GameplayRoomTest
{
protected:
	AShoulderTestPlayer* PlayerAt(const FVector& At, const char* State)
	{
		AShoulderTestPlayer* P = static_cast<AShoulderTestPlayer*>(Place(AShoulderTestPlayer::StaticClass(), At));
		P->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		P->Pawn->Controller = P;
		In(P, State);
		return P;
	}
	static void In(AController* P, const char* State)
	{
		P->CreateStateFrame();
		P->GetStateFrame()->StateNode =
			static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(coretest::Wide(State).c_str())));
	}
};

TEST_F(ShoulderChargeTest, PlacedFromTheShouldersSetOffOnlyByItsPlacerOnHisFeet)
{
	AShoulderTestUse* U = static_cast<AShoulderTestUse*>(Place(AShoulderTestUse::StaticClass(), FVector(0, 0, 50)));
	U->LevelInfo = Patterns;
	U->ChargeClass = AEPlaceableCharge::StaticClass();
	U->PlacedPattern = FName(TEXT("Charges"));
	U->PlacedLabel = FName(TEXT("Placed"));
	AShoulderTestPlayer* Up = PlayerAt(FVector(-40, 0, 0), "s_CoopTeamShouldersSecondary");
	AShoulderTestPlayer* Other = PlayerAt(FVector(-40, 50, 0), "s_PlayerWalking");
	EXPECT_FALSE(U->IsReachable()) << "nobody uses it";
	U->UserController = Up;
	EXPECT_TRUE(U->IsReachable());
	U->UserController = Other;
	EXPECT_FALSE(U->IsReachable()) << "placing is done from the shoulders only";

	U->InitInteract(Up, CHK_Place);
	ASSERT_NE(U->Charge, nullptr);
	EXPECT_EQ(U->Charge->ChargeInteraction, U);
	EXPECT_TRUE(U->Charge->HasFlag3(AF3_Hidden));
	EXPECT_EQ(U->PlacingController, Up);
	EXPECT_EQ(Up->SecondaryInteraction, U);
	EXPECT_EQ(U->States, std::vector<std::string>{"s_CoopTeamShouldersSecondary:placeCharge"});
	ASSERT_EQ(Patterns->Sent.size(), 1u);
	EXPECT_EQ(Patterns->Sent[0].Label, FName(TEXT("Placed")));
	U->StopInteract(Up);
	EXPECT_EQ(Up->SecondaryInteraction, nullptr);
	EXPECT_FALSE(U->IsPendingDelete()) << "the spot stays for the set-off";

	U->ChargeProgress |= CHP_Placed;
	const struct { const char* What; AShoulderTestPlayer* User; const char* State; UBOOL bReachable; } Cases[] = {
		{"its placer, back on his feet", Up, "s_PlayerWalking", 1},
		{"its placer, still up there", Up, "s_CoopTeamShouldersSecondary", 0},
		{"the partner", Other, "s_PlayerWalking", 0},
	};
	for (const auto& C : Cases)
	{
		In(C.User, C.State);
		U->UserController = C.User;
		EXPECT_EQ(U->IsReachable(), C.bReachable) << C.What;
	}
	U->InitInteract(Up, CHK_Detonate);
	EXPECT_EQ(U->States.back(), "s_DetonateObject:None");
	EXPECT_EQ(Up->CurrentInteraction, U);
}
