/*
 * Looks up rows of the loaded project's tables by the id word that opens each row, and translates
 * between platform indexes, names and words. Reverb and occlusion lookups hand back the raw row
 * bytes. Texture rows are instead decoded into GTextures, an array owned here that pairs each row
 * with a resource pointer. The resolve function fills that array, and the texture lookup runs it
 * first when the table's row count no longer matches.
 */
#include "sound/SndProjectData.h"

#include "SndBytes.h"
#include "sound/SndCore.h"
#include "sound/SndProject.h"
#include "sound/SndProjectTables.h"
#include "sound/SndString.h"

#include <cstring>

namespace
{
// The resolved form of the texture table; the stored row keeps no pointer.
SndSoundTexture* GTextures = nullptr;
uint32_t GTextureCount = 0;

const char* const GPlatformNames[] = {"PC", "CONB", "CONA", "CONC", "COND"};
const uint32_t GPlatformWords[] = {0, 64, 0, 32, 0};

const uint8_t* FindRow(uint32_t RowSize, uint32_t Id)
{
	const uint8_t* Rows = SND_fn_pGetTableRowData(RowSize);
	const uint32_t Count = SND_fn_ulGetTableRows(RowSize);
	// The scan is linear and the first matching id wins; a null table ends it before any read.
	for (uint32_t i = 0; Rows && i < Count; ++i)
		if (SndWordAt(Rows + size_t(i) * RowSize) == Id)
			return Rows + size_t(i) * RowSize;
	return nullptr;
}
} // namespace

const uint8_t* SND_fn_pstFindReverbEffect(uint32_t Id) { return FindRow(SND_C_REVERB_ROW, Id); }
const uint8_t* SND_fn_pstFindOcclusionMaterial(uint32_t Id) { return FindRow(SND_C_OCCLUSION_ROW, Id); }

void SND_fn_vResolveSoundTextures()
{
	const uint8_t* Rows = SND_fn_pGetTableRowData(SND_C_TEXTURE_ROW);
	const uint32_t Count = Rows ? SND_fn_ulGetTableRows(SND_C_TEXTURE_ROW) : 0;
	// With an unchanged count the array is rewritten in place, so pointers handed out earlier
	// still point into it. A failed allocation sets the count to 0, which skips the loop below.
	if (Count != GTextureCount)
	{
		SND_fn_vFreeSnd(GTextures);
		GTextures = Count ? static_cast<SndSoundTexture*>(SND_fn_pvMallocSnd(Count * sizeof(SndSoundTexture))) : nullptr;
		GTextureCount = GTextures ? Count : 0;
	}
	for (uint32_t i = 0; i < GTextureCount; ++i)
	{
		const uint8_t* R = Rows + size_t(i) * SND_C_TEXTURE_ROW;
		GTextures[i] = {SndWordAt(R), SndWordAt(R + 4), nullptr, SndFloatAt(R + 12), SndFloatAt(R + 16)};
		GTextures[i].Resource = SND_fn_bIsProjectLoaded() ? SND_fn_pstGetResFromEdIdSnd(GTextures[i].EditorId) : nullptr;
	}
}

const SndSoundTexture* SND_fn_pstFindSoundTexture(uint32_t Id)
{
	// A table replaced since the last resolution is read afresh, its resources still unresolved.
	const uint8_t* Rows = SND_fn_pGetTableRowData(SND_C_TEXTURE_ROW);
	if (SND_fn_ulGetTableRows(SND_C_TEXTURE_ROW) != GTextureCount)
		SND_fn_vResolveSoundTextures();
	for (uint32_t i = 0; Rows && i < GTextureCount; ++i)
		if (GTextures[i].Id == Id)
			return &GTextures[i];
	return nullptr;
}

const char* SND_fn_szGetPlatformName(int32_t Index) { return Index >= 0 && Index <= 4 ? GPlatformNames[Index] : ""; }

int32_t SND_fn_lGetPlatformIndex(const char* Name)
{
	for (int32_t i = 0; Name && i <= 4; ++i)
		if (SND_fn_lStriCmp(GPlatformNames[i], Name) == 0)
			return i;
	// 7 lies outside 0 to 4, so passing it on gives an empty name and a zero word.
	return 7;
}

uint32_t SND_fn_lGetPlatformWord(int32_t Index) { return Index >= 0 && Index <= 4 ? GPlatformWords[Index] : 0; }
