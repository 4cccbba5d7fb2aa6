// Lock picking by a logged-in player in the box room: the rig hands its
// interaction the lock, the picked door unlocks and then opens for him; the
// rig's picks, the kinds of lock it knows, a use started once, and the
// interaction's native reached from bytecode.
#include "GameplayTestSupport.h"

#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PopObjectInteractions.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/EPickLockSystem.h"
#include "gameplay/Objects/HandCuffs.h"
#include "gameplay/Objects/RetinalScanner.h"

using gameplaytest::GameplayRoomTest;

// Drives one player, one locked door, one rig and one interaction, all built by hand and linked in
// both directions by the fixture. A use runs InitInteract, StartPicking, Interact, StopInteract,
// and Begin makes the first two calls. StartPicking sorts the lock into one of the interaction's
// typed slots, such as PickDoor or PickLockable, Interact acts on what it finds there, and
// StopInteract ends the use. While a use is running a further InitInteract is ignored, so tests
// that begin several times stop in between.
class PickLockTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		C = LogInPlayerAt(FVector(-30, -60, 0));
		ASSERT_NE(C, nullptr);
		// A door facing +X locked from both sides, sliding 100 units open in a second.
		Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
		Door->OpenOffset = FVector(100.f, 0.f, 0.f);
		// With collision off nothing in the box room can stop the slide short of its full offset.
		Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		Door->LockSide = 3;
		Door->PostBeginPlay();
		Rig = static_cast<AEPickLockSystem*>(Place(AEPickLockSystem::StaticClass(), FVector(0.f, 0.f, 0.f)));
		Rig->PostBeginPlay();
		Pick = static_cast<AEPickLockInteraction*>(Place(AEPickLockInteraction::StaticClass(), FVector(0.f, 0.f, 0.f)));
		// Owner goes in before PostBeginPlay: the first test expects PickSystem to be the rig, and
		// no line here assigns it, so the interaction has to find it by itself.
		Pick->Owner = Rig;
		Pick->PostBeginPlay();
		// The link the other way, by which the rig's StartPicking reaches the interaction.
		Rig->InteractionZone = Pick;
	}
	// Starts a use and hands over the lock. Lock may be null or of a kind the rig does not know;
	// bShow asks for visible picks.
	void Begin(AEGameplayObject* Lock, UBOOL bShow = 0)
	{
		Pick->InitInteract(C, 0);
		const INT Values[PICK_LOCK_VALUE_COUNT] = {3, 1, 4, 1, 5};
		Rig->StartPicking(C, Lock, Values, bShow);
	}
	APlayerController* C = nullptr;
	AEBaseDoor* Door = nullptr;
	AEPickLockSystem* Rig = nullptr;
	AEPickLockInteraction* Pick = nullptr;
};

TEST_F(PickLockTest, ALockedDoorPickedThroughTheInteractionUnlocksAndOpensForThePlayer)
{
	APawn* Pawn = C->Pawn;
	ASSERT_TRUE(Door->IsLockedFor(Pawn));
	EXPECT_EQ(Pick->PickSystem, Rig) << "the rig owns its interaction";

	// Whatever the user was using (a door's own interaction), the attempt goes on through the rig's.
	AEInteractObject* AtTheDoor = static_cast<AEInteractObject*>(Place(AEInteractObject::StaticClass(), Door->Location));
	appSetCurrentInteraction(C, AtTheDoor);
	const INT Values[PICK_LOCK_VALUE_COUNT] = {3, 1, 4, 1, 5};
	Rig->StartPicking(C, Door, Values, 0);
	EXPECT_EQ(appCurrentInteractionOf(C), Pick) << "the user's interaction becomes the rig's";
	// Here InitInteract follows StartPicking, the reverse of Begin. The lock handed over earlier
	// must survive it, so PickDoor is still the door below.
	Pick->InitInteract(C, 0);
	EXPECT_EQ(appCurrentInteractionOf(C), Pick);
	EXPECT_EQ(Pick->PickDoor, Door);
	EXPECT_EQ(Rig->User, C);
	EXPECT_EQ(Rig->PickState, PICK_STATE_PICKING);
	// Of the values 3, 1, 4, 1, 5 the first and fourth are read back from LockValues, while the
	// fifth has a field of its own.
	EXPECT_EQ(Rig->LockValues[0], 3);
	EXPECT_EQ(Rig->LockValues[3], 1);
	EXPECT_EQ(Rig->LockValue5, 5);
	EXPECT_TRUE(Door->IsLockedFor(Pawn)) << "starting is not picking";

	Pick->Interact(C);
	// One completed use clears both sides at once, from 3 to 0.
	EXPECT_EQ(Door->LockSide, 0);
	EXPECT_FALSE(Door->IsLockedFor(Pawn));
	Pick->StopInteract(C);
	EXPECT_EQ(Pick->PickDoor, nullptr);
	// The lowest bit marks a use in progress: set once a use has started, clear after
	// StopInteract.
	EXPECT_EQ(Pick->PickFlags & 0x1u, 0u);
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);

	// The unlocked door now opens over its move time and stands open.
	Door->Instigator = Pawn;
	Door->StartOpening();
	// Twelve steps of 0.1 make 1.2 seconds, more than the one second the slide takes. The surplus
	// must not carry the door past its end at 50 + 100 = 150.
	for (INT i = 0; i < 12; ++i) Door->PerformPhysics(0.1f);
	EXPECT_EQ(Door->DoorState, DS_Open);
	EXPECT_NEAR(Door->Location.X, 150.f, 0.01f);
}

TEST_F(PickLockTest, TheRigTellsItsInteractionOnlyTheKindsOfLockItKnows)
{
	AEGameplayObject* Lockable = Object();
	// This bit is the one difference between Lockable and Plain, and it decides whether the rig
	// reports the object as lockable.
	Lockable->ActorFlags2 |= 0x100;
	AEGameplayObject* Plain = Object();
	AEGameplayObject* Cuffs = static_cast<AEGameplayObject*>(Place(AEHandCuffs::StaticClass(), FVector(0, 0, 0)));
	AEGameplayObject* Dual = static_cast<AEGameplayObject*>(Place(AEDualLock::StaticClass(), FVector(0, 0, 0)));
	// Each row names the lock and the four slots expected after it; at most one slot is filled,
	// and a filled one holds the lock itself.
	struct FCase { const char* What; AEGameplayObject* Lock; AEBaseDoor* Door; AEGameplayObject* Lockable; AActor* Cuffs; AActor* Dual; } const Cases[] = {
		{"a door", Door, Door, nullptr, nullptr, nullptr},
		{"a lockable object", Lockable, nullptr, Lockable, nullptr, nullptr},
		{"handcuffs", Cuffs, nullptr, nullptr, Cuffs, nullptr},
		{"a dual lock", Dual, nullptr, nullptr, nullptr, Dual},
		{"an object of no lock kind", Plain, nullptr, nullptr, nullptr, nullptr},
		{"no lock", nullptr, nullptr, nullptr, nullptr, nullptr},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Begin(Case.Lock);
		EXPECT_EQ(Pick->PickDoor, Case.Door);
		EXPECT_EQ(Pick->PickLockable, Case.Lockable);
		EXPECT_EQ(Pick->PickHandCuffs, Case.Cuffs);
		EXPECT_EQ(Pick->PickDualLock, Case.Dual);
		// Ends the use, or the next row's InitInteract would be ignored.
		Pick->StopInteract(C);
	}
	// An unknown lock unlocks nothing when the interaction completes.
	Begin(Plain);
	Pick->Interact(C);
	EXPECT_EQ(Door->LockSide, 3);
	Pick->StopInteract(C);
}

TEST_F(PickLockTest, PicksShowTheirMeshesOnlyWhenAskedAndAreMadeOnce)
{
	Rig->PickPart1.Bone = FName(TEXT("PickA"));
	Rig->PickPart2.Bone = FName(TEXT("PickB"));
	UStaticMesh* Mesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
	Rig->PickPart1.Mesh = Rig->PickPart2.Mesh = Mesh;
	Begin(Door, 0);
	AActor* First = Rig->PickPart1.Actor;
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Rig->PickPart2.Actor, nullptr);
	for (AActor* P : {Rig->PickPart1.Actor, Rig->PickPart2.Actor})
	{
		// The pick actors exist even when hidden; it is their mesh that is withheld, so showing
		// them later needs no new actors.
		EXPECT_EQ(P->StaticMesh, nullptr) << "hidden picks";
		EXPECT_FALSE(P->IsCollidingActors());
		EXPECT_NEAR(P->Opacity, 0.7f, 1e-6f);
		EXPECT_NE(static_cast<AEGameplayObject*>(P)->EffectFlags & 0x1, 0);
	}
	EXPECT_EQ(Rig->RigOptions & PRO_ShowPicks, 0u);
	Pick->StopInteract(C);

	Begin(Door, 1);
	EXPECT_EQ(Rig->PickPart1.Actor, First) << "a second attempt reuses the picks";
	EXPECT_EQ(Rig->PickPart1.Actor->StaticMesh, Mesh);
	EXPECT_EQ(Rig->PickPart2.Actor->StaticMesh, Mesh);
	EXPECT_NE(Rig->RigOptions & PRO_ShowPicks, 0u);
	Rig->PickPart1.Mesh = Rig->PickPart2.Mesh = nullptr;
}

TEST_F(PickLockTest, AUseStartsOnceUntilItEndsAndTheNativeStartsIt)
{
	// Started from bytecode, as the script's BeginPickLock(Controller) does.
	FScriptAssembler Code;
	Code.Native(2009);
	// The object travels as a 32-bit script handle, because the operand is an INT and a pointer
	// need not fit in one.
	Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(C)));
	Code.EndParms();
	FScriptFrame Frame(nullptr, Pick, Code.Data(), Code.Size(), 0, nullptr);
	// A single step runs the whole call, argument and end mark included, which is why no code may
	// be left over.
	Frame.Step(Pick, nullptr);
	EXPECT_FALSE(Frame.Halted);
	EXPECT_EQ(Frame.CodeEnd - Frame.Code, 0) << "the native reads its one argument";
	EXPECT_NE(Pick->PickFlags & 0x1u, 0u);
	EXPECT_EQ(Pick->PopUser, C);
	EXPECT_EQ(appCurrentInteractionOf(C), Pick);

	// A second start while in use changes nothing: another user is not taken on.
	appSetCurrentInteraction(C, nullptr);
	Pick->InitInteract(C, 0);
	// The current interaction was cleared by hand just before, so finding it still null proves
	// that the second InitInteract did not set it again.
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
	Pick->StopInteract(C);
	Pick->InitInteract(C, 0);
	EXPECT_EQ(appCurrentInteractionOf(C), Pick) << "after its end a use starts again";
	Pick->StopInteract(C);
}

TEST_F(PickLockTest, EscapeEndsTheUseAndDuckDoesTooOtherInputIsLeft)
{
	// Escape is judged by key and only on the press, whatever the action is called. Duck is judged
	// by action name, so two different keys give the same result. Input that is not consumed
	// returns 0 and leaves the use running.
	struct FCase { const TCHAR* Action; BYTE Event; INT Key; INT bConsumed; UBOOL bEnds; } const Cases[] = {
		{TEXT("Fire"), PIN_Press, PKEY_Escape, 1, 1},
		{TEXT("Fire"), PIN_Release, PKEY_Escape, 0, 0},
		{TEXT("Duck"), PIN_Press, 67, 1, 1},
		{TEXT("Duck"), PIN_Press, PKEY_NumPad0 + 4, 1, 1},
		{TEXT("Interaction"), PIN_Press, 13, 0, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Key);
		Begin(Door);
		EXPECT_EQ(Pick->InteractInput(FString(Case.Action), Case.Event, 0, Case.Key, 0), Case.bConsumed);
		// Begin made the rig's interaction current, so null here means that the input ended the
		// use.
		EXPECT_EQ(appCurrentInteractionOf(C) == nullptr, Case.bEnds);
		// Needed for the rows that left the use running; for the others it is a second stop, which
		// has to do no harm.
		Pick->StopInteract(C);
	}
}
