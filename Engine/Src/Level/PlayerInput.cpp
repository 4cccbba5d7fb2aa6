/*
 * Holds a player's mouse options and applies them to raw mouse movement. The two settings are
 * registered as config properties, and the options object is made on first request and kept on its
 * controller.
 */
#include "engine/Level/PlayerInput.h"

#include "engine/Level/PlayerController.h"

#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"

#include <cmath>

IMPLEMENT_CLASS(UPlayerInput)

void UPlayerInput::StaticConstructor()
{
	UClass* C = GetClass();
	appRegisterNativeProperty<UBoolProperty>(C, TEXT("bInvertMouseUp"), CPP_PROPERTY_OFFSET(bInvertMouseUp), TEXT("PlayerInput"), CPF_Config);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("MouseSensitivity"), CPP_PROPERTY_OFFSET(MouseSensitivity), TEXT("PlayerInput"), CPF_Config);
}

FLOAT UPlayerInput::SensitivityFactor() const
{
	FLOAT S = MouseSensitivity;
	// The negated test also catches NaN, which fails every ordered comparison; NaN becomes the
	// neutral setting, giving a factor of 1.
	if (!(S >= static_cast<FLOAT>(MOUSE_MinSensitivity))) S = static_cast<FLOAT>(std::isnan(S) ? MOUSE_NeutralSensitivity : MOUSE_MinSensitivity);
	if (S > static_cast<FLOAT>(MOUSE_MaxSensitivity)) S = static_cast<FLOAT>(MOUSE_MaxSensitivity);
	return S / static_cast<FLOAT>(MOUSE_NeutralSensitivity);
}

void UPlayerInput::ApplyMouse(FLOAT& X, FLOAT& Y) const
{
	const FLOAT Factor = SensitivityFactor();
	X *= Factor;
	Y *= bInvertMouseUp ? -Factor : Factor;
}

// The controller becomes the new object's outer, and later calls return the same object.
UPlayerInput* appGetInputOptions(APlayerController* Controller)
{
	if (!Controller) return nullptr;
	if (!Controller->InputOptions)
		Controller->InputOptions = static_cast<UPlayerInput*>(UObject::ConstructObject(UPlayerInput::StaticClass(), Controller));
	return Controller->InputOptions;
}
