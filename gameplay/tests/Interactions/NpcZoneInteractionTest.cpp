// The zone around an NPC: the state it picks from the NPC's state and speech,
// the line each mode offers, what each mode switch does, the grab spot behind
// the NPC and what else allows or forbids a grab, the pull and carry of a
// body, and the revive one NPC gives another through it.
#include "GameplayTestSupport.h"
#include "RecordingLevelPhysics.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/Speech.h"
#include "core/Object/NativeMembers.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/Mesh.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/NpcZoneInteraction.h"
#include "patterns/Base/EPattern.h"

#include <algorithm>

// An NPC controller that logs who revived its NPC. It derives from AAIController and not from
// AEAIController, so tests that need a pattern on the controller put an AEAIController in its
// place.
class ANpcZoneTestNpcController : public AAIController
{
	DECLARE_CLASS(ANpcZoneTestNpcController, AAIController, 0, GameplayTest)
	void StaticConstructor()
	{
		// The zone doesn't know this test class, so the field is published under its name and
		// offset. The name has to stay as it is for the zone to find it.
		const FNativeMember Members[] = {{TEXT("CarryRange"), CPP_PROPERTY_OFFSET(CarryRange), NMK_Byte}};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	BYTE CarryRange = 0;
	std::vector<APawn*> RevivedBy;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// The parameter block of Revive begins with the reviving pawn, hence the read through a
		// pointer to a pointer. The event isn't passed on to the base class.
		if (Event == FName(TEXT("Revive")) && Parms) RevivedBy.push_back(*static_cast<APawn**>(Parms));
	}
};
IMPLEMENT_CLASS(ANpcZoneTestNpcController)

class ANpcZoneTestZone : public AENpcZoneInteraction
{
	// A zone with two logs: Events holds what it asked of scripts, Chosen the states it went into
	// by its own GotoState. Telling them apart lets a test see which way a change of state was
	// made.
	DECLARE_CLASS(ANpcZoneTestZone, AENpcZoneInteraction, 0, GameplayTest)
	std::vector<std::string> Events;
	// The states the zone chose for itself, as opposed to those its script was asked for.
	std::vector<std::string> Chosen;
	// Logged and then passed on, so the zone really changes its state, unlike the requests in
	// DeliverEvent, which end in the log.
	INT GotoState(FName StateName, UBOOL ForceEvents) override
	{
		Chosen.push_back(coretest::Narrow(*StateName));
		return AENpcZoneInteraction::GotoState(StateName, ForceEvents);
	}
	void DeliverEvent(FName Event, void* Parms) override
	{
		// This layout has to match the parameters the zone sends with ActorGotoState. The state's
		// name is logged in place of the event's, so Events mixes event names with states; tests
		// pick out the states by their prefix "s_". The Actor isn't logged, so a test sees which
		// state was asked for but not for whom.
		struct FParms { AActor* Actor; FName State; FName Label; };
		if (Event == FName(TEXT("ActorGotoState")) && Parms) Events.push_back(coretest::Narrow(*static_cast<FParms*>(Parms)->State));
		else Events.push_back(coretest::Narrow(*Event));
	}
};
IMPLEMENT_CLASS(ANpcZoneTestZone)

// An NPC body that records how it is taken up.
class ANpcZoneTestBody : public APawn
{
	DECLARE_CLASS(ANpcZoneTestBody, APawn, 0, GameplayTest)
	std::vector<std::string> Calls;
	FVector RagdollAt{0.f, 0.f, 0.f};
	FRotator RagdollFacing{0, 0, 0};
	void HkTermBody() override { Calls.push_back("TermBody"); }
	// No ragdoll is made. The place and facing are kept, so that a test can compare them with the
	// carrier's height and the body's yaw.
	void HkStartRagdoll(UBOOL bTeleport, const FVector& At, const FRotator& Facing) override
	{
		Calls.push_back(bTeleport ? "Ragdoll teleported" : "Ragdoll");
		RagdollAt = At;
		RagdollFacing = Facing;
	}
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("PreCarrySetup")) && Parms) Calls.push_back(*static_cast<UBOOL*>(Parms) ? "PreCarrySetup up" : "PreCarrySetup down");
	}
};
IMPLEMENT_CLASS(ANpcZoneTestBody)

// The body's pose, which tells when it is stopped.
class UNpcZoneTestPose : public UMeshInstance
{
	DECLARE_BASE_CLASS(UNpcZoneTestPose, UMeshInstance, 0, GameplayTest)
public:
	explicit UNpcZoneTestPose(EInternal X) : UMeshInstance(X) {}
	~UNpcZoneTestPose() override { DestroyOnce(); }
	// Points at the body's own log, so that stopping the pose and the calls on the body land in
	// one list and their order can be checked. When it is null, nothing is logged.
	std::vector<std::string>* Calls = nullptr;
	UBOOL StopAllChannels() override
	{
		if (Calls) Calls->push_back("StopAnimating");
		return 1;
	}
};
IMPLEMENT_CLASS(UNpcZoneTestPose)

// A player with what a grab leaves on him.
class ANpcZoneTestCarrier : public APlayerController
{
	DECLARE_CLASS(ANpcZoneTestCarrier, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		// What a grab leaves on the player is read and written by these names, as the zone doesn't
		// know this class. The co-operative test also uses them the other way round: it sets the
		// partner's fields and sees whether the zone heeds them.
		const FNativeMember Members[] = {
			{TEXT("GrabbedNpc"), CPP_PROPERTY_OFFSET(GrabbedNpc), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("GrabThrough1"), CPP_PROPERTY_OFFSET(GrabThrough1), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("GrabThrough2"), CPP_PROPERTY_OFFSET(GrabThrough2), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("RopeGrabFlags"), CPP_PROPERTY_OFFSET(RopeGrabFlags), NMK_Int},
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 1, AActor::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	AActor* GrabbedNpc = nullptr;
	AActor* GrabThrough1 = nullptr;
	AActor* GrabThrough2 = nullptr;
	INT RopeGrabFlags = 0;
	AActor* CurrentInteraction = nullptr;
	std::vector<std::string> Raised;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		// Only the name is kept and no script runs, so a raised ShakeNpc has no further effect on
		// the player or the NPC.
		Raised.push_back(coretest::Narrow(*Event));
	}
};
IMPLEMENT_CLASS(ANpcZoneTestCarrier)

// A pattern that plays in the level, in a state of its script.
class ANpcZoneTestHidingPattern : public AActor, public FAIEventPattern
{
	// It is both an actor and a pattern: the controller takes it as its pattern, and In can put it
	// into a state because it is an actor. FNpcZoneTestPattern below has flags but no state.
	DECLARE_CLASS(ANpcZoneTestHidingPattern, AActor, 0, GameplayTest)
};
IMPLEMENT_CLASS(ANpcZoneTestHidingPattern)

namespace
{
	// The NPC's pattern as its controller sees it: its flags.
	struct FNpcZoneTestPattern : FAIEventPattern
	{
		DWORD Flags = 0;
		DWORD GetPatternFlags() const override { return Flags; }
	};
}

using gameplaytest::GameplayRoomTest;

// One NPC at x = 40 facing along X, its controller, a speech dispatcher that counts it among its
// speakers, and the zone it owns. Tests change the NPC's situation through In and Lines, then ask
// the zone what it makes of it.
class NpcZoneInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Npc = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(40, 0, 0)));
		Npc->SetCollisionSize(20.f, 40.f, 1);
		Npc->ActorFlags2 |= AF2_IsPawn;
		NpcController = static_cast<ANpcZoneTestNpcController*>(Place(ANpcZoneTestNpcController::StaticClass(), FVector(40, 0, 0)));
		NpcController->Pawn = Npc;
		Npc->Controller = NpcController;
		Speech = static_cast<AESpeechDispatcher*>(Place(AESpeechDispatcher::StaticClass(), FVector(0, 0, 0)));
		Speech->Speakers.AddItem(Npc);
		Speech->DispatcherFlags = 1;
		Z = static_cast<ANpcZoneTestZone*>(Place(ANpcZoneTestZone::StaticClass(), Npc->Location));
		// The owner has to be set before PostBeginPlay, for that is where the zone takes its Npc
		// from. A test that gives the zone another body repeats both calls in this order.
		Z->SetOwner(Npc);
		Z->PostBeginPlay();
	}
	// Replaces all of the dispatcher's lines with one per kind. In the tests kind 0 is for
	// questioning a grabbed NPC and kind 1 for talking to a free one; an empty list leaves nothing
	// to say.
	void Lines(const std::vector<BYTE>& Kinds)
	{
		Speech->Lines.Empty();
		for (BYTE K : Kinds)
		{
			FSpeechLine L;
			L.LineName = FName(TEXT("Talk"));
			L.LineKind = K;
			Speech->Lines.AddItem(L);
		}
	}
	// Puts an actor into a state that has a name but no code. That is enough where the zone judges
	// an actor by its state's name, and nothing of a script runs along with it.
	static void In(AActor* P, const char* State)
	{
		P->CreateStateFrame();
		P->GetStateFrame()->StateNode =
			static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(coretest::Wide(State).c_str())));
	}
	// Runs a single script expression on an object and returns its integer. The result starts at
	// -1, so a native that writes nothing can be told from one that answers 0 or 1.
	static INT RunInt(UObject* Self, FScriptAssembler& Code)
	{
		INT Result = -1;
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Self, &Result);
		EXPECT_FALSE(Frame.Halted);
		return Result;
	}
	APawn* Npc = nullptr;
	ANpcZoneTestNpcController* NpcController = nullptr;
	AESpeechDispatcher* Speech = nullptr;
	ANpcZoneTestZone* Z = nullptr;
};

TEST_F(NpcZoneInteractionTest, TheZonePicksItsStateFromTheNpcsStateAndSpeech)
{
	ASSERT_EQ(Z->Npc, Npc);
	// The argument of ChooseZoneState matters only for a grabbed NPC: with 1 the grab wins even if
	// there is something to say, with 0 speech wins, and without speech the zone is disabled. A
	// free NPC gets speech if it has a line, else the grab, whatever the argument.
	const struct
	{
		const char* What;
		const char* NpcState;
		std::vector<BYTE> Lines;
		UBOOL bConversation;
		const char* GrabFirst;
		const char* Otherwise;
	} Cases[] = {
		{"a free NPC with nothing to say", "s_Patrol", {}, 0, "s_NpcGrabInteraction", "s_NpcGrabInteraction"},
		{"a free NPC with a line for talking", "s_Patrol", {1}, 0, "s_NpcSpeechInteraction", "s_NpcSpeechInteraction"},
		{"a grabbed NPC with nothing to say", "s_Grabbed", {}, 0, "s_NpcGrabInteraction", "s_Disabled"},
		{"a grabbed NPC with a line for questioning", "s_Grabbed", {0}, 0, "s_NpcGrabInteraction", "s_NpcSpeechInteraction"},
		{"a grabbed NPC in a conversation", "s_Grabbed", {}, 1, "s_NpcGrabInteraction", "s_NpcSpeechInteraction"},
	};
	for (const auto& C : Cases)
	{
		In(NpcController, C.NpcState);
		Lines(C.Lines);
		// Any object will do as the conversation here, since the choice depends on one being set.
		Z->Conversation = C.bConversation ? static_cast<UObject*>(Speech) : nullptr;
		EXPECT_EQ(coretest::Narrow(*Z->ChooseZoneState(1)), C.GrabFirst) << C.What;
		EXPECT_EQ(coretest::Narrow(*Z->ChooseZoneState(0)), C.Otherwise) << C.What;
		FScriptAssembler Code;
		// This native answers whether there is anything to say: a running conversation is enough,
		// and so is a line that fits the NPC's state.
		Code.Native(2211).EndParms();
		EXPECT_EQ(RunInt(Z, Code) != 0, C.bConversation || !C.Lines.empty()) << C.What;
	}
}

TEST_F(NpcZoneInteractionTest, EachModeOffersItsLineAndSetsUpTheZone)
{
	const struct
	{
		const char* What;
		BYTE Mode;
		const char* NpcState;
		const char* Line;
		UBOOL bCollision;
		UBOOL bGrabFlag;
		INT Priority;
	} Cases[] = {
		{"grab", NZM_Grab, "s_Patrol", "NpcZone1", 1, 1, NPCZONE_GrabPriority},
		{"talk to a free NPC", NZM_Conversation, "s_Patrol", "NpcZone3", 1, 0, NPCZONE_GrabPriority},
		{"question a grabbed NPC", NZM_Conversation, "s_Grabbed", "NpcZone2", 1, 0, NPCZONE_GrabPriority},
		{"talking", NZM_Talking, "s_Patrol", "NpcZone5", 1, 0, NPCZONE_GrabPriority},
		{"revive: no line", NZM_Revive, "s_Patrol", "", 0, 0, NPCZONE_GrabPriority},
		{"carry", NZM_Carry, "s_Patrol", "NpcZone6", 0, 0, NPCZONE_CarryPriority},
	};
	for (const auto& C : Cases)
	{
		In(NpcController, C.NpcState);
		FScriptAssembler Code;
		// The mode is set from script, with the mode as a byte argument; the later tests call
		// SetZoneMode directly. Its result is of no interest.
		Code.Native(2212).ByteConst(C.Mode).EndParms();
		RunInt(Z, Code);
		EXPECT_EQ(Z->ZoneMode, C.Mode) << C.What;
		TArray<FInteractionText> Out;
		Z->AddInteractItems(Out, nullptr);
		// An empty Line in the table means that the mode offers none, as with revive.
		EXPECT_EQ(Out.Num(), *C.Line ? 1 : 0) << C.What;
		if (Out.Num())
		{
			// The key is searched for within the text, so that whatever else the text holds
			// doesn't matter. Conversation mode has two keys: NpcZone3 for a free NPC and NpcZone2
			// for a grabbed one.
			EXPECT_EQ(coretest::Narrow(*Out(0).Text).find(C.Line) != std::string::npos, true) << C.What << ": " << coretest::Narrow(*Out(0).Text);
		}
		EXPECT_EQ(Z->HasFlag2(NPCZONE_GrabOfferFlag2), C.bGrabFlag) << C.What;
		EXPECT_EQ(Z->Priority, C.Priority) << C.What;
		if (C.Mode == NZM_Grab || C.Mode == NZM_Conversation)
		{
			EXPECT_TRUE(Z->IsCollidingActors()) << C.What;
			// The zone takes its size from the NPC's cylinder: a fixed amount is added to the
			// radius, but the height is scaled.
			EXPECT_FLOAT_EQ(Z->CollisionRadius, Npc->CollisionRadius + NPCZONE_ExtraRadius) << C.What;
			EXPECT_FLOAT_EQ(Z->CollisionHeight, Npc->CollisionHeight * NPCZONE_HeightScale) << C.What;
		}
		if (C.Mode == NZM_Revive)
		{
			EXPECT_FALSE(Z->IsCollidingActors()) << C.What;
		}
	}
	// Carrying ends a running conversation and tells the zone's script to reset.
	UGameplayTestAudio* Audio = ListenIn();
	AEPattern* Running = static_cast<AEPattern*>(Place(AEPattern::StaticClass(), FVector(0, 0, 0)));
	// A mode other than 0 marks the pattern as playing, so that the 0 expected below shows it was
	// stopped and not merely let go by the zone.
	Running->ConversationMode = 2;
	Z->Conversation = Running;
	// The loop above has left its own events behind; without this the count of ResetInert would
	// include them.
	Z->Events.clear();
	Z->SetZoneMode(NZM_Carry);
	EXPECT_EQ(Z->Conversation, nullptr);
	EXPECT_EQ(Running->ConversationMode, 0) << "it is no longer playing";
	EXPECT_EQ(Audio->EndedConversations, std::vector<UObject*>{Running});
	EXPECT_EQ(std::count(Z->Events.begin(), Z->Events.end(), "ResetInert"), 1);

	// Talking takes the conversation up again from its beginning.
	AEPattern* Talk = static_cast<AEPattern*>(Place(AEPattern::StaticClass(), FVector(0, 0, 0)));
	// Cleared, so that the flag expected after the switch must come from the restart.
	Talk->ConversationFlags = 0;
	Z->Conversation = Talk;
	Z->SetZoneMode(NZM_Talking);
	EXPECT_EQ(Talk->ConversationFlags, static_cast<DWORD>(PCF_CloseOnDrop)) << "restarted from its default behaviour";
	EXPECT_EQ(Z->Conversation, Talk);
}

TEST_F(NpcZoneInteractionTest, AGrabReachesOnlyFromTheSpotBehindTheNpc)
{
	APlayerController* C = LogInPlayerAt(FVector(-60, 0, 0));
	ASSERT_NE(C, nullptr);
	Z->UserController = C;
	Z->SetZoneMode(NZM_Grab);
	Npc->SetRotation(FRotator(0, 0, 0));
	// A location is the middle of the cylinder, so two pawns on one floor differ in Z by the
	// difference of their heights. With this added, a case's own Z is how far the feet are apart.
	const FLOAT HeightShift = C->Pawn->CollisionHeight - Npc->CollisionHeight;
	// The NPC stands at x = 40 and looks along X, so the spot behind it is at x = 0. The last two
	// cases close in on the limit in height from both sides: 59.9 passes and 60.1 doesn't.
	const struct { const char* What; FVector Pawn; DWORD NpcFlags; UBOOL bReachable; } Cases[] = {
		{"right behind it", FVector(0, 0, 0), 0, 1},
		{"at its side", FVector(40, 85, 0), 0, 0},
		{"in front of it", FVector(90, 0, 0), 0, 0},
		{"behind it but an NPC that may not be grabbed", FVector(0, 0, 0), 0x800, 0},
		{"behind it, a step of 59.9 below", FVector(0, 0, -59.9f), 0, 1},
		{"behind it but 60.1 below", FVector(0, 0, -60.1f), 0, 0},
	};
	for (const auto& Case : Cases)
	{
		// The location is written directly, without a move, so no collision can push the pawn off
		// the spot being tested.
		C->Pawn->Location = Case.Pawn + FVector(0, 0, Npc->Location.Z + HeightShift);
		Npc->PawnFlags = Case.NpcFlags;
		EXPECT_EQ(Z->IsReachable(), Case.bReachable) << Case.What;
	}
	// Talking and reviving are always there to take.
	for (BYTE Mode : {NZM_Talking, NZM_Revive})
	{
		Z->SetZoneMode(Mode);
		EXPECT_TRUE(Z->IsReachable()) << static_cast<INT>(Mode);
	}
}

TEST_F(NpcZoneInteractionTest, ABodyThatAsksForItIsCarriedOnlyFromCloseBy)
{
	APlayerController* C = LogInPlayerAt(FVector(-60, 0, 0));
	ASSERT_NE(C, nullptr);
	Z->UserController = C;
	Z->SetZoneMode(NZM_Carry);
	// The NPC stands at x = 40; only the horizontal distance counts.
	const struct { const char* What; BYTE CarryRange; FVector Pawn; UBOOL bReachable; } Cases[] = {
		{"any body farther off in plain sight", 0, FVector(-100, 0, 0), 1},
		{"a close-by body right next to it", 1, FVector(-20, 0, 0), 1},
		{"a close-by body at the edge of the reach", 1, FVector(40, -80, 0), 1},
		{"a close-by body just out of reach", 1, FVector(40, -80.5f, 0), 0},
		{"a close-by body farther off", 1, FVector(-100, 0, 0), 0},
		{"a close-by body under the carrier's feet", 1, FVector(40, 0, 150), 1},
	};
	for (const auto& Case : Cases)
	{
		// Measured from the NPC at x = 40, the edge case is 80 away and still reached, while 80.5
		// is refused. The pawn at x = -100 is 140 away: too far for a close-by body, but fine with
		// a range of 0. The pawn 150 above has no horizontal distance and is accepted.
		NpcController->CarryRange = Case.CarryRange;
		C->Pawn->Location = Case.Pawn + FVector(0, 0, Npc->Location.Z);
		EXPECT_EQ(Z->IsReachable(), Case.bReachable) << Case.What;
	}
}

TEST_F(NpcZoneInteractionTest, InCooperativePlayTheZoneIsNotOfferedWhileThePartnerHasItOrHoldsTheNpc)
{
	ANpcZoneTestCarrier* Users[2];
	for (INT i = 0; i < 2; ++i)
	{
		Users[i] = static_cast<ANpcZoneTestCarrier*>(Place(ANpcZoneTestCarrier::StaticClass(), FVector(-40.f, 60.f * i, 0)));
		Users[i]->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), Users[i]->Location));
		Users[i]->Pawn->Controller = Users[i];
	}
	// The rest of the test rests on these two being each other's partner; without it the refusals
	// would prove nothing.
	ASSERT_EQ(appOtherPlayer(Users[0]), Users[1]);
	// A second NPC with its own zone shows that the partner is compared with this zone and this
	// NPC. Being busy with another grab must not block anything.
	APawn* OtherNpc = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(200, 0, 0)));
	ANpcZoneTestZone* OtherZone = static_cast<ANpcZoneTestZone*>(Place(ANpcZoneTestZone::StaticClass(), OtherNpc->Location));
	const struct
	{
		const char* What;
		UBOOL bCoop;
		AActor* PartnerInteraction;
		AActor* PartnerHolds;
		UBOOL bReachable;
	} Cases[] = {
		{"a partner busy elsewhere", 1, nullptr, nullptr, 1},
		{"a partner using this zone", 1, Z, nullptr, 0},
		{"a partner holding this NPC", 1, nullptr, Npc, 0},
		{"a partner holding another NPC through its zone", 1, OtherZone, OtherNpc, 1},
		{"one player alone may share nothing", 0, Z, Npc, 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// The flag is set or cleared for every case, since the level info is shared by them all.
		// The last case keeps a partner who has both the zone and the NPC, and is still accepted
		// because the map isn't co-operative.
		if (C.bCoop) Info->MapFlags |= LIMAP_CoopMap;
		else Info->MapFlags &= ~LIMAP_CoopMap;
		Z->LevelInfo = Info;
		// Talking is otherwise always there to take.
		Z->SetZoneMode(NZM_Talking);
		// The first player asks, and the second is the partner whose fields are set below.
		Z->UserController = Users[0];
		Users[1]->CurrentInteraction = C.PartnerInteraction;
		Users[1]->GrabbedNpc = C.PartnerHolds;
		EXPECT_EQ(Z->IsReachable(), C.bReachable);
	}
}

TEST_F(NpcZoneInteractionTest, AnNpcRevivesAnotherThroughTheZone)
{
	ANpcZoneTestNpcController* Helper = static_cast<ANpcZoneTestNpcController*>(Place(ANpcZoneTestNpcController::StaticClass(), FVector(0, 40, 0)));
	Helper->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 40, 0)));
	Z->SetZoneMode(NZM_Revive);
	// The zone sends Revive to its NPC's controller and names the helper's pawn, not the helper's
	// controller, as the one who revives.
	Z->Interact(Helper);
	EXPECT_EQ(NpcController->RevivedBy, std::vector<APawn*>{Helper->Pawn});
	Z->SetZoneMode(NZM_Grab);
	Z->Interact(Helper);
	EXPECT_EQ(NpcController->RevivedBy.size(), 1u) << "only the revive mode revives";

	Z->Conversation = Speech;
	FScriptAssembler End;
	End.Native(2215).EndParms();
	RunInt(Z, End);
	EXPECT_EQ(Z->Conversation, nullptr);
}

TEST_F(NpcZoneInteractionTest, APatternThatAllowsItLetsAnybodyGrabAndACrouchedGrabberMustHaveRoomToStand)
{
	APlayerController* C = LogInPlayerAt(FVector(-60, 0, 0));
	ASSERT_NE(C, nullptr);
	APawn* P = C->Pawn;
	Z->UserController = C;
	Z->SetZoneMode(NZM_Grab);
	Npc->SetRotation(FRotator(0, 0, 0));
	// An AEAIController takes the place of the fixture's controller, because the zone has to see a
	// pattern through it.
	AEAIController* Mind = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), Npc->Location));
	FNpcZoneTestPattern Pattern;
	Mind->Pawn = Npc;
	Npc->Controller = Mind;
	// The pattern is a local of this test. The controller must let go of it before the test
	// returns; it gets the hiding pattern later and null at the end.
	Mind->Pattern = &Pattern;
	const FLOAT HeightShift = P->CollisionHeight - Npc->CollisionHeight;
	const FVector Behind(0, 0, Npc->Location.Z + HeightShift);
	const FVector Beside(40, 85, Npc->Location.Z + HeightShift);
	// Clear of the NPC and of the box room's walls, just over its floor (at -100) and well under its ceiling (at 100).
	const FVector Free(-40, 55, -100.f + P->CollisionHeight + 1.f);
	// 5000 is far more than the room's 200 from floor to ceiling, so a pawn that has to stand up
	// can't. The same number for a standing pawn changes nothing, which shows that room is looked
	// for only when the grabber is crouched.
	const struct
	{
		const char* What;
		FVector At;
		DWORD PatternFlags;
		UBOOL bCrouched;
		FLOAT StandHeight;
		UBOOL bReachable;
	} Cases[] = {
		{"at its side", Beside, 0, 0, 0.f, 0},
		{"at its side, its pattern letting anybody grab", Beside, NPCZONE_GrabAnywherePatternFlag, 0, 0.f, 1},
		{"another pattern flag", Beside, 0x200, 0, 0.f, 0},
		{"crouched, with room to stand", Free, NPCZONE_GrabAnywherePatternFlag, 1, P->CollisionHeight, 1},
		{"crouched low on the floor, standing up from its feet", Free - FVector(0, 0, 34), NPCZONE_GrabAnywherePatternFlag, 1, P->CollisionHeight, 1},
		{"crouched under the ceiling it cannot stand up into", Free, NPCZONE_GrabAnywherePatternFlag, 1, 5000.f, 0},
		{"standing, whatever it would take to stand", Free, NPCZONE_GrabAnywherePatternFlag, 0, 5000.f, 1},
		{"standing right behind it", Behind, 0, 0, 5000.f, 1},
	};
	const FLOAT OwnStand = P->StandHeight;
	const FLOAT OwnHeight = P->CollisionHeight;
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		P->Location = Case.At;
		// Crouched, the pawn is as much lower as its box is shorter.
		P->CollisionHeight = OwnHeight - (Free.Z - Case.At.Z);
		Pattern.Flags = Case.PatternFlags;
		P->StandHeight = Case.StandHeight;
		if (Case.bCrouched) P->PawnFlags |= PF_IsCrouched;
		else P->PawnFlags &= ~PF_IsCrouched;
		EXPECT_EQ(Z->IsReachable(), Case.bReachable);
	}
	// The cases below need the pawn's own size again: Beside was worked out from it, and a
	// leftover height would shift the feet.
	P->StandHeight = OwnStand;
	P->CollisionHeight = OwnHeight;
	P->PawnFlags &= ~PF_IsCrouched;

	// An NPC crouched in hiding is grabbed from beside it as long as the heights fit.
	ANpcZoneTestHidingPattern* Hiding = static_cast<ANpcZoneTestHidingPattern*>(Place(ANpcZoneTestHidingPattern::StaticClass(), Npc->Location));
	// Here the grab from the side needs three things at once: the pattern in Hide, a crouched NPC,
	// and heights that fit. The checks that follow take them away one at a time.
	In(Hiding, "Hide");
	Mind->Pattern = Hiding;
	P->Location = Beside;
	Npc->PawnFlags |= PF_IsCrouched;
	EXPECT_TRUE(Z->IsReachable()) << "crouched in hiding";
	Npc->PawnFlags &= ~PF_IsCrouched;
	EXPECT_FALSE(Z->IsReachable()) << "hiding, but standing";
	Npc->PawnFlags |= PF_IsCrouched;
	In(Hiding, "Patrol");
	EXPECT_FALSE(Z->IsReachable()) << "crouched, but not hiding";
	// The feet are level at Beside, so 61 up is just over the limit of 60.
	P->Location = Beside + FVector(0, 0, 61);
	In(Hiding, "Hide");
	EXPECT_FALSE(Z->IsReachable()) << "hiding, but too far below";
	Npc->PawnFlags &= ~PF_IsCrouched;
	// The hiding pattern is let go before the room is cleared.
	Mind->Pattern = nullptr;
}

TEST_F(NpcZoneInteractionTest, ABodyOffTheCarriersFloorIsPulledOnceThenCarriedLimpInHisArms)
{
	ANpcZoneTestBody* Body = static_cast<ANpcZoneTestBody*>(Place(ANpcZoneTestBody::StaticClass(), FVector(40, 0, 0)));
	Body->SetCollisionSize(20.f, 40.f, 1);
	Body->Controller = NpcController;
	NpcController->Pawn = Body;
	// The zone is handed from the fixture's NPC to the recording body. PostBeginPlay has to run
	// again, or the zone would keep its old Npc.
	Z->SetOwner(Body);
	Z->PostBeginPlay();
	ASSERT_EQ(Z->Npc, Body);
	Z->SetZoneMode(NZM_Carry);
	Z->Events.clear();
	ANpcZoneTestCarrier* Carrier = static_cast<ANpcZoneTestCarrier*>(Place(ANpcZoneTestCarrier::StaticClass(), FVector(-40, 0, 0)));
	Carrier->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(-40, 0, 0)));
	Carrier->Pawn->SetCollisionSize(20.f, 40.f, 1);
	Carrier->Pawn->Controller = Carrier;

	// The order of the cases matters. Both have the same height, and what differs is the pull
	// already counted by the first: the zone pulls once, and at the second use it carries although
	// the body is still too low.
	const struct
	{
		const char* What;
		FLOAT CarrierFeetAbove;
		std::vector<std::string> Goto;
		UBOOL bCarried;
	} Cases[] = {
		{"the body lies 30.5 below him: pulled up first", 30.5f, {"s_PullNPC"}, 0},
		{"still below him: pulled once only, then carried", 30.5f, {"s_Carry"}, 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Z->Events.clear();
		Body->Calls.clear();
		// Both cylinders are 40 high, so the difference between the middles is also that between
		// the feet.
		Carrier->Pawn->Location.Z = Body->Location.Z + C.CarrierFeetAbove;
		Z->InitInteract(Carrier, 0);
		std::vector<std::string> Gotos;
		for (const std::string& E : Z->Events)
			if (E.rfind("s_", 0) == 0) Gotos.push_back(E);
		EXPECT_EQ(Gotos, C.Goto);
		EXPECT_EQ(Z->Grabber, Carrier);
		// While the body is being pulled it isn't touched at all; a ragdoll at this point would
		// mean that the carry had begun too early.
		EXPECT_EQ(!Body->Calls.empty(), C.bCarried != 0);
	}
	EXPECT_EQ(Z->PullCount, 1);
	// Carried: his body goes limp at the carrier's height, facing along it.
	EXPECT_EQ(Body->Calls, (std::vector<std::string>{"TermBody", "Ragdoll teleported", "PreCarrySetup down"}));
	// A body with a pose stops it before it goes limp.
	UNpcZoneTestPose* Pose = ConstructObject<UNpcZoneTestPose>(UNpcZoneTestPose::StaticClass(), GTransientPackage);
	Pose->Calls = &Body->Calls;
	Body->MeshInstance = Pose;
	Body->Calls.clear();
	// The carrier still stands 30.5 above, but the pull has been used up, so this goes straight to
	// the carry.
	Z->InitInteract(Carrier, 0);
	EXPECT_EQ(Body->Calls, (std::vector<std::string>{"StopAnimating", "TermBody", "Ragdoll teleported", "PreCarrySetup down"}));
	// Taken off again, so that the body doesn't hold on to the test's pose.
	Body->MeshInstance = nullptr;
	// The ragdoll starts where two places meet: X from the body, Z from the carrier. Of the body's
	// rotation only the yaw is kept, so a tilted body doesn't start out tilted.
	EXPECT_FLOAT_EQ(Body->RagdollAt.Z, Carrier->Pawn->Location.Z);
	EXPECT_FLOAT_EQ(Body->RagdollAt.X, Body->Location.X);
	EXPECT_EQ(Body->RagdollFacing, FRotator(0, Body->Rotation.Yaw, 0));

	// A body on his own floor is carried at once.
	ANpcZoneTestZone* Fresh = static_cast<ANpcZoneTestZone*>(Place(ANpcZoneTestZone::StaticClass(), Body->Location));
	Fresh->SetOwner(Body);
	Fresh->PostBeginPlay();
	Fresh->SetZoneMode(NZM_Carry);
	Fresh->Events.clear();
	// 29 still counts as the same floor and 30.5 above did not, so the limit lies between them. A
	// fresh zone is used because its pull count is 0, and the check below must show that no pull
	// was made.
	Carrier->Pawn->Location.Z = Body->Location.Z + 29.f;
	Fresh->InitInteract(Carrier, 0);
	EXPECT_EQ(Fresh->PullCount, 0);
	EXPECT_NE(std::find(Fresh->Events.begin(), Fresh->Events.end(), "s_Carry"), Fresh->Events.end());
}

TEST_F(NpcZoneInteractionTest, AGrabFromTheRopeKeepsTheRopesHoldAndAnyOtherHoldsTheNpc)
{
	Z->SetZoneMode(NZM_Grab);
	ANpcZoneTestCarrier* Player = static_cast<ANpcZoneTestCarrier*>(Place(ANpcZoneTestCarrier::StaticClass(), FVector(-40, 0, 0)));
	Player->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(-40, 0, 0)));
	Player->Pawn->Controller = Player;
	// The state decides whether the rope's grab counts. On the rope the flag stays, the grabbing
	// bit is added and GrabbedNpc is left empty. Off the rope the flags drop to 0 and the player
	// holds the NPC himself. The co-operative map knows the rope by a different state.
	const struct
	{
		const char* What;
		UBOOL bCoop;
		const char* State;
		INT FlagsBefore, FlagsAfter;
		const char* Goto;
		UBOOL bHolds;
	} Cases[] = {
		{"on a single-player map the rope's grab stays", 0, "s_HandOverHand", RGF_RopeGrab, RGF_RopeGrab | RGF_Grabbing, "s_HandOverHand", 0},
		{"on the co-operative rope it stays", 1, "s_CoopHackRopePrimary", RGF_RopeGrab, RGF_RopeGrab | RGF_Grabbing, "s_CoopHackRopePrimary", 0},
		{"off the rope in co-operative play it is dropped", 1, "s_PlayerWalking", RGF_RopeGrab, 0, "s_Grab", 1},
		{"a plain grab", 0, "s_PlayerWalking", 0, 0, "s_Grab", 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		if (C.bCoop) Info->MapFlags |= LIMAP_CoopMap;
		else Info->MapFlags &= ~LIMAP_CoopMap;
		Z->LevelInfo = Info;
		In(Player, C.State);
		Player->RopeGrabFlags = C.FlagsBefore;
		Player->GrabbedNpc = nullptr;
		// Filled with something before the grab, so that a plain grab has to clear them to pass.
		Player->GrabThrough1 = Player->GrabThrough2 = Npc;
		Z->Events.clear();
		Z->InitInteract(Player, 0);
		EXPECT_EQ(Z->Grabber, Player);
		EXPECT_EQ(Player->RopeGrabFlags, C.FlagsAfter);
		ASSERT_FALSE(Z->Events.empty());
		EXPECT_NE(std::find(Z->Events.begin(), Z->Events.end(), C.Goto), Z->Events.end());
		EXPECT_EQ(Player->GrabbedNpc, C.bHolds ? static_cast<AActor*>(Npc) : nullptr);
		if (C.bHolds)
		{
			EXPECT_EQ(Player->GrabThrough1, nullptr) << "nothing stands between them";
			EXPECT_EQ(Player->GrabThrough2, nullptr);
		}
		EXPECT_FALSE(Z->IsCollidingActors()) << "a grabbed NPC's zone is shut";
		// The grab has shut the zone; it is opened again, so that the next case also has something
		// to shut.
		Z->SetCollision(1);
	}
	Info->MapFlags &= ~LIMAP_CoopMap;

	// A bead curtain between them is held aside, and a second one behind it.
	// The collision preset that answers every channel, traces among them.
	constexpr BYTE CurtainBlocksEveryChannel = 4;
	In(Player, "s_PlayerWalking");
	AActor* Curtains[2] = {};
	// The player is at x = -40 and the NPC at 40. The curtains stand at -20 and 0, so both are in
	// between and the first is the nearer to the player.
	for (INT i = 0; i < 2; ++i)
	{
		Curtains[i] = AddActor(FVector(-20.f + 20.f * i, 0, 0), 2.f, 60.f, 1);
		Curtains[i]->ColType = CurtainBlocksEveryChannel;
		appApplyCollisionPreset(Curtains[i]->ColType, Curtains[i]->ChannelResponse);
		Curtains[i]->ActorFlags3 |= AF3_IgnoreSelectiveTracers;
	}
	// Made after the curtains are placed, so that what it records comes from the grab.
	FRecordingLevelPhysics Physics;
	Z->InitInteract(Player, 0);
	EXPECT_EQ(Player->GrabThrough1, Curtains[0]);
	EXPECT_EQ(Player->GrabThrough2, Curtains[1]);
	EXPECT_EQ(Physics.Refreshed, std::vector<AActor*>{Curtains[0]}) << "the one held aside stands where it was pushed";
}

TEST_F(NpcZoneInteractionTest, TalkingTakesALineOfTheNpcsSpeechAndHoldsItsConversationWithThePlayer)
{
	UGameplayTestAudio* Audio = ListenIn();
	Z->LevelInfo = Patterns;
	ANpcZoneTestCarrier* Player = static_cast<ANpcZoneTestCarrier*>(Place(ANpcZoneTestCarrier::StaticClass(), FVector(-40, 0, 0)));
	// Stale and Chat are listed under the same name, and Stale must stay without an owner to the
	// end: a lookup that stopped at the first match would pick it.
	AEPattern* Stale = static_cast<AEPattern*>(Place(AEPattern::StaticClass(), FVector(0, 0, 0)));
	AEPattern* Questions = static_cast<AEPattern*>(Place(AEPattern::StaticClass(), FVector(0, 0, 0)));
	AEPattern* Chat = static_cast<AEPattern*>(Place(AEPattern::StaticClass(), FVector(0, 0, 0)));
	auto Entry = [](const TCHAR* Name, AActor* Pattern)
	{
		FPatternEntry E;
		E.Name = FName(Name);
		E.Pattern = Pattern;
		return E;
	};
	// Of two entries under one name the last counts.
	Patterns->PatternList.AddItem(Entry(TEXT("Chat"), Stale));
	Patterns->PatternList.AddItem(Entry(TEXT("Chat"), Chat));
	Patterns->PatternList.AddItem(Entry(TEXT("Questions"), Questions));

	// The NPC's state picks the line: a free one takes the chat and a grabbed one the questions.
	// The player's side differs too: a walking player is brought into the talk, while one who
	// holds the NPC shakes it.
	const struct
	{
		const char* What;
		const char* NpcState;
		const char* PlayerState;
		UBOOL bAlreadyPlaying;
		AEPattern* Expected;
		UBOOL bStarted;
		std::vector<std::string> ZoneGotos;
		std::vector<std::string> PlayerRaised;
	} Cases[] = {
		{"a free NPC chats", "s_Patrol", "s_PlayerWalking", 0, Chat, 1, {"s_Conversation", "s_NpcTalking"}, {}},
		{"a grabbed NPC answers questions", "s_Grabbed", "s_Grab", 0, Questions, 1, {"s_NpcTalking"}, {"ShakeNpc"}},
		{"a conversation already playing is not started again", "s_Patrol", "s_PlayerWalking", 1, Chat, 0, {}, {}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Speech->Lines.Empty();
		for (const auto& [Name, Kind] : {std::pair{TEXT("Questions"), BYTE(0)}, std::pair{TEXT("Chat"), BYTE(1)}})
		{
			FSpeechLine L;
			L.LineName = FName(Name);
			L.LineKind = Kind;
			Speech->Lines.AddItem(L);
		}
		In(NpcController, C.NpcState);
		In(Player, C.PlayerState);
		Z->Conversation = nullptr;
		Z->Grabber = nullptr;
		Z->Events.clear();
		Player->Raised.clear();
		Player->CurrentInteraction = nullptr;
		Audio->PlayingConversations.clear();
		// Here the audio already reports the chat as playing. The zone still takes the
		// conversation and uses up the line, but starts nothing and leaves Grabber and the player
		// alone.
		if (C.bAlreadyPlaying) Audio->PlayingConversations.push_back(Chat);
		Z->SetZoneMode(NZM_Conversation);
		// Setting the mode may log events of its own, so the log is cleared once more right before
		// the use.
		Z->Events.clear();
		Z->InitInteract(Player, 0);

		EXPECT_EQ(Z->Conversation, C.Expected);
		const INT Used = C.Expected == Questions ? 0 : 1;
		EXPECT_TRUE(Speech->Lines(Used).LineFlags & SPEECHLINE_Used) << "the line is spoken once";
		EXPECT_FALSE(Speech->Lines(1 - Used).LineFlags & SPEECHLINE_Used);
		std::vector<std::string> Gotos;
		for (const std::string& E : Z->Events)
			if (E.rfind("s_", 0) == 0) Gotos.push_back(E);
		EXPECT_EQ(Gotos, C.ZoneGotos);
		EXPECT_EQ(Player->Raised, C.PlayerRaised);
		EXPECT_EQ(Z->Grabber, C.bStarted ? Player : nullptr);
		// The zone becomes the player's current interaction only when a talk starts with a free
		// NPC. With a grabbed one he is shaking it, and the field stays empty.
		EXPECT_EQ(Player->CurrentInteraction, C.bStarted && C.PlayerRaised.empty() ? Z : nullptr);
		if (C.bStarted)
		{
			EXPECT_EQ(C.Expected->Owner, Z);
			EXPECT_EQ(C.Expected->Members[1], nullptr) << "the test NPC's controller is no AI controller";
			EXPECT_EQ(C.Expected->PlayerCharacter, Player);
		}
	}
	EXPECT_EQ(Stale->Owner, nullptr);
}

TEST_F(NpcZoneInteractionTest, UsingTheZoneWhileTheNpcTalksHurriesTheConversationOn)
{
	ListenIn();
	ANpcZoneTestCarrier* Player = static_cast<ANpcZoneTestCarrier*>(Place(ANpcZoneTestCarrier::StaticClass(), FVector(-40, 0, 0)));
	AEPattern* Talk = static_cast<AEPattern*>(Place(AEPattern::StaticClass(), FVector(0, 0, 0)));
	const struct
	{
		const char* What;
		const char* PlayerState;
		std::vector<std::string> ZoneGotos;
		std::vector<std::string> PlayerRaised;
	} Cases[] = {
		{"a player walking up is drawn into the talk", "s_PlayerWalking", {"s_Conversation"}, {}},
		{"a player already in the talk stays in it", "s_Conversation", {}, {}},
		{"a player holding the NPC shakes it", "s_Grab", {}, {"ShakeNpc"}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		In(Player, C.PlayerState);
		// The player is already the zone's user in all three cases, so what happens depends on his
		// state alone.
		Z->Grabber = Player;
		Z->Conversation = Talk;
		Z->SetZoneMode(NZM_Talking);
		// Switching to talking restarts the conversation and sets its flags. They are cleared
		// after that, so PCF_MayGoOn can come only from the use below.
		Talk->ConversationFlags = 0;
		Z->Events.clear();
		Player->Raised.clear();
		Z->InitInteract(Player, 0);
		std::vector<std::string> Gotos;
		for (const std::string& E : Z->Events)
			if (E.rfind("s_", 0) == 0) Gotos.push_back(E);
		EXPECT_EQ(Gotos, C.ZoneGotos);
		EXPECT_EQ(Player->Raised, C.PlayerRaised);
		EXPECT_TRUE(Talk->ConversationFlags & PCF_MayGoOn) << "the conversation goes on with its next line";
		EXPECT_EQ(Z->Conversation, Talk);
	}
}

TEST_F(NpcZoneInteractionTest, ALineTakenMakesTheOtherSpeakersZonesChooseAgainUnlessTheyCarry)
{
	ListenIn();
	Z->LevelInfo = Patterns;
	ANpcZoneTestCarrier* Player = static_cast<ANpcZoneTestCarrier*>(Place(ANpcZoneTestCarrier::StaticClass(), FVector(-40, 0, 0)));
	// Makes another NPC with its own controller and zone and adds it to the same dispatcher, so
	// that it shares the lines with the fixture's NPC.
	auto Speaker = [&](FLOAT X, BYTE Mode)
	{
		APawn* P = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(X, 0, 0)));
		P->SetCollisionSize(20.f, 40.f, 1);
		ANpcZoneTestNpcController* C = static_cast<ANpcZoneTestNpcController*>(Place(ANpcZoneTestNpcController::StaticClass(), P->Location));
		C->Pawn = P;
		P->Controller = C;
		In(C, "s_Patrol");
		ANpcZoneTestZone* Zone = static_cast<ANpcZoneTestZone*>(Place(ANpcZoneTestZone::StaticClass(), P->Location));
		Zone->SetOwner(P);
		Zone->PostBeginPlay();
		Zone->SetZoneMode(Mode);
		Speech->Speakers.AddItem(P);
		return Zone;
	};
	ANpcZoneTestZone* Listener = Speaker(200.f, NZM_Conversation);
	ANpcZoneTestZone* Carried = Speaker(400.f, NZM_Carry);
	In(NpcController, "s_Patrol");
	// The one line to chat with is shared by every speaker of the dispatcher.
	Lines({1});
	// Makes sure that the listener has speech to lose; otherwise the grab expected at the end
	// could have been its choice all along.
	ASSERT_EQ(coretest::Narrow(*Listener->ChooseZoneState(0)), "s_NpcSpeechInteraction");
	Z->SetZoneMode(NZM_Conversation);
	// The logs are cleared after the modes are set, so that they hold only what the taking of the
	// line brings about.
	Z->Chosen.clear();
	Listener->Chosen.clear();
	Carried->Chosen.clear();

	Z->InitInteract(Player, 0);

	EXPECT_EQ(Listener->Chosen, std::vector<std::string>{"s_NpcGrabInteraction"}) << "with the line gone only a grab is left";
	EXPECT_TRUE(Carried->Chosen.empty()) << "a body being carried keeps its state";
	EXPECT_TRUE(Z->Chosen.empty()) << "the speaker itself goes on to talk";
}

TEST_F(NpcZoneInteractionTest, ScriptResetsTheZoneSwitchesItToSpeechAndEndsItsConversation)
{
	// The NPC is grabbed throughout, so a line of kind 0 is something to say and one of kind 1 is
	// not.
	In(NpcController, "s_Grabbed");
	// Asked is what the natives request through the script and Chosen what the zone goes into by
	// itself. The reset and the switch to speech ask. The end of a conversation chooses: with no
	// line left for a grabbed NPC that gives s_Disabled, and a carried body keeps its state.
	const struct
	{
		const char* What;
		INT Native;
		std::vector<BYTE> Lines;
		UBOOL bConversation;
		BYTE Mode;
		std::vector<std::string> Asked;
		std::vector<std::string> Chosen;
	} Cases[] = {
		{"a reset offers the grab first", 2213, {}, 0, NZM_Conversation, {"s_NpcGrabInteraction"}, {}},
		{"speech with a question to ask", 2214, {0}, 0, NZM_Conversation, {"s_NpcSpeechInteraction"}, {}},
		{"speech in a conversation", 2214, {}, 1, NZM_Conversation, {"s_NpcSpeechInteraction"}, {}},
		{"speech with nothing to say", 2214, {1}, 0, NZM_Conversation, {}, {}},
		{"the end of a conversation", 2215, {}, 1, NZM_Conversation, {}, {"s_Disabled"}},
		{"the end of a conversation while carried", 2215, {}, 1, NZM_Carry, {}, {}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Lines(C.Lines);
		Z->SetZoneMode(C.Mode);
		// Shut beforehand, so that the reset has to open the zone itself.
		Z->SetCollision(0);
		Z->Conversation = C.bConversation ? static_cast<UObject*>(Speech) : nullptr;
		Z->Events.clear();
		Z->Chosen.clear();
		FScriptAssembler Code;
		Code.Native(C.Native).EndParms();
		RunInt(Z, Code);
		EXPECT_EQ(Z->Events, C.Asked);
		EXPECT_EQ(Z->Chosen, C.Chosen);
		if (C.Native == 2213)
		{
			EXPECT_TRUE(Z->IsCollidingActors());
		}
		if (C.Native == 2215)
		{
			EXPECT_EQ(Z->Conversation, nullptr);
		}
	}
}
