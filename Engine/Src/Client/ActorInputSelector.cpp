/*
 * Keeps a list of player slots, each pairing a controller with its input, and makes one of them
 * current on the owning viewport. Slots are added with AddEntry, filled through the setters and
 * addressed by index or by Id. Selecting a slot copies its controller, input and view size into
 * the viewport, so code that reads the viewport afterwards works for that player.
 */
#include "engine/Client/ActorInputSelector.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnViewport.h"

#include "core/Base/Malloc.h"
#include "core/Base/SafeArith.h"

#include <new>

FActorInputSelector::FActorInputSelector(UViewport* InOwner, INT InCameraSwitch)
	: Owner(InOwner), CameraSwitch(InCameraSwitch)
{
}

FActorInputSelector::~FActorInputSelector()
{
	for (INT i = 0; i < Entries.Num(); ++i)
	{
		// Entries are built by placement new in appMalloc memory, so they need an explicit
		// destructor call and then appFree; plain delete would not match.
		Entries(i)->~FViewportPlayer();
		appFree(Entries(i));
	}
	Entries.Empty();
}

void* FActorInputSelector::operator new(SIZE_T Size)
{
	return appMalloc(Size, TEXT("ActorInputSelector"));
}

void FActorInputSelector::operator delete(void* Memory)
{
	appFree(Memory);
}

BYTE FActorInputSelector::AddEntry()
{
	FViewportPlayer* Player = new (appMalloc(sizeof(FViewportPlayer), TEXT("viewPortPlayer"))) FViewportPlayer;
	// The result is the new slot's index, which the other methods take as a BYTE, so it is exact
	// only for indexes up to 255.
	return static_cast<BYTE>(Entries.AddItem(Player));
}

UObject* FActorInputSelector::GetController(BYTE i) const
{
	const FViewportPlayer* E = Entry(i);
	return E ? E->Controller : nullptr;
}

UObject* FActorInputSelector::GetInput(BYTE i) const
{
	const FViewportPlayer* E = Entry(i);
	return E ? E->Input : nullptr;
}

UObject* FActorInputSelector::GetActiveController(BYTE i, UBOOL RequireActive) const
{
	const FViewportPlayer* E = Entry(i);
	if (!E || (RequireActive && !(E->Flags & VIEWPORT_PLAYER_Active))) return nullptr;
	return E->Controller;
}

UObject* FActorInputSelector::FindController(BYTE Id) const
{
	// The first entry with this Id wins, unlike SelectById, which goes through all of them.
	for (INT i = 0; i < Entries.Num(); ++i)
		if (Entries(i)->Id == Id) return Entries(i)->Controller;
	return nullptr;
}

UObject* FActorInputSelector::FindInput(BYTE Id) const
{
	for (INT i = 0; i < Entries.Num(); ++i)
		if (Entries(i)->Id == Id) return Entries(i)->Input;
	return nullptr;
}

UObject* FActorInputSelector::FindControllerByInput(UObject* Input) const
{
	// Null is compared like any other value: it finds the first entry that has no input.
	for (INT i = 0; i < Entries.Num(); ++i)
		if (Entries(i)->Input == Input) return Entries(i)->Controller;
	return nullptr;
}

UObject* FActorInputSelector::FindInputByController(UObject* Controller) const
{
	for (INT i = 0; i < Entries.Num(); ++i)
		if (Entries(i)->Controller == Controller) return Entries(i)->Input;
	return nullptr;
}

BYTE FActorInputSelector::GetEntryId(BYTE i) const
{
	const FViewportPlayer* E = Entry(i);
	// 255 stands for "no such slot"; it is not reserved, as SetControllerWithId stores any Id it
	// is given.
	return E ? E->Id : 255;
}

BYTE FActorInputSelector::GetEntryFlags(BYTE i) const
{
	const FViewportPlayer* E = Entry(i);
	return E ? E->Flags : 0;
}

void FActorInputSelector::SetController(BYTE i, UObject* Controller)
{
	if (FViewportPlayer* E = Entry(i))
	{
		E->Controller = Controller;
		// Assigning a controller this way also resets the Id to 0; use SetControllerWithId to give
		// another one.
		E->Id = 0;
	}
}

void FActorInputSelector::SetControllerActive(BYTE i, UObject* Controller, UBOOL Active)
{
	SetController(i, Controller);
	// A zero Active leaves the flag as it was, so a slot marked earlier stays active.
	if (FViewportPlayer* E = Entry(i))
		if (Active) E->Flags |= VIEWPORT_PLAYER_Active;
}

void FActorInputSelector::SetControllerWithId(BYTE i, UObject* Controller, BYTE Id)
{
	if (FViewportPlayer* E = Entry(i))
	{
		E->Controller = Controller;
		E->Id = Id;
	}
}

void FActorInputSelector::SetInput(BYTE i, UObject* Input)
{
	if (FViewportPlayer* E = Entry(i)) E->Input = Input;
}

void FActorInputSelector::MarkActive(BYTE i, BYTE Index)
{
	FViewportPlayer* E = Entry(i);
	if (!E) return;
	// The slot is marked active even if its controller does not offer the engine interface; then
	// only that call is skipped.
	if (FEngineController* Controller = appInterfaceOf<FEngineController>(E->Controller)) Controller->MarkActive();
	E->Flags |= VIEWPORT_PLAYER_Active;
	E->Index = Index;
}

UBOOL FActorInputSelector::SelectPlayer(BYTE i)
{
	FViewportPlayer* E = Entry(i);
	// Nothing on the viewport changes unless slot, controller and owner are all there; a missing
	// input is allowed and sets Owner->Input to null.
	if (!E || !E->Controller || !Owner) return 0;
	Owner->Input = E->Input;
	Owner->Actor = E->Controller;
	if (FEngineController* Controller = appInterfaceOf<FEngineController>(E->Controller))
	{
		FLOAT X = 0.0f, Y = 0.0f;
		Controller->GetViewSize(X, Y);
		// The viewport takes on the size of this player's view, with fractions cut off: 639.9
		// becomes 639. UCanvas scales its tiles by these numbers, so select the player before
		// drawing for them.
		Owner->SizeX = appTruncToInt(X);
		Owner->SizeY = appTruncToInt(Y);
	}
	return 1;
}

UBOOL FActorInputSelector::SelectActivePlayer(BYTE i, UBOOL RequireActive)
{
	const FViewportPlayer* E = Entry(i);
	if (!E || (RequireActive && !(E->Flags & VIEWPORT_PLAYER_Active))) return 0;
	return SelectPlayer(i);
}

UBOOL FActorInputSelector::SelectDefault(UBOOL Second)
{
	// Slot 1 is chosen if Second is set or CameraSwitch is zero or more; slot 0 needs both a zero
	// Second and a negative CameraSwitch.
	return SelectPlayer(Second || CameraSwitch >= 0 ? 1 : 0);
}

UBOOL FActorInputSelector::SelectById(BYTE Id)
{
	UBOOL Selected = 0;
	// Each match is selected in turn, so with duplicate Ids the last one that succeeds stays
	// current. The result is 1 if at least one succeeded.
	for (INT i = 0; i < Entries.Num(); ++i)
		if (Entries(i)->Id == Id) Selected |= SelectPlayer(static_cast<BYTE>(i));
	return Selected;
}
