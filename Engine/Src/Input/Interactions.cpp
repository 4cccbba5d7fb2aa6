/*
 * Passes key, tick, render and message calls from the client on to the interactions, the global
 * ones held by the master and the local ones held by each viewport. AddInteraction puts an object
 * in one of these lists, and the dispatch methods walk copies of them. Input, ticks and messages
 * reach the global interactions first, rendering reaches them last. Commands and travel requests
 * go through the master to the client's first viewport, so SetClient has to come before them;
 * without a client they do nothing.
 */
#include "engine/Input/Interactions.h"

#include "core/Base/Archive.h"
#include "engine/Input/LockStepCommands.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"

IMPLEMENT_CLASS(UInteractions)
IMPLEMENT_CLASS(UInteraction)
IMPLEMENT_CLASS(UConsole)
IMPLEMENT_CLASS(UInteractionMaster)

namespace
{
	// These constants exist for the calls that set them, which register each class accessor under
	// its name during static initialisation.
	const UBOOL InstalledInteractions = appInstallStaticClassAccessor(TEXT("UInteractions"), &UInteractions::StaticClass);
	const UBOOL InstalledInteraction = appInstallStaticClassAccessor(TEXT("UInteraction"), &UInteraction::StaticClass);
	const UBOOL InstalledConsole = appInstallStaticClassAccessor(TEXT("UConsole"), &UConsole::StaticClass);
	const UBOOL InstalledMaster = appInstallStaticClassAccessor(TEXT("UInteractionMaster"), &UInteractionMaster::StaticClass);

	// The viewport's list as interactions (other objects in it are passed over).
	TArray<UInteraction*> LocalList(UViewport* Viewport)
	{
		// The result is a fresh list without nulls, and a null viewport gives an empty one, so
		// callers need no check.
		TArray<UInteraction*> List;
		if (!Viewport) return List;
		for (INT i = 0; i < Viewport->LocalInteractions.Num(); ++i)
			if (UInteraction* I = Cast<UInteraction>(Viewport->LocalInteractions(i))) List.AddItem(I);
		return List;
	}
}

// --- UInteraction ---------------------------------------------------------------------

UViewport* UInteraction::EffectiveViewport() const
{
	// A global interaction has no viewport of its own and falls back on the client's first one;
	// the result is null without a master or client.
	if (Viewport) return Viewport;
	return Master && Master->Client ? Master->Client->GetFirstViewport() : nullptr;
}

void UInteraction::Initialize()
{
	Initialized();
}

UBOOL UInteraction::ConsoleCommand(const TCHAR* Command)
{
	if (!Master)
	{
		GLog->Log(TEXT("Attempt to execute a console command through an Interaction that is without a master"));
		return 0;
	}
	return Master->ExecCommand(Command, *GLog);
}

void UConsole::Destroy()
{
	for (INT i = 15; i >= 0; --i) LineHistory[i].Empty();
	TypedLine.Empty();
	UInteraction::Destroy();
}

void UInteractionMaster::Serialize(FArchive& Ar)
{
	UInteractions::Serialize(Ar);
	Ar << ConsoleInteraction;
	// The archive gets each pointer by reference and may replace it in place. The number of
	// entries is not written, so the list keeps its current length.
	for (INT i = 0; i < GlobalInteractions.Num(); ++i) Ar << *reinterpret_cast<UObject**>(&GlobalInteractions(i));
}

// --- Dispatch ---------------------------------------------------------------------------

UBOOL UInteractionMaster::KeyType(BYTE Key)
{
	// Unlike KeyEvent, which takes one viewport, this offers the key to the local interactions of
	// all viewports until one returns 1.
	if (ProcessKeyType(GlobalInteractions, Key)) return 1;
	if (Client)
		for (INT v = 0; v < Client->Viewports.Num(); ++v)
			if (ProcessKeyType(LocalList(Client->Viewports(v)), Key)) return 1;
	return 0;
}

UBOOL UInteractionMaster::KeyEvent(BYTE Key, BYTE Action, FLOAT Delta, UViewport* Viewport)
{
	// One pair of variables for both lists: a global interaction that rewrites
	// the key changes what the local ones see.
	if (ProcessKeyEvent(GlobalInteractions, Key, Action, Delta)) return 1;
	return ProcessKeyEvent(LocalList(Viewport), Key, Action, Delta);
}

void UInteractionMaster::Tick(FLOAT DeltaTime)
{
	ProcessTick(GlobalInteractions, DeltaTime);
	if (Client)
		for (INT v = 0; v < Client->Viewports.Num(); ++v) ProcessTick(LocalList(Client->Viewports(v)), DeltaTime);
}

void UInteractionMaster::PreRender(UViewport* Viewport)
{
	UObject* Canvas = Viewport ? Viewport->Canvas : nullptr;
	// Local interactions draw first, so global ones end up on top, the reverse of the order for
	// keys.
	ProcessPreRender(LocalList(Viewport), Canvas);
	ProcessPreRender(GlobalInteractions, Canvas);
}

void UInteractionMaster::PostRender(UViewport* Viewport)
{
	UObject* Canvas = Viewport ? Viewport->Canvas : nullptr;
	ProcessPostRender(LocalList(Viewport), Canvas);
	ProcessPostRender(GlobalInteractions, Canvas);
}

void UInteractionMaster::Message(const TCHAR* Text, FLOAT Life)
{
	ProcessMessage(Text, Life, GlobalInteractions);
	if (Client)
		for (INT v = 0; v < Client->Viewports.Num(); ++v) ProcessMessage(Text, Life, LocalList(Client->Viewports(v)));
}

// The lists arrive by value: each dispatch walks its own copy.
UBOOL UInteractionMaster::ProcessKeyType(TArray<UInteraction*> List, BYTE& Key)
{
	// The first interaction that returns 1 ends the walk. As the list is a copy, a handler may add
	// or remove interactions: an added one waits for the next walk of its list, and a removed one
	// further down is still called in this one.
	for (INT i = 0; i < List.Num(); ++i)
		if (List(i) && List(i)->KeyType(Key)) return 1;
	return 0;
}

UBOOL UInteractionMaster::ProcessKeyEvent(TArray<UInteraction*> List, BYTE& Key, BYTE& Action, FLOAT Delta)
{
	for (INT i = 0; i < List.Num(); ++i)
		if (List(i) && List(i)->KeyEvent(Key, Action, Delta)) return 1;
	return 0;
}

void UInteractionMaster::ProcessMessage(const TCHAR* Text, FLOAT Life, TArray<UInteraction*> List)
{
	for (INT i = 0; i < List.Num(); ++i)
		if (List(i)) List(i)->Message(Text, Life);
}

void UInteractionMaster::ProcessTick(TArray<UInteraction*> List, FLOAT DeltaTime)
{
	for (INT i = 0; i < List.Num(); ++i)
		if (List(i)) List(i)->Tick(DeltaTime);
}

void UInteractionMaster::ProcessPreRender(TArray<UInteraction*> List, UObject* Canvas)
{
	for (INT i = 0; i < List.Num(); ++i)
		if (List(i)) List(i)->PreRender(Canvas);
}

void UInteractionMaster::ProcessPostRender(TArray<UInteraction*> List, UObject* Canvas)
{
	for (INT i = 0; i < List.Num(); ++i)
		if (List(i)) List(i)->PostRender(Canvas);
}

// --- Natives ----------------------------------------------------------------------------

void UInteractionMaster::Travel(const TCHAR* URL)
{
	UViewport* First = Client ? Client->GetFirstViewport() : nullptr;
	if (!First) return;
	// Only records the request in the viewport; a later call replaces it, and a null URL is stored
	// as empty text.
	First->TravelURL = URL ? URL : TEXT("");
	First->TravelType = 0;
	First->TravelItems = 0;
}

UBOOL UInteractionMaster::ExecCommand(const TCHAR* Command, FOutputDevice& Ar)
{
	UViewport* First = Client ? Client->GetFirstViewport() : nullptr;
	if (!First || !Command) return 0;
	if (GLockStepCommands && GLockStepCommands->IsLockStepActive())
	{
		// Both stations run it when the event comes back; a command that does
		// not fit with its terminator is dropped rather than cut.
		BYTE Field[LOCKSTEP_COMMAND_FIELD];
		if (appPackLockStepCommand(Command, Field))
			GLockStepCommands->PostEvent(LOCKSTEP_EVENT_ConsoleCommand, Field, LOCKSTEP_COMMAND_FIELD);
		else
			Ar.Logf(TEXT("The command '%s' is too long to send to the partner; it is not run"), Command);
		// The direct Exec below is skipped in both cases, and a dropped command also reports 1.
		return 1;
	}
	return First->Exec(Command, Ar);
}

// --- The client's interface ----------------------------------------------------------------

void UInteractionMaster::SetClient(UObject* InClient)
{
	// An object of another class leaves Client null, which the methods here check before use.
	Client = Cast<UClient>(InClient);
}

UBOOL UInteractionMaster::Key(UViewport* Viewport, INT KeyCode)
{
	(void)Viewport;
	// Only the low 8 bits are kept, so codes must lie from 0 to 255: 300 would arrive as 44.
	return KeyType(static_cast<BYTE>(KeyCode));
}

UBOOL UInteractionMaster::InputEvent(UViewport* Viewport, INT KeyCode, INT Action, FLOAT Delta)
{
	return KeyEvent(static_cast<BYTE>(KeyCode), static_cast<BYTE>(Action), Delta, Viewport);
}

void UInteractionMaster::Message(UViewport* Viewport, const TCHAR* Text, FLOAT Time)
{
	(void)Viewport;
	// The text goes to the interactions of all viewports, not just the one given.
	Message(Text, Time);
}

UObject* UInteractionMaster::AddInteraction(const TCHAR* ClassName, UViewport* Viewport)
{
	UClass* Class = appLoadClass(UInteraction::StaticClass(), nullptr, ClassName, nullptr, LOAD_QuietMissing);
	if (!Class) return nullptr;
	UInteraction* I = Cast<UInteraction>(ConstructObject(Class, GTransientPackage));
	if (!I) return nullptr;
	// Master and Viewport are set, and the object is listed, before Initialize runs, since
	// start-up code that calls ConsoleCommand is turned away without a master.
	I->Master = this;
	I->Viewport = Viewport;
	if (Viewport) Viewport->LocalInteractions.AddItem(I);
	else GlobalInteractions.AddItem(I);
	I->Initialize();
	return I;
}

void UInteractionMaster::RemoveInteraction(UObject* Interaction)
{
	UInteraction* I = Cast<UInteraction>(Interaction);
	if (!I) return;
	// The object is only taken off the lists: it is not destroyed here and keeps its Master and
	// Viewport.
	GlobalInteractions.RemoveItem(I);
	if (I->Viewport) I->Viewport->LocalInteractions.RemoveItem(I);
}

void UInteractionMaster::Destroy()
{
	// Empties the list without destroying the interactions in it; the viewports' local lists are
	// left as they are.
	GlobalInteractions.Empty();
	UInteractions::Destroy();
}
