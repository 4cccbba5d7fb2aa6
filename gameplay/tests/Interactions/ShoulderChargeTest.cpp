// The charge set from the partner's shoulders: placing only up there, setting
// off only by its placer back on his feet, and a placing that ends up there
// keeping the spot for the set-off; a remote charge taking the spot's blast
// radii and reach.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/ShoulderChargeInteraction.h"

// Checks where a charge spot may be used, what placing leaves behind and how the spot's options
// change the charge. The two subclasses make effects visible: the player registers its two
// interaction slots by name, and the use logs the state that each ActorGotoState event asks for.
// The fixture puts players straight into a named state, so reachability can be asked without
// playing any moves. In the first test the steps build on each other, because placing sets the
// charge and the placer on which the set-off cases depend.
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
		// Parms is untyped, so this struct has to repeat the order and types of the event's
		// parameters; a mismatch would read the wrong bytes.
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
		// The pair is placed directly instead of being logged in, so the link is made by hand in
		// both directions.
		P->Pawn->Controller = P;
		In(P, State);
		return P;
	}
	static void In(AController* P, const char* State)
	{
		// The frame has to exist before a state node can be put in it. The node is a new, empty
		// UState, so only its name can matter to the code under test.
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
	// An ASSERT, because the next line indexes the first entry.
	ASSERT_EQ(Patterns->Sent.size(), 1u);
	EXPECT_EQ(Patterns->Sent[0].Label, FName(TEXT("Placed")));
	U->StopInteract(Up);
	EXPECT_EQ(Up->SecondaryInteraction, nullptr);
	EXPECT_FALSE(U->IsPendingDelete()) << "the spot stays for the set-off";

	// With the bit set by hand the spot counts as placed, and the answers turn round: Up was
	// accepted on the shoulders for placing and is now refused there.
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
	// Setting off fills CurrentInteraction, whereas placing filled SecondaryInteraction.
	EXPECT_EQ(Up->CurrentInteraction, U);
}

TEST_F(ShoulderChargeTest, ARemoteChargeFromTheShouldersTakesTheSpotsBlastAndReach)
{
	struct FCase
	{
		const char* What;
		DWORD Options;
		FLOAT Inner, Outer;
		// The last row shows the untouched values: loudness 7, radii 100 and 300, reach 30. In the
		// second row an Inner of -1 therefore leaves 100 standing, while 450 still replaces 300.
		FLOAT Loudness, InnerAfter, OuterAfter, Radius;
	} const Cases[] = {
		{"a remote charge takes both radii, no noise and the remote reach", CHO_Remote, 40.f, 450.f, 0.f, 40.f, 450.f, 900.f},
		{"-1 keeps the class's own radius", CHO_Remote, -1.f, 450.f, 0.f, 100.f, 450.f, 900.f},
		{"a charge set off by hand keeps its blast and the spot its reach", 0, 40.f, 450.f, 7.f, 100.f, 300.f, 30.f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AShoulderTestUse* U = static_cast<AShoulderTestUse*>(Place(AShoulderTestUse::StaticClass(), FVector(0, 0, 50)));
		U->LevelInfo = Patterns;
		U->ChargeClass = AGameplayTestExplosive::StaticClass();
		U->ChargeOptions = C.Options;
		U->BlastInnerRadius = C.Inner;
		U->BlastOuterRadius = C.Outer;
		// The same remote reach is set in each case, so the last row's radius of 30 shows that it
		// is used only with CHO_Remote.
		U->RemoteUseRadius = 900.f;
		U->SetCollisionSize(30.f, 20.f);
		AShoulderTestPlayer* Up = PlayerAt(FVector(-40, 0, 0), "s_CoopTeamShouldersSecondary");
		U->InitInteract(Up, CHK_Place);
		ASSERT_NE(U->Charge, nullptr);
		ASSERT_NE(U->Charge->Explosion, nullptr);
		EXPECT_FLOAT_EQ(U->Charge->Explosion->Loudness, C.Loudness);
		EXPECT_FLOAT_EQ(U->Charge->Explosion->InnerRadius, C.InnerAfter);
		EXPECT_FLOAT_EQ(U->Charge->Explosion->OuterRadius, C.OuterAfter);
		EXPECT_FLOAT_EQ(U->CollisionRadius, C.Radius);
		EXPECT_FLOAT_EQ(U->CollisionHeight, 20.f) << "its height stays";
	}
}
