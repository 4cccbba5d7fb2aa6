// A player controller's mouse settings (section "Engine.PlayerInput" of the
// user's configuration): how fast the mouse turns the view and whether moving
// it up looks down. The controller's moves read them every tick, so a partner
// station that knows them plays the same moves.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"

class APlayerController;

enum
{
	// The sensitivity at which the mouse turns the view as far as its raw motion says.
	MOUSE_NeutralSensitivity = 10,
	MOUSE_MinSensitivity = 1,
	MOUSE_MaxSensitivity = 20,
};

class UPlayerInput : public UObject
{
	DECLARE_CLASS(UPlayerInput, UObject, CLASS_Config | CLASS_Transient, Engine)
	static const TCHAR* StaticConfigName() { return TEXT("User"); }

	UBOOL bInvertMouseUp = 0;
	FLOAT MouseSensitivity = MOUSE_NeutralSensitivity;

	void StaticConstructor();
	// The mouse's motion of a tick as the view takes it. A sensitivity that is
	// no number or out of the settings' range is taken at its nearest end, so a
	// hand-edited ini can neither freeze nor fling the view.
	void ApplyMouse(FLOAT& X, FLOAT& Y) const;
	FLOAT SensitivityFactor() const;
};

// The controller's mouse settings, made from the user's configuration the
// first time they are asked for; none without a controller.
UPlayerInput* appGetInputOptions(APlayerController* Controller);
