// Collision channel presets and the reading of a channel's response value.
#include "engine/Level/CollisionChannels.h"

ECollisionResponse appDecodeChannelResponse(BYTE Value, DWORD QueryFlags)
{
	if (QueryFlags & CQ_ExactResponse)
	{
		if (Value == 3) return CR_Primitive;
		if (Value == 4) return CR_SecondaryBox;
		return CR_Ignore;
	}
	// Bit 0 is tested first, so 3 gives the primitive although it also matches the second mask. A
	// value of 1 counts here but is ignored under CQ_ExactResponse.
	if (Value & 0x1) return CR_Primitive;
	if (Value & 0x6) return CR_SecondaryBox;
	return CR_Ignore;
}

void appApplyCollisionPreset(BYTE ColType, BYTE Channels[8])
{
	static const BYTE Presets[7][7] = {
		{0, 0, 0, 3, 0, 3, 3},
		{3, 3, 3, 0, 3, 0, 0},
		{4, 4, 4, 3, 4, 3, 3},
		{3, 3, 3, 3, 3, 3, 3},
		{3, 3, 3, 3, 3, 0, 0},
		{3, 3, 3, 3, 3, 3, 0},
		{1, 0, 1, 0, 0, 0, 0},
	};
	// An unknown type leaves Channels as it was; the eighth entry is not written for any type.
	if (ColType < 1 || ColType > 7) return;
	for (INT i = 0; i < 7; ++i) Channels[i] = Presets[ColType - 1][i];
}
