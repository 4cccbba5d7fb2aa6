// Control requests: gameplay objects that take over the player's view or
// control push a request; the list stays sorted by priority and its last
// entry decides the controller's control mode and value.
#include "game/Pawns/EPlayerController.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"

namespace
{
	// Word B: a gameplay object.
	constexpr DWORD GameplayObjectBit = 0x8000;
	// A request created just to set a value or flag carries this mode too, and passes it to
	// ControlMode once it is on top.
	constexpr INT NewRequestMode = 5;

	// A null requester counts as gone, so its entry is dropped at the next purge.
	UBOOL IsGone(const AActor* Actor) { return !Actor || const_cast<AActor*>(Actor)->IsPendingDelete(); }
}

// The pointer leads into the array itself, so use it before anything is inserted or removed.
FControlRequest* AEPlayerController::FindControlRequest(AActor* Requester)
{
	for (INT i = 0; i < ControlRequests.Num(); ++i)
		if (ControlRequests(i).Requester == Requester) return &ControlRequests(i);
	return nullptr;
}

// Never returns null, which the setters rely on. Gone requesters are purged from the back, so a
// removal doesn't shift entries still to be visited.
FControlRequest* AEPlayerController::FindOrAddControlRequest(AActor* Requester)
{
	// A requester on its way out no longer asks for anything.
	for (INT i = ControlRequests.Num() - 1; i >= 0; --i)
		if (IsGone(ControlRequests(i).Requester)) ControlRequests.Remove(i);
	if (FControlRequest* Found = FindControlRequest(Requester)) return Found;
	FControlRequest R;
	R.Requester = Requester;
	// The controller's own request ranks lowest, gameplay objects come next, and anything else,
	// null included, ranks highest.
	R.Priority = Requester == this ? 0 : (Requester && Requester->HasFlag2(GameplayObjectBit) ? 1 : 2);
	R.Value = DefaultControlValue;
	R.Mode = NewRequestMode;
	// A new entry goes behind those of equal priority, so the latest of equals wins. Adding a 1 to
	// priorities 0, 1, 2 puts it at index 2, and the old last entry still decides.
	INT At = 0;
	while (At < ControlRequests.Num() && ControlRequests(At).Priority <= R.Priority) ++At;
	ControlRequests.Insert(At, 1);
	ControlRequests(At) = R;
	return &ControlRequests(At);
}

void AEPlayerController::ApplyTopControlRequest()
{
	// With no requests left, mode and value keep what was last applied; nothing resets them here.
	if (ControlRequests.Num() == 0) return;
	const FControlRequest& Top = ControlRequests(ControlRequests.Num() - 1);
	ControlMode = Top.Mode;
	ControlValue = Top.Value;
}

// An existing request keeps its place, so setting its mode again doesn't raise it above others.
// Applying is needed even for a lower entry, because the lookup may have purged or added the top
// one.
void AEPlayerController::SetRequestMode(AActor* Requester, INT Mode)
{
	FindOrAddControlRequest(Requester)->Mode = Mode;
	ApplyTopControlRequest();
}

void AEPlayerController::SetRequestValue(AActor* Requester, INT Value)
{
	FindOrAddControlRequest(Requester)->Value = Value;
	ApplyTopControlRequest();
}

void AEPlayerController::SetRequestFlag(AActor* Requester, BYTE Flag)
{
	// The flag stays in the entry and isn't copied to the controller; the apply covers a list
	// changed by the lookup.
	FindOrAddControlRequest(Requester)->Flag = Flag;
	ApplyTopControlRequest();
}

// Also drops entries whose requester is gone, so the top can change even when this requester had
// none.
void AEPlayerController::RemoveControlRequest(AActor* Requester)
{
	for (INT i = ControlRequests.Num() - 1; i >= 0; --i)
		if (ControlRequests(i).Requester == Requester || IsGone(ControlRequests(i).Requester)) ControlRequests.Remove(i);
	ApplyTopControlRequest();
}

// --- Script natives -----------------------------------------------------------------

static void intAEPlayerControllerexecSetRequestValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Arguments must be read in the order script passes them. An object that isn't an actor
	// reaches the setter as null.
	P_GET(UObject*, Requester)
	P_GET(INT, Value)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->SetRequestValue(Cast<AActor>(Requester), Value);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecSetRequestValue, 1290)

static void intAEPlayerControllerexecSetRequestMode(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Requester)
	P_GET(INT, Mode)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->SetRequestMode(Cast<AActor>(Requester), Mode);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecSetRequestMode, 1291)

static void intAEPlayerControllerexecRemoveControlRequest(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Requester)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->RemoveControlRequest(Cast<AActor>(Requester));
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecRemoveControlRequest, 1292)

static void intAEPlayerControllerexecGetRequestValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Requester)
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	// Only looks up: asking neither creates a request nor purges the list.
	const FControlRequest* R = C ? C->FindControlRequest(Cast<AActor>(Requester)) : nullptr;
	// No request reads as 0, the same as a stored 0.
	P_RESULT(INT, R ? R->Value : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecGetRequestValue, 1295)

static void intAEPlayerControllerexecGetRequestMode(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Requester)
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	const FControlRequest* R = C ? C->FindControlRequest(Cast<AActor>(Requester)) : nullptr;
	P_RESULT(INT, R ? R->Mode : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecGetRequestMode, 1296)
