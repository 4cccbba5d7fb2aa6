// The input object: construction, key state and lock-step routing, holds,
// axes, resets and the shared-key sets.
#include "engine/Input/UnInput.h"
#include "engine/Input/InputSeams.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/ClientEngine.h"
#include "engine/Client/StandIn.h"
#include "engine/Client/UnViewport.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Clock.h"
#include "core/System/ConfigCache.h"
#include "core/System/IniSeeding.h"

// Turns key, button and axis events into bound commands, and in lock-step co-op play sends them
// through the shared PlayerInput object instead. InputEvent keeps KeyState and picks the route;
// ProcessKey and InputAxis run the bindings; ReadInput adds holds for keys that stay down.
// ApplySharedInput brings the session's input back as engine events, and works only while
// LockStepInput is off. KeyState bits carry both the momentary state of a key and its routing, so
// InitWith must set up the routing before events are handled. Action and Delta describe the
// current event only while its commands run.
IMPLEMENT_CLASS(UInput)

namespace
{
	const UBOOL InstalledInput = appInstallStaticClassAccessor(TEXT("UInput"), &UInput::StaticClass);

	// The keys every shared-key switch covers besides the bindable ones.
	const INT ExtraSharedKeys[] = {27, 144, 228, 229, 230, 231, 236, 237, 255};
	const INT ImmediateKeys[] = {1, 2, 4, 5, 6, 228, 229, 230, 236, 237, 255};
	// The analog axes a partner's PlayerInput object carries.
	const INT SharedAxisKeys[] = {224, 225, 226, 227, 232, 233};
}

UInput::UInput(EInternal X) : USubsystem(X)
{
	// Without a config the three delays and switches keep the values they already have. The flag
	// reads below copy a value only when the entry was found.
	if (GConfig)
	{
		const TCHAR* Ini = appGetDefaultUserIniName();
		GConfig->GetFloat(TEXT("Engine.Input"), TEXT("FirstRepeatDelay"), FirstRepeatDelay, Ini);
		GConfig->GetFloat(TEXT("Engine.Input"), TEXT("RepeatDelay"), RepeatDelay, Ini);
		GConfig->GetFloat(TEXT("Engine.Input"), TEXT("AnalogThreshold"), AnalogThreshold, Ini);
		UBOOL Flag = 0;
		if (GConfig->GetBool(TEXT("Engine.Input"), TEXT("UseAnalogAsPad"), Flag, Ini)) UseAnalogAsPad = Flag;
		if (GConfig->GetBool(TEXT("Engine.Input"), TEXT("PadControllerAxis"), Flag, Ini)) PadControllerAxis = Flag;
	}
	if (UObject* Found = UObject::FindObject(UEnum::StaticClass(), ANY_PACKAGE, TEXT("EInputKey")))
		KeyEnum = static_cast<UEnum*>(Found);
}

UInput::~UInput()
{
	DestroyOnce();
}

void UInput::StaticConstructor()
{
	UClass* C = GetClass();
	// One configuration text per named key, named without the "IK_" prefix.
	for (INT Key = NUM_BINDABLE_CODES - 1; Key >= 0; --Key)
	{
		const TCHAR* Name = appBuiltInKeyName(Key);
		// The prefix takes three characters, so a name needs at least four to leave a property
		// name behind.
		if (appStrlen(Name) < 4) continue;
		appRegisterNativeProperty<UStrProperty>(C, Name + 3, CPP_PROPERTY_OFFSET(Bindings[Key]), TEXT("RawKeys"), CPF_Config);
	}
}

void UInput::Destroy()
{
	// The core's clock must not go on following a demo whose files are gone.
	if (DemoWriter || DemoReader) appRestoreTimeFunction();
	if (DemoWriter)
	{
		delete DemoWriter;
		DemoWriter = nullptr;
	}
	delete DemoReader;
	DemoReader = nullptr;
	ReleaseTimeDemo();
	GraphSamples.Empty();
	// Passing null deletes the link this input owns and forgets the controller it belonged to.
	SetControllerLink(nullptr, nullptr);
	for (FString& B : Bindings) B.Empty();
	for (FInputAlias& A : Aliases) A.Command.Empty();
	USubsystem::Destroy();
}

// --- Set-up --------------------------------------------------------------------------

void UInput::Init(UViewport* InViewport)
{
	InitWith(InViewport, PlayerInput);
}

void UInput::InitWith(UViewport* InViewport, FSharedInput* InPlayerInput)
{
	Viewport = InViewport;
	// The viewport is already the new one here, so the reset clears the new actor's input
	// variables. KeyState is wiped completely only below, because ResetInput leaves the routing
	// bits alone.
	ResetInput(0);
	PlayerInput = InPlayerInput;
	for (INT i = 0; i < NUM_BINDABLE_CODES; ++i) KeyState[i] = 0;
	// These calls must follow the wipe, since they build the routing bits from zero. The joystick
	// call also marks its keys with KSF_StateKey, which makes InputEvent send them as button state
	// and not through the queue.
	EnableJoystickButtons();
	EnableKeyboardKeys();
	for (INT i = 0; i < NUM_BINDABLE_CODES; ++i)
		if (IsBindableKey(i)) KeyState[i] |= KSF_Shared;
	KeyState[27] |= KSF_Shared;
	KeyState[144] |= KSF_Shared;
	// Shared and immediate without KSF_StateKey: InputEvent sends such a key through
	// SendImmediateEvent, which carries the value along, while SendQueuedKey has no room for one.
	for (INT K : ImmediateKeys) KeyState[K] |= KSF_Shared | KSF_Immediate;
	// Aliases are "Aliases[n]=(Alias=Name,Command="text")" lines of the user ini.
	if (GConfig)
		for (INT i = 0; i < INPUT_ALIAS_COUNT; ++i)
		{
			FString Line;
			// An alias without a config line keeps its earlier contents.
			if (!GConfig->GetFString(TEXT("Engine.Input"), *FString::Printf(TEXT("Aliases[%i]"), i), Line, TEXT("User"))) continue;
			FString Name, Command;
			if (appParseString(*Line, TEXT("Alias="), Name))
			{
				// Trailing ")" of the last field.
				if (Name.Len() && Name[Name.Len() - 1] == ')') Name = Name.Left(Name.Len() - 1);
				Aliases[i].Alias = FName(*Name);
			}
			if (appParseString(*Line, TEXT("Command="), Command))
			{
				if (Command.Len() && Command[Command.Len() - 1] == ')') Command = Command.Left(Command.Len() - 1);
				Aliases[i].Command = Command;
			}
		}
}

void UInput::SetNetworkPlayer(UObject* Player)
{
	// An object that is not an FSharedInput, or a null one, leaves PlayerInput null, and every
	// shared path in this class then drops out.
	PlayerInput = dynamic_cast<FSharedInput*>(Player);
}

// --- The engine and the controller ----------------------------------------------------

UObject* UInput::ControllerObject() const
{
	return Viewport ? Viewport->Actor : nullptr;
}

FInputController* UInput::Controller() const
{
	UObject* C = ControllerObject();
	// The link counts only for the object it was set for. Once the viewport has another actor, the
	// interface of that actor is used instead.
	if (ControllerLink && C && C == LinkedController) return ControllerLink;
	return appInterfaceOf<FInputController>(C);
}

void UInput::SetControllerLink(FInputController* Link, UObject* ForController)
{
	// The input owns the link. Setting the same pointer again must not delete it, as it stays in
	// use with a possibly different controller.
	if (Link != ControllerLink) delete ControllerLink;
	ControllerLink = Link;
	LinkedController = Link ? ForController : nullptr;
}

UBOOL UInput::InCoopGame() { return Engine && Engine->IsCoopGame(); }
UBOOL UInput::InLockStepGame() { return Engine && Engine->IsLockStepGame(); }
QWORD UInput::FrameCounter() { return Engine ? Engine->GetFrameCounter() : 0; }

DOUBLE UInput::EngineTime()
{
	if (Engine) return Engine->GetEngineTime();
	FClientEngine* E = Viewport ? Viewport->GetClientEngine() : nullptr;
	return E ? E->GetCurrentTime() : 0.0;
}

UBOOL UInput::EngineInputEvent(INT Key, INT InAction, FLOAT Value)
{
	if (Engine) return Engine->InputEvent(Viewport, Key, InAction, Value);
	FClientEngine* E = Viewport ? Viewport->GetClientEngine() : nullptr;
	return E ? E->InputEvent(Viewport, Key, InAction, Value) : 0;
}

UBOOL UInput::IsGated()
{
	FInputController* C = Controller();
	// The gate names the first frame that is open again: with a gate frame of 120, frame 119 is
	// refused and frame 120 passes. Without an engine the counter is 0, so any gate frame above 0
	// refuses.
	return C && C->GetInputGateFrame() > FrameCounter();
}

// --- Events --------------------------------------------------------------------------

UBOOL UInput::InputEvent(INT Key, INT InAction, FLOAT Value)
{
	// An event taken by the demo code ends here, before it can touch KeyState.
	if (RecordDemoEvent(Key, InAction, Value)) return 0;
	if (Key < 0 || Key > 255) return 0;
	BYTE& State = KeyState[Key];
	// While this holds, a press or release is only noted as pending. KSF_Down changes when the
	// event arrives again with LockStepInput off: a press first sets KSF_PressPending, and its
	// echo swaps that bit for KSF_Down.
	const UBOOL Pending = !GIsEditor && LockStepInput;
	UBOOL Result = 1;
	if (InAction == KA_Press)
	{
		if (State & KSF_Down) Result = 0;
		else
		{
			if (Pending) State |= KSF_PressPending;
			else
			{
				// A release still waiting for its echo refuses a new press.
				Result = (State & KSF_ReleasePending) ? 0 : 1;
				State = static_cast<BYTE>((State | KSF_Down) & ~KSF_PressPending);
			}
		}
	}
	else if (InAction == KA_Release)
	{
		if (!(State & KSF_Down))
		{
			// The key was let go before its press came back. The pending press is dropped, but the
			// result stays 1 so that the release is still sent after the press.
			if (LockStepInput && (State & KSF_PressPending))
			{
				State &= static_cast<BYTE>(~KSF_PressPending);
				Result = 1;
			}
			else Result = 0;
		}
		else
		{
			if (Pending) State |= KSF_ReleasePending;
			else State &= static_cast<BYTE>(~(KSF_Down | KSF_ReleasePending));
			Result = 1;
		}
	}
	// Tested after the state change on purpose of order: KeyState keeps following the key while
	// the gate is closed, and only the event itself is refused.
	if (IsGated()) return 0;

	if (Result && InCoopGame() && LockStepInput && PlayerInput && PlayerInput->IsMasterCopy())
	{
		// Holds are not sent from here; ReadInput queues them for keys that are down.
		if (InAction == KA_Hold) return 0;
		if ((State & KSF_StateKey) && (State & KSF_Shared))
			return PlayerInput->SendButtonState(Key, InAction == KA_Press);
		if ((State & KSF_Shared) && (State & KSF_Immediate))
		{
			PlayerInput->SendImmediateEvent(Key, InAction, Value);
			return 0;
		}
		if (State & KSF_Shared)
		{
			// Only session role 1 may send a host-only key; for others the event ends here.
			if ((State & KSF_HostOnly) && (!Engine || Engine->GetSessionRole() != 1)) return 0;
			PlayerInput->SendQueuedKey(Key, InAction);
			return 0;
		}
		// A key that is neither shared nor blocked falls through and acts on this machine alone.
		if (State & KSF_Blocked) return 0;
	}
	return Result;
}

UBOOL UInput::ProcessKey(FOutputDevice& Ar, INT Key, INT InAction, UBOOL SkipScript, FLOAT Value)
{
	if (Key < 0 || Key >= NUM_BINDABLE_CODES) return 0;
	// The script is asked before the empty-binding test, so it sees unbound keys too. If it takes
	// the event, the binding does not run.
	if (!GIsEditor && !SkipScript)
		if (FInputController* C = Controller())
			if (C->ScriptKeyEvent(*Bindings[Key], InAction, Value, Key)) return 0;
	if (Bindings[Key].Len() == 0) return 0;
	Action = InAction;
	Delta = Value;
	ExecInputCommands(*Bindings[Key], Ar);
	Action = KA_None;
	Delta = 1.0f;
	return 1;
}

void UInput::InputAxis(INT Key, FLOAT Value, FLOAT Time)
{
	if (Key < 0 || Key >= NUM_BINDABLE_CODES) return;
	if (InCoopGame())
	{
		if (IsGated()) return;
		if (!GIsEditor && PlayerInput && PlayerInput->IsMasterCopy() && LockStepInput)
		{
			// With KeysLocal set the value is not sent, and it is not applied here either, because
			// the return follows in both cases.
			if (!KeysLocal) PlayerInput->SendAxis(Key, Value);
			return;
		}
	}
	if (RecordAxisEvent(Key, Value, Time)) return;
	TArray<FString> Pieces;
	Bindings[Key].SplitIntoArray(TEXT("|"), Pieces);
	for (INT i = 0; i < Pieces.Num(); ++i)
	{
		// Set again for each piece, so that every command of a "first|second" binding starts from
		// the same action and value.
		Action = KA_Hold;
		Delta = Value;
		ExecInputCommands(*Pieces(i), *GLog);
	}
	Action = KA_None;
	Delta = 1.0f;
}

void UInput::ReadInput(FLOAT DeltaSeconds, FOutputDevice& Ar)
{
	if (!GMainLoopRunning) return;
	// A delta of exactly -1 is a request to zero the axes, without any holds.
	if (DeltaSeconds == -1.0f)
	{
		ScaleAxes(0.0f);
		return;
	}
	const UBOOL LockStep = InLockStepGame();
	if (!GIsEditor && LockStep && PlayerInput && PlayerInput->IsMasterCopy()) PlayerInput->SetStreamingFlag(0);
	for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key)
	{
		const BYTE State = KeyState[Key];
		if (!(State & KSF_Down)) continue;
		// In lock-step, holds go through the session and no binding runs here. Keys that are not
		// shared get no hold at all.
		if (LockStep && PlayerInput)
		{
			if ((State & KSF_HostOnly) && (!Engine || Engine->GetSessionRole() != 1)) continue;
			if (!(State & KSF_Shared)) continue;
			if (!(State & KSF_StateKey))
			{
				PlayerInput->SendQueuedKey(Key, KA_Hold);
				continue;
			}
			const DOUBLE Now = EngineTime();
			// State keys repeat on a timer that ApplySharedInput starts. With a press at 10.0, a
			// FirstRepeatDelay of 0.5 and a RepeatDelay of 0.1, holds become due at 10.5 and then
			// 0.1 after each one sent. A pending release stops them.
			if (RepeatKey && !(State & KSF_ReleasePending) && Now >= NextRepeatTime)
			{
				PlayerInput->SendQueuedKey(Key, KA_Hold);
				NextRepeatTime = Now + RepeatDelay;
			}
			continue;
		}
		ProcessKey(Ar, Key, KA_Hold, 1, 1.0f);
	}
	ScaleAxes(1.0f);
}

// Multiplies each float property flagged CPF_Input on the controller, array elements included. A
// factor of 0 clears the axes and 1 leaves them as they are.
void UInput::ScaleAxes(FLOAT Factor)
{
	UObject* C = ControllerObject();
	if (!C) return;
	for (TFieldIterator<UFloatProperty> It(C->GetClass()); It; ++It)
		if (It->PropFlags & CPF_Input)
			for (INT i = 0; i < It->ElementCount; ++i)
				reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(C) + It->Offset)[i] *= Factor;
}

void UInput::ResetInput(UBOOL KeepDevices)
{
	// Only the momentary bits go; shared, blocked and the other routing bits survive a reset.
	for (INT i = 0; i < NUM_BINDABLE_CODES; ++i)
		KeyState[i] &= static_cast<BYTE>(~(KSF_Down | KSF_ReleasePending | KSF_PressPending));
	if (UObject* C = ControllerObject())
	{
		for (TFieldIterator<UByteProperty> It(C->GetClass()); It; ++It)
			if (It->PropFlags & CPF_Input)
				for (INT i = 0; i < It->ElementCount; ++i) (reinterpret_cast<BYTE*>(C) + It->Offset)[i] = 0;
		ScaleAxes(0.0f);
	}
	Action = KA_None;
	Delta = 1.0f;
	// Bit 0 of KeepDevices skips the viewport's device update.
	if (!(KeepDevices & 1) && Viewport) Viewport->UpdateInput(1);
}

// --- Shared input --------------------------------------------------------------------

void UInput::SetSharedValues(const FLOAT* Pair)
{
	if (PlayerInput && Pair) PlayerInput->SetValues(Pair[0], Pair[1]);
}

void UInput::GetSharedValues(FLOAT* Pair)
{
	if (PlayerInput && Pair) PlayerInput->GetValues(Pair[0], Pair[1]);
}

INT UInput::GetSharedWord()
{
	return PlayerInput ? PlayerInput->GetWord() : 0;
}

// Returns 1 when there is nothing to apply and 0 when the session's player cannot be selected
// here.
UBOOL UInput::ApplySharedInput()
{
	if (!InCoopGame() || !PlayerInput || LockStepInput || !PlayerInput->IsSessionActive()) return 1;
	FActorInputSelector* Players = Viewport ? Viewport->LocalPlayers : nullptr;
	const INT Index = PlayerInput->GetPlayerIndex();
	// The range test must come before the cast: an index of 256 would become 0 as a BYTE and
	// select the wrong player.
	if (!Players || Index < 0 || Index > 255 || !Players->SelectPlayer(static_cast<BYTE>(Index))) return 0;
	// What the session carries is recorded input: a time demo playing on this
	// input must not swallow it as live input.
	const INT WasReplaying = Replaying;
	Replaying = 1;

	for (INT Key : SharedAxisKeys) InputAxis(Key, PlayerInput->GetAxisValue(Key), 0.0f);
	auto ReplayButton = [this](INT Key) {
		// Press and release are read separately, so a button that did both since the last pass
		// yields a press followed by a release.
		const FLOAT Pressed = PlayerInput->GetPressedValue(Key);
		if (Pressed > 0.0f)
		{
			EngineInputEvent(Key, KA_Press, Pressed);
			RepeatKey = Key;
			NextRepeatTime = EngineTime() + FirstRepeatDelay;
		}
		const FLOAT Released = PlayerInput->GetReleasedValue(Key);
		if (Released > 0.0f)
		{
			EngineInputEvent(Key, KA_Release, Released);
			RepeatKey = 0;
			NextRepeatTime = 0.0;
		}
	};
	for (INT Key = 196; Key <= 215; ++Key) ReplayButton(Key);
	for (INT Key = 151; Key <= 154; ++Key) ReplayButton(Key);
	PlayerInput->ReportButtonWords();
	if (PlayerInput->IsMasterCopy()) PlayerInput->ClearButtonWords();

	INT Key = 0, KeyAction = 0;
	// The conditions are tested on each pass because a handled event may end the game or replace
	// PlayerInput. A key met while gated has already left the queue and is dropped.
	while (InCoopGame() && PlayerInput && PlayerInput->NextQueuedKey(Key, KeyAction))
	{
		if (IsGated()) continue;
		PlayerInput->ReportQueuedKey(Key, KeyAction);
		if (Key < 0 || Key > 255) continue;
		// A hold for a key that is down is offered to the interaction master first, then runs the
		// binding with the script skipped.
		if (KeyAction == KA_Hold && (KeyState[Key] & KSF_Down))
		{
			FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(Viewport->InteractionMaster);
			if (!Master || !Master->InputEvent(Viewport, Key, KA_Hold, 1.0f)) ProcessKey(*GLog, Key, KA_Hold, 1, 1.0f);
		}
		else EngineInputEvent(Key, KeyAction, 1.0f);
	}
	FLOAT Value = 0.0f;
	while (InCoopGame() && PlayerInput && PlayerInput->NextImmediateEvent(Key, KeyAction, Value))
	{
		if (IsGated()) continue;
		EngineInputEvent(Key, KeyAction, Value);
	}
	Replaying = WasReplaying;
	// Player 0 must be selected again after the events above ran for the session's player.
	Players->SelectPlayer(0);
	return 1;
}

// Takes the keys out of the session, so InputEvent lets them act locally. A controller with the
// tested flag set keeps its routing unchanged.
void UInput::SetKeysLocal()
{
	FInputController* C = Controller();
	if (C && (C->GetActorFlags() & 0x20000)) return;
	for (INT i = 0; i < NUM_BINDABLE_CODES; ++i)
		if (IsBindableKey(i)) KeyState[i] &= static_cast<BYTE>(~KSF_Shared);
	for (INT K : ExtraSharedKeys) KeyState[K] &= static_cast<BYTE>(~KSF_Shared);
	KeysLocal = 1;
}

void UInput::SetKeysShared()
{
	FInputController* C = Controller();
	if (C && (C->GetActorFlags() & 0x20000)) return;
	for (INT i = 0; i < NUM_BINDABLE_CODES; ++i)
		if (IsBindableKey(i)) KeyState[i] |= KSF_Shared;
	for (INT K : ExtraSharedKeys) KeyState[K] |= KSF_Shared;
	KeysLocal = 0;
}

// Bit n of Mask stands for key 196 + n: a mask of 5 leaves 196 and 198 alone and blocks the rest
// up to 215. Keys 151 to 154 are blocked whatever the mask says. A set bit does not unblock a key.
void UInput::MaskJoystickButtons(DWORD Mask)
{
	for (INT Key = 196; Key <= 215; ++Key)
		if (!(Mask & (1u << (Key - 196))))
			KeyState[Key] = static_cast<BYTE>((KeyState[Key] & ~KSF_Shared) | KSF_Blocked);
	for (INT Key = 151; Key <= 154; ++Key)
		KeyState[Key] = static_cast<BYTE>((KeyState[Key] & ~KSF_Shared) | KSF_Blocked);
	KeysLocal = 1;
}

void UInput::EnableJoystickButtons()
{
	auto Enable = [this](INT Key) { KeyState[Key] = static_cast<BYTE>((KeyState[Key] & ~KSF_Blocked) | KSF_Shared | KSF_StateKey); };
	for (INT Key = 196; Key <= 215; ++Key) Enable(Key);
	for (INT Key = 151; Key <= 154; ++Key) Enable(Key);
	KeysLocal = 0;
}

namespace
{
	// Blocking takes the whole run 48-90, the unassigned codes 58-64 between
	// the digits and the letters with it; unblocking gives back only the
	// digits and the letters.
	template <class F> void ForKeyboardKeys(UBOOL WithGap, F&& Fn)
	{
		for (INT Key = 48; Key <= 57; ++Key) Fn(Key);
		if (WithGap)
			for (INT Key = 58; Key <= 64; ++Key) Fn(Key);
		for (INT Key = 65; Key <= 90; ++Key) Fn(Key);
		for (INT Key = 96; Key <= 105; ++Key) Fn(Key);
		for (INT Key : {16, 17, 20, 219, 221}) Fn(Key);
	}
}

void UInput::DisableKeyboardKeys()
{
	ForKeyboardKeys(1, [this](INT Key) { KeyState[Key] = static_cast<BYTE>((KeyState[Key] & ~KSF_Shared) | KSF_Blocked); });
	// Keys 8 and 32 lose only KSF_Shared. Not being blocked, they still work on this machine.
	KeyState[8] &= static_cast<BYTE>(~KSF_Shared);
	KeyState[32] &= static_cast<BYTE>(~KSF_Shared);
}

void UInput::EnableKeyboardKeys()
{
	// No KSF_StateKey is set here, so these keys travel through the queue as single events.
	ForKeyboardKeys(0, [this](INT Key) { KeyState[Key] = static_cast<BYTE>((KeyState[Key] & ~KSF_Blocked) | KSF_Shared); });
	KeyState[8] |= KSF_Shared;
	KeyState[32] |= KSF_Shared;
}
