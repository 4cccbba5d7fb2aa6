// What the interactions read of a player controller: its interaction manager
// and the interaction it is engaged in, both members its script-side class
// declares ("InteractionManager", "CurrentInteraction"); for co-operative
// play its own share-equipment and revive interactions
// ("ShareEquipmentInteraction", "ReviveInteraction") and its second flag word
// ("ControllerFlags2"); the dispatch interaction of its co-operative moves
// ("DispatchInteraction"), its co-operative flag word ("CoopFlags"), its
// third flag word ("ControllerFlags3") and the
// state an interaction returns it to ("ReturnState"). A class without a
// member answers none or 0.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Names.h"
#include "core/Math/Vector.h"

class AActor;
class AController;
class UObject;
class AECoopInteractDispatch;
class AEInteractObject;
class UEInteractionManager;

UEInteractionManager* appInteractionManagerOf(AController* C);
AEInteractObject* appCurrentInteractionOf(AController* C);
void appSetCurrentInteraction(AController* C, AEInteractObject* I);
AEInteractObject* appShareInteractionOf(AController* C);
AEInteractObject* appReviveInteractionOf(AController* C);
// Bits of the second flag word the global manager reads.
enum EControllerFlags2 : DWORD
{
	// Close-range offers to this player are shown unavailable.
	CF2_CloseOffersBlocked = 0x1000,
};
DWORD appControllerFlags2Of(AController* C);
// Bits of the third flag word ("ControllerFlags3"), which the player's script sets.
enum EControllerFlags3 : DWORD
{
	// The player has told his partner, without a headset, that his side is ready.
	CF3_AltComReady = 0x20000000,
};
DWORD appControllerFlags3Of(AController* C);
// Whether the player's script lets the jump button speak through the comm ("CommJump").
UBOOL appCommJumpOf(AController* C);
// Whether an NPC's controller wants its body carried only from close by
// ("CarryRange", which its script sets).
UBOOL appCarryRangeOf(AController* C);
// The controller's script answers; a class without them answers false.
UBOOL appCanPerformCloseInteraction(AController* C);
UBOOL appCanAddInteract(AController* C, AEInteractObject* I);
// The other player of a two-player level: the first player controller of C's level that is not C.
AController* appOtherPlayer(AController* C);
AECoopInteractDispatch* appDispatchInteractionOf(AController* C);
DWORD appCoopFlagsOf(AController* C);
void appSetCoopFlags(AController* C, DWORD Flags);
void appSetReturnState(AController* C, FName State);
// Where a co-operative controller rappels to ("RappelLocation"; false without
// the member), and where the player's interaction walks it ("InteractionTargetLocation").
UBOOL appGetRappelLocation(AController* C, FVector& Out);
void appSetInteractionTargetLocation(AController* C, const FVector& Location);
// What a grab leaves on the player: the NPC he holds ("GrabbedNpc"), the two
// things he grabs it through ("GrabThrough1", "GrabThrough2") and his rope-grab
// flag word ("RopeGrabFlags": bit 0 grabbing, bit 1 grabbing from the rope).
enum ERopeGrabFlags : DWORD
{
	RGF_Grabbing = 0x1,
	RGF_RopeGrab = 0x2,
};
AActor* appGrabbedNpcOf(AController* C);
void appSetGrabbedNpc(AController* C, AActor* Npc);
void appSetGrabThrough(AController* C, AActor* First, AActor* Second);
DWORD appRopeGrabFlagsOf(AController* C);
void appSetRopeGrabFlags(AController* C, DWORD Flags);
// Tells the player's HUD of Code through the controller's "SendHudEvent".
void appSendHudEvent(AController* C, INT Code, INT Flag, UObject* Object);
