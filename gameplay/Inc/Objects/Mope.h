// AEMope: the mop. Where it touches a floor of the material it cleans, it
// stamps the cleaner shader at that point of the floor's texture, every tick.
#pragma once

#include "gameplay/Objects/SmallGameplayClasses.h"

class UCleanerShader;
class UMaterial;

class AEMope : public AEAccessory
{
	DECLARE_CLASS(AEMope, AEAccessory, 0, TesseraGameplay)
	void StaticConstructor();

	UCleanerShader* CleanerShader = nullptr;
	UMaterial* CleanMaterial = nullptr;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// Seen, it tells the cleaned material of the frame.
	UBOOL IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask) override;

	// Where a floor point lies in the texture of the level's surface under BSP
	// node Node, in 1/2048 of the material; false when the node, its surface or
	// the material's size is not there.
	UBOOL FloorTextureCoordinates(INT Node, const FVector& Point, FLOAT& U, FLOAT& V) const;
};
