// AEShotgunAttach: the shotgun under the main gun's barrel: one shot is a
// cone of pellets, and every actor they hit takes the damage of all the
// pellets it caught at once.
#pragma once

#include "gameplay/Inventory/EWeaponAttachment.h"

class AEShotgunAttach : public AEWeaponAttachment
{
	DECLARE_CLASS(AEShotgunAttach, AEWeaponAttachment, 0, Tessera)
	void StaticConstructor();

	FCartridgeMagazine Magazine;
	INT PelletCount = 0;
	INT PelletCone = 0;  // degrees
	INT PelletRange = 0; // world units

	void Fire() override;
	void ReloadStep(BYTE Step) override { appCartridgeReloadStep(this, Magazine, Step); }
};

// The gun's fire mode that the shotgun's pellets use.
inline constexpr INT SHOTGUN_FireMode = 2;
// The most pellets one shot traces: the count comes from stored defaults.
inline constexpr INT SHOTGUN_MaxPellets = 64;
