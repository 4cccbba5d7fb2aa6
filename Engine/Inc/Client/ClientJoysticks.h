// The joysticks of a client as the settings see them: the attached devices by
// index, the one in use, whether joysticks are used at all, and each device's
// button bindings with the shipped defaults. The window driver's client offers
// them; a client without joystick support has none.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class FClientJoysticks
{
public:
	virtual ~FClientJoysticks() = default;
	virtual UBOOL GetJoystickNames(TArray<FString>& Names) const = 0;
	// -1 when none is chosen.
	virtual INT GetCurrentJoystick() const = 0;
	virtual UBOOL IsJoystickEnabled() const = 0;
	virtual void SetJoystickEnabled(UBOOL Enabled) = 0;
	// An index outside the device list is ignored.
	virtual void SelectJoystick(INT Index) = 0;
	// A device's binding texts, one per button; false for an index outside the list.
	virtual UBOOL GetJoystickBindings(INT Index, TArray<FString>& Bindings) const = 0;
	virtual void SetJoystickBindings(INT Index, const TArray<FString>& Bindings) = 0;
	// False when the shipped defaults hold nothing for the device.
	virtual UBOOL GetDefaultJoystickBindings(INT Index, TArray<FString>& Bindings) const = 0;
	virtual void SaveJoystickConfig() = 0;
};
