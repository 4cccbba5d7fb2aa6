#pragma once
// What the HUD reads of its local player each frame: the pawn's health and
// visibility, the noise levels, the views and the weapon in hand. The game
// answers it for the player's controller; a player without one leaves the HUD
// at rest.
#include "core/Base/CoreTypes.h"

class FHudPlayer
{
public:
	enum EWeapon { WEAPON_None = 0, WEAPON_HandGun = 1, WEAPON_MainGun = 2 };

	virtual ~FHudPlayer() = default;
	virtual bool HasPawn() const = 0;
	virtual INT GetHealth() const = 0;
	virtual INT GetMaxHealth() const = 0;
	// The length of the pawn's velocity, and the controller's ten recent speed samples.
	virtual FLOAT GetSpeed() const = 0;
	virtual FLOAT GetSpeedSample(INT Index) const = 0;
	// The pawn's cached light visibility, 0..128 before the corrections.
	virtual FLOAT GetLightVisibility() const = 0;
	virtual bool IsVisibilityReduced() const = 0;
	virtual bool IsCrouched() const = 0;
	// Noise levels in decibels: of the surroundings and of the player.
	virtual FLOAT GetEnvironmentNoise() const = 0;
	virtual FLOAT GetPlayerNoise() const = 0;
	virtual bool IsActiveView(BYTE Kind) const = 0;
	// Either of the controller's flags that hide the HUD's marks.
	virtual bool IsHudSuppressed() const = 0;
	virtual bool IsThrowing() const = 0;
	virtual EWeapon GetWeapon() const = 0;
	virtual bool HasSpread() const = 0;
	virtual FLOAT GetSpread() const = 0;
	virtual INT GetAlarmCount() const = 0;
	// The mission manager's count-down in seconds, which the HUD runs down.
	virtual FLOAT GetMissionTimer() const = 0;
	virtual void SetMissionTimer(FLOAT Seconds) = 0;
	virtual bool IsGamePaused() const = 0;
	// 1 is a success; every other result a failure.
	virtual INT GetMissionResult() const = 0;
	// The current map's mission goes on on another map.
	virtual bool ContinuesOnAnotherMap() const = 0;
};
