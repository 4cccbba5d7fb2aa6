// AETrapMover: a trap hatch, a mover of the game. It has no behaviour of its
// own; its script holds what the trap interaction reads of it: the trap's
// flags, whether it may be used and only once, the size of its opening, its
// lock's pins, the pattern event an opening sends and the mover's move time.
#pragma once

#include "core/Base/Names.h"
#include "core/Math/Vector.h"
#include "engine/Level/PhysicsMover.h"

enum ETrapFlags : DWORD
{
	TRAPF_Locked = 0x1,
	// It offers to be opened, or picked while locked.
	TRAPF_OpenOrPick = 0x2,
	TRAPF_NoOpticCable = 0x4,
	// It opens like a window, not as a hatch overhead.
	TRAPF_Window = 0x8,
};

// The trap's usable bit of its use word, and its one-use bit of its once word.
inline constexpr DWORD TRAP_UsableBit = 0x4;
inline constexpr DWORD TRAP_OneUseBit = 0x1;
inline constexpr INT TRAP_LockPinCount = 5;

class AETrapMover : public AMover
{
	DECLARE_CLASS(AETrapMover, AMover, 0, Tessera)

public:
	// What its script-side class declares ("TrapFlags", "TrapUseFlags",
	// "TrapOnceFlags", "OpeningSize", "LockPins", "AIPatternName",
	// "AIPatternLabel", "MoveTime"); a class without a member answers 0 or none.
	DWORD TrapFlags();
	// A picked lock: the trap is no longer locked (a class without the member keeps nothing).
	void ClearLocked();
	UBOOL IsUsable();
	UBOOL IsOneUse();
	FVector OpeningSize();
	void LockPins(INT (&Out)[TRAP_LockPinCount]);
	FName PatternName();
	FName PatternLabel();
	FLOAT* MoveTimeSlot();
};
