/*
 * Copies a synth resource's settings and materials out of stored bytes into memory the resource
 * owns, and finds materials by key. SND_fn_bCopySynthDescriptor reads the fixed form into a local
 * area, lets ReadMaterials check and copy the rows, and writes to the resource only when nothing
 * can fail any more. The finished table holds pointers into its own vectors, so it must be neither
 * grown nor copied. SND_fn_vUnloadSynthResource destroys it again.
 */
#include "SndSynthTable.h"

#include "CIirFilterTool.h"
#include "SndBytes.h"

#include "sound/SndCore.h"

#include <cmath>
#include <new>

namespace
{
const char* const OutsideText = "The materials of a synth resource lie outside its extra data.";

// Always false, so that a check can report and leave in one statement.
bool Refuse(const char* Text)
{
	SND_fn_vDisplayError(SND_ERR_READ_FILE, Text);
	return false;
}

struct StoredSet
{
	uint32_t Offset, Count;
};

// Reads the material rows into Out; sets are shared by offset and count so
// that materials of one stored set fall into one group of the group mixer.
bool ReadMaterials(const uint8_t* Extra, uint32_t ExtraSize, uint32_t At, uint32_t Count, SndSynthTable& Out)
{
	// A count of 0 needs no extra data and gives a table without materials.
	if (Count && (!Extra || !SndRangeInside(At, Count, SND_C_SYNTH_MATERIAL_ROW, ExtraSize)))
		return Refuse(OutsideText);
	std::vector<StoredSet> Stored;
	// Indices are noted instead of pointers, because the vectors still grow and may move their
	// elements.
	std::vector<uint32_t> SetOf(Count), PoleAt(Count);
	for (uint32_t i = 0; i < Count; ++i)
	{
		// Row 2 of a list at byte 100 starts at 100 + 2 * 20 = 140. Computed as size_t, the
		// product does not wrap at 32 bits.
		const uint8_t* Row = Extra + At + size_t(i) * SND_C_SYNTH_MATERIAL_ROW;
		const StoredSet Set = {SndWordAt(Row + 4), SndWordAt(Row + 8)};
		const uint32_t Poles = SndWordAt(Row + 12), PoleCount = SndWordAt(Row + 16);
		// Both ranges are checked before anything is read through them, here or in the resonator
		// loop below.
		if (!SndRangeInside(Set.Offset, Set.Count, SND_C_SYNTH_RESONATOR_ROW, ExtraSize) ||
			!SndRangeInside(Poles, PoleCount, 4, ExtraSize))
			return Refuse(OutsideText);
		if (PoleCount > SND_C_IIR_MAX_ORDER)
			return Refuse("A material of a synth resource has more poles than its impact body's filters take.");
		// Looks for a set already seen. Two materials naming offset 400 with count 8 share one
		// index, while offset 400 with count 6 is a set of its own.
		uint32_t s = 0;
		while (s < Stored.size() && (Stored[s].Offset != Set.Offset || Stored[s].Count != Set.Count))
			++s;
		if (s == Stored.size())
			Stored.push_back(Set);
		SetOf[i] = s;
		PoleAt[i] = static_cast<uint32_t>(Out.Poles.size());
		for (uint32_t p = 0; p < PoleCount; ++p)
			Out.Poles.push_back(SndFloatAt(Extra + Poles + size_t(p) * 4));
		// The two pointers stay null until the last loop fills them.
		Out.Materials.push_back({SndIntAt(Row), nullptr, nullptr, PoleCount});
	}
	std::vector<uint32_t> FirstResonator;
	for (const StoredSet& Set : Stored)
	{
		FirstResonator.push_back(static_cast<uint32_t>(Out.Resonators.size()));
		for (uint32_t r = 0; r < Set.Count; ++r)
		{
			const uint8_t* R = Extra + Set.Offset + size_t(r) * SND_C_SYNTH_RESONATOR_ROW;
			Out.Resonators.push_back({SndFloatAt(R), SndFloatAt(R + 4), SndFloatAt(R + 8)});
		}
	}
	// Every vector has its final size: the pointers into them hold from here on.
	for (size_t s = 0; s < Stored.size(); ++s)
		Out.Sets.push_back({Out.Resonators.data() + FirstResonator[s], Stored[s].Count});
	// Sets has stopped growing only now, so its elements can be pointed to.
	for (uint32_t i = 0; i < Count; ++i)
	{
		Out.Materials[i].Resonators = &Out.Sets[SetOf[i]];
		Out.Materials[i].Poles = Out.Materials[i].PoleCount ? Out.Poles.data() + PoleAt[i] : nullptr;
	}
	return true;
}
} // namespace

bool SND_fn_bCopySynthDescriptor(const uint8_t* Form, SndResource* Resource, const uint8_t* Extra, uint32_t ExtraSize)
{
	if (!Form || !Resource)
		return false;
	SndSynthArea S = {};
	S.ImpactBody = SndWordAt(Form + 24);
	S.RollingFilter = SndWordAt(Form + 28);
	S.Allow3D = SndWordAt(Form + 32);
	S.Reverb = SndWordAt(Form + 36);
	// The order here is the order of the floats in the form, four bytes each from byte 40 to 79.
	float* const Floats[] = {&S.MaximumSpeed, &S.ImpactPeriodOffset, &S.GroupFilterGain, &S.RollingGain, &S.ScrapingGain,
		&S.ImpactBodyGain, &S.NoiseDecay, &S.BodyOutputGain, &S.MinimumCutoff, &S.MaximumCutoff};
	for (size_t i = 0; i < sizeof(Floats) / sizeof(Floats[0]); ++i)
	{
		*Floats[i] = SndFloatAt(Form + 40 + 4 * i);
		// The tools turn these into filter coefficients and sample levels, which an infinity or a NaN would spoil.
		if (!std::isfinite(*Floats[i]))
			return Refuse("A synth resource has a setting that is not a finite number.");
	}
	S.Bits = SndWordAt(Form + 80);
	S.Channels = SndWordAt(Form + 84);
	S.Rate = SndWordAt(Form + 88);
	if (S.Rate == 0)
		return Refuse("A synth resource has no sample rate.");
	void* Block = SND_fn_pvMallocSnd(sizeof(SndSynthTable));
	if (!Block)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return false;
	}
	// The allocator returns raw memory, so the table is constructed in place and its destructor
	// has to be called by hand before the block is freed.
	SndSynthTable* Table = new (Block) SndSynthTable{};
	if (!ReadMaterials(Extra, ExtraSize, SndWordAt(Form + 12), SndWordAt(Form + 92), *Table))
	{
		Table->~SndSynthTable();
		SND_fn_vFreeSnd(Table);
		return false;
	}
	// From here on the resource owns the table, and no later step can fail.
	S.Materials = Table;
	Resource->EditorId = SndWordAt(Form);
	Resource->Type = TYPE_SYNTH;
	Resource->Volume = SndIntAt(Form + 20);
	Resource->Synth = S;
	return true;
}

void SND_fn_vUnloadSynthResource(SndResource* Resource)
{
	if (!Resource || Resource->Type != TYPE_SYNTH || !Resource->Synth.Materials)
		return;
	Resource->Synth.Materials->~SndSynthTable();
	SND_fn_vFreeSnd(Resource->Synth.Materials);
	// The null makes a second unload do nothing.
	Resource->Synth.Materials = nullptr;
}

const SndSynthMaterial* SND_fn_pstFindSynthMaterial(const SndSynthTable* Table, int32_t Key)
{
	if (!Table)
		return nullptr;
	// The exact key is searched through the whole table before the fallback. With keys -1 and 7 in
	// that order, 7 still finds the second row and 9 falls back to the first. Of duplicate keys
	// the earliest wins.
	for (const SndSynthMaterial& M : Table->Materials)
		if (M.Key == Key)
			return &M;
	if (Key == -1)
		return nullptr;
	for (const SndSynthMaterial& M : Table->Materials)
		if (M.Key == -1)
			return &M;
	return nullptr;
}
