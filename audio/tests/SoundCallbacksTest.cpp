// What the sound engine's callbacks answer between frames: the switches and
// values of a source, a covered mouth's obstruction, where the microphone is,
// and the frames in which only the sound engine runs.
#include "AudioTestFixture.h"
#include "../Src/SoundCallbacks.h"

#include "engine/Client/RenderDevice.h"
#include "engine/Level/ZoneInfo.h"
#include "sound/SndParameters.h"
#include "sound/SndProject.h"

namespace
{
class ASwitchTestPawn : public APawn
{
	DECLARE_CLASS(ASwitchTestPawn, APawn, 0, EngineTest)
	INT Own = 0, Third = 0, ItemMode = INDEX_NONE;
	INT ComputeSoundSwitch() override { return Own; }
	INT ComputeThirdSoundSwitch() override { return Third; }
	INT GetHeldItemMode() override { return ItemMode; }
	UBOOL OnLine = 0;
	FLOAT Slowest = 0.f, Fastest = 0.f;
	UBOOL GetZipLineSpeeds(FLOAT& S, FLOAT& F) override
	{
		S = Slowest, F = Fastest;
		return OnLine;
	}
};
IMPLEMENT_CLASS(ASwitchTestPawn)

class ASwitchTestDevice : public AActor
{
	DECLARE_CLASS(ASwitchTestDevice, AActor, 0, EngineTest)
	UBOOL Off = 0;
	UBOOL IsDeviceSwitchedOff() override { return Off; }
};
IMPLEMENT_CLASS(ASwitchTestDevice)

class URepaintCountingViewport : public UViewport
{
	DECLARE_CLASS(URepaintCountingViewport, UViewport, 0, EngineTest)
	INT Repaints = 0;
	void Repaint(UBOOL Blit) override { Repaints += Blit ? 1 : 0; }
};
IMPLEMENT_CLASS(URepaintCountingViewport)

constexpr DWORD PAWN = 0x10, PLAYER = 0x20, NPC = 0x40;

class SoundCallbacksTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Player = AddActor<ASwitchTestPawn>(FVector(0, 0, 0));
		Player->ActorFlags2 |= PAWN | PLAYER;
		Player->Health = 100;
		Player->Own = 9;
		Player->SoundParameters[0] = 0.25f;
		Controller->Pawn = Player;
		Start();
	}
	static int32_t Switch(AActor* A, int32_t Kind) { return appPlainSoundCallbacks().GameValue(reinterpret_cast<SndObject>(A), Kind); }
	static int32_t Value(AActor* A, int32_t Kind) { return appPlainSoundCallbacks().MultiLayer(reinterpret_cast<SndObject>(A), Kind, 0); }
	ASwitchTestPawn* AddPawn(DWORD ClassBits)
	{
		ASwitchTestPawn* P = AddActor<ASwitchTestPawn>(FVector(200, 0, 0));
		P->ActorFlags2 |= ClassBits;
		P->Health = 100;
		P->Own = 3, P->Third = 4;
		P->StoredSoundSwitches[0] = 6, P->StoredSoundSwitches[1] = 7;
		return P;
	}
	ASwitchTestPawn* Player = nullptr;
};

// The stance, second, third and held-item switches by the actor's class bits
// and words; a networked game answers the partner's stored stance.
TEST_F(SoundCallbacksTest, SwitchesAnswerFromThePawnItsPlayerAndWhatItHolds)
{
	struct Case
	{
		const char* Name;
		DWORD ClassBits;
		INT Redirect, SecondEnabled, ItemMode;
		BYTE Kind; // the request that makes the source
		int32_t Stance, Second, Third, HeldItem;
	} Cases[] = {
		{"npc", PAWN | NPC, 0, 0, 5, 8, 3, 0, 0, 0},
		{"npc with its second switch", PAWN | NPC, 0, 1, 5, 8, 3, 7, 0, 0},
		{"npc asking its player", PAWN | NPC, 1, 0, 5, 8, 9, 0, 0, 0},
		{"a player's pawn", PAWN | PLAYER, 0, 0, 5, 8, 3, 0, 4, 0},
		{"a player's pawn's ambience", PAWN | PLAYER, 0, 0, 5, 3, 3, 0, 4, 4},
		{"ambience holding nothing", PAWN | PLAYER, 0, 0, INDEX_NONE, 3, 3, 0, 4, 0},
		{"no pawn", 0, 0, 1, 5, 8, 0, 0, 0, 0},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASwitchTestPawn* P = AddPawn(C.ClassBits);
		P->SoundPlayerRedirect = C.Redirect;
		P->SoundSecondSwitchEnabled = C.SecondEnabled;
		P->ItemMode = C.ItemMode;
		ASSERT_TRUE(Audio->PlaySound(P, Ambience, C.Kind, 0.f, 0, 0.f, 0));
		Frame();
		// Ambience plays on no object: the no-object source answers for it.
		AActor* Asked = C.Kind == 3 ? reinterpret_cast<AActor*>(SND_C_NO_OBJECT) : static_cast<AActor*>(P);
		EXPECT_EQ(Switch(Asked, 0), C.Stance);
		EXPECT_EQ(Switch(Asked, 1), C.Second);
		EXPECT_EQ(Switch(Asked, 2), C.Third);
		EXPECT_EQ(Switch(Asked, 7), C.HeldItem);
		Audio->StopAllSounds();
	}

	UGameEngine* Game = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	UEngine* Saved = GTheEngine;
	GTheEngine = Game;
	Game->CoopSession = Game->NetworkSession = 1;
	Audio->LoadLevelSoundMap(TEXT(""));
	ASwitchTestPawn* Partner = AddPawn(PAWN | NPC);
	ASSERT_TRUE(Audio->PlaySound(Partner, Ambience, 8, 0.f, 0, 0.f, 0));
	EXPECT_EQ(Switch(Partner, 0), 6);
	Audio->StopAllSounds();
	GTheEngine = Saved;
	delete Game;
}

// The zone switch follows the zone the player's pawn stands in, and still
// answers for a destroyed actor's copy.
TEST_F(SoundCallbacksTest, TheZoneSwitchFollowsThePlayersZone)
{
	AZoneInfo* Zone = AddActor<AZoneInfo>(FVector(0, 0, 0));
	AActor* Crate = AddActor<AActor>(FVector(100, 0, 0));
	ASSERT_TRUE(Audio->PlaySound(Crate, Ambience, 8, 0.f, 0, 0.f, 0));
	EXPECT_EQ(Switch(Crate, 5), 0) << "the pawn is in no zone";
	Player->Region.Zone = Zone;
	const std::pair<DWORD, int32_t> Flags[] = {{0, 1}, {1, 0}, {2, 2}, {3, 2}};
	for (const auto& [Bits, Expected] : Flags)
	{
		Zone->SoundFlags = Bits;
		Frame();
		EXPECT_EQ(Switch(Crate, 5), Expected) << Bits;
	}
	Audio->StopAllSoundsActor(Crate, 1, 0, 0.f, 0);
	Zone->SoundFlags = 0;
	Frame();
	EXPECT_EQ(Switch(Crate, 5), 1);
	EXPECT_EQ(Switch(Crate, 0), 0);
	Audio->StopAllSounds();
}

// The values a sound's parameters follow: a player's effort, an NPC's
// loudness in two steps, the player's own effort, a working machine.
TEST_F(SoundCallbacksTest, ValuesAnswerFromTheSoundParameters)
{
	struct Case
	{
		const char* Name;
		DWORD ClassBits;
		FLOAT First, Second;
		int32_t Effort;
	} Cases[] = {
		{"a player's pawn", PAWN | PLAYER, 0.5f, 0.9f, 50},
		{"a quiet npc", PAWN | NPC, 0.5f, 0.6f, 60},
		{"a loud npc", PAWN | NPC, 0.5f, 0.61f, 100},
		{"no pawn", 0, 0.5f, 0.9f, 0},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASwitchTestPawn* P = AddPawn(C.ClassBits);
		P->SoundParameters[0] = C.First, P->SoundParameters[1] = C.Second;
		ASSERT_TRUE(Audio->PlaySound(P, Ambience, 8, 0.f, 0, 0.f, 0));
		EXPECT_EQ(Value(P, 0), C.Effort);
		EXPECT_EQ(Value(P, 1), 0) << "on no zip line";
		EXPECT_EQ(Value(P, 2), 25);
		EXPECT_EQ(Value(P, 3), 1);
		EXPECT_EQ(Value(P, 4), 0);
		EXPECT_EQ(Value(P, -1), 0);
		Audio->StopAllSounds();
	}
}

// A covered mouth lets none of an NPC's voice out directly, and only while it speaks.
TEST_F(SoundCallbacksTest, AnObstructedVoiceIsHeardOnlyRoundTheWalls)
{
	ASwitchTestPawn* Guard = AddPawn(PAWN | NPC);
	Guard->ActorFlags4 |= AF4_PropagatedSound;
	Guard->SpeechState = SPEECH_VoiceObstructed;
	// The shut openings on the path of the guard's effect, as the module hands it to the sound engine.
	auto Shut = [&] {
		const SNDSource* S = SndFindSource(*SndPropagationManager(), reinterpret_cast<intptr_t>(Guard), Audio->SourceTypeOfKind(0));
		SndOcclusionBlock Block;
		EXPECT_EQ(S ? SndPropagatedSourceOcclusion(reinterpret_cast<intptr_t>(S), &Block) : 0, 1);
		int Count = 0;
		for (uint32_t m = 0; m < Block.Paths[0].MaterialCount; ++m) Count += Block.Paths[0].Materials[m].Id != 0 && Block.Paths[0].Materials[m].Amount == 0.f;
		return Count;
	};
	ASSERT_TRUE(Audio->PlaySound(Guard, Footstep, 0, 0.f, 0, 0.f, 0));
	Search();
	Frame();
	EXPECT_EQ(Shut(), 0) << "no voice plays";
	ASSERT_TRUE(Audio->PlaySound(Guard, Ambience, 1, 0.f, 0, 0.f, 0));
	Search();
	Frame();
	EXPECT_EQ(Shut(), 1);
	Guard->SpeechState = 0;
	Frame();
	EXPECT_EQ(Shut(), 0);
	Audio->StopAllSounds();
}

// The microphone: the player's device while it is in use, his pawn in a
// cut-scene (facing as the pawn faces), his controller in view mode 2, else
// nearly at his pawn; the origin in the editor.
TEST_F(SoundCallbacksTest, TheMicrophoneFollowsTheDeviceTheCutSceneOrThePawn)
{
	AActor* Device = AddActor<AActor>(FVector(0, 3000, 0));
	AActor* Camera = AddActor<AActor>(FVector(0, 0, 5000));
	Controller->Location = FVector(0, 0, 0);
	Controller->Rotation = FRotator(0, 0, 0);
	Player->Location = FVector(1000, 0, 0);
	Player->Rotation = FRotator(0, 16384, 0);
	Controller->ViewObject = Device;
	Info->CinematicCamera = Camera;
	struct Case
	{
		const char* Name;
		DWORD DeviceFlags, CameraFlags;
		INT ViewMode;
		UBOOL Editor;
		float X, Y, FrontY;
	} Cases[] = {
		{"nearly at the pawn", 0, 0, 0, 0, 9.5f, 0.f, 0.f},
		{"through the device, facing as the pawn", 1, 1, 0, 0, 0.f, 30.f, 1.f},
		{"in a cut-scene", 0, 1, 0, 0, 10.f, 0.f, 1.f},
		{"at the controller", 0, 0, 2, 0, 0.f, 0.f, 0.f},
		{"in the editor", 1, 1, 0, 1, 0.f, 0.f, 0.f},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Controller->ViewObjectFlags = C.DeviceFlags;
		Info->CinematicCameraFlags = C.CameraFlags;
		Controller->ViewMode = C.ViewMode;
		const UBOOL SavedEditor = GIsEditor;
		GIsEditor = C.Editor;
		Frame();
		GIsEditor = SavedEditor;
		const FSoundListenerPlace L = Audio->GetSources().GetListener();
		EXPECT_NEAR(L.Position[0], C.X, 1e-4f);
		EXPECT_NEAR(L.Position[1], C.Y, 1e-4f);
		EXPECT_NEAR(L.Front[0], 1.f - C.FrontY, 1e-4f);
		EXPECT_NEAR(L.Front[1], C.FrontY, 1e-4f);
	}
	Controller->ViewObject = nullptr;
	Info->CinematicCamera = nullptr;
}

// While the render device holds frames back only the sound engine runs:
// nothing due plays, and the emitters wait.
TEST_F(SoundCallbacksTest, AHoldingRenderDeviceLeavesOnlyTheSoundEngineRunning)
{
	URenderDevice* Device = static_cast<URenderDevice*>(UObject::ConstructObject(URenderDevice::StaticClass(), GTransientPackage));
	EXPECT_EQ(Device->FrameHoldCountdown, -1);
	Viewport->RenderDevice = Device;
	Device->FrameHoldCountdown = 2;
	Audio->AddSoundRequest(Pawn, Footstep, 8, 0.f, 0.f, 0);
	Frame();
	EXPECT_TRUE(Audio->GetActiveSounds().empty());
	Device->FrameHoldCountdown = -1;
	Frame();
	EXPECT_EQ(Audio->GetActiveSounds().size(), 1u);
	Viewport->RenderDevice = nullptr;
	Audio->StopAllSounds();
	delete Device;
}

// An emitter waits while the player's game is paused, and a device without
// power is not switched on however near the player comes.
TEST_F(SoundCallbacksTest, EmittersWaitWhileThePlayerIsPausedAndSwitchedOffDevicesStaySilent)
{
	struct Case
	{
		const char* Name;
		UBOOL Paused, Device, Off;
		UBOOL Plays;
	} Cases[] = {
		{"an emitter", 0, 0, 0, 1},
		{"paused", 1, 0, 0, 0},
		{"a working device", 0, 1, 0, 1},
		{"a device without power", 0, 1, 1, 0},
		{"not a device", 0, 0, 1, 1},
	};
	USound* Stop = NewSound(TEXT("Stop_Ambience"), 0);
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASwitchTestDevice* A = AddActor<ASwitchTestDevice>(FVector(100, 0, 0));
		A->StartSound = Ambience;
		A->StopSound = Stop;
		A->SoundActivationRadius = 1000.f;
		A->SoundDeactivationRadius = 1500.f;
		A->ActorFlags1 |= AF1_SoundRadiusActivation;
		if (C.Device) A->ActorFlags2 |= AF2_SoundDevice;
		A->Off = C.Off;
		Controller->SetPaused(C.Paused);
		Audio->CollectSoundActors();
		Frame();
		EXPECT_EQ(Audio->IsPlaying(A, Ambience), C.Plays);
		EXPECT_EQ((A->ActorFlags1 & AF1_SoundRadiusActive) != 0, C.Plays == 1);
		Controller->StateFlags = 0;
		Audio->StopAllSounds();
		A->ActorFlags1 = 0;
		Level->Actors.RemoveItem(A);
		delete A;
	}
}

// In a laser-microphone session a conversation line is heard only while the
// player's device listens.
TEST_F(SoundCallbacksTest, ALaserMicrophoneLetsALineThroughOnlyWhileItListens)
{
	ASwitchTestPawn* Speaker = AddPawn(PAWN | NPC);
	SNDSourceType* Type = Audio->SourceTypeOfKind(2);
	auto Volume = [&] { return APSP_rGetObjectVolume(reinterpret_cast<intptr_t>(Speaker), Type); };
	ASSERT_TRUE(Audio->PlaySound(Speaker, Ambience, 2, 0.f, 0, 0.f, 0));
	Search();
	Frame();
	EXPECT_FLOAT_EQ(Volume(), 0.f) << "no session";
	Audio->StopAllSounds();
	Audio->SetLaserMicSession(1);
	ASSERT_TRUE(Audio->PlaySound(Speaker, Ambience, 2, 0.f, 0, 0.f, 0));
	Search();
	Frame();
	EXPECT_FLOAT_EQ(Volume(), -96.f);
	Controller->ViewObjectState = 1;
	Frame();
	EXPECT_FLOAT_EQ(Volume(), Audio->GetLaserMicLevel());
	EXPECT_GT(Volume(), -96.f);
	Controller->ViewObjectState = 0;
	Frame();
	EXPECT_FLOAT_EQ(Volume(), -96.f);
	Audio->SetLaserMicSession(0);
	Audio->StopAllSounds();
}
} // namespace

namespace
{
// Networked play with two players: a sound made near the second player only
// is heard by the first through its linked variant at his listening actor, a
// few at a time, and stops once the sound is near him again.
TEST_F(SoundCallbacksTest, ADistantSoundsLinkedVariantPlaysAtTheFirstPlayersListeningActor)
{
	UGameEngine* Game = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	UEngine* Saved = GTheEngine;
	GTheEngine = Game;
	Game->CoopSession = Game->NetworkSession = 1;
	APlayerController* SecondController = AddActor<APlayerController>(FVector(10000, 0, 0));
	AActor* FirstEar = AddActor<AActor>(FVector(0, 0, 0));
	AActor* SecondEar = AddActor<AActor>(FVector(10000, 0, 0));
	Controller->ListeningActor = FirstEar;
	SecondController->ListeningActor = SecondEar;
	Audio->LoadLevelSoundMap(TEXT(""));
	USound* Near = NewSound(TEXT("Engine_Near"), audiotest::AmbienceId);
	Near->EventHandle = SND_fn_hGetSoundEventHandleFromEditorId(audiotest::AmbienceId);
	Footstep->LinkedSound = Near;
	AActor* Machine = AddActor<AActor>(FVector(9000, 0, 0));
	ASSERT_TRUE(Audio->PlaySound(Machine, Footstep, 8, 0.f, 0, 0.f, 0));
	EXPECT_TRUE(Audio->IsPlaying(FirstEar, Near));
	// Played again, the variant is not started twice.
	ASSERT_TRUE(Audio->PlaySound(Machine, Footstep, 8, 0.f, 0, 0.f, 0));
	EXPECT_EQ(std::count_if(Audio->GetActiveSounds().begin(), Audio->GetActiveSounds().end(),
				  [&](const FAuroSoundRecord* R) { return R->Actor == FirstEar && R->Sound == Near; }),
		1);
	Machine->Location = FVector(100, 0, 0);
	ASSERT_TRUE(Audio->PlaySound(Machine, Footstep, 8, 0.f, 0, 0.f, 0));
	EXPECT_FALSE(Audio->IsPlaying(FirstEar, Near));
	// Three counted variants at once at most.
	Audio->StopAllSounds();
	for (int i = 0; i < 4; ++i)
	{
		AActor* Far = AddActor<AActor>(FVector(9000, 0, 0));
		USound* Variant = NewSound(i == 0 ? TEXT("V0") : i == 1 ? TEXT("V1") : i == 2 ? TEXT("V2") : TEXT("V3"), audiotest::AmbienceId);
		Variant->EventHandle = Near->EventHandle;
		USound* Sound = NewSound(i == 0 ? TEXT("S0") : i == 1 ? TEXT("S1") : i == 2 ? TEXT("S2") : TEXT("S3"), audiotest::FootstepId);
		Sound->LinkedSound = Variant;
		ASSERT_TRUE(Audio->PlaySound(Far, Sound, 8, 0.f, 0, 0.f, 0));
		EXPECT_EQ(Audio->IsPlaying(FirstEar, Variant), i < 3) << i;
	}
	Audio->StopAllSounds();
	// Outside networked play nothing is linked.
	Game->NetworkSession = 0;
	Audio->LoadLevelSoundMap(TEXT(""));
	Machine->Location = FVector(9000, 0, 0);
	ASSERT_TRUE(Audio->PlaySound(Machine, Footstep, 8, 0.f, 0, 0.f, 0));
	EXPECT_FALSE(Audio->IsPlaying(FirstEar, Near));
	Audio->StopAllSounds();
	Footstep->LinkedSound = nullptr;
	GTheEngine = Saved;
	delete Game;
}

// A level's sounds look for their linked variant by name; the sound engine
// keeps no event names here, so a linked id stays unresolved and the sound
// plays on its own.
TEST_F(SoundCallbacksTest, ALinkedEventTheSoundEngineCannotNameStaysUnresolved)
{
	Footstep->LinkedEditorId = static_cast<INT>(audiotest::AmbienceId);
	Audio->PrepareLevelSounds(TEXT("Courtyard"));
	EXPECT_NE(Footstep->EventHandle, nullptr);
	EXPECT_EQ(Footstep->LinkedSound, nullptr);
	EXPECT_TRUE(Audio->PlaySound(Pawn, Footstep, 8, 0.f, 0, 0.f, 0));
	Audio->StopAllSounds();
}
} // namespace

namespace
{
// A change of voice language repaints the screens unless the caller says not
// to; asking for the language already in use changes nothing.
TEST_F(SoundCallbacksTest, AChangeOfVoiceLanguageRepaintsTheScreensUnlessAskedNotTo)
{
	URepaintCountingViewport* Counting = worldtest::NewObject<URepaintCountingViewport>();
	Counting->Actor = Controller;
	Audio->SetViewport(Counting);
	const struct
	{
		UBOOL Original, NoRefresh;
		INT Repaints;
	} Steps[] = {{1, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 0, 2}};
	for (const auto& S : Steps)
	{
		Audio->PlayOriginalVoices(S.Original, S.NoRefresh);
		EXPECT_EQ(Counting->Repaints, S.Repaints) << S.Original << S.NoRefresh;
	}
	Audio->SetViewport(Viewport);
	delete Counting;
}
} // namespace

namespace
{
// Puts an object in the named state, as script would.
void EnterState(UObject* Object, const TCHAR* Name)
{
	UState* State = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(Name)));
	if (!Object->GetStateFrame()) Object->CreateStateFrame();
	Object->GetStateFrame()->StateNode = State;
}

// A player riding a zip line is heard by his speed within the line's range;
// a machine that malfunctions reads 0.
TEST_F(SoundCallbacksTest, AZipLineRideIsHeardByItsSpeedAndABrokenMachineByItsState)
{
	Player->Controller = Controller;
	EnterState(Controller, TEXT("s_ZipLine"));
	const struct
	{
		const char* Name;
		UBOOL OnLine;
		FLOAT Speed;
		int32_t Value;
	} Cases[] = {
		{"halfway", 1, 300.f, 50}, {"slow", 1, 50.f, 5}, {"too fast", 1, 900.f, 100}, {"no line known", 0, 300.f, 5},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Player->OnLine = C.OnLine;
		Player->Slowest = 100.f, Player->Fastest = 500.f;
		Player->Velocity = FVector(0, C.Speed, 0);
		ASSERT_TRUE(Audio->PlaySound(Player, Ambience, 8, 0.f, 0, 0.f, 0));
		EXPECT_EQ(Value(Player, 1), C.Value);
		Audio->StopAllSounds();
	}
	Controller->FreeStateFrame();
	ASSERT_TRUE(Audio->PlaySound(Player, Ambience, 8, 0.f, 0, 0.f, 0));
	EXPECT_EQ(Value(Player, 1), 0) << "off the line";
	Audio->StopAllSounds();

	AActor* Machine = AddActor<AActor>(FVector(100, 0, 0));
	EnterState(Machine, TEXT("s_Malfunctioning"));
	ASSERT_TRUE(Audio->PlaySound(Machine, Ambience, 8, 0.f, 0, 0.f, 0));
	EXPECT_EQ(Value(Machine, 3), 0);
	Machine->FreeStateFrame();
	Frame();
	EXPECT_EQ(Value(Machine, 3), 1);
	Audio->StopAllSounds();
}
} // namespace
