// A plain object that picks one of N sound variants at random, without an
// immediate repeat or without a repeat until every variant was used.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Object/UnObject.h"

// Bits of UERandomSoundEvent::ModeFlags.
enum ERandomSoundMode : INT
{
	RSM_NoImmediateRepeat = 0x1,
	RSM_NoRepeatUntilAllUsed = 0x2,
};

class UERandomSoundEvent : public UObject
{
	DECLARE_CLASS(UERandomSoundEvent, UObject, 0, Tessera)
	void StaticConstructor();

	INT VariantCount = 0;
	INT ModeFlags = 0;
	INT LastIndex = 0;
	INT UsedMask = 0; // bit i: variant i used since the last reset

	// The next variant from the engine's random generator (appFrand, which a
	// lock-step session makes a seeded one).
	INT NextIndex();
};
