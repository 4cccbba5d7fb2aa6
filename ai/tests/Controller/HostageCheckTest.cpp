// A player holding someone, as an NPC judges it: the player's grab states,
// the NPC's awareness, the hostage's light against the high sight threshold,
// and the mark that makes each hostage count once.
#include "../Events/AIEventFixture.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Object/UnClass.h"
#include "core/Object/NativeMembers.h"
#include "engine/Level/Controller.h"
#include "game/Pawns/EPawn.h"

#include <gtest/gtest.h>

using namespace aitest;

// A player as his script class declares him: the grab leaves whom he holds in "GrabbedNpc".
class AHostageTestPlayer : public APlayerController
{
	DECLARE_CLASS(AHostageTestPlayer, APlayerController, 0, AITest)
	void StaticConstructor()
	{
		// Ties the name "GrabbedNpc" to the field's offset and its object type, so the field can
		// be found by name on this class. The name, the offset and the field must change together.
		const FNativeMember Members[] = {
			{TEXT("GrabbedNpc"), CPP_PROPERTY_OFFSET(GrabbedNpc), NMK_Object, 1, AActor::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}

public:
	AActor* GrabbedNpc = nullptr;
};
IMPLEMENT_CLASS(AHostageTestPlayer)

namespace
{
	// Each test starts from one NPC and one player pawn whose controller is in "s_Grab" with a
	// hostage in hand. The tests then vary one condition at a time from that state.
	class HostageCheckTest : public AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			Npc = AddNpc(0.f, 0);
			// The first update on a mesh gives the NPC its view of the game's rules.
			Npc->NavMesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			Npc->Tick(1.f / 30.f, 0);
			// The light test reads its threshold through the host, so a missing host has to stop
			// the setup here.
			ASSERT_NE(Npc->Host, nullptr);
			Player = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
			Player->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
			PC = ::ConstructObject<AHostageTestPlayer>(AHostageTestPlayer::StaticClass(), GTransientPackage);
			Player->Controller = PC;
			Hostage = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
			PC->GrabbedNpc = Hostage;
			Grab(TEXT("s_Grab"));
		}
		// Puts the player in a state that carries nothing but its name; null leaves a state frame
		// without a state. The frame is created first because the next line writes into it.
		void Grab(const TCHAR* State)
		{
			PC->CreateStateFrame();
			PC->GetStateFrame()->StateNode = State ? ::ConstructObject<UState>(UState::StaticClass(), GTransientPackage, FName(State)) : nullptr;
		}
		AEAIController* Npc = nullptr;
		AEPawn* Player = nullptr;
		AHostageTestPlayer* PC = nullptr;
		AEPawn* Hostage = nullptr;
	};

	TEST_F(HostageCheckTest, AwarenessAndTheHostagesLightDecide)
	{
		const FLOAT High = Npc->Host->GetRules().SightThresholdHigh;
		// The light cases straddle the threshold: at exactly High the answer is no, at High + 0.5
		// it is yes, so the comparison is strict. The awareness cases sit on both sides of each
		// step: 3 refuses even full light, 4 to 121 let the light decide, and 122 upward ignores
		// it.
		struct FCase
		{
			const char* Name;
			BYTE Awareness;
			FLOAT Light;
			UBOOL bExpect;
		} const Cases[] = {
			{"awareness 0 answers at once", 0, 0.f, 1},
			{"a glimpse (1) is not enough", 1, 255.f, 0},
			{"a suspicion (3) is not enough even in full light", 3, 255.f, 0},
			{"low awareness (4), hostage well lit", 4, High + 1.f, 1},
			{"low awareness (4), hostage in shadow", 4, High - 1.f, 0},
			{"medium awareness, hostage exactly at the threshold", 90, High, 0},
			{"high awareness (121), hostage lit", 121, High + 0.5f, 1},
			{"full sight (122) even in the dark", 122, 0.f, 1},
			{"full sight (255) even in the dark", 255, 0.f, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			// The mark left by an earlier yes would turn the next expected yes into a no.
			Hostage->PawnFlagsA = 0;
			Hostage->CachedVisibility = Case.Light;
			EXPECT_EQ(Npc->IsHoldingHostage(Player, 1, Case.Awareness), Case.bExpect);
			// A yes for a real awareness marks the hostage; awareness 0 and every no leave it alone.
			EXPECT_EQ((Hostage->PawnFlagsA & PAFA_HostageNoticed) != 0, Case.bExpect && Case.Awareness != 0);
		}
	}

	TEST_F(HostageCheckTest, OnlyAGrabbingPlayerWithSomeoneInHandCounts)
	{
		// Full light, together with awareness 122 below, leaves only the grab conditions to cause
		// a no.
		Hostage->CachedVisibility = 255.f;
		struct FCase
		{
			const char* Name;
			const TCHAR* State;
			UBOOL bHolding;
			UBOOL bPlayer;
			UBOOL bCheckHeld;
			UBOOL bExpect;
		} const Cases[] = {
			{"grabbing", TEXT("s_Grab"), 1, 1, 1, 1},
			{"grabbing and aiming", TEXT("s_GrabTargeting"), 1, 1, 1, 1},
			{"walking", TEXT("s_PlayerWalking"), 1, 1, 1, 0},
			{"in no state", nullptr, 1, 1, 1, 0},
			{"not a player's pawn", TEXT("s_Grab"), 1, 0, 1, 0},
			{"empty hands, the held pawn asked for", TEXT("s_Grab"), 0, 1, 1, 0},
			{"empty hands, full sight without asking for the held pawn", TEXT("s_Grab"), 0, 1, 0, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			Grab(Case.State);
			// The pawn is shared by all cases, so the flag is set again as well as cleared; its
			// other flags stay as they were.
			Player->ActorFlags2 = Case.bPlayer ? (Player->ActorFlags2 | AF2_IsPlayerPawn) : (Player->ActorFlags2 & ~DWORD(AF2_IsPlayerPawn));
			PC->GrabbedNpc = Case.bHolding ? Hostage : nullptr;
			Hostage->PawnFlagsA = 0;
			EXPECT_EQ(Npc->IsHoldingHostage(Player, Case.bCheckHeld, 122), Case.bExpect);
		}
		// Awareness 0 would otherwise answer yes at once, so this shows that a null pawn is
		// refused before that.
		EXPECT_FALSE(Npc->IsHoldingHostage(nullptr, 0, 0));
	}

	TEST_F(HostageCheckTest, AHostageCountsOnceWhenTheHeldPawnIsAskedFor)
	{
		Hostage->CachedVisibility = 255.f;
		// The three calls depend on their order: this one leaves the mark that the second trips
		// over and the third ignores.
		EXPECT_TRUE(Npc->IsHoldingHostage(Player, 1, 122));
		EXPECT_FALSE(Npc->IsHoldingHostage(Player, 1, 122)) << "already noticed";
		EXPECT_TRUE(Npc->IsHoldingHostage(Player, 0, 122)) << "without the check the grab alone counts";
	}
}
