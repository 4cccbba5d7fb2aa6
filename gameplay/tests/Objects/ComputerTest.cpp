// Computers and the entries of their screens: what the computer does with its
// entries as play begins and when it is hacked, and what opening and leaving
// each kind of entry does, the remote camera view above all.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActiveZones.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/ComputerInteractions.h"
#include "gameplay/Objects/Computer.h"
#include "gameplay/Objects/ComputerAccess.h"
#include "gameplay/Objects/SecurityCamera.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A player controller whose script-side class keeps the camera view's saved values,
// recording the states its camera is sent to.
class AGameplayTestComputerUser : public AEPlayerController
{
	DECLARE_CLASS(AGameplayTestComputerUser, AEPlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		// Registration ties each name to a field's offset in the class, so the camera view's saved
		// values can be found by name as they would be on a class whose script declares them. A
		// renamed field needs its string here checked as well.
		const FNativeMember Members[] = {
			{TEXT("SavedViewRotation"), CPP_PROPERTY_OFFSET(SavedViewRotation), NMK_Rotator},
			{TEXT("SavedZone"), CPP_PROPERTY_OFFSET(SavedZone), NMK_Int},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	FRotator SavedViewRotation{0, 0, 0};
	// -1 stands for no saved zone. The camera test expects 7 here while the view is open and -1
	// again after it closes.
	INT SavedZone = -1;
	std::vector<std::string> CameraStates;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// The parameter block arrives untyped, so this local struct has to match the sender's
		// member order and types. A mismatch would still compile, but State would be read from the
		// wrong bytes.
		struct FGoto { AActor* Actor; FName State; FName Label; };
		if (Event == FName(TEXT("ActorGotoState")) && Parms) CameraStates.push_back(coretest::Narrow(*static_cast<FGoto*>(Parms)->State));
	}
};
IMPLEMENT_CLASS(AGameplayTestComputerUser)

// An actor that records the trigger events it is sent and who sent them.
class AGameplayTestComputerTarget : public AActor
{
	DECLARE_CLASS(AGameplayTestComputerTarget, AActor, 0, GameplayTest)
	std::vector<std::string> Names;
	std::vector<AActor*> Senders;
	// Nothing is passed on to the base class, so a trigger is recorded here and has no further
	// effect on the target.
	void DeliverEvent(FName Event, void* Parms) override
	{
		struct FTrigger { AActor* Other; APawn* Instigator; FName Kind; };
		// The name is checked before the cast because other events carry blocks of other shapes,
		// which must not be read as FTrigger.
		if (Event != FName(NAME_Trigger) || !Parms) return;
		Names.push_back(coretest::Narrow(*static_cast<FTrigger*>(Parms)->Kind));
		// Both lists grow together, so index i in Names and in Senders describes the same trigger.
		Senders.push_back(static_cast<FTrigger*>(Parms)->Other);
	}
};
IMPLEMENT_CLASS(AGameplayTestComputerTarget)

class ComputerTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		// The forced zones are global and outlive a test. The one-camera test ends with its view
		// still open and zone 3 held, so the list is emptied both before and after each test.
		appResetForcedActiveZones();
		Computer = static_cast<AEComputerSystem*>(Place(AEComputerSystem::StaticClass(), FVector(0, 0, 0)));
		// Patterns, used as the computer's level info, collects the pattern events that closing an
		// entry sends and the components bound as play begins. A computer placed by a test itself
		// needs the same line.
		Computer->LevelInfo = Patterns;
		// The user is placed here, ahead of anything a test body adds. The sound-stopping test
		// depends on that order, since it expects this user to count as the level's first player.
		User = static_cast<AGameplayTestComputerUser*>(Place(AGameplayTestComputerUser::StaticClass(), FVector(10, 0, 0)));
	}
	void TearDown() override
	{
		appResetForcedActiveZones();
		GameplayRoomTest::TearDown();
	}
	// Binds the new entry to the computer by hand, because most tests never call BeginPlayHook,
	// which does it in play. The test of that binding has to clear the pointer again first.
	template <class T> T* Entry()
	{
		T* E = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
		E->Computer = Computer;
		return E;
	}
	// A camera in a zone of its own number.
	AEBaseCam* Camera(BYTE ZoneNumber)
	{
		// The number goes on the actor standing in for the zone, and the camera refers to that
		// actor through Region.Zone. Camera(3) therefore makes the view hold zone 3 through
		// Region.Zone, not through a number set on the camera.
		AActor* Zone = Place(AActor::StaticClass(), FVector(0, 0, 0));
		Zone->Region.ZoneNumber = ZoneNumber;
		AEBaseCam* C = static_cast<AEBaseCam*>(Place(AEBaseCam::StaticClass(), FVector(100.f * ZoneNumber, 0, 0)));
		C->Region.Zone = Zone;
		C->LensOffset = FVector(5, 0, 0);
		return C;
	}
	// Gives null when the user holds no request for that camera, which is how the tests see that a
	// camera has been let go.
	const FControlRequest* RequestOf(AActor* Camera) { return User->FindControlRequest(Camera); }

	AEComputerSystem* Computer = nullptr;
	AGameplayTestComputerUser* User = nullptr;
};

TEST_F(ComputerTest, AGalleryStepsThroughItsImagesAndAnEmptyOneOpensNothing)
{
	UComputerImage* Gallery = Entry<UComputerImage>();
	// The images are null on purpose: the gallery counts entries, so three empty ones are enough
	// to step through.
	for (INT i = 0; i < 3; ++i) Gallery->Images.AddItem(nullptr);
	std::vector<INT> Shown;
	for (INT i = 0; i < 4; ++i)
	{
		EXPECT_TRUE(Gallery->Open(User));
		Shown.push_back(Gallery->CurrentImage);
	}
	// The index advances before it is read here: from 0 the first open gives 1, the second 2, the
	// third wraps to 0 and the fourth gives 1 again.
	EXPECT_EQ(Shown, (std::vector<INT>{1, 2, 0, 1}));
	// A stored index past the end starts again at the first image.
	Gallery->CurrentImage = 7;
	EXPECT_TRUE(Gallery->Open(User));
	EXPECT_EQ(Gallery->CurrentImage, 0);

	UComputerImage* Empty = Entry<UComputerImage>();
	EXPECT_FALSE(Empty->Open(User));
	EXPECT_TRUE(Empty->WasOpened()) << "opening marks the entry even when it shows nothing";
	UComputerMusic* Silent = Entry<UComputerMusic>();
	EXPECT_FALSE(Silent->Open(User));
}

TEST_F(ComputerTest, AOneTrackPlayerRestartsItsTrackOnEveryOpen)
{
	UGameplayTestAudio* Audio = ListenIn();
	USound* Track = reinterpret_cast<USound*>(Computer);  // never played for real, only compared
	UComputerMusic* Music = Entry<UComputerMusic>();
	Music->Tracks.AddItem(Track);
	EXPECT_TRUE(Music->Open(User));
	EXPECT_TRUE(Audio->Stopped.empty()) << "nothing plays yet";
	ASSERT_EQ(Audio->Played.size(), 1u);
	// The track is put on the playing list by hand, so that the second open finds it sounding and
	// has to stop it before starting it again.
	Audio->Playing.push_back(Track);
	EXPECT_TRUE(Music->Open(User));
	ASSERT_EQ(Audio->Stopped.size(), 1u);
	EXPECT_EQ(Audio->Stopped[0].Sound, Track);
	ASSERT_EQ(Audio->Played.size(), 2u);
	EXPECT_EQ(Audio->Played[1].Actor, User);
	EXPECT_EQ(Audio->Played[1].Kind, 3);
	// With a single track the step forward wraps onto the same index, so the player stays at 0
	// after both opens.
	EXPECT_EQ(Music->CurrentTrack, 0);
}

TEST_F(ComputerTest, ATriggerEntrySetsOffItsTargetsPassingOverEmptyOnes)
{
	AGameplayTestComputerTarget* A = static_cast<AGameplayTestComputerTarget*>(Place(AGameplayTestComputerTarget::StaticClass(), FVector(0, 0, 0)));
	AGameplayTestComputerTarget* B = static_cast<AGameplayTestComputerTarget*>(Place(AGameplayTestComputerTarget::StaticClass(), FVector(0, 0, 0)));
	UComputerTrigger* T = Entry<UComputerTrigger>();
	T->Targets.AddItem(A);
	T->Targets.AddItem(nullptr);
	T->Targets.AddItem(B);
	T->TriggerName = FName(TEXT("OpenGate"));
	EXPECT_TRUE(T->Open(User));
	EXPECT_EQ(A->Names, std::vector<std::string>{"OpenGate"});
	EXPECT_EQ(B->Names, std::vector<std::string>{"OpenGate"}) << "the target after the empty entry is reached";
	// The sender is the computer, not the user who opened the entry.
	EXPECT_EQ(B->Senders, std::vector<AActor*>{Computer});
}

TEST_F(ComputerTest, LeavingAnEntrySendsItsPatternEventOnceWhenAskedTo)
{
	// Sent is the number of events after two closes of one entry, so 2 means one for each close
	// and 1 means the second close stayed silent.
	struct FCase { const TCHAR* Name; const TCHAR* Label; DWORD Flags; size_t Sent; const char* Why; };
	const FCase Cases[] = {
		{TEXT("Office"), TEXT("Read"), 0, 2, "every time"},
		{TEXT("Office"), TEXT("Read"), CPF_PatternOnce, 1, "once"},
		{TEXT("Office"), TEXT("None"), 0, 0, "a label is needed"},
		{TEXT("None"), TEXT("Read"), 0, 0, "and a name"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Why);
		// The recorder is shared by the cases. Without this the single event of the second case
		// would be counted on top of the two from the first, giving 3.
		Patterns->Sent.clear();
		UComputerFile* File = Entry<UComputerFile>();
		File->PatternName = FName(C.Name);
		File->PatternLabel = FName(C.Label);
		File->PatternFlags = C.Flags;
		// Close reports success even in the cases where no event goes out, so its result says
		// nothing about whether one was sent.
		EXPECT_TRUE(File->Close(User));
		EXPECT_TRUE(File->Close(User));
		ASSERT_EQ(Patterns->Sent.size(), C.Sent);
		if (C.Sent) EXPECT_EQ(Patterns->Sent[0].Label, FName(C.Label));
	}
}

TEST_F(ComputerTest, TheCameraViewStepsThroughTheCamerasAndGivesTheViewBack)
{
	AEBaseCam* First = Camera(3);
	AEBaseCam* Second = Camera(4);
	UComputerObjectControl* View = Entry<UComputerObjectControl>();
	View->Cameras.AddItem(First);
	View->Cameras.AddItem(Second);
	const FRotator Own(100, 2000, 0);
	User->Rotation = Own;
	User->Region.ZoneNumber = 7;
	// The user starts hidden so that both changes can be seen: the flag is gone while the camera
	// is in view and set again after Close.
	User->ActorFlags3 |= AF3_Hidden;

	ASSERT_TRUE(View->Open(User));
	EXPECT_EQ(View->CurrentCamera, 0);
	EXPECT_EQ(User->Base, First);
	EXPECT_EQ(User->SavedZone, 7);
	EXPECT_EQ(User->SavedViewRotation, Own);
	EXPECT_TRUE(GForcedActiveZones.Contains(3));
	EXPECT_FALSE(User->HasFlag3(AF3_Hidden));
	ASSERT_NE(RequestOf(First), nullptr);
	EXPECT_EQ(RequestOf(First)->Mode, 5);

	// The heading is moved away from the saved one before the second open. If that open saved
	// again, SavedViewRotation would hold yaw 9000 instead of 2000, and Close would give back the
	// wrong view.
	User->Rotation = FRotator(0, 9000, 0);
	ASSERT_TRUE(View->Open(User));
	EXPECT_EQ(View->CurrentCamera, 1);
	EXPECT_EQ(User->Base, Second);
	EXPECT_FALSE(GForcedActiveZones.Contains(3)) << "the first camera's zone is let go";
	EXPECT_TRUE(GForcedActiveZones.Contains(4));
	EXPECT_EQ(RequestOf(First), nullptr);
	EXPECT_NE(RequestOf(Second), nullptr);
	EXPECT_EQ(User->SavedViewRotation, Own) << "only the first view saves the player's own";

	ASSERT_TRUE(View->Close(User));
	// -1 means that no camera is in view. The next Open would start from there, as the first one
	// did when it arrived at index 0.
	EXPECT_EQ(View->CurrentCamera, -1);
	EXPECT_EQ(User->Base, nullptr);
	EXPECT_EQ(User->Rotation, Own);
	EXPECT_EQ(User->Region.ZoneNumber, 7);
	EXPECT_EQ(User->SavedZone, -1);
	EXPECT_FALSE(GForcedActiveZones.Contains(4));
	EXPECT_EQ(RequestOf(Second), nullptr);
	EXPECT_TRUE(User->HasFlag3(AF3_Hidden));
	// Two opens send s_Fixed once each, and the close sends s_Following.
	EXPECT_EQ(User->CameraStates, (std::vector<std::string>{"s_Fixed", "s_Fixed", "s_Following"}));
}

TEST_F(ComputerTest, TheGamesOwnControllerKeepsWhatTheComputerLeavesOnIt)
{
	AEPlayerController* Player = Cast<AEPlayerController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(60, 0, 0)));
	ASSERT_NE(Player, nullptr);
	APawn* Body = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(60, 0, 0)));
	Body->Health = 100;
	// Pawn and controller are linked by hand in both directions, as nothing in this test possesses
	// the body.
	Player->Pawn = Body;
	Body->Controller = Player;

	// Through a camera and back: his own view and zone come back.
	UComputerObjectControl* View = Entry<UComputerObjectControl>();
	View->Cameras.AddItem(Camera(3));
	const FRotator Own(-300, 12000, 0);
	Player->Rotation = Own;
	Player->Region.ZoneNumber = 9;
	ASSERT_TRUE(View->Open(Player));
	EXPECT_EQ(appComputerSavedZoneOf(Player), 9);
	// Rotation and zone are overwritten while the view is open. Close can then pass only by
	// restoring the saved values, not by finding the old ones still in place.
	Player->SetRotation(FRotator(0, 0, 0));
	Player->Region.ZoneNumber = 3;
	ASSERT_TRUE(View->Close(Player));
	EXPECT_EQ(Player->Rotation, Own);
	EXPECT_EQ(Player->Region.ZoneNumber, 9);
	EXPECT_EQ(appComputerSavedZoneOf(Player), -1) << "nothing saved once he has his view back";

	// The screen flag goes on and off by itself, leaving the others.
	appSetPlayerInteractionFlag(Player, PIF_Interacting, 1);
	appSetPlayerInteractionFlag(Player, PIF_ComputerScreen, 1);
	EXPECT_EQ(appPlayerInteractionFlagsOf(Player), static_cast<DWORD>(PIF_Interacting | PIF_ComputerScreen));
	appSetPlayerInteractionFlag(Player, PIF_ComputerScreen, 0);
	EXPECT_EQ(appPlayerInteractionFlagsOf(Player), static_cast<DWORD>(PIF_Interacting));

	// Booting the computer blends the keyboard animation in.
	AEComputerInteraction* Use = static_cast<AEComputerInteraction*>(Place(AEComputerInteraction::StaticClass(), FVector(0, 0, 0)));
	Use->SetOwner(Computer);
	Use->PostBeginPlay();
	Use->InitInteract(Player, CK_Boot);
	// InteractionBlend is looked up by name in the player's class, and its value is read at the
	// object's address plus the property's offset. The null check must come first, since the read
	// below uses that offset.
	UFloatProperty* Blend = Cast<UFloatProperty>(Player->GetClass()->FindProperty(TEXT("InteractionBlend")));
	ASSERT_NE(Blend, nullptr);
	EXPECT_FLOAT_EQ(*reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(Player) + Blend->Offset), 0.2f);
}

TEST_F(ComputerTest, AOneCameraViewOpensOnceAndAClosedViewOnlySendsItsPattern)
{
	AEBaseCam* Only = Camera(3);
	UComputerObjectControl* View = Entry<UComputerObjectControl>();
	View->Cameras.AddItem(Only);
	View->PatternName = FName(TEXT("Office"));
	View->PatternLabel = FName(TEXT("Watched"));
	const FRotator Own(0, 1234, 0);
	User->Rotation = Own;

	// Leaving a view that shows nothing only sends the pattern event.
	ASSERT_TRUE(View->Close(User));
	EXPECT_EQ(Patterns->Sent.size(), 1u);
	EXPECT_TRUE(User->CameraStates.empty());
	EXPECT_EQ(User->Rotation, Own);

	ASSERT_TRUE(View->Open(User));
	// A refused step changes nothing: the user stays based on the camera, zone 3 stays held and no
	// second state is sent.
	EXPECT_FALSE(View->Open(User)) << "the only camera is already in view";
	EXPECT_EQ(User->Base, Only);
	EXPECT_TRUE(GForcedActiveZones.Contains(3));
	EXPECT_EQ(User->CameraStates.size(), 1u);

	// Empty camera entries are map errors the view steps over.
	UComputerObjectControl* Broken = Entry<UComputerObjectControl>();
	Broken->Cameras.AddItem(nullptr);
	Broken->Cameras.AddItem(Only);
	Broken->Cameras.AddItem(nullptr);
	EXPECT_EQ(Broken->CheckReferences(Broken, 2), 3);
	// A second user is needed because the first is still looking through View. This one starts
	// with no camera and nothing saved.
	AGameplayTestComputerUser* Other = static_cast<AGameplayTestComputerUser*>(Place(AGameplayTestComputerUser::StaticClass(), FVector(20, 0, 0)));
	ASSERT_TRUE(Broken->Open(Other));
	// The index is the position in Cameras with empty entries included, so the one usable camera
	// is number 1, not 0.
	EXPECT_EQ(Broken->CurrentCamera, 1);
	EXPECT_EQ(Other->Base, Only);
	// From index 1 the search passes the empty entries 2 and 0 and comes back to the camera
	// already shown, so there is nothing to open.
	EXPECT_FALSE(Broken->Open(Other)) << "no other camera to step to";
	UComputerObjectControl* Nothing = Entry<UComputerObjectControl>();
	Nothing->Cameras.AddItem(nullptr);
	EXPECT_FALSE(Nothing->Open(Other));
}

TEST_F(ComputerTest, PlayBindsTheEntriesAndAHackOpensTheSecuredOnes)
{
	UComputerFile* Public = Entry<UComputerFile>();
	UComputerFile* Secured = Entry<UComputerFile>();
	// Entry has already bound both files, so the pointers are cleared to make BeginPlayHook do it.
	Public->Computer = nullptr;
	Secured->Computer = nullptr;
	// The empty entry must be passed over: two components are registered below, not three, and the
	// shown list holds one.
	Computer->PublicComponents.AddItem(nullptr);
	Computer->PublicComponents.AddItem(Public);
	Computer->SecuredComponents.AddItem(Secured);
	Computer->HackLevel = 2;
	AActor* Screen = Place(AActor::StaticClass(), FVector(0, 0, 0));
	Computer->Monitor = Screen;
	Computer->BeginPlayHook();
	EXPECT_EQ(Public->Computer, Computer);
	EXPECT_EQ(Secured->Computer, Computer);
	EXPECT_EQ(Screen->Owner, Computer);
	EXPECT_EQ(Patterns->ComputerComponents.Num(), 2);
	EXPECT_EQ(Computer->HackLevel, 2) << "secured entries keep the security";
	EXPECT_TRUE(Computer->OffersSecurityAccess());
	TArray<UComputerAccessComponent*> Shown;
	Computer->GetShownComponents(Shown);
	EXPECT_EQ(Shown.Num(), 1);

	Computer->OnHackResult(GHR_HackSucceeded, User);
	EXPECT_TRUE(Computer->IsHacked());
	EXPECT_FALSE(Computer->OffersSecurityAccess());
	// Shown still holds the entry from the first call. A count of 2 shows that the list is
	// rebuilt, since appending would give 3.
	Computer->GetShownComponents(Shown);
	ASSERT_EQ(Shown.Num(), 2);
	EXPECT_EQ(Shown(1), Secured);

	AEComputerSystem* Open = static_cast<AEComputerSystem*>(Place(AEComputerSystem::StaticClass(), FVector(0, 0, 0)));
	Open->LevelInfo = Patterns;
	Open->HackLevel = 3;
	Open->ComputerFlags = CF_NoMonitorNeeded;
	// The monitor is set to the computer itself, which BeginPlayHook has to turn into null. An
	// ordinary monitor, like Screen above, is kept and gets the computer as its owner.
	Open->Monitor = Open;
	Open->BeginPlayHook();
	EXPECT_EQ(Open->HackLevel, 0) << "nothing secured, nothing to hack";
	EXPECT_EQ(Open->Monitor, nullptr) << "a computer without a monitor is not its own";
	EXPECT_FALSE(Open->OffersSecurityAccess());
}

TEST_F(ComputerTest, TextsAreLocalisedOnceAndOldObjectiveMarksLoadAsObjectives)
{
	UComputerEmail* Mail = Entry<UComputerEmail>();
	Mail->Subject = TEXT("MailSubject");
	Mail->Title = TEXT("MailTitle");
	Mail->LocalizeTexts();
	EXPECT_EQ(Mail->Title, Mail->Subject) << "an e-mail's title is its subject";
	EXPECT_TRUE(Mail->EmailFlags & CEF_Localized);
	// The text is changed after the first pass to show that the CEF_Localized flag stops a second
	// one from touching it.
	Mail->Subject = TEXT("Changed");
	Mail->LocalizeTexts();
	EXPECT_EQ(Mail->Subject, FString(TEXT("Changed"))) << "a second localisation leaves the texts";

	UComputerFile* Plan = Entry<UComputerFile>();
	// Two bits are set so that the conversion is seen to remove just the objective mark: 0x4 is
	// still there after PostLoad, and ObjectiveState has become 2.
	Plan->LegacyFlags = CLF_Objective | 0x4;
	Plan->TypeText = TEXT("TypeFile");
	// PostLoad has to run before LocalizeTexts, because the type text depends on ObjectiveState:
	// the same TypeFile key becomes TypeObjective here and stays TypeFile for the plain file
	// below.
	Plan->PostLoad();
	EXPECT_EQ(Plan->ObjectiveState, 2);
	EXPECT_EQ(Plan->LegacyFlags, 0x4u);
	Plan->LocalizeTexts();
	EXPECT_NE(coretest::Narrow(*Plan->TypeText).find("TypeObjective"), std::string::npos) << coretest::Narrow(*Plan->TypeText);
	UComputerFile* Plain = Entry<UComputerFile>();
	Plain->TypeText = TEXT("TypeFile");
	Plain->PostLoad();
	Plain->LocalizeTexts();
	EXPECT_EQ(Plain->ObjectiveState, 0);
	EXPECT_NE(coretest::Narrow(*Plain->TypeText).find("TypeFile"), std::string::npos) << coretest::Narrow(*Plain->TypeText);
}

TEST_F(ComputerTest, ScriptStopsTheFirstPlayersSoundsByItsNative)
{
	// The user placed first is the level's first player; the one logged in later is not asked.
	ASSERT_NE(LogInPlayerAt(FVector(0, 0, 40)), nullptr);
	// Each run assembles a call of native 1654 with no arguments and takes one step through it,
	// with the computer as the object.
	auto Run = [&] {
		FScriptAssembler Code;
		Code.Native(1654).EndParms();
		FScriptFrame Frame(nullptr, Computer, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Computer, nullptr);
		EXPECT_FALSE(Frame.Halted);
		// No bytes may be left over. The native has to consume its end-of-parameters mark, or the
		// script after the call would be read from the wrong place.
		EXPECT_EQ(Frame.CodeEnd - Frame.Code, 0);
	};
	Run();  // without an audio subsystem nothing is asked
	UGameplayTestAudio* Audio = ListenIn();
	Run();
	// One entry after two runs: the run without audio left nothing behind, and the later one asked
	// for the first player alone.
	EXPECT_EQ(Audio->AllStopped, std::vector<AActor*>{User});
}
