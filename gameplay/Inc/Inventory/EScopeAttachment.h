// The scope family of the main gun's attachments: a scope that zooms and
// then steers the aim along its own rotation, the reflex sight that is
// always mounted, and the sniper barrel, a scope that fires its own
// cartridges while zoomed.
#pragma once

#include "gameplay/Inventory/EWeaponAttachment.h"

// What a scope's aim answers: not zoomed, zoomed (the shot goes exactly along
// the scope), or a zoomed reflex sight (the gun's spread around the sight).
enum EScopeAim : BYTE
{
	SCOPEAIM_None = 0,
	SCOPEAIM_Exact = 1,
	SCOPEAIM_Spread = 2,
};

enum EScopeFlags : DWORD
{
	SCF_Zoomed = 0x1,
};

class AEScopeAttachment : public AEWeaponAttachment
{
	DECLARE_CLASS(AEScopeAttachment, AEWeaponAttachment, 0, Tessera)
	void StaticConstructor();

	TArray<INT> ZoomLevels; // script's
	TArray<INT> ZoomTimes;  // script's
	FRotator ScopeRotation;
	DWORD ScopeFlags = 0;

	UBOOL IsZoomed() const { return (ScopeFlags & SCF_Zoomed) != 0; }
	UBOOL GetTargetOverride(FVector& Point) override;
	virtual BYTE GetAimRotation(FRotator& Rotation);
	virtual void SetZoomed(UBOOL bZoomed);
};

class AEReflexSightAttach : public AEScopeAttachment
{
	DECLARE_CLASS(AEReflexSightAttach, AEScopeAttachment, 0, Tessera)
	UBOOL AdjustAccuracy(FLOAT& BaseSpread, FLOAT& MaxSpread, FLOAT& SpreadRecovery) override;
	BYTE GetAimRotation(FRotator& Rotation) override;
};

class AESniperAttach : public AEScopeAttachment
{
	DECLARE_CLASS(AESniperAttach, AEScopeAttachment, 0, Tessera)
	void StaticConstructor();

	// Extra is the gun's fire mode this barrel's shots use.
	FCartridgeMagazine Magazine;

	void Fire() override;
	void ReloadStep(BYTE Step) override { appCartridgeReloadStep(this, Magazine, Step); }
};
