// AERetinalScanner: a door opener that opens its doors once its scan or hack
// succeeds; on a map where both sides of a door must be done it waits for the
// far side's. AEDualLock: one of a pair of locks a telemetric device is
// placed on; AETelemetricDevice: that device. The last two live in script.
#pragma once

#include "gameplay/Objects/EBaseDoor.h"

class AERetinalScanner : public AEDoorOpener
{
	DECLARE_CLASS(AERetinalScanner, AEDoorOpener, 0x100000, TesseraGameplay)

public:
	// Filled and read by the scanner's script.
	TArray<INT> ScannerList;

	void OnHackResult(INT Code, AController* User) override;
	void DeactivateTargets() override;
};

// The scanner's looks: scanned, and back to waiting.
enum EScannerDisplay : BYTE
{
	SCD_Scanned = 0,
	SCD_Waiting = 1,
};

class AEDualLock : public AEGameplayObject
{
	DECLARE_CLASS(AEDualLock, AEGameplayObject, 0x100000, TesseraGameplay)

public:
	// The telemetric device's class is made resident before play.
	void PostBeginPlay() override;
};

class AETelemetricDevice : public AEGameplayObject
{
	DECLARE_CLASS(AETelemetricDevice, AEGameplayObject, 0x100000, TesseraGameplay)
};
