// AECryoTankInteraction: a player works his side of a cryo tank through the
// side brought up close in front of his view: the tank first takes his blood
// vial, then left and right step the selection over his colours and the
// interaction key injects it (through the partners' readiness handshake when
// not every player wears a headset).
#pragma once

#include "gameplay/Interactions/PopObjectInteractions.h"

class AECryoTank;
class AECryoTankSide;

class AECryoTankInteraction : public AEPopObjectInteraction
{
	DECLARE_CLASS(AECryoTankInteraction, AEPopObjectInteraction, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	AECryoTank* CryoTank = nullptr;
	// What the vial is put into.
	AActor* VialHolder = nullptr;
	AECryoTankSide* TankSide = nullptr;

	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	// The tank is solved: the use is over and the interaction goes.
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;

	// Whether User is the game's second player, who works side B.
	static UBOOL IsSecondPlayer(AController* User);
	// The vial of the pawn's inventory goes into the holder; whether it is of the tank's blood type.
	UBOOL InsertVial(AController* User);
};
