// The colours of a DXT1 block: four-colour blocks interpolate by thirds,
// three-colour blocks by halves and end in transparent black.
#include "engine/Render/DxtPalette.h"

#include <gtest/gtest.h>

TEST(DxtPalette, BlocksInterpolateByThirdsOrHalvesAsTheirEndColoursOrder)
{
	struct FCase { _WORD C0, C1; FColor Expected[4]; };
	const FCase Cases[] = {
		{0xF800, 0x001F, {FColor(248, 0, 0), FColor(0, 0, 248), FColor(165, 0, 82, 255), FColor(82, 0, 165, 255)}},
		{0x001F, 0xF800, {FColor(0, 0, 248), FColor(248, 0, 0), FColor(124, 0, 124, 255), FColor(0, 0, 0, 0)}},
		// Equal end colours make a three-colour block; green expands by four, no bit replication.
		{0x07E0, 0x07E0, {FColor(0, 252, 0), FColor(0, 252, 0), FColor(0, 252, 0), FColor(0, 0, 0, 0)}},
		{0xFFFF, 0x0000, {FColor(248, 252, 248), FColor(0, 0, 0), FColor(165, 168, 165), FColor(82, 84, 82)}},
	};
	for (const FCase& C : Cases)
	{
		FColor Out[4];
		appDXT1BlockPalette(C.C0, C.C1, Out);
		for (INT i = 0; i < 4; ++i) EXPECT_EQ(Out[i].DWColor(), C.Expected[i].DWColor()) << std::hex << C.C0 << " " << C.C1 << " colour " << i;
	}
}
