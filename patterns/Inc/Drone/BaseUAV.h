// ABaseUAV: the behaviour of a drone. Its script does the flying; natively it
// answers where it believes its enemy is and raises its group's alarm.
#pragma once

#include "patterns/Base/BasePattern.h"

class ABaseUAV : public ABasePattern
{
	DECLARE_CLASS(ABaseUAV, ABasePattern, 0, TesseraAI)

public:
	// The enemy's place as the drone believes it: where it is while in sight,
	// else where it was last known. False, Out untouched, without a
	// controller or a current enemy record.
	UBOOL GetEnemyPosition(FVector& Out) const;
	// Tells every able member of the drone's group that is not fighting yet
	// that the drone spotted Enemy; returns how many were told.
	INT AlarmGroup(AActor* Enemy);
};
