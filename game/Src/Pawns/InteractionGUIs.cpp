// The interaction GUI actors: the small scene of a device's interaction type
// shown beside the player while it is used, marked as this player's view.
#include "game/Pawns/EPlayerController.h"

#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

namespace
{
	// Word A: hidden; copied from the controller. Word C: shown to its player's view,
	// hidden from it, which player's view; the GUI scene's own bit.
	constexpr DWORD HiddenBitA = 0x200;
	constexpr DWORD ViewCopyBitA = 0x20000;
	constexpr DWORD ShownBitC = 0x1;
	constexpr DWORD PlayerViewBitC = 0x2;
	constexpr DWORD HiddenFromViewBitC = 0x80;
	constexpr DWORD GuiSceneBitC = 0x200;
	constexpr BYTE GuiDrawType = 8;
	// Attachment chains of a GUI scene are short; a deeper or circular one is cut here.
	constexpr INT MaxAttachDepth = 16;

	void MarkForView(AActor* Actor, UBOOL bVisible, DWORD PawnWordC, DWORD ControllerWordA, INT Depth, TArray<AActor*>& Visited)
	{
		if (!Actor || Depth > MaxAttachDepth || Visited.FindItemIndex(Actor) != INDEX_NONE) return;
		Visited.AddItem(Actor);
		AActor::SetBit(Actor->ActorFlags3, ShownBitC, bVisible);
		AActor::SetBit(Actor->ActorFlags3, HiddenFromViewBitC, !bVisible);
		AActor::SetBit(Actor->ActorFlags3, PlayerViewBitC, (PawnWordC & PlayerViewBitC) != 0);
		AActor::SetBit(Actor->ActorFlags1, ViewCopyBitA, (ControllerWordA & ViewCopyBitA) != 0);
		for (INT i = 0; i < Actor->Attached.Num(); ++i)
			if (Actor->Attached(i) && Actor->Attached(i)->DrawType == GuiDrawType)
				MarkForView(Actor->Attached(i), bVisible, PawnWordC, ControllerWordA, Depth + 1, Visited);
	}
}

UBOOL AEPlayerController::HasInteractionGUI() const
{
	for (AActor* G : InteractionGUIs)
		if (G && !G->HasFlag3(HiddenFromViewBitC)) return 1;
	return 0;
}

AActor* AEPlayerController::GetInteractionGUI(INT Type, UClass* Class)
{
	if (Type < 1 || Type > INTERACTION_GUI_TYPES) return nullptr;
	AActor*& Slot = InteractionGUIs[Type - 1];
	if (!Slot && Level && Class) Slot = Level->SpawnActor(Class, NAME_None, Location, Rotation);
	if (!Slot) return nullptr;
	Slot->Tag = FName(TEXT("GUI"));
	SetInteractionGUIVisible(Type, 0, 0);
	return Slot;
}

void AEPlayerController::SetInteractionGUIVisible(INT Type, UBOOL bVisible, UBOOL bFlagsOnly)
{
	// Types run 1..8 over eight slots: type t lives in slot t - 1, and nothing else has one.
	if (Type < 1 || Type > INTERACTION_GUI_TYPES) return;
	AActor* G = InteractionGUIs[Type - 1];
	if (!G) return;
	SetBit(G->ActorFlags1, HiddenBitA, !bVisible);
	SetBit(G->ActorFlags3, GuiSceneBitC, bVisible);
	if (bFlagsOnly) return;
	TArray<AActor*> Visited;
	MarkForView(G, bVisible, Pawn ? Pawn->ActorFlags3 : 0, ActorFlags1, 0, Visited);
	SetBit(ControllerFlags, PCF_InteractionGUIShown, bVisible);
	ActiveInteractionGUI = static_cast<BYTE>(bVisible ? Type : 0);
}
