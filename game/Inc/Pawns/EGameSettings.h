// UEGameSettings: the player's movement thresholds that the controller's
// moves read; script sets them as class defaults.
#pragma once

#include "core/Object/UnObject.h"

class UEGameSettings : public UObject
{
	DECLARE_CLASS(UEGameSettings, UObject, 0, Tessera)
	void StaticConstructor();

	// Input magnitudes: at or below the dead zone the pawn does not walk; the
	// full threshold is the top of the walking range. They rise in this order.
	FLOAT InputDeadZone = 0.f;
	FLOAT InputWalkThreshold = 0.f;
	FLOAT InputFullThreshold = 0.f;
	// Bias of the curve from the input fraction to the speed fraction.
	FLOAT SpeedBias = 0.f;
};
