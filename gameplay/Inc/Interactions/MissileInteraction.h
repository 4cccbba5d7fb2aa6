// AEMissileInteraction: a player works one side of a cruise missile through
// its head panel in front of his view: up and down step the choice, the
// interaction key confirms it (through the partners' readiness handshake when
// not every player wears a headset).
#pragma once

#include "gameplay/Interactions/PopObjectInteractions.h"

class AECruiseMissile;
class AECruiseMissileHead;

enum EMissileInteractionFlags : DWORD
{
	// This interaction works the missile's mirrored side.
	MIF_MirroredSide = 0x1,
};

class AEMissileInteraction : public AEPopObjectInteraction
{
	DECLARE_CLASS(AEMissileInteraction, AEPopObjectInteraction, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	AECruiseMissile* Missile = nullptr;
	AECruiseMissileHead* MissileHead = nullptr;
	DWORD MissileFlags = 0;

	// Offered only to a player before its side.
	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;
};
