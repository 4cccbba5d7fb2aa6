/*
 * Drives one headless viewport: its local players and their input, the frame cycle on the render
 * device, the menus, the hit data and the command chain. InitViewport makes the LocalPlayers
 * entries and takes Input from entry 0; reading input and serializing work on these. A frame runs
 * through BeginFrame, EndFrame and Present, which share RenderInterface and CurrentTime. Commands
 * enter at Exec, pass the input, the device, EXEC files and the console, and end in UPlayer::Exec.
 * Destroy takes the parts down and leaves the client's list.
 */
#include "engine/Client/UnViewport.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/ClientEngine.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/StandIn.h"
#include "engine/Client/UnClient.h"
#include "engine/Game/PlayerInputLink.h"
#include "engine/Input/InputSeams.h"
#include "engine/Render/RenderInterface.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/TextFiles.h"
#include "core/Package/UnLinker.h"
#include "core/System/IniSeeding.h"
#include "core/System/Localization.h"
#include "core/System/StartUp.h"

IMPLEMENT_CLASS(UViewport)

UBOOL GAlternatePlayer = 0;

namespace
{
	const UBOOL InstalledViewport = appInstallStaticClassAccessor(TEXT("UViewport"), &UViewport::StaticClass);

	void WarnConfiguredClassReplaced(const TCHAR* Reference, UClass* Replacement)
	{
		// "ini:Engine.Engine.Input" names the key Input of the section Engine.Engine.
		FString Path(appStrnicmp(Reference, TEXT("ini:"), 4) == 0 ? Reference + 4 : Reference);
		// The last dot splits the path, because the section holds a dot itself: in
		// Engine.Engine.Input the dots are at 6 and 13, so Left(13) is the section and Mid(14) the
		// key.
		INT Dot = INDEX_NONE;
		for (INT i = 0; i < Path.Len(); ++i)
			if (Path[i] == '.') Dot = i;
		const FString Section = Dot > 0 ? Path.Left(Dot) : FString();
		const FString Key = Dot > 0 ? Path.Mid(Dot + 1) : Path;
		const TCHAR* Why = appGetLastRecordedError();
		const FString Reason = *Why ? FString::Printf(TEXT(" (%s)"), Why) : FString();
		if (GLog)
			GLog->Logf(NAME_Warning, TEXT("The key %s of [%s] in %s names no class that can be used%s: %s is used instead"), *Key, *Section,
				appGetSystemIniName(), *Reason, Replacement->GetPathName());
	}

	// The class the system ini names at Reference ("ini:Section.Key"), of the
	// class Base; the class Fallback, with a warning naming the key, when the
	// ini names none or one that cannot be loaded as such.
	UClass* ConfiguredClass(const TCHAR* Reference, UClass* Base, UClass* Fallback)
	{
		if (!Base || !Fallback) return nullptr;
		// The error record is overwritten before the load, so the warning cannot quote a reason
		// left by an earlier failure.
		appRecordErrorf(TEXT(""));
		UClass* C = appLoadClass(Base, nullptr, Reference, nullptr, LOAD_QuietMissing);
		if (!C) WarnConfiguredClassReplaced(Reference, Fallback);
		return C ? C : Fallback;
	}

	// One input object of the configured class for a local player, else one
	// of the engine's own: any class may be named, what is made must be an
	// input object, and a player without one would never play a time demo.
	UObject* MakePlayerInput(UClass*& Configured, UClass* Default)
	{
		UObject* Made = Configured ? UObject::ConstructObject(Configured, GTransientPackage) : nullptr;
		if (Made && appInterfaceOf<FEngineInput>(Made)) return Made;
		delete Made;
		if (Configured && Configured != Default)
		{
			appRecordErrorf(TEXT("%s makes no input objects"), Configured->GetPathName());
			WarnConfiguredClassReplaced(TEXT("ini:Engine.Engine.Input"), Default);
		}
		// Configured is the caller's variable: once the configured class has failed, the players
		// that follow start from Default and the warning is not repeated.
		Configured = Default;
		Made = Default ? UObject::ConstructObject(Default, GTransientPackage) : nullptr;
		if (Made && appInterfaceOf<FEngineInput>(Made)) return Made;
		delete Made;
		return nullptr;
	}

	// EXEC files come from the configuration folder (the program's folder and
	// below) or the data folder beside it: a relative path without ".." parts,
	// or one that begins with "..\Data\".
	UBOOL IsExecFileAllowed(const TCHAR* Name)
	{
		if (!*Name || *Name == '/' || *Name == '\\' || appStrchr(Name, ':')) return 0;
		const TCHAR* Rest = Name;
		// Only one leading "..\Data\" (8 characters) is skipped. In "..\Data\..\a.txt" the loop
		// then meets ".." as a part of length 2 and refuses the name; a doubled separator gives a
		// part of length 0 and is refused too.
		if (!appStrnicmp(Rest, TEXT("..\\Data\\"), 8) || !appStrnicmp(Rest, TEXT("../Data/"), 8)) Rest += 8;
		// Every part between separators must be a plain name.
		for (const TCHAR* Part = Rest; *Part;)
		{
			const TCHAR* End = Part;
			while (*End && *End != '/' && *End != '\\') ++End;
			const INT Length = static_cast<INT>(End - Part);
			if (Length == 0 || (Length == 2 && Part[0] == '.' && Part[1] == '.') || (Length == 1 && Part[0] == '.')) return 0;
			Part = *End ? End + 1 : End;
		}
		return 1;
	}
}

void UViewport::InitViewport(INT Players)
{
	UClient* Client = GetClient();
	if (Client) Client->Viewports.AddItem(this);
	LocalPlayers = new FActorInputSelector(this, appParseParam(appCmdLine(), TEXT("CAM")) ? 1 : -1);

	UClass* const CanvasBase = appGetStaticClass(TEXT("UCanvas"));
	if (UClass* CanvasClass = ConfiguredClass(TEXT("ini:Engine.Engine.Canvas"), CanvasBase, CanvasBase))
	{
		Canvas = ConstructObject(CanvasClass, GTransientPackage);
		// A canvas that is no FViewportCanvas is still kept, but gets no Init.
		if (FViewportCanvas* C = dynamic_cast<FViewportCanvas*>(Canvas)) C->Init(this);
	}
	AddPlayerEntries(Players);
	Input = LocalPlayers->GetInput(0);
	if (Players > 0 && !Input) appLogNotAvailable(TEXT("An input class (players have no key bindings)"));
	// Without input a time demo never plays, and headless nothing else ends the run.
	FString Demo;
	if (Players > 0 && !Input && appParseString(appCmdLine(), TEXT("PLAYTIMEDEMO="), Demo))
		appErrorf(TEXT("The time demo %s cannot play: the players have no input (the key Input of [Engine.Engine] in %s)"), *Demo, appGetSystemIniName());

	FClientEngine* Engine = Client ? Client->Engine : nullptr;
	LastPresentTime = Engine ? Engine->GetCurrentTime() : 0.0;
	InteractionMaster = Client ? Client->InteractionMaster : nullptr;
	if (FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(InteractionMaster)) Console = Master->GetConsole();
}

// Only adds entries: with two present and Players at 4 it makes two more, and with 4 or more
// present it does nothing.
void UViewport::AddPlayerEntries(INT Players)
{
	if (!LocalPlayers || LocalPlayers->Num() >= Players) return;
	UClass* const DefaultInput = appGetStaticClass(TEXT("UInput"));
	// The base is UObject, so this load accepts any class; MakePlayerInput makes the real test on
	// the object built from it.
	UClass* InputClass = ConfiguredClass(TEXT("ini:Engine.Engine.Input"), UObject::StaticClass(), DefaultInput);
	while (LocalPlayers->Num() < Players)
	{
		const BYTE Entry = LocalPlayers->AddEntry();
		LocalPlayers->SetInput(Entry, MakePlayerInput(InputClass, DefaultInput));
	}
}

// Null when the outer is no client, so callers must test the answer.
UClient* UViewport::GetClient() const
{
	UObject* Outer = GetOuter();
	return Outer && Outer->IsA(UClient::StaticClass()) ? static_cast<UClient*>(Outer) : nullptr;
}

FClientEngine* UViewport::GetClientEngine() const
{
	UClient* Client = GetClient();
	return Client ? Client->Engine : nullptr;
}

FEngineInput* UViewport::GetEngineInput() const
{
	return appInterfaceOf<FEngineInput>(Input);
}

// A DeltaSeconds of -1 reads the input without UpdateInput and without marking the frame, so a
// normal read can still follow in it. Once InputReadThisFrame is set, further calls return at once
// until it is cleared.
void UViewport::ReadInput(FLOAT DeltaSeconds)
{
	if (InputReadThisFrame) return;
	if (DeltaSeconds != -1.0f)
	{
		UpdateInput(0);
		InputReadThisFrame = 1;
	}
	FInputEngine* Engine = appGetPlayerInputEngine();
	if (!LocalPlayers || LocalPlayers->Num() < 2 || !Engine || !Engine->IsLockStepGame())
	{
		if (FEngineInput* In = GetEngineInput()) In->ReadInput(DeltaSeconds, *GLog);
		return;
	}
	// In a lock-step game every player of this window records its held keys
	// into its own shared input; only the station's own player's are kept.
	UObject* Selected = Input;
	// The loop relies on SelectPlayer to point Input at entry i, since GetEngineInput follows
	// Input. The second loop selects the entry holding the remembered object again; without it the
	// window would stay on the last player.
	for (BYTE i = 0; i < LocalPlayers->Num(); ++i)
		if (LocalPlayers->SelectPlayer(i))
			if (FEngineInput* In = GetEngineInput()) In->ReadInput(DeltaSeconds, *GLog);
	for (BYTE i = 0; i < LocalPlayers->Num(); ++i)
		if (LocalPlayers->GetInput(i) == Selected) LocalPlayers->SelectPlayer(i);
}

// Answers 0 when there is no device or its Lock gives no interface; PlayVideo then leaves its loop
// without calling EndFrame. The times are taken before the lock, and FrameCount also counts frames
// whose lock failed.
UBOOL UViewport::BeginFrame(BYTE* HitData, INT* HitSize)
{
	FClientEngine* Engine = GetClientEngine();
	CurrentTime = Engine ? Engine->GetCurrentTime() : 0.0;
	LevelTime = Engine ? Engine->GetLevelTimeSeconds() : 0.0;
	HitTesting = HitData != nullptr;
	FEngineController* Controller = GetController();
	const INT Mode = Controller ? Controller->GetViewMode() : 0;
	LockFlags = (Mode == 2 || Mode == 4) ? 0x10000 : 0;
	++FrameCount;
	RenderInterface = RenderDevice ? RenderDevice->Lock(this, HitData, HitSize) : nullptr;
	LockValue = 16;
	return RenderInterface != nullptr;
}

void UViewport::EndFrame()
{
	if (RenderDevice) RenderDevice->Unlock(RenderInterface);
}

UBOOL UViewport::Present(UBOOL Flag)
{
	const UBOOL Answer = RenderDevice ? RenderDevice->Present(this, Flag) : 0;
	// This is the time taken in BeginFrame, not the moment of the present.
	LastPresentTime = CurrentTime;
	// Cleared whatever the device answered: a device that failed to show the frame must not be asked every tick.
	RepaintPending = 0;
	return Answer;
}

void UViewport::SetUseAnalogAsPad(INT Value)
{
	if (FEngineInput* In = GetEngineInput()) In->SetUseAnalogAsPad(Value);
}

// The hook runs only when the value passes between zero and nonzero: 0 to 1 is a first press, 1 to
// 3 calls nothing, 3 to 0 is the last release. The new value is stored before the call, and the
// old one is returned.
INT UViewport::SetMouseButtonsDown(INT Down)
{
	const INT Old = MouseButtonsDown;
	MouseButtonsDown = Down;
	FClientEngine* Engine = GetClientEngine();
	if (GMainLoopRunning && Engine && (Old != 0) != (Down != 0))
		Engine->MouseButtonHook(this, Down ? MOUSEHOOK_FirstPress : MOUSEHOOK_LastRelease, PointerX, PointerY);
	return Old;
}

void UViewport::OpenWindow(void* Parent, UBOOL Temporary, INT NewX, INT NewY, INT OpenX, INT OpenY)
{
	(void)Parent; (void)Temporary; (void)OpenX; (void)OpenY;
	// Headless: the drawing size is what was asked for, else the client's window size.
	UClient* Client = GetClient();
	// Each axis falls back by itself: a NewX of 0 takes the client's WindowedViewportX, and 640 if
	// that is not positive either.
	SizeX = NewX > 0 ? NewX : (Client && Client->WindowedViewportX > 0 ? Client->WindowedViewportX : 640);
	SizeY = NewY > 0 ? NewY : (Client && Client->WindowedViewportY > 0 ? Client->WindowedViewportY : 480);
	appLogNotAvailable(TEXT("A window of the viewport (it draws headless)"));
}

// A size of zero or less keeps the old value of that axis.
UBOOL UViewport::ChangeSize(DWORD BlitFlags, INT NewX, INT NewY)
{
	if (NewX > 0) SizeX = NewX;
	if (NewY > 0) SizeY = NewY;
	NoteWindowSize(BlitFlags);
	return 1;
}

void UViewport::NoteWindowSize(DWORD BlitFlags)
{
	// A split-screen half is not the window's size.
	UClient* Client = GetClient();
	// Leaving here also keeps the temporary size from the players' controllers, not just from the
	// client.
	if (!Client || (BlitFlags & (BLIT_Temporary | BLIT_NoStoreSize))) return;
	Client->FullWindowWidth = SizeX;
	Client->FullWindowHeight = SizeY;
	// The players drawn here take the new size too: each frame's player
	// selection gives the viewport its player's view size back, so a size
	// taken at log-in (before the window had its mode) would hold for good.
	if (LocalPlayers)
	{
		for (BYTE i = 0; i < LocalPlayers->Num(); ++i)
			if (FEngineController* Player = appInterfaceOf<FEngineController>(LocalPlayers->GetController(i))) Player->SetViewSize(static_cast<FLOAT>(SizeX), static_cast<FLOAT>(SizeY));
	}
	else if (FEngineController* Player = GetController())
		Player->SetViewSize(static_cast<FLOAT>(SizeX), static_cast<FLOAT>(SizeY));
}

// Type runs from 1 to 3 and picks Classes[Type - 1]. The answer is that of CreateMenusManagers, so
// a 0 can come back with MenuInteraction already set; UnloadMenus clears that state.
UBOOL UViewport::LoadMenus(INT Type, INT Page, UBOOL FlagA, UBOOL FlagB)
{
	static const TCHAR* const Classes[] = {
		TEXT("ini:Engine.Engine.PREGameMenuInteraction"),
		TEXT("ini:Engine.Engine.SPGameMenuInteraction"),
		TEXT("ini:Engine.Engine.MPGameMenuInteraction"),
	};
	FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(InteractionMaster);
	if (!Master || Type < 1 || Type > 3) return 0;
	UObject* Interaction = Master->AddInteraction(Classes[Type - 1], this);
	FEngineMenuInteraction* Menu = appInterfaceOf<FEngineMenuInteraction>(Interaction);
	if (!Menu) return 0;
	MenuInteraction = Interaction;
	MenuType = Type;
	// The two low bits are replaced and the others kept: old flags of 0x7 with only FlagA set
	// become 0x4, then 0x6.
	DWORD Flags = Menu->GetInteractionFlags() & ~DWORD(0x3);
	if (FlagA) Flags |= 0x2;
	if (FlagB) Flags |= 0x1;
	Menu->SetInteractionFlags(Flags);
	Menu->SetMenuPage(Page);
	FClientEngine* Engine = GetClientEngine();
	return Menu->CreateMenusManagers(Engine ? Engine->GetEngineObject() : nullptr);
}

// With no menu loaded this counts as done, so a second call does no harm. The interaction leaves
// the master and its managers are destroyed while the object still exists; only then is it
// deleted.
UBOOL UViewport::UnloadMenus()
{
	FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(InteractionMaster);
	if (!Master) return 0;
	if (!MenuInteraction) return 1;
	Master->RemoveInteraction(MenuInteraction);
	if (FEngineMenuInteraction* Menu = appInterfaceOf<FEngineMenuInteraction>(MenuInteraction)) Menu->DestroyMenusManagers();
	delete MenuInteraction;
	MenuInteraction = nullptr;
	MenuType = 0;
	return 1;
}

UBOOL UViewport::InitMenusManagers()
{
	FEngineMenuInteraction* Menu = appInterfaceOf<FEngineMenuInteraction>(MenuInteraction);
	return Menu ? Menu->InitMenusManagers() : 0;
}

void UViewport::ApplyDisplayOptions()
{
	FEngineController* Controller = GetController();
	if (Controller) Controller->SetDisplayFlag(0, PlayerFlagA);
	if (RenderDevice)
	{
		RenderDevice->SetDepthTargetSize(DepthTargetWidth, DepthTargetHeight);
		RenderDevice->SetTrilinear(TrilinearFilter);
		RenderDevice->SetAnisotropy(AnisotropyLevel);
	}
	if (Controller) Controller->SetDisplayFlag(2, PlayerFlagB);
}

// With LevelOptionFlag only modes 1, 13, 14 and 15 can answer 1; without it every mode but the
// seven listed does. Mode 5 thus gives 1 without the flag and 0 with it.
UBOOL UViewport::UsesStandardView(UBOOL LevelOptionFlag)
{
	FEngineController* Controller = GetController();
	if (!Controller) return 0;
	const INT Mode = Controller->GetViewMode();
	if (LevelOptionFlag && Mode != 1 && Mode != 13 && Mode != 14 && Mode != 15) return 0;
	switch (Mode)
	{
	case 16: case 18: case 19: case 20: case 21: case 26: case 32: return 0;
	default: return 1;
	}
}

UBOOL UViewport::IsSpecialVisionMode()
{
	FEngineController* Controller = GetController();
	const INT Mode = Controller ? Controller->GetViewMode() : 0;
	return Mode == 5 || Mode == 38 || Mode == 39;
}

UBOOL UViewport::IsVisionMode39()
{
	FEngineController* Controller = GetController();
	return Controller && Controller->GetViewMode() == 39;
}

// Goes 5, 38, 39 and back to 5. Any other mode is left as it is, so this cannot enter the cycle
// from outside.
void UViewport::CycleVisionMode()
{
	FEngineController* Controller = GetController();
	if (!Controller) return;
	const INT Mode = Controller->GetViewMode();
	if (Mode == 5) Controller->SetViewMode(38);
	else if (Mode == 38) Controller->SetViewMode(39);
	else if (Mode == 39) Controller->SetViewMode(5);
}

UBOOL UViewport::IsVisionMode13To15()
{
	FEngineController* Controller = GetController();
	const INT Mode = Controller ? Controller->GetViewMode() : 0;
	return Mode >= 13 && Mode <= 15;
}

// The bytes and their count go on two stacks that must change together. Pushes of 8 and 12 bytes
// leave 20 bytes and the sizes 8 and 12; PopHit then removes 12 bytes from index 8. An empty push
// records nothing, so a PopHit meant for it would take the record before.
void UViewport::PushHit(const BYTE* Data, INT Count)
{
	if (!Data || Count <= 0) return;
	const INT At = HitStack.Add(Count);
	for (INT i = 0; i < Count; ++i) HitStack(At + i) = Data[i];
	HitSizes.AddItem(Count);
}

void UViewport::PopHit(UBOOL Force)
{
	if (!HitSizes.Num()) return;
	const INT Count = HitSizes(HitSizes.Num() - 1);
	HitSizes.Remove(HitSizes.Num() - 1);
	HitStack.Remove(HitStack.Num() - Count, Count);
	(void)Force;
}

// The selection uses the value before the flip. With GAlternatePlayer set and a toggle starting at
// 0, calls select 0, 1, 0 in turn; without it the toggle stays put, and a null Toggle selects 0.
UBOOL UViewport::SelectAlternatePlayer(UBOOL* Toggle)
{
	const UBOOL Selected = LocalPlayers ? LocalPlayers->SelectDefault(Toggle ? *Toggle : 0) : 0;
	if (GAlternatePlayer && Toggle) *Toggle = !*Toggle;
	return Selected;
}

void UViewport::Message(const TCHAR* Text, INT Time)
{
	if (FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(InteractionMaster))
		Master->Message(this, Text, static_cast<FLOAT>(Time));
}

// Every path answers 1, even a refusal: the command was recognised, and a 0 would tell the caller
// that nobody took it.
UBOOL UViewport::ExecFile(const TCHAR* Name, FOutputDevice& Ar)
{
	if (appStrlen(Name) > MAX_EXEC_NAME || !IsExecFileAllowed(Name))
	{
		Ar.Logf(NAME_ExecWarning, TEXT("EXEC: '%s' is not a command file of the configuration or data folder"), Name);
		return 1;
	}
	// Lines of a file run through Exec and may name further files, so this limit is what ends a
	// file that names itself.
	if (ExecDepth >= MAX_EXEC_DEPTH)
	{
		Ar.Logf(NAME_ExecWarning, TEXT("EXEC: '%s' nests command files more than %i deep"), Name, static_cast<INT>(MAX_EXEC_DEPTH));
		return 1;
	}
	FString Commands;
	if (!appLoadFileToString(Commands, Name))
	{
		Ar.Logf(NAME_ExecWarning, LocalizeError(TEXT("FileNotFound"), TEXT("Core")), Name);
		return 1;
	}
	// The depth rises only after the last early return, so each increment meets its decrement.
	// Data points into Commands, which must stay unchanged until the loop is over.
	++ExecDepth;
	const TCHAR* Data = *Commands;
	TCHAR Line[256];
	while (appParseLine(&Data, Line, 256))
		Exec(Line, Ar);
	--ExecDepth;
	return 1;
}

// The input is asked even when there is no Actor; everything after it needs one. An EXEC without a
// file name counts as handled and does nothing.
UBOOL UViewport::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	if (FEngineInput* In = GetEngineInput())
		if (In->Exec(Cmd, Ar)) return 1;
	if (!Actor) return 0;
	if (RenderDevice && RenderDevice->Exec(Cmd, Ar)) return 1;
	const TCHAR* Str = Cmd;
	if (appParseCommand(&Str, TEXT("EXEC")))
	{
		FString Name;
		if (appParseToken(&Str, Name, 0)) return ExecFile(*Name, Ar);
		return 1;
	}
	FEngineController* Controller = GetController();
	if (Console && Console->ExecAsScriptFunction(Cmd, Ar, Controller ? Controller->GetPawn() : nullptr)) return 1;
	return UPlayer::Exec(Cmd, Ar);
}

void UViewport::Destroy()
{
	FClientEngine* Engine = GetClientEngine();
	if (Engine) Engine->ReleaseAudioViewport(this);
	// The interaction is only let go here, not deleted; UnloadMenus is the method that deletes it.
	MenuInteraction = nullptr;
	MenuType = 0;
	MenuReference = nullptr;
	delete LocalPlayers;
	LocalPlayers = nullptr;
	Input = nullptr;
	if (Console)
	{
		delete Console;
		Console = nullptr;
	}
	if (Canvas)
	{
		delete Canvas;
		Canvas = nullptr;
	}
	if (RenderDevice)
	{
		RenderDevice->Flush(this);
		// The engine's own render device is flushed but not deleted, because the engine goes on
		// using it.
		if (!Engine || RenderDevice != Engine->GetEngineRenderDevice()) delete RenderDevice;
		RenderDevice = nullptr;
	}
	CloseWindow();
	if (UClient* Client = GetClient())
	{
		Client->Viewports.RemoveItem(this);
		if (Client->CurrentViewport == this) Client->CurrentViewport = nullptr;
	}
	UPlayer::Destroy();
}

void UViewport::Serialize(FArchive& Ar)
{
	UPlayer::Serialize(Ar);
	Ar << MenuReference << Canvas << MenuInteraction;
	// The device passes as a plain object reference. The cast makes no pointer adjustment, so it
	// holds only while the UObject part lies at the start of the device's class.
	Ar << *reinterpret_cast<UObject**>(&RenderDevice);
	Ar << Input;
	// Input covers just the selected player, so the inputs of all entries are passed as well.
	if (LocalPlayers)
		for (BYTE i = 0; i < LocalPlayers->Num(); ++i)
		{
			UObject* PlayerInput = LocalPlayers->GetInput(i);
			Ar << PlayerInput;
		}
}
