// Channel decoding, presets, touching and base chains.
#include "ActorTestFixtures.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/World/Primitive.h"

#include <gtest/gtest.h>

namespace
{
	// Distinct stand-ins for the two primitives an actor can offer.
	UPrimitive* const PrimitiveMark = reinterpret_cast<UPrimitive*>(0x1000);
	// Neither address refers to a real object, so these pointers can only be compared. Reading
	// through one of them would be undefined behaviour.
	UPrimitive* const BoxMark = reinterpret_cast<UPrimitive*>(0x2000);

	struct FChannelCase
	{
		DWORD Flags;
		INT Channel;     // the channel given the tested value (-1: both 5 and 6)
		BYTE Value;
		UPrimitive* Expected;
	};

	// Each row fills all channels with 1, overwrites one, and checks which primitive comes back.
	// With 0x8000 alone, a value of 1 gives the own primitive, 2 the secondary one and 8 none.
	// Adding 0x10 shifts the accepted values: 3 gives the own primitive, 4 the secondary one, and
	// 1 no longer matches.
	TEST(ActorChannels, ChannelQueriesReadTheChannelTheirFlagsSelect)
	{
		FActorWorld World;
		const FChannelCase Cases[] = {
			{0x8000, 0, 1, PrimitiveMark},
			{0x8000, 0, 2, BoxMark},
			{0x8000, 0, 8, nullptr},
			{0x10000, 2, 1, PrimitiveMark},
			{0x20000, 3, 4, BoxMark},
			{0x100000, 4, 1, PrimitiveMark},
			{0x40000, 5, 1, PrimitiveMark},
			{0x80000, 6, 1, PrimitiveMark},
			{0x400000, 7, 1, PrimitiveMark},
			{0x8000 | 0x10, 0, 3, PrimitiveMark},
			{0x8000 | 0x10, 0, 4, BoxMark},
			{0x8000 | 0x10, 0, 1, nullptr},
			// Channel 5 wins over channel 0 when both bits are present.
			{0x40000 | 0x8000, 5, 0, nullptr},
		};
		for (const FChannelCase& C : Cases)
		{
			// A new actor per row keeps a channel value set for one row from leaking into the
			// next.
			AActor* T = World.Spawn<AActor>();
			T->OwnPrimitive = PrimitiveMark;
			T->SecondaryPrimitive = BoxMark;
			for (BYTE& V : T->ChannelResponse) V = 1;
			// In the last row channel 5 becomes 0 while channel 0 still holds 1, so the expected
			// nullptr can only come from channel 5 being read.
			T->ChannelResponse[C.Channel] = C.Value;
			UBOOL Out = 0;
			// The INT cast makes a failure print the value as a number, since a BYTE would be
			// streamed as a character.
			EXPECT_EQ(T->GetCollisionPrimitiveFor(nullptr, C.Flags, Out), C.Expected) << std::hex << C.Flags << " value " << INT(C.Value);
		}
	}

	TEST(ActorChannels, ChannelsFiveAndSixTogetherCombineTheirValues)
	{
		FActorWorld World;
		AActor* T = World.Spawn<AActor>();
		T->OwnPrimitive = PrimitiveMark;
		UBOOL Out = 0;
		// 0xC0000 is 0x40000 | 0x80000, the bits for channels 5 and 6. With neither channel set
		// the query finds nothing; below, a 1 in either one is enough.
		EXPECT_EQ(T->GetCollisionPrimitiveFor(nullptr, 0xC0000, Out), nullptr);
		T->ChannelResponse[6] = 1;
		EXPECT_EQ(T->GetCollisionPrimitiveFor(nullptr, 0xC0000, Out), PrimitiveMark);
		// Channel 6 is cleared first so that the next result rests on channel 5 alone.
		T->ChannelResponse[6] = 0;
		T->ChannelResponse[5] = 1;
		EXPECT_EQ(T->GetCollisionPrimitiveFor(nullptr, 0xC0000, Out), PrimitiveMark);
	}

	// T answers on channel 3 but not on channel 5, so a channel 5 query succeeds only through the
	// fallback. That takes both the 0x800000 bit in the query and AF2_TracesChannel2 on the
	// querying actor Q, not on T.
	TEST(ActorChannels, ChannelFiveFallsBackToThreeForChannelTwoTracers)
	{
		FActorWorld World;
		AActor* T = World.Spawn<AActor>();
		AActor* Q = World.Spawn<AActor>();
		T->OwnPrimitive = PrimitiveMark;
		T->ChannelResponse[3] = 1;
		UBOOL Out = 0;
		EXPECT_EQ(T->GetCollisionPrimitiveFor(Q, 0x40000 | 0x800000, Out), nullptr) << "no channel-2 tracer";
		Q->ActorFlags2 |= AF2_TracesChannel2;
		EXPECT_EQ(T->GetCollisionPrimitiveFor(Q, 0x40000 | 0x800000, Out), PrimitiveMark);
		// Out started at 0, so a 1 here shows that the calls report through it as well as through
		// the return value.
		EXPECT_EQ(Out, 1);
		EXPECT_EQ(T->GetCollisionPrimitiveFor(T, 0x8000, Out), nullptr) << "an actor never tests itself";
	}

	// No channel bits are passed, so the actor's kind decides: 0x1 accepts a pawn and 0x4 accepts
	// world geometry. The 0x4 query runs once before the geometry flag is set, to show that being
	// a pawn does not satisfy it.
	TEST(ActorChannels, ClassicQueriesTestTheKindBits)
	{
		FActorWorld World;
		AActor* T = World.Spawn<AActor>();
		T->OwnPrimitive = PrimitiveMark;
		UBOOL Out = 0;
		EXPECT_EQ(T->GetCollisionPrimitiveFor(nullptr, 0x1, Out), nullptr);
		T->ActorFlags2 |= AF2_IsPawn;
		EXPECT_EQ(T->GetCollisionPrimitiveFor(nullptr, 0x1, Out), PrimitiveMark);
		EXPECT_EQ(T->GetCollisionPrimitiveFor(nullptr, 0x4, Out), nullptr);
		T->ActorFlags1 |= AF1_WorldGeometry;
		EXPECT_EQ(T->GetCollisionPrimitiveFor(nullptr, 0x4, Out), PrimitiveMark);
	}

	TEST(ActorChannels, PresetTwoIgnoresChannelsThreeFiveAndSixAndKeepsSeven)
	{
		// The 9 appears nowhere in the expected result, so channels 0 to 6 must each be written,
		// even those that end at 0. The distinct 7 shows that the last channel is left alone.
		BYTE Channels[8] = {9, 9, 9, 9, 9, 9, 9, 7};
		appApplyCollisionPreset(2, Channels);
		const BYTE Expected[8] = {3, 3, 3, 0, 3, 0, 0, 7};
		for (INT i = 0; i < 8; ++i) EXPECT_EQ(Channels[i], Expected[i]) << i;
		appApplyCollisionPreset(0, Channels);
		appApplyCollisionPreset(8, Channels);
		for (INT i = 0; i < 8; ++i) EXPECT_EQ(Channels[i], Expected[i]) << "presets 0 and 8 leave the channels " << i;
	}

	TEST(ActorChannels, TraceModeSubtractsTwoFromValuesOfThreeAndMore)
	{
		FActorWorld World;
		AActor* Q = World.Spawn<AActor>();
		AActor* T = World.Spawn<AActor>();
		const struct { BYTE Value; INT Mode; } Cases[] = {{0, 0}, {2, 0}, {3, 1}, {4, 2}};
		for (const auto& C : Cases)
		{
			T->ChannelResponse[0] = C.Value;
			EXPECT_EQ(Q->GetTraceCollisionMode(T, 0x8000 | 0x4), C.Mode) << INT(C.Value);
		}
		// T still holds 4 in channel 0 from the last row, which gave mode 2. The 0 expected next
		// therefore comes from the missing 0x4 bit, not from the response value.
		T->ActorFlags1 |= AF1_WorldGeometry;
		EXPECT_EQ(Q->GetTraceCollisionMode(T, 0x8000), 0) << "world geometry needs the world flag";
		EXPECT_EQ(Q->GetTraceCollisionMode(T, 0x4), 0) << "no channel chosen";
	}

	TEST(ActorTouch, ATouchTheScriptEndsAtOnceIsNotMadeTwoSided)
	{
		FActorWorld World;
		ATestEventActor* A = World.Spawn<ATestEventActor>();
		ATestEventActor* B = World.Spawn<ATestEventActor>();
		// A's script moves it away and ends the touch while handling it.
		A->Script = [](ATestEventActor* Self, const std::string& Name, AActor* Other) {
			if (Name == "Touch")
			{
				Self->Location = FVector(500, 0, 0);
				// Removing the entry directly, rather than through EndTouch, raises no UnTouch.
				// BeginTouch must look at A's list again after the event before it adds A to B's
				// list.
				Self->Touching.RemoveItem(Other);
			}
		};
		AActor::BeginTouch(A, B);
		EXPECT_EQ(A->Touching.Num(), 0);
		EXPECT_EQ(B->Touching.Num(), 0) << "B never starts touching A";
		// Nothing clears the event list beforehand, so this count relies on it being empty when
		// the test starts and on spawning recording nothing.
		ASSERT_EQ(RecordedEvents().size(), 1u);

		A->Script = nullptr;
		RecordedEvents().clear();
		AActor::BeginTouch(A, B);
		EXPECT_EQ(A->Touching.FindItemIndex(B), 0);
		EXPECT_EQ(B->Touching.FindItemIndex(A), 0);
		// Ending the touch from A's side alone must empty both lists and notify both actors.
		A->EndTouch(B, 0);
		EXPECT_EQ(A->Touching.Num(), 0);
		EXPECT_EQ(B->Touching.Num(), 0);
		std::vector<std::string> Names;
		for (const FRecordedEvent& E : RecordedEvents()) Names.push_back(E.Name);
		EXPECT_EQ(Names, (std::vector<std::string>{"Touch", "Touch", "UnTouch", "UnTouch"}));
	}

	TEST(ActorTouch, SwitchingCollisionOffEndsEveryTouchOnBothSides)
	{
		FActorWorld World;
		ATestEventActor* A = World.Spawn<ATestEventActor>();
		ATestEventActor* B = World.Spawn<ATestEventActor>();
		ATestEventActor* C = World.Spawn<ATestEventActor>();
		A->ActorFlags3 |= AF3_CollideActors;
		AActor::BeginTouch(A, B);
		AActor::BeginTouch(A, C);
		// The null entry checks that the walk over the touch list tolerates empty slots. It adds
		// no events to the count below.
		A->Touching.AddItem(nullptr);
		RecordedEvents().clear();
		A->SetCollision(0);
		EXPECT_FALSE(A->IsCollidingActors());
		EXPECT_EQ(B->Touching.Num(), 0);
		EXPECT_EQ(C->Touching.Num(), 0);
		for (AActor* X : A->Touching) EXPECT_EQ(X, nullptr) << "only the null entry may stay";
		EXPECT_EQ(RecordedEvents().size(), 4u) << "UnTouch to both sides of two touches";
	}

	// C is based on B and B on A, so basing A on C would close the loop A, C, B, A. The call must
	// leave Base null and raise no event; basing an actor on itself is refused too.
	TEST(ActorBase, ABaseWhoseChainLeadsBackIsRefused)
	{
		FActorWorld World;
		ATestEventActor* A = World.Spawn<ATestEventActor>();
		ATestEventActor* B = World.Spawn<ATestEventActor>();
		ATestEventActor* C = World.Spawn<ATestEventActor>();
		B->SetBase(A);
		C->SetBase(B);
		EXPECT_EQ(A->Attached.FindItemIndex(B), 0);
		EXPECT_TRUE(C->IsBasedOn(A));
		RecordedEvents().clear();
		A->SetBase(C);
		EXPECT_EQ(A->Base, nullptr);
		EXPECT_TRUE(RecordedEvents().empty());
		A->SetBase(A);
		EXPECT_EQ(A->Base, nullptr);
	}

	TEST(ActorBase, ChangingBaseDetachesAttachesAndTellsTheActor)
	{
		FActorWorld World;
		ATestEventActor* A = World.Spawn<ATestEventActor>(FVector(100, 0, 0));
		ATestEventActor* B = World.Spawn<ATestEventActor>();
		ATestEventActor* Mover = World.Spawn<ATestEventActor>(FVector(110, 20, 5));
		Mover->SetBase(A);
		// The offset is taken from the base's location: 110 - 100 = 10 in X and 20 - 0 = 20 in Y.
		EXPECT_NEAR(Mover->RelativeLocation.X, 10.f, 1e-3f);
		EXPECT_NEAR(Mover->RelativeLocation.Y, 20.f, 1e-3f);
		RecordedEvents().clear();
		Mover->SetBase(B);
		EXPECT_EQ(A->Attached.Num(), 0);
		EXPECT_EQ(B->Attached.FindItemIndex(Mover), 0);
		std::vector<std::string> Names;
		for (const FRecordedEvent& E : RecordedEvents()) Names.push_back(E.Name + (E.Receiver == A ? "@A" : E.Receiver == B ? "@B" : "@M"));
		// The order matters: the old base hears of the loss first, then the new base of the gain,
		// and the moved actor last.
		EXPECT_EQ(Names, (std::vector<std::string>{"Detach@A", "Attach@B", "BaseChange@M"}));
	}

	TEST(ActorBase, AWorldGeometryBaseKeepsNoListAndResetsTheBone)
	{
		FActorWorld World;
		ATestEventActor* Wall = World.Spawn<ATestEventActor>();
		ATestEventActor* A = World.Spawn<ATestEventActor>();
		Wall->ActorFlags1 |= AF1_WorldGeometry;
		// The bone fields start with non-default values so that the reset done by SetBase is
		// visible.
		A->AttachBoneName = FName(TEXT("Hand"));
		A->AttachBoneIndex = 4;
		A->SetBase(Wall);
		EXPECT_EQ(A->Base, Wall);
		EXPECT_EQ(Wall->Attached.Num(), 0);
		EXPECT_EQ(A->AttachBoneIndex, INDEX_NONE);
		EXPECT_EQ(A->AttachBoneName, FName(NAME_None));
		for (const FRecordedEvent& E : RecordedEvents()) EXPECT_NE(E.Name, "Attach");
	}

	TEST(ActorBase, BoneChainFollowsTheAttachedTreeButNotPlayerPawns)
	{
		FActorWorld World;
		AActor* Root = World.Spawn<AActor>();
		AActor* Child = World.Spawn<AActor>();
		AActor* Grandchild = World.Spawn<AActor>();
		AActor* Player = World.Spawn<AActor>();
		Player->ActorFlags2 |= AF2_IsPlayerPawn;
		Root->ActorFlags1 |= AF1_OnBoneChain;
		// Grandchild joins Child before Child joins Root, so the flag has to be passed down an
		// already attached subtree, not just to the actor being based.
		Grandchild->SetBase(Child);
		Child->SetBase(Root);
		Player->SetBase(Root);
		EXPECT_TRUE(Child->HasFlag1(AF1_OnBoneChain));
		EXPECT_TRUE(Grandchild->HasFlag1(AF1_OnBoneChain));
		EXPECT_FALSE(Player->HasFlag1(AF1_OnBoneChain));
		// Grandchild is still based on Child here, yet it must lose the flag too, because Child no
		// longer leads to Root.
		Child->SetBase(nullptr);
		EXPECT_FALSE(Child->HasFlag1(AF1_OnBoneChain));
		EXPECT_FALSE(Grandchild->HasFlag1(AF1_OnBoneChain));
	}

	TEST(ActorOwner, OwnersHearOfLostAndGainedChildren)
	{
		FActorWorld World;
		ATestEventActor* A = World.Spawn<ATestEventActor>();
		ATestEventActor* B = World.Spawn<ATestEventActor>();
		ATestEventActor* C = World.Spawn<ATestEventActor>();
		C->SetOwner(A);
		C->SetOwner(B);
		// The first SetOwner accounts for one event and the second for two: the old owner is told
		// before the new one.
		ASSERT_EQ(RecordedEvents().size(), 3u);
		EXPECT_EQ(RecordedEvents()[1].Name, "LostChild");
		EXPECT_EQ(RecordedEvents()[1].Receiver, A);
		EXPECT_EQ(RecordedEvents()[2].Name, "GainedChild");
		EXPECT_EQ(RecordedEvents()[2].Other, C);
	}

	TEST(ActorRegion, SingleZoneActorsCompareZoneNumbersWithLeaves)
	{
		FActorWorld World;
		AActor* A = World.Spawn<AActor>();
		AActor* B = World.Spawn<AActor>();
		A->Leaves.AddItem(3);
		B->Leaves.AddItem(4);
		EXPECT_FALSE(A->SharesRegionWith(B));
		B->Leaves.AddItem(3);
		EXPECT_TRUE(A->SharesRegionWith(B));
		B->ActorFlags3 |= AF3_SingleZone;
		B->Region.ZoneNumber = 5;
		// B's Leaves still contains 3, but a single-zone actor is judged by its zone number. Zone
		// 5 is not among A's leaves, while zone 3 is, and the last check asks from B's side.
		EXPECT_FALSE(A->SharesRegionWith(B));
		B->Region.ZoneNumber = 3;
		EXPECT_TRUE(B->SharesRegionWith(A));
	}
}
