// What the interactions read of a player controller: its interaction manager
// and the interaction it is engaged in, both members its script-side class
// declares ("InteractionManager", "CurrentInteraction").
#pragma once

class AController;
class AEInteractObject;
class UEInteractionManager;

UEInteractionManager* appInteractionManagerOf(AController* C);
AEInteractObject* appCurrentInteractionOf(AController* C);
void appSetCurrentInteraction(AController* C, AEInteractObject* I);
// The other player of a two-player level: the first player controller of C's level that is not C.
AController* appOtherPlayer(AController* C);
