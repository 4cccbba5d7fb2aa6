// AECryoTank: a puzzle for two players. The tank draws a blood type and a
// formula of colour pairs, one colour for each player; each player injects
// colours at his side of the tank, which pairs them and compares them with
// the formula. A wrong colour or a partner too slow costs an attempt and a
// cool-down; the last attempt lost ends the puzzle.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class AController;
class USound;

enum ECryoColor : BYTE
{
	CRYO_None = 0,
	CRYO_Green = 1,
	CRYO_Red = 2,
	CRYO_Violet = 3,
	CRYO_Blue = 4,
	CRYO_Yellow = 5,
	CRYO_Aqua = 6,
};

enum ECryoTankFlags : DWORD
{
	CTF_VialInserted = 0x1,
	CTF_Solved = 0x2,
	CTF_CoolDown = 0x4,
};

struct FCryoColorPair
{
	BYTE A = CRYO_None;
	BYTE B = CRYO_None;
	UBOOL IsComplete() const { return A != CRYO_None && B != CRYO_None; }
	bool operator==(const FCryoColorPair& O) const { return A == O.A && B == O.B; }
};

class AECryoTank;
class AEInteractObject;

// Slot i of a side holds colour i + 1.
inline constexpr INT CRYO_SlotCount = 6;

// One player's side of the tank: who stands there, the doses left in its
// colour slots, the slot selected and how full its gauge shows.
class AECryoTankSide : public AEGameplayObject
{
	DECLARE_CLASS(AECryoTankSide, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	INT SlotDoses[CRYO_SlotCount] = {};
	INT SelectedSlot = -1;
	// The range of this side's colours among the slots; the selection starts at the first.
	INT MinSlot = 0;
	INT MaxSlot = 0;
	AController* User = nullptr;
	AECryoTank* Tank = nullptr;
	FLOAT GaugeScale = 0.f;

	// What the cryo tank interaction asks. The second player takes side B while it is free.
	void AttachToTank(AECryoTank* InTank, AEInteractObject* Interaction, AController* InUser, UBOOL bSecondPlayer);
	// The slots full again, the range of this side's colours, the selection at its first (none during a cool-down).
	void InitSide();
	void SelectNext(UBOOL bForward);
	// One dose of the selected colour into the tank, while its slot has any.
	void InjectSelected();
	UBOOL HasSelection() const { return SelectedSlot >= 0 && SelectedSlot < CRYO_SlotCount; }
};

class AECryoTank : public AEGameplayObject
{
	DECLARE_CLASS(AECryoTank, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	INT PairCount = 0;
	INT Attempts = 0;
	TArray<FCryoColorPair> EnteredPairs;
	BYTE BloodType = 0;
	TArray<FCryoColorPair> Formula;
	TArray<BYTE> SideAColors;
	TArray<BYTE> SideBColors;
	// Injections a colour slot holds.
	INT Doses = 0;
	USound* InjectSound = nullptr;
	AECryoTankSide* SideA = nullptr;
	AECryoTankSide* SideB = nullptr;
	FName FailPatternName;
	FName FailPatternLabel;
	FLOAT PartnerWindow = 0.f;
	FLOAT ResetTime = 0.f;
	FLOAT ResetTimer = 0.f;
	FLOAT DrainTime = 0.f;
	FLOAT PartnerTimer = 0.f;
	DWORD TankFlags = 0;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;

	void RandomizeFormula();
	void ResetPuzzle();
	// One dose of a colour from either side.
	void AddColor(BYTE Color);
	void Fail();
	// Notes every player the blood type and each player's colours of the formula, in its order.
	void ShowFormula();
	// The three notes: the blood type, then player A's and player B's colours.
	void FormulaTexts(FString& Blood, FString& TextA, FString& TextB) const;
	// Whether the side's selected colour is one of the formula pair at the number of pairs entered.
	UBOOL IsNextFormulaColor(const AECryoTankSide* Side) const;
	UBOOL IsSolved() const { return (TankFlags & CTF_Solved) != 0; }
	UBOOL IsCoolingDown() const { return (TankFlags & CTF_CoolDown) != 0; }

protected:
	void Solve();
	void RaiseAltComCancel(AECryoTankSide* Side, UBOOL bCancel);
};
