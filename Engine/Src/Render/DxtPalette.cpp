/*
 * Builds the four-entry colour palette of a DXT1 block from its two stored 565 endpoints.
 */
#include "engine/Render/DxtPalette.h"

namespace
{
	FColor Expand565(_WORD C)
	{
		// The low bits stay zero, so the full value 0xFFFF expands to 248, 252, 248.
		return FColor(static_cast<BYTE>((C >> 11) * 8), static_cast<BYTE>(((C >> 5) & 63) * 4), static_cast<BYTE>((C & 31) * 8), 255);
	}

	// Each channel of (WA x A + WB x B) / (WA + WB), integer division.
	FColor Between(const FColor& A, const FColor& B, INT WA, INT WB)
	{
		const INT D = WA + WB;
		return FColor(static_cast<BYTE>((WA * A.R + WB * B.R) / D), static_cast<BYTE>((WA * A.G + WB * B.G) / D),
			static_cast<BYTE>((WA * A.B + WB * B.B) / D), 255);
	}
}

void appDXT1BlockPalette(_WORD C0, _WORD C1, FColor Out[4])
{
	Out[0] = Expand565(C0);
	Out[1] = Expand565(C1);
	// The order of the endpoints picks the mode; equal values also take the branch with
	// transparent black.
	if (C1 < C0)
	{
		Out[2] = Between(Out[0], Out[1], 2, 1);
		Out[3] = Between(Out[0], Out[1], 1, 2);
	}
	else
	{
		Out[2] = Between(Out[0], Out[1], 1, 1);
		Out[3] = FColor(0, 0, 0, 0);
	}
}
