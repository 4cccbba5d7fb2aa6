// AECraneControllerStick: the crane desk's control stick shown in front of
// the player's view while he works the desk; its stick and button tilt with
// what he holds.
#pragma once

#include "gameplay/Objects/DevicePart.h"
#include "gameplay/Objects/EGameplayObject.h"

class AController;
class AECraneController;

class AECraneControllerStick : public AEGameplayObject
{
	DECLARE_CLASS(AECraneControllerStick, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	INT ScriptWord = 0;
	AController* StickUser = nullptr;
	FDevicePart StickPartDesc;
	FDevicePart ButtonPartDesc;
	AEGameplayObject* StickPart = nullptr;
	AEGameplayObject* ButtonPart = nullptr;

	// Where a split-screen game shows the stick; elsewhere nothing is written.
	void GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation) override;
	UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask) override;

	// A use of Crane starts: the stick becomes User's and builds its parts.
	void Attach(AECraneController* Crane, AController* User);
	// The stick leans with the two axes, the button with the claw inputs.
	void TiltStick(FLOAT RailAxis, FLOAT TrolleyAxis, FLOAT DeltaSeconds);
	void PressButton(BYTE Raise, BYTE Lower, FLOAT DeltaSeconds);

	// One step of a part's deflection: toward the input's side, or back to rest, within ±5000.
	static INT StepDeflection(INT Angle, FLOAT Input, FLOAT DeltaSeconds);

private:
	void PlacePart(AEGameplayObject*& Slot, const FDevicePart& Desc);
};
