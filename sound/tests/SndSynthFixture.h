// The engine with a bank of synth resources over one sound texture: its
// looping sample is what rolling and scraping play, its impact period what
// impacts ring at.
#pragma once

#include "SndEngineFixture.h"
#include "SndSynthTable.h"
#include "sound/SndBankWriter.h"
#include "sound/SndProjectData.h"
#include "sound/SndProjectTables.h"

#include <cstring>
#include <vector>

// Prepares three synth resources that differ in materials, filters and cutoff, plus a play event
// for the first. SetUp has a fixed order: engine, project, texture table, bank, then the link
// between textures and samples, and last the resource pointers. The static helpers pack impact,
// rolling and scraping arguments into 32-bit words, with floats kept as bit patterns.
class SndSynthTest : public SndEngineTest
{
protected:
	static constexpr uint32_t Texture = 4, SampleId = 0x00050001, ContactId = 0x00050002, PlainId = 0x00050003,
							  BrightId = 0x00050004,
							  ContactEventId = 0x00050010;
	static constexpr float ReferenceSpeed = 2.5f, ImpactPeriod = 0.01f, MaximumSpeed = 10.f;
	static constexpr SndFormat Output = {SND_FORMAT_PCM_FRAMES, 16, 2, 44100};

	void SetUp() override
	{
		SndEngineTest::SetUp();
		ASSERT_TRUE(Started);
		ASSERT_TRUE(LoadBankProject());
		// The fields used here sit at bytes 0, 4, 12 and 16; the rest of the row stays zero.
		std::vector<uint8_t> Row(SND_C_TEXTURE_ROW, 0);
		std::memcpy(&Row[0], &Texture, 4);
		std::memcpy(&Row[4], &SampleId, 4);
		std::memcpy(&Row[12], &ReferenceSpeed, 4);
		std::memcpy(&Row[16], &ImpactPeriod, 4);
		ASSERT_TRUE(SND_fn_bSetSoundTextureTable(Row.data(), 1));
		SndWriterBank Bank;
		SND_fn_vBankAddSample(Bank, SampleId, SndTestTone(440, 4410, 12000, 1));
		const std::vector<std::array<float, 3>> SetA = {{400.f, 0.5f, -30.f}, {900.f, 0.3f, -40.f}}, SetB = {{1500.f, 0.4f, -50.f}};
		const std::vector<float> Poles = {1.f, -1.6f, 0.64f};
		SndWriterSynth Contact;
		Contact.ImpactBody = Contact.RollingFilter = 1;
		Contact.MaximumSpeed = MaximumSpeed;
		// Materials 1 and 2 share a set of two resonators, while 3 and -1 share a set of one, so
		// tests can compare equal and differing sets.
		Contact.Materials = {{1, SetA, Poles}, {2, SetA, Poles}, {3, SetB, Poles}, {-1, SetB, Poles}};
		SND_fn_vBankAddSynth(Bank, ContactId, Contact);
		SndWriterSynth Plain;
		Plain.MaximumSpeed = MaximumSpeed;
		Plain.Materials = {{1, SetA, {}}};
		SND_fn_vBankAddSynth(Bank, PlainId, Plain);
		// Copied once Contact is complete, so the cutoff is the sole difference between the two.
		SndWriterSynth Bright = Contact;
		Bright.MaximumCutoff = 30000.f;
		SND_fn_vBankAddSynth(Bank, BrightId, Bright);
		SndWriterEvent Excited;
		Excited.Synthesis = 1;
		SND_fn_vBankAddPlayEvent(Bank, ContactEventId, ContactId, Excited);
		WriteBank("Contacts", Bank);
		ASSERT_TRUE(SND_fn_bLoadBank("Contacts"));
		// Has to follow the bank load: the table names its sample by id, and that sample arrives
		// with this bank.
		SND_fn_vResolveSoundTextures();
		Contact_ = SND_fn_pGetBinRes(ContactId);
		Plain_ = SND_fn_pGetBinRes(PlainId);
		Bright_ = SND_fn_pGetBinRes(BrightId);
		ASSERT_TRUE(Contact_ && Plain_ && Bright_);
		ASSERT_EQ(Contact_->Type, TYPE_SYNTH);
		Params = SND_fn_stNeutralParameters();
		Params.Flags |= SND_C_PARAM_NOT_3D;
	}

	// Copies the bits without converting the value: 1.0f becomes 0x3F800000, not 1.
	static uint32_t F(float V)
	{
		uint32_t W;
		std::memcpy(&W, &V, 4);
		return W;
	}
	static std::vector<uint32_t> Impact(int32_t Material, float Amplitude, float Speed, uint32_t Tex = Texture)
	{
		return {static_cast<uint32_t>(Material), Tex, F(Amplitude), F(Speed)};
	}
	static std::vector<uint32_t> Rolling(int32_t Material, float Speed)
	{
		// Unlike the impact and scraping words, these have a leading zero, which puts the material
		// second.
		return {0, static_cast<uint32_t>(Material), Texture, 0, F(Speed)};
	}
	static std::vector<uint32_t> Scraping(int32_t Material, float Speed)
	{
		return {static_cast<uint32_t>(Material), Texture, 0, F(Speed)};
	}
	static const SndResonatorSet* SetOf(const SndResource* R, int32_t Key)
	{
		const SndSynthMaterial* M = SND_fn_pstFindSynthMaterial(R->Synth.Materials, Key);
		return M ? M->Resonators : nullptr;
	}

	SndResource* Contact_ = nullptr;
	SndResource* Plain_ = nullptr;
	SndResource* Bright_ = nullptr;
	SndParameters Params = {};
};
