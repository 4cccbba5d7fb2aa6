// A synth's bank form and materials: the settings by their words, materials
// of one stored set sharing it, and hostile rows refused with the resource
// left as it was.
#include "SndSynthTable.h"
#include "SndTestSupport.h"
#include "sound/SndBankWriter.h"
#include "sound/SndPlay.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Writes one valid synth with the bank writer and keeps its form as plain bytes, so that a test
// can change single words and load the result. Bank.Extra, which holds the materials, is changed
// in place.
class SndSynthTableTest : public SndTest
{
public: // the cases below bend the form and the extra data through these

	void SetUp() override
	{
		SndTest::SetUp();
		Synth.ImpactBody = 1;
		Synth.Reverb = 1;
		Synth.MaximumSpeed = 12.f;
		Synth.MinimumCutoff = 300.f;
		Synth.MaximumCutoff = 5000.f;
		Synth.Rate = 32000;
		// -6 with 16 fraction bits.
		Synth.Volume = -6 * 65536;
		// Materials 1 and 2 have equal resonators but different poles, so the writer can store one
		// set for both. The material with key -1 stands for any key and has no poles.
		Synth.Materials = {{1, {{400.f, 0.5f, -30.f}}, {1.f, -1.6f, 0.64f}}, {2, {{400.f, 0.5f, -30.f}}, {1.f, -1.5f, 0.5f}},
			{-1, {{900.f, 0.3f, -40.f}, {1200.f, 0.2f, -60.f}}, {}}};
		SND_fn_vBankAddSynth(Bank, 0x00070001, Synth);
		Form.assign(Bank.Resources[0].begin(), Bank.Resources[0].end());
	}
	void TearDown() override
	{
		// Frees the materials of a successful load; a refused one leaves none behind.
		SND_fn_vUnloadSynthResource(&Resource);
		SndTest::TearDown();
	}
	// Copies bytes because an offset needn't be aligned for a 32-bit word. Nothing checks the
	// range: At + 4 must lie within the vector.
	static void Put(std::vector<uint8_t>& B, size_t At, uint32_t V) { std::memcpy(&B[At], &V, 4); }
	// Word 12 of the form is the offset of the material rows in the extra data. It is read afresh
	// each time, so a case must not bend that word before using it.
	uint32_t RowsAt() const
	{
		uint32_t V;
		std::memcpy(&V, &Form[12], 4);
		return V;
	}
	bool Load() { return SND_fn_bCopySynthDescriptor(Form.data(), &Resource, Bank.Extra.data(), static_cast<uint32_t>(Bank.Extra.size())); }

	SndWriterSynth Synth;
	SndWriterBank Bank;
	std::vector<uint8_t> Form;
	SndResource Resource = {};
};
} // namespace

TEST_F(SndSynthTableTest, TheFormsWordsBecomeTheSynthsSettingsAndMaterials)
{
	ASSERT_TRUE(Load());
	const SndSynthArea& S = Resource.Synth;
	EXPECT_EQ(Resource.Type, TYPE_SYNTH);
	EXPECT_EQ(Resource.EditorId, 0x00070001u);
	EXPECT_EQ(Resource.Volume, -6 * 65536);
	EXPECT_EQ(S.ImpactBody, 1u);
	// SetUp sets neither this nor NoiseDecay, so the 0 here and the -20 below are defaults.
	EXPECT_EQ(S.RollingFilter, 0u);
	EXPECT_EQ(S.Reverb, 1u);
	EXPECT_EQ(S.MaximumSpeed, 12.f);
	EXPECT_EQ(S.MinimumCutoff, 300.f);
	EXPECT_EQ(S.MaximumCutoff, 5000.f);
	EXPECT_EQ(S.NoiseDecay, -20.f);
	EXPECT_EQ(S.Bits, 16u);
	EXPECT_EQ(S.Channels, 1u);
	EXPECT_EQ(S.Rate, 32000u);
	ASSERT_NE(S.Materials, nullptr);
	ASSERT_EQ(S.Materials->Materials.size(), 3u);
	const SndSynthMaterial* One = SND_fn_pstFindSynthMaterial(S.Materials, 1);
	const SndSynthMaterial* Two = SND_fn_pstFindSynthMaterial(S.Materials, 2);
	const SndSynthMaterial* Any = SND_fn_pstFindSynthMaterial(S.Materials, -1);
	ASSERT_TRUE(One && Two && Any);
	// Compares addresses, not contents: the mixer groups its inputs by the address of their
	// resonator set, so equal sets stored twice would split into two groups.
	EXPECT_EQ(One->Resonators, Two->Resonators) << "one stored set, one group key";
	EXPECT_NE(One->Resonators, Any->Resonators);
	ASSERT_EQ(Any->Resonators->Count, 2u);
	EXPECT_EQ(Any->Resonators->Resonators[1].Frequency, 1200.f);
	EXPECT_EQ(Any->Resonators->Resonators[1].Decay, -60.f);
	ASSERT_EQ(Two->PoleCount, 3u);
	EXPECT_EQ(Two->Poles[1], -1.5f);
	// A material without poles has a null pointer, not an empty array.
	EXPECT_EQ(Any->Poles, nullptr);
	// Look-up: a key of its own, else the material for any key; -1 itself is never a fallback for -1.
	EXPECT_EQ(SND_fn_pstFindSynthMaterial(S.Materials, 77), Any);
	EXPECT_EQ(SND_fn_pstFindSynthMaterial(nullptr, 1), nullptr);
}

TEST_F(SndSynthTableTest, FormsWhoseMaterialsLieOutsideTheExtraDataOrCannotBeUsedAreRefused)
{
	// Most cases bend one word of a good form or its first row. In a row, word 4 is the offset of
	// the resonators and word 8 their count; words 12 and 16 are the same for the poles. The huge
	// counts catch sizes that wrap: 0x40000000 rows times a row size divisible by four is 0 in 32
	// bits and would pass as an empty table.
	const struct
	{
		const char* Name;
		std::function<void(SndSynthTableTest&)> Bend;
		const char* Report;
	} Cases[] = {
		{"rows past the end", [](SndSynthTableTest& T) { Put(T.Form, 12, static_cast<uint32_t>(T.Bank.Extra.size()) - 8); },
			"The materials of a synth resource lie outside its extra data."},
		{"a huge row count", [](SndSynthTableTest& T) { Put(T.Form, 92, 0x40000000); },
			"The materials of a synth resource lie outside its extra data."},
		{"a set past the end", [](SndSynthTableTest& T) { Put(T.Bank.Extra, T.RowsAt() + 4, 0xFFFFFFF0); },
			"The materials of a synth resource lie outside its extra data."},
		{"a huge resonator count", [](SndSynthTableTest& T) { Put(T.Bank.Extra, T.RowsAt() + 8, 0x20000000); },
			"The materials of a synth resource lie outside its extra data."},
		{"poles past the end", [](SndSynthTableTest& T) { Put(T.Bank.Extra, T.RowsAt() + 16, 0x7FFFFFFF); },
			"The materials of a synth resource lie outside its extra data."},
		{"more poles than a filter takes", [](SndSynthTableTest& T) {
			 // Offset 0 keeps the 17 poles, 68 bytes, inside the extra data, so the limit on poles
			 // refuses them and not the range check.
			 Put(T.Bank.Extra, T.RowsAt() + 12, 0);
			 Put(T.Bank.Extra, T.RowsAt() + 16, 17);
		 },
			"A material of a synth resource has more poles than its impact body's filters take."},
		{"no sample rate", [](SndSynthTableTest& T) { Put(T.Form, 88, 0); }, "A synth resource has no sample rate."},
		{"an infinite maximum speed", [](SndSynthTableTest& T) { Put(T.Form, 40, 0x7F800000); },
			"A synth resource has a setting that is not a finite number."},
		{"an undefined cutoff", [](SndSynthTableTest& T) { Put(T.Form, 76, 0x7FC00000); },
			"A synth resource has a setting that is not a finite number."},
	};
	// Every case starts again from these copies, so no bend carries over into the next.
	const std::vector<uint8_t> GoodForm = Form, GoodExtra = Bank.Extra;
	for (const auto& C : Cases)
	{
		Form = GoodForm;
		Bank.Extra = GoodExtra;
		C.Bend(*this);
		// Cleared so that the count of one below belongs to this case alone.
		SndReports().clear();
		Resource = {};
		// A marker that shows whether a refused load wrote to the resource.
		Resource.EditorId = 0x1234;
		EXPECT_FALSE(Load()) << C.Name;
		EXPECT_EQ(CountReports(SND_ERR_READ_FILE, C.Report), 1) << C.Name;
		EXPECT_EQ(Resource.EditorId, 0x1234u) << C.Name << ": the resource is left as it was";
		EXPECT_EQ(Resource.Synth.Materials, nullptr) << C.Name;
	}
	Form = GoodForm;
	Bank.Extra = GoodExtra;
	// The restored bytes load, so each refusal above came from its bend and not from the base
	// form.
	EXPECT_TRUE(Load());
}

TEST_F(SndSynthTableTest, ASynthWithoutMaterialsLoadsWithoutExtraData)
{
	// Word 92 is the row count. With no rows, null extra data is accepted, and the result is an
	// empty table instead of a null one.
	Put(Form, 92, 0);
	EXPECT_TRUE(SND_fn_bCopySynthDescriptor(Form.data(), &Resource, nullptr, 0));
	ASSERT_NE(Resource.Synth.Materials, nullptr);
	EXPECT_TRUE(Resource.Synth.Materials->Materials.empty());
	EXPECT_EQ(SND_fn_pstFindSynthMaterial(Resource.Synth.Materials, 1), nullptr);
}

TEST_F(SndSynthTableTest, ARecordThatHeldAnotherTypeLoadsARefusedSynthAndUnloadsWithoutFreeingItsOldWords)
{
	Put(Form, 88, 0);
	SndBankSample Record;
	// Reads sizeof Record bytes, so the form must be at least that long. Record is a copy:
	// changing Form later has no effect until it is copied again.
	std::memcpy(&Record, Form.data(), sizeof Record);
	const SndExtraData Extra{Bank.Extra.data(), static_cast<uint32_t>(Bank.Extra.size())};
	// Fills every word, pointers included, with garbage, as a record left over from another type
	// might hold. If the refused load kept the old materials pointer, the unload below would try
	// to free 0xABAB... and crash.
	std::memset(&Resource, 0xAB, sizeof Resource);
	Resource.FileName = nullptr;
	EXPECT_EQ(SND_fn_bLoadResByType(&Record, &Resource, nullptr, const_cast<SndExtraData*>(&Extra)), 0u);
	EXPECT_EQ(Resource.Loaded, 0u);
	SND_fn_vUnLoadResBinarySnd(&Resource);
	EXPECT_EQ(Resource.Type, TYPE_NONE);
	Put(Form, 88, 22050);
	std::memcpy(&Record, Form.data(), sizeof Record);
	EXPECT_EQ(SND_fn_bLoadResByType(&Record, &Resource, nullptr, const_cast<SndExtraData*>(&Extra)), 1u);
	EXPECT_EQ(SND_fn_lGetResLoopMode(&Resource), SND_C_LOOP_ENDS);
}
