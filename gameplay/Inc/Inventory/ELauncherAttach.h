// AELauncherAttach: the main gun's launcher for the secondary ammunition:
// it fires what it has loaded, straight (it lands where the line meets
// something) or thrown, and reloads in two phases.
#pragma once

#include "gameplay/Inventory/EWeaponAttachment.h"

class AESecondaryAmmo;

enum ELauncherFlags : DWORD
{
	LAF_Loaded = 0x1,
};

class AELauncherAttach : public AEWeaponAttachment
{
	DECLARE_CLASS(AELauncherAttach, AEWeaponAttachment, 0, Tessera)
	void StaticConstructor();

	AESecondaryAmmo* LoadedAmmo = nullptr;
	DWORD LauncherFlags = 0;
	USound* BeginSound = nullptr;
	USound* EndSound = nullptr;
	USound* LoadedSound = nullptr;
	INT ReloadState = 0;

	void Fire() override;
	void ReloadStep(BYTE Step) override;
};

// How fast a thrown round leaves the launcher, along the holder's view.
inline constexpr FLOAT LAUNCHER_ThrowSpeed = 3000.f;
