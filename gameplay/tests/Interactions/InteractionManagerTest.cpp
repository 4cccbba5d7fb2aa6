// A controller's interaction manager: the sorted list of at most five, the
// facing rule between equals, what the controller hears, and the selection.
#include "GameplayTestSupport.h"

#include "engine/Level/Pawn.h"

using gameplaytest::GameplayRoomTest;

class InteractionManagerTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		// No global manager is given, so these tests see the controller's own list without any
		// locking around it.
		C = Player(FVector(0, 0, 0), nullptr);
		M = ManagerOf(C);
	}
	// Without a class the helper's default one is used. Two offers made that way with the same
	// priority count as equals and compete for one place, so tests that want several entries vary
	// the priority.
	AGameplayTestInteraction* WithPriority(INT Priority, UClass* Class = nullptr)
	{
		AGameplayTestInteraction* I = Interaction(Class);
		I->Priority = Priority;
		return I;
	}
	// Reads the priorities in list order, so a comparison checks the sorting as well as the
	// contents.
	std::vector<INT> Priorities() const
	{
		std::vector<INT> P;
		for (INT i = 0; i < M->GetInteractionCount(); ++i) P.push_back(M->GetInteraction(i)->Priority);
		return P;
	}
	APlayerController* C = nullptr;
	UGameplayTestManager* M = nullptr;
};

TEST_F(InteractionManagerTest, OffersStaySortedAtMostFiveWithoutEviction)
{
	AGameplayTestInteraction* Ten = WithPriority(10);
	// 10 and 30 go to the end of the list and are reported. 20 is put between them and isn't
	// reported, and the second offer of Ten changes nothing. That makes two reports but three HUD
	// events.
	M->AddInteraction(Ten);
	M->AddInteraction(WithPriority(30, AGameplayTestOtherInteraction::StaticClass()));
	M->AddInteraction(WithPriority(20, AGameplayTestOtherInteraction::StaticClass()));
	M->AddInteraction(Ten);
	EXPECT_EQ(Priorities(), (std::vector<INT>{10, 20, 30}));
	// Only the appended ones were reported as listed; every change told the HUD.
	ASSERT_EQ(M->Listed.size(), 2u);
	EXPECT_EQ(M->Listed[0].first, Ten);
	EXPECT_EQ(M->HudEvents, 3);
	M->AddInteraction(WithPriority(40, AGameplayTestOtherInteraction::StaticClass()));
	M->AddInteraction(WithPriority(50, AGameplayTestOtherInteraction::StaticClass()));
	EXPECT_EQ(Priorities(), (std::vector<INT>{10, 20, 30, 40, 50}));
	// Full: neither one that sorts first nor one that sorts last gets in.
	M->AddInteraction(WithPriority(5, AGameplayTestOtherInteraction::StaticClass()));
	M->AddInteraction(WithPriority(60, AGameplayTestOtherInteraction::StaticClass()));
	EXPECT_EQ(Priorities(), (std::vector<INT>{10, 20, 30, 40, 50}));
	// Three events from before plus one each for 40 and 50; the two refused offers add none.
	EXPECT_EQ(M->HudEvents, 5);
	// Adding never selects anything by itself; the selection stays at -1 until it is moved.
	EXPECT_EQ(M->SelectedIndex, -1);
}

TEST_F(InteractionManagerTest, OfTwoEqualsTheOneThePlayerFacesMoreDirectlyStays)
{
	APawn* Pawn = Cast<APawn>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
	C->Pawn = Pawn;
	Pawn->Rotation = FRotator(0, 0, 0); // facing +X
	// Both offers come from here with priority 10 and the default class, so they differ only in
	// place and user.
	auto At = [&](const FVector& Where, AController* User) {
		AGameplayTestInteraction* I = WithPriority(10);
		I->Location = Where;
		I->UserController = User;
		return I;
	};
	// With the pawn at the origin facing +X, facing is the cosine to the object on the ground
	// plane: 1 for (50, 0) and about 0.71 for (50, 50). At (50, 10) and (50, -10) it is about 0.98
	// for both, a tie that the listed one wins. In the last two cases facing alone would keep the
	// listed one, but a missing user on either side decides for the newcomer.
	const struct { const char* What; FVector Listed, Offered; UBOOL bListedUser, bOfferedUser; UBOOL bReplaced; } Cases[] = {
		{"the newcomer is faced more directly", FVector(50, 50, 0), FVector(50, 0, 0), 1, 1, 1},
		{"the listed one is faced more directly", FVector(50, 0, 0), FVector(50, 50, 0), 1, 1, 0},
		{"height does not count", FVector(50, 0, 0), FVector(50, 0, 400), 1, 1, 0},
		{"equal facing keeps the listed one", FVector(50, 10, 0), FVector(50, -10, 0), 1, 1, 0},
		{"a listed one without a user is replaced", FVector(50, 0, 0), FVector(50, 50, 0), 0, 1, 1},
		{"a newcomer without a user replaces", FVector(50, 0, 0), FVector(50, 50, 0), 1, 0, 1},
	};
	for (const auto& Case : Cases)
	{
		// Only the list is emptied between cases. The record of reports keeps growing, which is
		// why it is compared with a count taken in the same case.
		M->Interactions.Empty();
		AGameplayTestInteraction* Listed = At(Case.Listed, Case.bListedUser ? C : nullptr);
		AGameplayTestInteraction* Offered = At(Case.Offered, Case.bOfferedUser ? C : nullptr);
		M->AddInteraction(Listed);
		// Taken after the first offer, whose own report must not be counted against the
		// replacement.
		const size_t Reports = M->Listed.size();
		M->AddInteraction(Offered);
		ASSERT_EQ(M->GetInteractionCount(), 1) << Case.What;
		EXPECT_EQ(M->GetInteraction(0), Case.bReplaced ? Offered : Listed) << Case.What;
		// A replacement is no listing.
		EXPECT_EQ(M->Listed.size(), Reports) << Case.What;
	}
}

TEST_F(InteractionManagerTest, RemovalPullsTheSelectionBackAndSelectionWraps)
{
	AGameplayTestInteraction* A = WithPriority(1);
	AGameplayTestInteraction* B = WithPriority(2, AGameplayTestOtherInteraction::StaticClass());
	// On an empty list the selection still moves from -1 to 0, where there is no entry, so the
	// selected interaction is null.
	M->SelectNext();
	EXPECT_EQ(M->SelectedIndex, 0);
	EXPECT_EQ(M->GetSelectedInteraction(), nullptr);
	M->AddInteraction(A);
	M->AddInteraction(B);
	// The two additions left the selection at 0. With two entries it then goes 0 to 1, wraps to 0,
	// and steps back round to 1.
	M->SelectNext();
	EXPECT_EQ(M->SelectedIndex, 1);
	M->SelectNext();
	EXPECT_EQ(M->SelectedIndex, 0);
	M->SelectPrevious();
	EXPECT_EQ(M->SelectedIndex, 1);
	EXPECT_EQ(M->GetSelectedInteraction(), B);
	// The return value is the number of entries left. The selection was on the removed last entry,
	// index 1, and is pulled back to the new last one, 0.
	EXPECT_EQ(M->RemoveInteraction(B), 1);
	EXPECT_EQ(M->SelectedIndex, 0);
	ASSERT_EQ(M->Listed.size(), 3u);
	// The third report, after two additions, carries 0 to mark a removal.
	EXPECT_EQ(M->Listed[2], std::make_pair(static_cast<AEInteractObject*>(B), UBOOL(0)));
	// Removing what is not listed changes nothing but the selection rule.
	EXPECT_EQ(M->RemoveInteraction(B), 1);
	// With nothing left, pulling back to the last index gives -1, which is no selection.
	EXPECT_EQ(M->RemoveInteraction(A), 0);
	EXPECT_EQ(M->SelectedIndex, -1);
	M->PushFront(nullptr);
	EXPECT_EQ(M->GetInteractionCount(), 0);
	// Pushing to the front ignores the priority order and reports nothing: the four reports are
	// the two additions and the two removals above.
	M->PushFront(B);
	M->PushFront(A);
	EXPECT_EQ(M->GetInteraction(0), A);
	EXPECT_EQ(M->Listed.size(), 4u);
	// A null push takes the first entry off, so A goes and B moves up. On the empty list earlier
	// it did nothing.
	M->PushFront(nullptr);
	EXPECT_EQ(M->GetInteraction(0), B);
}

TEST_F(InteractionManagerTest, FindingByClassTakesTheExactClassOnly)
{
	AGameplayTestInteraction* Other = WithPriority(1, AGameplayTestOtherInteraction::StaticClass());
	M->AddInteraction(Other);
	EXPECT_EQ(M->FindInteractionOfClass(AGameplayTestOtherInteraction::StaticClass()), Other);
	// An entry of AGameplayTestOtherInteraction is no match here, although this test handles it
	// through a pointer to AGameplayTestInteraction.
	EXPECT_EQ(M->FindInteractionOfClass(AGameplayTestInteraction::StaticClass()), nullptr);
	EXPECT_EQ(M->FindInteractionOfClass(nullptr), nullptr);
	// With one entry only index 0 is valid; the indexes on either side of it give null instead of
	// reading outside the list.
	EXPECT_EQ(M->GetInteraction(-1), nullptr);
	EXPECT_EQ(M->GetInteraction(1), nullptr);
}
