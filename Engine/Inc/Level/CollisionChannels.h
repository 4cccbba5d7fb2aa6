// Query flag bits that select a collision channel on the tested actor, and how
// a channel's response value is read.
#pragma once

#include "core/Base/CoreTypes.h"

enum ECollisionQueryFlags : DWORD
{
	CQ_Pawns = 0x00000001,
	CQ_Group2 = 0x00000002,
	CQ_WorldGeometry = 0x00000004,
	CQ_NoPawnCollision = 0x00000008,
	CQ_ExactResponse = 0x00000010,
	CQ_SimpleCollision = 0x00000400,
	// Queries above this value pick a channel; at or below it they are the classic ones.
	CQ_ClassicLimit = 0x00004000,
	CQ_Channel0 = 0x00008000,
	CQ_Channel2 = 0x00010000,
	CQ_Channel3 = 0x00020000,
	CQ_Channel5 = 0x00040000,
	CQ_Channel6 = 0x00080000,
	CQ_Channel4 = 0x00100000,
	CQ_Group4 = 0x00200000,
	CQ_Channel7 = 0x00400000,
	CQ_Channel3Fallback = 0x00800000,
};

// What a channel value asks of a query.
enum ECollisionResponse
{
	CR_Ignore = 0,
	CR_Primitive = 1,
	CR_SecondaryBox = 2,
};

// Reads a response value: with CQ_ExactResponse, 3 tests the primitive and 4
// the secondary box; without it, bit 0x1 tests the primitive and bits 0x6 the box.
ECollisionResponse appDecodeChannelResponse(BYTE Value, DWORD QueryFlags);
// The collision preset ColType (1-7) written into channels 0-6; other values leave them.
void appApplyCollisionPreset(BYTE ColType, BYTE Channels[8]);
