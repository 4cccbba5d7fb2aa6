// The player controller's engine side: what the engine, the viewports and the
// canvas read and raise on the controller of a local player.
#include "engine/Level/PlayerController.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Info.h"
#include "engine/Client/UnViewport.h"
#include "engine/Client/UnClient.h"
#include "core/Base/Exec.h"
#include "core/Base/Parse.h"

// The player is stored before the cast, so one that is not a viewport is still attached, but the
// input system, view size and glow setup are skipped.
void APlayerController::SetPlayer(UPlayer* InPlayer)
{
	Player = InPlayer;
	UViewport* Viewport = Cast<UViewport>(InPlayer);
	if (!Viewport) return;
	eventInitInputSystem();
	ViewSizeX = static_cast<FLOAT>(Viewport->SizeX);
	ViewSizeY = static_cast<FLOAT>(Viewport->SizeY);
	if (const UClient* Client = Viewport->GetClient()) SetGlowRequested(Client->Glow != 0);
}

// The event is dropped when the player is no viewport or its menu interaction lacks the interface.
void APlayerController::SendMenuEvent(INT Code, INT Flag, const TCHAR* Text)
{
	UViewport* Viewport = Cast<UViewport>(Player);
	FEngineMenuInteraction* Menus = Viewport ? appInterfaceOf<FEngineMenuInteraction>(Viewport->MenuInteraction) : nullptr;
	if (Menus) Menus->SendMenuEvent(this, Code, Flag, Text);
}

UObject* APlayerController::GetPawn()
{
	return Pawn;
}

// Appends to Out. The name "Big Bob" with Items set adds "PLAYERNAME=Big_Bob TRAVELDATA=TRUE ",
// whose closing blank separates whatever is appended next.
void APlayerController::WriteTravelData(FString& Out, UBOOL Items)
{
	// Travel items are separated by blanks, so a blank in the player's name
	// would end the item and let the rest of the name read as further items.
	FString Name = PlayerName;
	for (INT i = 0; i < Name.Len(); ++i)
	{
		const TCHAR C = Name[i];
		if (C == ' ' || C == '\t' || C == '\r' || C == '\n') Name[i] = '_';
	}
	Out += FString::Printf(TEXT("PLAYERNAME=%s "), *Name);
	Out += Items ? TEXT("TRAVELDATA=TRUE ") : TEXT("TRAVELDATA=FALSE ");
}

namespace
{
	struct FBoolResultParms { UBOOL ReturnValue; };
}

UBOOL APlayerController::CanSaveGame()
{
	// A controller whose script has no answer does not forbid the save.
	FBoolResultParms P{1};
	RaiseEvent(FName(TEXT("CanSaveGame")), &P);
	return P.ReturnValue != 0;
}

UBOOL APlayerController::CanLoadGame()
{
	FBoolResultParms P{1};
	RaiseEvent(FName(TEXT("CanLoadGame")), &P);
	return P.ReturnValue != 0;
}

// The result starts at 0, so without an answer from script the request reports failure, unlike the
// save and load queries above.
UBOOL APlayerController::GameFlowSetPause(UBOOL Pause)
{
	// Script reads this block as raw parameters, so the order and types of its fields must match
	// the event's declaration.
	struct { UBOOL Pause; UBOOL ReturnValue; } P{Pause, 0};
	RaiseEvent(FName(TEXT("GameFlowSetPause")), &P);
	return P.ReturnValue;
}

// The arguments go both ways: the incoming values seed the block, so whatever the event leaves
// alone comes back unchanged. A ViewActor that is not an actor enters as null.
void APlayerController::PlayerCalcView(UObject*& ViewActor, FVector& CameraLocation, FRotator& CameraRotation)
{
	struct { AActor* ViewActor; FVector CameraLocation; FRotator CameraRotation; } P{Cast<AActor>(ViewActor), CameraLocation, CameraRotation};
	RaiseEvent(FName(TEXT("PlayerCalcView")), &P);
	ViewActor = P.ViewActor;
	CameraLocation = P.CameraLocation;
	CameraRotation = P.CameraRotation;
}

// Only bits 0 and 2, masks 1 and 4, can be changed from here; other numbers are ignored.
void APlayerController::SetDisplayFlag(INT Bit, UBOOL On)
{
	if (Bit != 0 && Bit != 2) return;
	SetBit(DisplayFlags, 1u << Bit, On);
}

void APlayerController::MarkActive()
{
	ActiveFlags |= PAF_Active;
	if (Pawn) Pawn->PawnFlags |= PF_LocalPlayerActive;
}

// The player link is cleared even without a level. The pawn goes first, while this controller
// still refers to it; the two keep modes spare the controller but not the pawn.
void APlayerController::DestroyWithPlayer()
{
	Player = nullptr;
	if (!Level) return;
	if (Pawn) Level->DestroyActor(Pawn);
	if (ViewMode != VIEWMODE_KeepControllerA && ViewMode != VIEWMODE_KeepControllerB) Level->DestroyActor(this);
}

// Tries the menu words first, then the level, the game and the command objects in list order. The
// first taker ends the search, and 0 tells the caller that nobody took the command.
UBOOL APlayerController::ExecInWorld(const TCHAR* Cmd, FOutputDevice& Ar)
{
	const TCHAR* Str = Cmd;
	if (appParseCommand(&Str, TEXT("SHOWMENU")))
	{
		SendMenuEvent(MENUEVENT_PauseKey, 0, TEXT(""));
		return 1;
	}
	if (appParseCommand(&Str, TEXT("SHOWORGANISER")))
	{
		SendMenuEvent(MENUEVENT_OrganiserKey, 0, TEXT(""));
		return 1;
	}
	if (appParseCommand(&Str, TEXT("QUICKINVENTORY")))
	{
		SendMenuEvent(MENUEVENT_QuickInventoryKey, 1, TEXT(""));
		return 1;
	}
	if (appParseCommand(&Str, TEXT("SHOWINGAMECHAT")))
	{
		SendMenuEvent(MENUEVENT_ChatKey, 0, TEXT(""));
		return 1;
	}
	// The cast also yields null for a missing level, so the search simply moves on.
	if (FExec* LevelExec = dynamic_cast<FExec*>(Level))
	{
		if (LevelExec->Exec(Cmd, Ar)) return 1;
	}
	if (LevelInfo && LevelInfo->Game && LevelInfo->Game->ExecAsScriptFunction(Cmd, Ar, Pawn)) return 1;
	for (UObject* Object : CommandObjects)
	{
		if (Object && Object->ExecAsScriptFunction(Cmd, Ar, Pawn)) return 1;
	}
	return 0;
}
