// The med kit and its interaction: the items laid out in their slots, the lid
// that swings open and back, and the use that takes items out one at a time
// and heals by the mission's difficulty, once per item.
#include "GameplayTestSupport.h"

#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Interactions/MedKitInteraction.h"
#include "gameplay/Objects/EventObject.h"
#include "gameplay/Objects/MedKit.h"

using gameplaytest::GameplayRoomTest;

// Checks a med kit alone and then in a player's hands, and at the end the pattern events of an
// event object. A test builds a box with Kit, which fills in the counts and slots and then runs
// PostBeginPlay, and may hang an interaction on it with Use. Player input goes in as named
// commands through InteractInput. Results are read from the pawn's health, the box's item list and
// the state changes that AMedKitTestUse records. One player serves all the boxes of a test, so its
// health carries over from box to box unless it is set again.
class AMedKitTestUse : public AEMedKitInteraction
{
	DECLARE_CLASS(AMedKitTestUse, AEMedKitInteraction, 0, GameplayTest)
	std::vector<std::string> Labels;
	// Replaces the inherited delivery, so a state change is recorded here and goes no further.
	// State and label are joined by a colon, and a missing label reads None, as in
	// "s_MedKit:None".
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Has to match the parameter block packed for ActorGotoState, because the raw pointer is
		// cast to it; fields in another order would yield the wrong names.
		struct FParms { AActor* Actor; FName State; FName Label; };
		if (Event != FName(TEXT("ActorGotoState")) || !Parms) return;
		const FParms* P = static_cast<const FParms*>(Parms);
		Labels.push_back(coretest::Narrow(*P->State) + ":" + coretest::Narrow(*P->Label));
	}
};
IMPLEMENT_CLASS(AMedKitTestUse)

class MedKitTest : public GameplayRoomTest
{
protected:
	// Makes meshes up to index i on demand and returns the same object for the same index
	// afterwards, so slots and expectations can be compared by pointer.
	UStaticMesh* Mesh(INT i)
	{
		while (static_cast<INT>(Meshes.size()) <= i)
			Meshes.push_back(static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage)));
		return Meshes[static_cast<size_t>(i)];
	}
	// Counts and slots go in before PostBeginPlay, since the items are laid out from them there.
	// Slot s gets mesh s, which lets a test tell from an item's mesh which slot it came from.
	AEMedKit* Kit(INT Items, INT Slots, INT Yaw = 0)
	{
		AEMedKit* K = static_cast<AEMedKit*>(Place(AEMedKit::StaticClass(), FVector(0, 90, 40)));
		K->SetRotation(FRotator(0, Yaw, 0));
		K->ItemCount = Items;
		K->HealAmount = 10;
		for (INT s = 0; s < Slots; ++s)
		{
			FMedItemSlot Slot;
			Slot.Mesh = Mesh(s);
			Slot.RelLocation = FVector(static_cast<FLOAT>(s), 2.f, 0.f);
			K->ItemSlots.AddItem(Slot);
		}
		K->PostBeginPlay();
		return K;
	}
	// Steps only the lid's rotation, without ticking the box. Twenty frames of 0.05 make one
	// second, enough for a full swing either way.
	static void Turn(AEMedKit* K, INT Frames)
	{
		for (INT i = 0; i < Frames; ++i) K->Lid->PhysicsRotation(0.05f);
	}
	std::vector<UStaticMesh*> Meshes;
};

// Item i takes slot i modulo the slot count, so 5 items in 3 slots land in 0, 1, 2, 0, 1. With no
// slots nothing can be placed, and an ItemCount of 3 has to drop to 0.
TEST_F(MedKitTest, ItemsCycleThroughTheSlotsAndABoxWithoutSlotsHoldsNone)
{
	const struct
	{
		INT Items, Slots;
		std::vector<INT> SlotOfEach;
	} Cases[] = {
		{5, 3, {0, 1, 2, 0, 1}},
		{2, 4, {0, 1}},
		{0, 3, {}},
		{3, 0, {}},
	};
	for (const auto& C : Cases)
	{
		AEMedKit* K = Kit(C.Items, C.Slots);
		// A wrong count ends the test here, because the loop below uses the item's number as an
		// index into SlotOfEach.
		ASSERT_EQ(K->Items.Num(), static_cast<INT>(C.SlotOfEach.size())) << C.Items << " in " << C.Slots;
		EXPECT_EQ(K->ItemCount, K->Items.Num()) << "the count is what the box holds";
		for (INT i = 0; i < K->Items.Num(); ++i)
		{
			EXPECT_EQ(K->Items(i)->StaticMesh, Mesh(C.SlotOfEach[static_cast<size_t>(i)])) << i;
			EXPECT_EQ(K->Items(i)->Base, K);
			EXPECT_FALSE(K->Items(i)->IsDestructible());
		}
		ASSERT_NE(K->Lid, nullptr) << "every box has its lid";
		EXPECT_EQ(K->Lid->Base, K);
	}
}

TEST_F(MedKitTest, TheLidSwingsOpenAndIsClosedOnlyOnceItHasTurnedBack)
{
	// A full turn is 65536 units, so these are no turn, a quarter turn and a negative yaw. The lid
	// has to be judged against the box's own yaw, not against zero.
	for (INT Yaw : {0, 16384, -30000})
	{
		AEMedKit* K = Kit(1, 1, Yaw);
		EXPECT_TRUE(K->IsLidClosed()) << Yaw;
		K->OpenLid(1);
		EXPECT_EQ(K->Lid->Physics, PM_Mode4);
		Turn(K, 20);
		EXPECT_FALSE(K->IsLidClosed()) << Yaw << ": fully open";
		K->OpenLid(0);
		EXPECT_FALSE(K->IsLidClosed()) << Yaw << ": still open until it has turned back";
		Turn(K, 20);
		EXPECT_TRUE(K->IsLidClosed()) << Yaw;
		EXPECT_EQ(K->Lid->Base, K) << Yaw << ": the lid stays on the box";
	}
	// How near the box's yaw the lid counts as closed.
	const struct { INT BoxYaw, LidYaw; UBOOL bClosed; } Cases[] = {
		{0, 5, 1}, {0, -5, 1}, {0, 6, 0}, {1000, 1000 - MEDKIT_LidOpenYaw, 0}, {65536 + 10, 12, 1},
	};
	// Even a box without items has a lid. The yaws are written directly to test the comparison
	// alone: a difference of 5 is closed and 6 is not, while 65536 + 10 against 12 is closed
	// because the whole turn drops out and leaves 2.
	AEMedKit* K = Kit(0, 0);
	for (const auto& C : Cases)
	{
		K->Rotation.Yaw = C.BoxYaw;
		K->Lid->Rotation.Yaw = C.LidYaw;
		EXPECT_EQ(K->IsLidClosed(), C.bClosed) << C.BoxYaw << " " << C.LidYaw;
	}
}

class MedKitUseTest : public MedKitTest
{
protected:
	void SetUp() override
	{
		MedKitTest::SetUp();
		C = LogInPlayerAt(FVector(-30, 0, 0));
		ASSERT_NE(C, nullptr);
		Max = AEMedKitInteraction::MaxHealthOf(C->Pawn);
		ASSERT_GT(Max, 10);
	}
	AMedKitTestUse* Use(AEMedKit* K)
	{
		AMedKitTestUse* U = static_cast<AMedKitTestUse*>(Place(AMedKitTestUse::StaticClass(), K->Location));
		// The box reaches the interaction only as its owner, so this has to come before any input
		// is sent.
		U->SetOwner(K);
		U->UserController = C;
		return U;
	}
	APlayerController* C = nullptr;
	INT Max = 0;
};

// One missing point decides it: at Max the start is refused without any state change, at Max - 1
// the interaction becomes current and sends the player to s_MedKit without a label.
TEST_F(MedKitUseTest, APlayerAtFullHealthCannotStartTheKit)
{
	AEMedKit* K = Kit(2, 4);
	AMedKitTestUse* U = Use(K);
	C->Pawn->Health = Max;
	U->InitInteract(C, 0);
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
	EXPECT_TRUE(U->Labels.empty());
	C->Pawn->Health = Max - 1;
	U->InitInteract(C, 0);
	EXPECT_EQ(appCurrentInteractionOf(C), U);
	EXPECT_EQ(U->Labels, std::vector<std::string>{"s_MedKit:None"});
}

// Kit sets HealAmount to 10. Easy triples it to 30, normal leaves 10, and hard divides by three in
// whole numbers, giving 3. In the last case 30 would be due but only 4 points are missing, so the
// gain stops at 4.
TEST_F(MedKitUseTest, EachItemTakenOutHealsOnceByTheDifficulty)
{
	const struct
	{
		const char* What;
		BYTE Difficulty;
		INT Missing;
		INT Gained;
	} Cases[] = {
		{"easy", 1, 50, 30},
		{"normal", 2, 50, 10},
		{"hard: a third, cut", 3, 50, 3},
		{"never past the maximum", 1, 4, 4},
	};
	for (const auto& Case : Cases)
	{
		AEMedKit* K = Kit(2, 4);
		AMedKitTestUse* U = Use(K);
		Patterns->MissionDifficulty = Case.Difficulty;
		// The interaction reads the difficulty through its LevelInfo, so it is pointed at the
		// object that was just given one.
		U->LevelInfo = Patterns;
		C->Pawn->Health = Max - Case.Missing;
		U->InitInteract(C, 0);
		U->InteractInput(TEXT("Heal"), 1, 0, 0, 1);
		EXPECT_EQ(C->Pawn->Health, Max - Case.Missing) << Case.What << ": nothing taken out yet";
		// Kept before the grab, which takes the item out of the list; afterwards Items(0) is the
		// next one.
		AEGameplayObject* First = K->Items(0);
		// Written in lower case here and as GrabMedic further down; both spellings have to work.
		U->InteractInput(TEXT("grabmedic"), 1, 0, 0, 1);
		EXPECT_EQ(U->HeldMedic, First) << Case.What;
		EXPECT_EQ(K->Items.Num(), 1) << Case.What;
		EXPECT_EQ(K->ItemCount, 1) << Case.What;
		U->InteractInput(TEXT("Heal"), 1, 0, 0, 1);
		EXPECT_EQ(C->Pawn->Health, Max - Case.Missing + Case.Gained) << Case.What;
		U->InteractInput(TEXT("Heal"), 1, 0, 0, 1);
		EXPECT_EQ(C->Pawn->Health, Max - Case.Missing + Case.Gained) << Case.What << ": one heal per item";
		// Putting the item away empties the hand and deletes the item, used up or not in the box
		// any more.
		U->InteractInput(TEXT("ReplaceMedic"), 1, 0, 0, 1);
		EXPECT_EQ(U->HeldMedic, nullptr);
		EXPECT_TRUE(First->IsPendingDelete());
	}
}

TEST_F(MedKitUseTest, TheItemInFrontPicksTheAnimationAndAnEmptiedKitRemovesItsInteraction)
{
	const struct { const char* What; INT Slots; INT Items; const char* Label; } Cases[] = {
		{"a plain item first", 4, 2, "s_MedKit:PickMed"},
		{"the syringe's slot first", 4, 4, "s_MedKit:PickSyr"},
		{"a box without the syringe's slot", 2, 2, "s_MedKit:PickMed"},
	};
	for (const auto& Case : Cases)
	{
		// The table lists slots before items, while Kit takes items first. With 4 and 4, three
		// grabs leave only the item of slot 3, the syringe's; with 2 items nothing is grabbed and
		// slot 0 stays in front.
		AEMedKit* K = Kit(Case.Items, Case.Slots);
		// Take out all but the last, so the syringe (the fourth) stands first when there are four.
		AMedKitTestUse* U = Use(K);
		// InitInteract is not called in this loop, so the user is set by hand.
		U->MedKitUser = C;
		while (K->Items.Num() > 1 && Case.Items == 4) U->InteractInput(TEXT("GrabMedic"), 1, 0, 0, 1);
		// Drops whatever the grabs recorded, leaving only the answer to ChooseAnimation.
		U->Labels.clear();
		U->InteractInput(TEXT("ChooseAnimation"), 1, 0, 0, 1);
		EXPECT_EQ(U->Labels, std::vector<std::string>{Case.Label}) << Case.What;
	}

	AEMedKit* K = Kit(1, 1);
	AMedKitTestUse* U = Use(K);
	C->Pawn->Health = 1;
	U->InitInteract(C, 0);
	U->InteractInput(TEXT("GrabMedic"), 1, 0, 0, 1);
	// The box is already empty, so this second grab must leave the count at 0 and not take it to
	// -1.
	U->InteractInput(TEXT("GrabMedic"), 1, 0, 0, 1);
	EXPECT_EQ(K->ItemCount, 0) << "an empty box gives nothing more";
	EXPECT_FALSE(U->IsReachable());
	U->StopInteract(C);
	EXPECT_TRUE(U->IsPendingDelete());
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);

	// Health is still 1, as nothing was healed above, so this kit can be started too. Its two
	// items share one slot.
	AEMedKit* Full = Kit(2, 1);
	AMedKitTestUse* Stays = Use(Full);
	Stays->InitInteract(C, 0);
	Stays->StopInteract(C);
	EXPECT_FALSE(Stays->IsPendingDelete()) << "a kit with items keeps its interaction";
}

// The default code is 12: entries 0 and 2 carry code 0 and answer to 12 together with entry 3, in
// list order. Asking for code 0 itself sends nothing.
TEST_F(GameplayRoomTest, AnEventObjectsUncodedEntriesAnswerItsDefaultCode)
{
	AEvent* E = static_cast<AEvent*>(Place(AEvent::StaticClass(), FVector(0, 0, 0)));
	E->LevelInfo = Patterns;
	const BYTE Codes[] = {0, 3, 0, 12};
	for (INT i = 0; i < 4; ++i)
	{
		FObjectEvent Entry;
		Entry.EventCode = Codes[i];
		Entry.PatternName = FName(TEXT("EventPattern"));
		Entry.PatternLabel = FName(coretest::Wide("Label" + std::to_string(i)).c_str());
		E->ObjectEvents.AddItem(Entry);
	}
	// Has to follow the adding of entries, since the default is applied to those present at this
	// point.
	E->PostLoad();
	const struct { INT Code; std::vector<std::string> Labels; } Cases[] = {
		{0, {}},
		{12, {"Label0", "Label2", "Label3"}},
		{3, {"Label1"}},
	};
	for (const auto& C : Cases)
	{
		Patterns->Sent.clear();
		E->NotifyObjectEvent(C.Code, nullptr);
		std::vector<std::string> Labels;
		for (const FSentPattern& S : Patterns->Sent) Labels.push_back(coretest::Narrow(*S.Label));
		EXPECT_EQ(Labels, C.Labels) << C.Code;
	}
}
