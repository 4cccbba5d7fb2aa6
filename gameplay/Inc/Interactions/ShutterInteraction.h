// AEShutterInteraction: a switch object's line per shutter it drives; each
// line toggles its own shutter.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AESwitchObject;

class AEShutterInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEShutterInteraction, AEInteractObject, 0, TesseraGameplay)
	void StaticConstructor();

	AESwitchObject* ShutterSwitch = nullptr;

	void PostBeginPlay() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	// A kind that names no shutter of the switch toggles nothing.
	void InitInteract(AController* User, BYTE Kind) override;
};
