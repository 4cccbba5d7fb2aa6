// Small objects whose script halves carry most of their behaviour: the wall
// mine and the flare that pawns notice by sight, and the chair and bed that
// tell the NPCs how they may be used.
#pragma once

#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Objects/SmallGameplayClasses.h"

class AEmitter;
class APawn;

enum EWallMineFlags : DWORD
{
	// Noticed also where no light falls on it.
	WMF_SeenInDarkness = 0x1,
};

class AEWallMine : public AEInventoryItem
{
	DECLARE_CLASS(AEWallMine, AEInventoryItem, 0, TesseraGameplay)
	void StaticConstructor();

	DWORD MineFlags = 0;

	// True when the pawn does not notice the mine.
	virtual UBOOL IsUnseenByPawn(APawn* Pawn);
	// A pawn that looks notices the mine only as IsUnseenByPawn answers.
	INT IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight) override;
};

class AEFlare : public AEInventoryItem
{
	DECLARE_CLASS(AEFlare, AEInventoryItem, 0, TesseraGameplay)
	void StaticConstructor();

	AEmitter* FlareEmitter = nullptr;

	// True when the pawn does not notice the flare.
	virtual UBOOL IsUnseenByPawn(APawn* Pawn);
	INT IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight) override;
	// Either of its first two emitters still gives off sparks.
	UBOOL IsBurning() const;
	// In its carrier's hand (its script's selected state).
	virtual UBOOL IsHeld() const;
};

enum EFurnitureOptions : DWORD
{
	FUO_First = 0x1,
	FUO_Second = 0x2,
};

class AEChair : public AEFurniture
{
	DECLARE_CLASS(AEChair, AEFurniture, 0, TesseraGameplay)
	void StaticConstructor();

	DWORD FurnitureOptions = 0;

	INT GetSeatKind() override;
	UBOOL GetChairOption() const { return (FurnitureOptions & FUO_First) != 0; }
};

class AEBed : public AEFurniture
{
	DECLARE_CLASS(AEBed, AEFurniture, 0, TesseraGameplay)
	void StaticConstructor();

	DWORD FurnitureOptions = 0;

	INT GetSeatKind() override;
	void GetBedOptions(UBOOL& bFirst, UBOOL& bSecond) const
	{
		bFirst = (FurnitureOptions & FUO_First) != 0;
		bSecond = (FurnitureOptions & FUO_Second) != 0;
	}
};
