/*
 * Holds the tables, parameters and default fades of the loaded project. The setters copy rows into
 * heap blocks owned here, and lookups scan those copies row by row. GTables lets general code
 * reach a table by its row size alone. The channel list has a parallel array, GChannelTables,
 * which must be freed and rebuilt together with it. Occlusion materials are also handed on to the
 * mixing side, and SND_fn_vClearProjectTables resets both copies.
 */
#include "sound/SndProjectTables.h"

#include "CSoundManager.h"
#include "sound/SndCore.h"
#include "sound/SndFade.h"
#include "sound/SndLocks.h"
#include "sound/SndProjectData.h"
#include "sound/SndString.h"
#include "sound/SndToolEntries.h"

#include "SndBytes.h"

#include <cstring>

namespace
{
// Rows owns its block, and Count is above 0 only while Rows is set.
struct SndTable
{
	uint32_t RowSize;
	uint8_t* Rows;
	uint32_t Count;
};

SndTable GReverb = {SND_C_REVERB_ROW, nullptr, 0};
SndTable GOcclusion = {SND_C_OCCLUSION_ROW, nullptr, 0};
SndTable GChannels = {SND_C_CHANNEL_ROW, nullptr, 0};
SndTable GTextures = {SND_C_TEXTURE_ROW, nullptr, 0};
SndTable GBanks = {SND_C_BANK_ROW, nullptr, 0};
SndTable* const GTables[] = {&GReverb, &GOcclusion, &GChannels, &GTextures, &GBanks};
// One per row of the channel list, in its order.
SndChannelTable* GChannelTables = nullptr;

void FreeChannelTables()
{
	// Needs the old GChannels.Count, so it must run before the channel rows are replaced or
	// emptied.
	for (uint32_t i = 0; GChannelTables && i < GChannels.Count; ++i)
		CSoundManager::FreeTableRecord(GChannelTables[i]);
	SND_fn_vFreeSnd(GChannelTables);
	GChannelTables = nullptr;
}

uint32_t GParameters[9] = {};
float GObstruction = 0.0f;
bool GObstructionSet = false;
SndReal GFadeDuration[SND_C_DEFAULT_FADES] = {};
int32_t GFadeCurve[SND_C_DEFAULT_FADES] = {};


// The old rows go first, so Rows must not point into the table being replaced, and a failed
// allocation leaves the table empty. Null rows or a zero count empty it and succeed.
bool CopyTableRows(SndTable& Table, const uint8_t* Rows, uint32_t Count)
{
	SndToolLock Lock("sndtables", __LINE__);
	SND_fn_vFreeSnd(Table.Rows);
	Table.Rows = nullptr;
	Table.Count = 0;
	if (!Rows || Count == 0)
		return true;
	void* Copy = SND_fn_pvMallocSnd(static_cast<size_t>(Count) * Table.RowSize);
	if (!Copy)
		return false;
	std::memcpy(Copy, Rows, static_cast<size_t>(Count) * Table.RowSize);
	Table.Rows = static_cast<uint8_t*>(Copy);
	Table.Count = Count;
	return true;
}
} // namespace

void SND_fn_vSetProjectParameter(int32_t Index, uint32_t Value)
{
	if (Index >= 0 && Index < 9)
		GParameters[Index] = Value;
}
uint32_t SND_fn_ulGetProjectParameter(int32_t Index) { return Index >= 0 && Index < 9 ? GParameters[Index] : 0; }
void SND_fn_vSetObstructionFactor(float Factor)
{
	GObstruction = Factor;
	GObstructionSet = true;
}

float SND_fn_fGetObstructionFactor()
{
	// The flag tells a factor set to 0 from one not set; the latter is reported, yet 0 is still
	// returned.
	if (!GObstructionSet)
		SND_fn_vDisplayError(15, "Project is too old, cannot retrieve Obstruction factor");
	return GObstruction;
}

void SND_fn_vSetDefaultFade(int32_t Index, SndReal Duration, int32_t Curve)
{
	if (Index < 0 || Index >= SND_C_DEFAULT_FADES)
		return;
	GFadeDuration[Index] = Duration;
	GFadeCurve[Index] = Curve;
}
SndReal SND_fn_rGetDefaultFadeDuration(int32_t Index) { return Index >= 0 && Index < SND_C_DEFAULT_FADES ? GFadeDuration[Index] : 0; }
int32_t SND_fn_lGetDefaultFadeCurve(int32_t Index) { return Index >= 0 && Index < SND_C_DEFAULT_FADES ? GFadeCurve[Index] : 0; }

bool SND_fn_bSetReverbTable(const uint8_t* Rows, uint32_t Count) { return CopyTableRows(GReverb, Rows, Count); }

bool SND_fn_bSetOcclusionMaterialTable(const uint8_t* Rows, uint32_t Count)
{
	if (!CopyTableRows(GOcclusion, Rows, Count))
		return false;
	// The mixing side reads the materials as id and factor pairs.
	SndOcclusionMaterialRecord Materials[64];
	// At most 64 pairs are passed on: of 70 rows the mixing side gets the first 64, while
	// SND_fn_bFindOcclusionMaterial still finds the other 6.
	uint32_t N = 0;
	for (uint32_t i = 0; i < GOcclusion.Count && N < 64; ++i, ++N)
	{
		const uint8_t* Row = GOcclusion.Rows + static_cast<size_t>(i) * SND_C_OCCLUSION_ROW;
		Materials[N].Id = SndWordAt(Row);
		// The factor is the last four bytes of the row; its bits are copied into Attenuation
		// unchanged, not converted from an integer.
		const uint32_t Factor = SndWordAt(Row + SND_C_OCCLUSION_ROW - 4);
		std::memcpy(&Materials[N].Attenuation, &Factor, 4);
	}
	return SND_fn_bSetOcclusionMaterials(N ? Materials : nullptr, N);
}

bool SND_fn_bFindOcclusionMaterial(uint32_t Id, SndOcclusionMaterialRow* Out)
{
	for (uint32_t i = 0; i < GOcclusion.Count; ++i)
	{
		const uint8_t* Row = GOcclusion.Rows + static_cast<size_t>(i) * SND_C_OCCLUSION_ROW;
		if (SndWordAt(Row) != Id)
			continue;
		// Out may be null when the caller only asks whether the material exists.
		if (Out)
			std::memcpy(Out, Row, sizeof *Out);
		return true;
	}
	return false;
}

bool SND_fn_bSetChannelTable(const uint8_t* Rows, uint32_t Count)
{
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	// The old channels' track levels go with them.
	FreeChannelTables();
	if (CopyTableRows(GChannels, Rows, Count))
	{
		if (GChannels.Count == 0)
			return true;
		GChannelTables = static_cast<SndChannelTable*>(SND_fn_pvMallocSnd(GChannels.Count * sizeof(SndChannelTable)));
		if (GChannelTables)
		{
			// Zeroed because FreeTableRecord later runs on these records, used or not.
			std::memset(GChannelTables, 0, GChannels.Count * sizeof(SndChannelTable));
			return true;
		}
		// Empties the channel list again, so that no rows remain without their parallel records.
		CopyTableRows(GChannels, nullptr, 0);
	}
	SND_fn_vDisplayError(10, "Cannot allocate memory for MTT Channel ID List.");
	return false;
}

bool SND_fn_bSetSoundTextureTable(const uint8_t* Rows, uint32_t Count) { return CopyTableRows(GTextures, Rows, Count); }
bool SND_fn_bSetBankTable(const uint8_t* Rows, uint32_t Count) { return CopyTableRows(GBanks, Rows, Count); }

// The first table with this row size answers, so the row sizes must differ from one another.
const uint8_t* SND_fn_pGetTableRowData(uint32_t RowSize)
{
	for (const SndTable* T : GTables)
		if (T->RowSize == RowSize)
			return T->Rows;
	return nullptr;
}

uint32_t SND_fn_ulGetTableRows(uint32_t RowSize)
{
	for (const SndTable* T : GTables)
		if (T->RowSize == RowSize)
			return T->Count;
	return 0;
}

// Id 0 is accepted without a lookup.
bool SND_fn_bHasReverbEffect(uint32_t Id) { return Id == 0 || SND_fn_pstFindReverbEffect(Id) != nullptr; }

void SND_fn_vSetEnvironmentEffect(uint32_t Id)
{
	if (!SND_fn_bHasReverbEffect(Id))
	{
		SND_fn_vDisplayError(8, "Invalid reverb effect Id.");
		return;
	}
	CSoundManager& Manager = SND_fn_rGetSoundManager();
	// Without a renderer a valid id is dropped and not kept for later.
	if (Manager.GetRenderer())
		Manager.GetRenderer()->SetReverbEffect(static_cast<int32_t>(Id));
}

// A row holds 256 bytes of name and then the channel id; row i belongs to record i. The pointer
// lasts until the channel table is next set or cleared.
SndChannelTable* SND_fn_pGetMTTChannel(uint32_t Channel)
{
	for (uint32_t i = 0; GChannelTables && i < GChannels.Count; ++i)
		if (SndWordAt(GChannels.Rows + static_cast<size_t>(i) * SND_C_CHANNEL_ROW + 256) == Channel)
			return &GChannelTables[i];
	return nullptr;
}

int32_t SND_fn_lGetChannelIdFromName(const char* Name)
{
	if (!Name)
		return -2;
	for (uint32_t i = 0; i < GChannels.Count; ++i)
	{
		const uint8_t* Row = GChannels.Rows + static_cast<size_t>(i) * SND_C_CHANNEL_ROW;
		// One byte longer than the stored name, which may fill its 256 bytes without a terminating
		// zero.
		char Stored[257];
		std::memcpy(Stored, Row, 256);
		Stored[256] = 0;
		if (SND_fn_lStriCmp(Stored, Name) == 0)
			return static_cast<int32_t>(SndWordAt(Row + 256));
	}
	return -2;
}

void SND_fn_vClearProjectTables()
{
	{
		SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
		// Comes before the loop below, which sets the channel count this call relies on to 0.
		FreeChannelTables();
	}
	for (SndTable* T : GTables)
		CopyTableRows(*T, nullptr, 0);
	SND_fn_bSetOcclusionMaterials(nullptr, 0);
	std::memset(GParameters, 0, sizeof GParameters);
	GObstruction = 0.0f;
	GObstructionSet = false;
	std::memset(GFadeDuration, 0, sizeof GFadeDuration);
	std::memset(GFadeCurve, 0, sizeof GFadeCurve);
}
