/*
 * Addresses rain decals in a reused ring through 32-bit links, and works out how each decal is
 * drawn. A link carries the ring generation and the slot, so following it yields null once the
 * slot has been overwritten. The remaining functions pick a decal's mark, its fade and its texture
 * rows.
 */
#include "engine/Render/RainDecals.h"

namespace
{
	const DWORD LinkMask = 0xFFFFu;
}

DWORD appRainDecalLink(DWORD Generation, INT Offset)
{
	// Offsets are stored one up so that the first slot of generation 0 is not the cleared link.
	return ((Generation & LinkMask) << 16) | ((static_cast<DWORD>(Offset) + 1u) & LinkMask);
}

FRainDecal* appFollowRainDecalLink(const FRainDecalRing& Ring, DWORD Link)
{
	if (!Link || !Ring.Records) return nullptr;
	const DWORD Generation = Link >> 16;
	const DWORD Stored = Link & LinkMask;
	if (Stored == 0) return nullptr;
	const INT Offset = static_cast<INT>(Stored - 1u);
	if (Offset >= Ring.Count) return nullptr;
	const DWORD Current = Ring.Generation & LinkMask;
	// The subtraction is masked like the stored value, so generation 0 is preceded by 0xFFFF.
	const DWORD Previous = (Ring.Generation - 1u) & LinkMask;
	if (Generation == Current) return &Ring.Records[Offset];
	// The previous pass of the ring survives only past the point the current one has written to.
	if (Generation == Previous && Offset >= Ring.WriteOffset) return &Ring.Records[Offset];
	return nullptr;
}

const FRainDecalMark* appFindRainDecalMark(const FRainDecalMarkTable& Table, BYTE Key)
{
	if (!Table.Entries || Table.Count <= 0) return nullptr;
	const FRainDecalMark* Fallback = nullptr;
	for (INT i = 0; i < Table.Count; ++i)
	{
		if (Table.Entries[i].Key == Key) return &Table.Entries[i];
		if (Table.Entries[i].Key == 0) Fallback = &Table.Entries[i];
	}
	// An exact key wins, then the last entry with key 0, then the first entry of the table.
	return Fallback ? Fallback : &Table.Entries[0];
}

const FRainDecalMark* appRainDecalMarkOf(FRainDecalOwner& Owner, const FRainDecal& Decal, BYTE Key)
{
	INT Count = 0;
	const FRainDecalMarkTable* Tables = Owner.GetRainDecalMarkTables(Count);
	if (!Tables || Decal.Kind < 0 || Decal.Kind >= Count) return nullptr;
	const FRainDecalMark* Mark = appFindRainDecalMark(Tables[Decal.Kind], Key);
	// A NaN scale fails this as well.
	if (!Mark || !(Mark->Scale > 0.f)) return nullptr;
	return Mark;
}

FLOAT appRainDecalFade(const FRainDecal& Decal, DOUBLE Now)
{
	if (Now < Decal.FadeStart) return 1.f;
	const DOUBLE Fade = 1.0 - (Now - Decal.FadeStart) * (1.0 / RAINDECAL_FadeSeconds);
	return Fade <= 0.0 ? 0.f : static_cast<FLOAT>(Fade);
}

// Scale must not be zero here; marks from appRainDecalMarkOf already meet this.
void appRainDecalVertexRows(const FRainDecal& Decal, const FRainDecalMark& Mark, FLOAT Out[3][4])
{
	const FLOAT Inverse = 1.f / Mark.Scale;
	// Keeps the centre fixed while scaling: at scale 2, coordinates 0, 0.5 and 1 become 0.25, 0.5
	// and 0.75.
	const FLOAT Centre = (1.f - Inverse) * 0.5f;
	for (INT Row = 0; Row < 2; ++Row)
	{
		for (INT c = 0; c < 4; ++c) Out[Row][c] = Decal.Rows[Row][c] * Inverse;
		Out[Row][3] += Centre;
	}
	for (INT c = 0; c < 4; ++c) Out[2][c] = Decal.Rows[2][c];
}
