// The global manager's close-range offers in a co-operative level: the
// share-equipment line while the partners stand close, the revive line while
// one of them is down, and the two halves set up when one is started.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/Pawn.h"

// A co-operative player controller with its own share and revive interactions,
// whose script answers the close-range questions as the test says.
class AGameplayTestCoopPlayer : public APlayerController
{
	DECLARE_CLASS(AGameplayTestCoopPlayer, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		// Each entry ties a member name to the offset of the C++ field below, so code that looks
		// the member up by name reaches that field.
		const FNativeMember Members[] = {
			{TEXT("InteractionManager"), CPP_PROPERTY_OFFSET(InteractionManager), NMK_Object, 1, UObject::StaticClass()},
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("ShareEquipmentInteraction"), CPP_PROPERTY_OFFSET(ShareEquipmentInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("ReviveInteraction"), CPP_PROPERTY_OFFSET(ReviveInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("ControllerFlags2"), CPP_PROPERTY_OFFSET(ControllerFlags2), NMK_Int},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	UObject* InteractionManager = nullptr;
	AActor* CurrentInteraction = nullptr;
	AActor* ShareEquipmentInteraction = nullptr;
	AActor* ReviveInteraction = nullptr;
	DWORD ControllerFlags2 = 0;
	// The answer DeliverEvent gives to CanPerformCloseInteraction; bAccepts is the one it gives to
	// CanAddInteract. Both start at yes, so a test only changes what it wants refused.
	UBOOL bCanPerform = 1;
	UBOOL bAccepts = 1;
	// Answers are written back into the sender's parameter block, and other events are dropped
	// without reaching the base class.
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("CanPerformCloseInteraction")) && Parms) *static_cast<UBOOL*>(Parms) = bCanPerform;
		// Here the answer follows the interaction pointer, whereas CanPerformCloseInteraction has
		// it at the very start of its block. The layout must match what the sender passes.
		struct FCanAdd { AEInteractObject* Interaction; UBOOL ReturnValue; };
		if (Event == FName(TEXT("CanAddInteract")) && Parms) static_cast<FCanAdd*>(Parms)->ReturnValue = bAccepts;
	}
};
IMPLEMENT_CLASS(AGameplayTestCoopPlayer)

using gameplaytest::GameplayRoomTest;

// Two partners share one global manager on a test clock; tests move them, change their answers,
// then call Tick and look at each manager's list.
class CloseRangeOfferTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		// Global must exist before the partners are made, because Partner links each manager to
		// it. A is made first, which is why tests read A's record at Controllers(0).
		Global = static_cast<UGameplayTestGlobalManager*>(UObject::ConstructObject(UGameplayTestGlobalManager::StaticClass(), GTransientPackage));
		// The room is 200 units across: the partners stand inside it whatever the case.
		A = Partner(FVector(-70, 0, 0));
		B = Partner(FVector(30, 0, 0));
	}
	void TearDown() override
	{
		// Global is constructed directly and not through Place, so the fixture deletes it itself.
		delete Global;
		GameplayRoomTest::TearDown();
	}
	AGameplayTestCoopPlayer* Partner(const FVector& At)
	{
		AGameplayTestCoopPlayer* C = static_cast<AGameplayTestCoopPlayer*>(Place(AGameplayTestCoopPlayer::StaticClass(), At));
		C->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		// Positive health marks the partner as standing; the revive test sets it to 0.
		C->Pawn->Health = 100;
		UGameplayTestManager* M = static_cast<UGameplayTestManager*>(UObject::ConstructObject(UGameplayTestManager::StaticClass(), C));
		C->InteractionManager = M;
		AGameplayTestInteraction* Share = Interaction(nullptr, At);
		Share->CoopType = CT_ShareEquipment;
		C->ShareEquipmentInteraction = Share;
		AGameplayTestInteraction* Revive = Interaction(nullptr, At);
		Revive->CoopType = CT_Revive;
		C->ReviveInteraction = Revive;
		// Linking registers the controller with Global, so it is left until the pawn, manager and
		// both interactions are in place.
		M->SetGlobalManager(C, Global);
		return C;
	}
	static UGameplayTestManager* Manager(AGameplayTestCoopPlayer* C) { return static_cast<UGameplayTestManager*>(C->InteractionManager); }
	// Share and Revive have the same signature so that one test can run over both through a
	// function pointer.
	static AGameplayTestInteraction* Share(AGameplayTestCoopPlayer* C) { return static_cast<AGameplayTestInteraction*>(C->ShareEquipmentInteraction); }
	static AGameplayTestInteraction* Revive(AGameplayTestCoopPlayer* C) { return static_cast<AGameplayTestInteraction*>(C->ReviveInteraction); }
	static UBOOL Lists(AGameplayTestCoopPlayer* C, AEInteractObject* I) { return Manager(C)->Interactions.ContainsItem(I); }
	// Only B's pawn moves, and the controllers stay where they were placed, 100 apart. The offers
	// therefore follow the distance between pawns.
	void Apart(FLOAT Distance) { B->Pawn->Location = A->Pawn->Location + FVector(Distance, 0, 0); }

	UGameplayTestGlobalManager* Global = nullptr;
	AGameplayTestCoopPlayer* A = nullptr;
	AGameplayTestCoopPlayer* B = nullptr;
};

TEST_F(CloseRangeOfferTest, PartnersCloserThanTheRangeAreOfferedSharingOnceUntilTheyPart)
{
	ASSERT_EQ(Global->NumControllers, 2);
	// The range excludes its limit: 139.9 is offered and 140 is not. With A's pawn at -70, B's
	// lands on exactly 70, so the second case has no rounding in it.
	const struct
	{
		const char* What;
		FLOAT Distance;
		UBOOL bCanPerform, bAccepts;
		UBOOL bOffered;
	} Cases[] = {
		{"just inside the range", 139.9f, 1, 1, 1},
		{"at the range", 140.f, 1, 1, 0},
		{"a player whose script cannot share now", 50.f, 0, 1, 0},
		{"a partner who takes nothing", 50.f, 1, 0, 0},
	};
	for (const auto& C : Cases)
	{
		Apart(C.Distance);
		A->bCanPerform = B->bCanPerform = C.bCanPerform;
		A->bAccepts = B->bAccepts = C.bAccepts;
		Global->Tick();
		// The second tick would expose a line that is added again while it is already listed.
		Global->Tick();
		for (AGameplayTestCoopPlayer* P : {A, B})
		{
			EXPECT_EQ(Lists(P, Share(P)), C.bOffered) << C.What;
			EXPECT_EQ(Manager(P)->Interactions.Num(), C.bOffered ? 1 : 0) << C.What << ": offered once, no revive line";
		}
		EXPECT_EQ(Global->Controllers(0)->OfferedCloseInteraction, C.bOffered ? Share(A) : nullptr) << C.What;
		// Parting withdraws the line and the record.
		Apart(500.f);
		Global->Tick();
		EXPECT_FALSE(Lists(A, Share(A))) << C.What;
		EXPECT_EQ(Global->Controllers(0)->OfferedCloseInteraction, nullptr) << C.What;
		// Listed records additions and removals alike, so it is emptied to let the count after the
		// loop start from zero.
		Manager(A)->Listed.clear();
	}

	// A player whose close offers are blocked sees both lines unavailable.
	Apart(60.f);
	// The last case left bAccepts at 0, which would suppress the offer by itself.
	A->bCanPerform = B->bCanPerform = A->bAccepts = B->bAccepts = 1;
	// Only B is blocked, yet both halves must lock. The line stays listed meanwhile, so unlocking
	// adds no second entry.
	B->ControllerFlags2 = CF2_CloseOffersBlocked;
	Global->Tick();
	EXPECT_TRUE(Share(A)->IsLocked());
	EXPECT_TRUE(Share(B)->IsLocked());
	B->ControllerFlags2 = 0;
	Global->Tick();
	EXPECT_FALSE(Share(A)->IsLocked());
	EXPECT_EQ(Manager(A)->Listed.size(), 1u) << "the line was added once while the partners stayed close";

	// A wall between the partners' feet cancels the offer.
	AActor* Wall = Place(AActor::StaticClass(), FVector(-40, 0, -40));
	// A's pawn is at -70 and B's at -10, so the wall at -40 stands midway, covering -45 to -35
	// along the line between them.
	Wall->CollisionRadius = 5.f;
	Wall->CollisionHeight = 30.f;
	Wall->OwnPrimitive = Cylinder;
	Wall->ActorFlags3 |= AF3_CollideActors;
	for (BYTE& Response : Wall->ChannelResponse) Response = 3;
	// Its size, primitive and flags are set before the wall enters the hash.
	Level->CollisionHash->AddActor(Wall);
	Global->Tick();
	EXPECT_FALSE(Lists(A, Share(A))) << "no clear line";
}

TEST_F(CloseRangeOfferTest, ADownedPartnerIsOfferedTheReviveLineInsteadOfSharing)
{
	// 100 is within range, so health and the script's answers alone decide which line appears.
	Apart(100.f);
	B->Pawn->Health = 0;
	B->bCanPerform = 0;
	Global->Tick();
	EXPECT_TRUE(Lists(A, Revive(A))) << "the one who can revive";
	EXPECT_FALSE(Lists(B, Revive(B))) << "script says the downed one cannot";
	EXPECT_FALSE(Lists(A, Share(A)));
	Revive(A)->bCanCoop = 0;
	Global->Tick();
	EXPECT_FALSE(Lists(A, Revive(A))) << "withdrawn the frame it cannot take part";
	Revive(A)->bCanCoop = 1;
	Global->Tick();
	// The line must be back before the partners part, or the final check would pass without
	// testing distance.
	ASSERT_TRUE(Lists(A, Revive(A)));
	Apart(200.f);
	Global->Tick();
	EXPECT_FALSE(Lists(A, Revive(A)));
}

TEST_F(CloseRangeOfferTest, StartingAShareOrReviveSetsUpBothHalvesWithThePartnerFollowing)
{
	// No tick runs first, so starting a half does not depend on its having been offered.
	for (AGameplayTestInteraction* (*HalfOf)(AGameplayTestCoopPlayer*) : {&Share, &Revive})
	{
		HalfOf(A)->SetupInitiator.clear();
		HalfOf(A)->SetupPartner.clear();
		// Without this, the revive pass would begin with B still engaged in the share half from
		// the first pass.
		B->CurrentInteraction = nullptr;
		Global->RequestInteraction(Manager(A), HalfOf(A));
		// Setup receives 1 on the half of the player who asked and 0 on the follower's, each with
		// the other controller as partner.
		EXPECT_EQ(HalfOf(A)->SetupInitiator, (std::vector<INT>{1}));
		EXPECT_EQ(HalfOf(A)->SetupPartner, (std::vector<AController*>{B}));
		EXPECT_EQ(B->CurrentInteraction, HalfOf(B)) << "the partner is engaged in his half";
		EXPECT_EQ(HalfOf(B)->SetupInitiator, (std::vector<INT>{0}));
		EXPECT_EQ(HalfOf(B)->SetupPartner, (std::vector<AController*>{A}));
		HalfOf(B)->SetupInitiator.clear();
		HalfOf(B)->SetupPartner.clear();
	}
}

TEST_F(CloseRangeOfferTest, WithOnePlayerNothingIsOffered)
{
	UGameplayTestGlobalManager* Solo =
		static_cast<UGameplayTestGlobalManager*>(UObject::ConstructObject(UGameplayTestGlobalManager::StaticClass(), GTransientPackage));
	// A joins a second global manager that has no other controller. At 50 apart the pawns are well
	// within range, so only the missing partner can explain the empty list.
	Solo->AddController(A);
	Manager(A)->GlobalManager = Solo;
	Apart(50.f);
	Solo->Tick();
	EXPECT_EQ(Manager(A)->Interactions.Num(), 0);
	delete Solo;
}
