/*
 * Builds the bytes of a sound bank file in memory. Each add function appends one fixed-size record
 * to the bank's events or resources; lists of variable length go into the shared Extra bytes and
 * sample frames into a numbered block. The record keeps the offset of its data, counted from the
 * start of Extra or of that block, so it stays right when the file is laid out. The build function
 * comes last: it sorts a copy of the events and joins header, records, Extra and blocks into one
 * image.
 */
#include "sound/SndBankWriter.h"

#include "sound/SndProject.h"
#include "sound/SndResource.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace
{
using SndForm = std::array<uint8_t, SND_C_RESOURCE_RECORD>;

// Stores the word low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
// Out needs room for four bytes and no alignment.
void BankPut(uint8_t* Out, uint32_t Value)
{
	for (int i = 0; i < 4; ++i)
		Out[i] = static_cast<uint8_t>(Value >> (8 * i));
}

void BankAppend(std::vector<uint8_t>& Out, uint32_t Value)
{
	Out.resize(Out.size() + 4);
	BankPut(&Out[Out.size() - 4], Value);
}

// Starts from a zeroed record, so words no caller sets, such as those at 8 and 16, go out as zero.
// The type's own fields begin at byte 24.
SndForm CommonForm(uint32_t EditorId, uint32_t Type, uint32_t ExtraOffset, SndReal Volume)
{
	SndForm F = {};
	BankPut(&F[0], EditorId);
	BankPut(&F[4], Type);
	BankPut(&F[12], ExtraOffset);
	BankPut(&F[20], static_cast<uint32_t>(Volume));
	return F;
}

// Adds an empty block when the id is new, so blocks are stored in the order of first use. The
// reference holds only until another block is added, as the vector may then move.
std::vector<uint8_t>& BlockOf(SndWriterBank& Bank, uint32_t Id)
{
	for (SndWriterBlock& B : Bank.Blocks)
		if (B.Id == Id)
			return B.Bytes;
	Bank.Blocks.push_back({Id, {}});
	return Bank.Blocks.back().Bytes;
}
} // namespace

void SND_fn_vBankAddPlayEvent(SndWriterBank& Bank, uint32_t EventId, uint32_t ResourceId, const SndWriterEvent& Event)
{
	std::array<uint8_t, SND_C_EVENT_RECORD> R;
	SND_fn_vWriterPlayEvent(R.data(), EventId, ResourceId, Event);
	Bank.Events.push_back(R);
}

void SND_fn_vBankAddSample(SndWriterBank& Bank, uint32_t EditorId, const SndWriterSample& Sample, uint32_t BlockId)
{
	// The marker value is resolved before the look-up, so it never becomes a block id itself: a
	// sample with ToolMixing goes to block 1, others to block 0.
	if (BlockId == SND_C_BANK_BLOCK_OF_SAMPLE)
		BlockId = Sample.ToolMixing ? 1 : 0;
	std::vector<uint8_t>& Block = BlockOf(Bank, BlockId);
	const uint32_t At = static_cast<uint32_t>(Block.size());
	for (int16_t F : Sample.Frames)
	{
		Block.push_back(static_cast<uint8_t>(F & 0xFF));
		Block.push_back(static_cast<uint8_t>((static_cast<uint16_t>(F) >> 8) & 0xFF));
	}
	// Pads to a multiple of four so that the next sample starts aligned: 3 frames take 6 bytes and
	// the block grows to 8. The size given to the record below stays at the unpadded 6.
	Block.resize((Block.size() + 3) & ~size_t(3));
	SndBankSample R = SND_fn_stWriterSampleRecord(EditorId, Sample, static_cast<uint32_t>(Sample.Frames.size() * 2));
	R.SourceWord = At;
	// The block id the sample's sub-block choice names.
	R.FormatGiven = BlockId == 1;
	R.VoiceLimit = BlockId == 2 ? 1 : -1;
	SndForm F;
	std::memcpy(F.data(), &R, sizeof R);
	Bank.Resources.push_back(F);
}

void SND_fn_vBankAddSilence(SndWriterBank& Bank, uint32_t EditorId, SndReal Duration)
{
	SndForm F = CommonForm(EditorId, TYPE_SILENCE, 0, 0);
	BankPut(&F[24], static_cast<uint32_t>(Duration));
	Bank.Resources.push_back(F);
}

void SND_fn_vBankAddSequence(SndWriterBank& Bank, uint32_t EditorId, const SndWriterSequence& S, SndReal Volume)
{
	SndForm F = CommonForm(EditorId, TYPE_SEQUENCE, static_cast<uint32_t>(Bank.Extra.size()), Volume);
	BankPut(&F[24], S.Loop);
	BankPut(&F[28], S.LoopStart);
	BankPut(&F[32], S.LoopEnd);
	BankPut(&F[36], S.LoopCount);
	BankPut(&F[40], static_cast<uint32_t>(S.Elements.size()));
	for (uint32_t Id : S.Elements)
		BankAppend(Bank.Extra, Id);
	Bank.Resources.push_back(F);
}

void SND_fn_vBankAddSwitch(SndWriterBank& Bank, uint32_t EditorId, uint32_t ParameterIndex, int32_t Default, uint32_t Reevaluate,
	const std::vector<SndWriterSwitchCase>& Cases, SndReal Volume)
{
	SndForm F = CommonForm(EditorId, TYPE_SWITCH, static_cast<uint32_t>(Bank.Extra.size()), Volume);
	BankPut(&F[24], static_cast<uint32_t>(Cases.size()));
	BankPut(&F[28], ParameterIndex);
	BankPut(&F[32], static_cast<uint32_t>(Default));
	BankPut(&F[36], Reevaluate);
	for (const SndWriterSwitchCase& C : Cases)
	{
		BankAppend(Bank.Extra, C.Resource);
		BankAppend(Bank.Extra, C.Value);
	}
	Bank.Resources.push_back(F);
}

void SND_fn_vBankAddRandom(SndWriterBank& Bank, uint32_t EditorId, SndReal ChanceOfSilence, uint32_t SilenceMayRepeat,
	uint32_t Shuffle, const std::vector<SndWriterRandomChoice>& Choices, SndReal Volume)
{
	SndForm F = CommonForm(EditorId, TYPE_RANDOM, static_cast<uint32_t>(Bank.Extra.size()), Volume);
	BankPut(&F[24], static_cast<uint32_t>(Choices.size()));
	BankPut(&F[28], static_cast<uint32_t>(ChanceOfSilence));
	BankPut(&F[32], SilenceMayRepeat);
	BankPut(&F[36], Shuffle);
	for (const SndWriterRandomChoice& C : Choices)
	{
		BankAppend(Bank.Extra, C.Resource);
		BankAppend(Bank.Extra, static_cast<uint32_t>(C.Weight));
		BankAppend(Bank.Extra, C.MayRepeat);
		BankAppend(Bank.Extra, 0);
	}
	Bank.Resources.push_back(F);
}

void SND_fn_vBankAddMultilayer(SndWriterBank& Bank, uint32_t EditorId, const std::vector<SndWriterLayer>& Layers, SndReal Volume)
{
	// Layers first, then each layer's curves, then each curve's points.
	const uint32_t LayerAt = static_cast<uint32_t>(Bank.Extra.size());
	SndForm F = CommonForm(EditorId, TYPE_MULTILAYER, LayerAt, Volume);
	BankPut(&F[24], static_cast<uint32_t>(Layers.size()));
	// Room for all the layer rows is set aside first, so they lie side by side while curves and
	// points follow. With Extra empty, two layers take bytes 0 to 55; one curve of the first layer
	// takes 56 to 79, its three points 80 to 103, and the second layer's curves start at 104.
	Bank.Extra.resize(LayerAt + Layers.size() * 28, 0);
	for (size_t l = 0; l < Layers.size(); ++l)
	{
		const SndWriterLayer& L = Layers[l];
		const uint32_t CurveAt = static_cast<uint32_t>(Bank.Extra.size());
		Bank.Extra.resize(CurveAt + L.Curves.size() * 24, 0);
		uint8_t* Row = &Bank.Extra[LayerAt + l * 28];
		BankPut(Row, L.Resource);
		BankPut(Row + 4, static_cast<uint32_t>(L.Curves.size()));
		BankPut(Row + 8, CurveAt);
		BankPut(Row + 12, static_cast<uint32_t>(L.Switch));
		BankPut(Row + 16, L.Inverted);
		for (size_t c = 0; c < L.Curves.size(); ++c)
		{
			const SndWriterCurve& C = L.Curves[c];
			const uint32_t PointAt = static_cast<uint32_t>(Bank.Extra.size());
			for (const std::array<int32_t, 2>& P : C.Points)
			{
				BankAppend(Bank.Extra, static_cast<uint32_t>(P[0]));
				BankAppend(Bank.Extra, static_cast<uint32_t>(P[1]));
			}
			// The row is looked up again here because appending the points may have moved Extra.
			uint8_t* CurveRow = &Bank.Extra[CurveAt + c * 24];
			BankPut(CurveRow, C.Target);
			BankPut(CurveRow + 4, C.Parameter);
			BankPut(CurveRow + 8, static_cast<uint32_t>(C.Points.size()));
			BankPut(CurveRow + 12, PointAt);
		}
	}
	Bank.Resources.push_back(F);
}

void SND_fn_vBankAddTheme(SndWriterBank& Bank, uint32_t EditorId, const SndWriterTheme& T)
{
	auto AppendPart = [&Bank](const SndWriterThemePart& P) {
		for (uint32_t V : {P.Resource, P.Repeat, P.GroupEnd, P.RepeatCount, 0u})
			BankAppend(Bank.Extra, V);
	};
	// All bits set means there is no end part; zero would be a valid offset.
	uint32_t EndAt = 0xFFFFFFFFu;
	if (T.EndPart)
	{
		EndAt = static_cast<uint32_t>(Bank.Extra.size());
		AppendPart({T.EndPart});
	}
	// The offset is taken after the end part, so the record points at the first regular part. With
	// Extra empty, an end part fills bytes 0 to 19 and the parts begin at 20.
	SndForm F = CommonForm(EditorId, TYPE_THEME, static_cast<uint32_t>(Bank.Extra.size()), T.Volume);
	for (const SndWriterThemePart& P : T.Parts)
		AppendPart(P);
	BankPut(&F[24], T.LoopStart);
	BankPut(&F[28], T.PlayCount);
	BankPut(&F[40], static_cast<uint32_t>(T.Parts.size()));
	BankPut(&F[44], EndAt);
	BankPut(&F[48], static_cast<uint32_t>(-SND_C_REAL_ONE));
	BankPut(&F[56], static_cast<uint32_t>(-SND_C_REAL_ONE));
	BankPut(&F[72], T.TransitionMode);
	Bank.Resources.push_back(F);
}

void SND_fn_vBankAddSynth(SndWriterBank& Bank, uint32_t EditorId, const SndWriterSynth& S)
{
	struct Stored
	{
		uint32_t Resonators, Poles;
	};
	std::vector<Stored> At;
	for (size_t m = 0; m < S.Materials.size(); ++m)
	{
		const SndWriterSynthMaterial& M = S.Materials[m];
		uint32_t Resonators = static_cast<uint32_t>(Bank.Extra.size());
		bool Shared = false;
		// A material whose resonators equal those of an earlier one reuses that offset, so equal
		// lists are stored once. Poles are stored for each material.
		for (size_t e = 0; e < m && !Shared; ++e)
			if (S.Materials[e].Resonators == M.Resonators)
				Resonators = At[e].Resonators, Shared = true;
		for (size_t r = 0; !Shared && r < M.Resonators.size(); ++r)
			for (float V : M.Resonators[r])
			{
				uint32_t W;
				std::memcpy(&W, &V, 4);
				BankAppend(Bank.Extra, W);
			}
		const uint32_t Poles = static_cast<uint32_t>(Bank.Extra.size());
		for (float V : M.Poles)
		{
			uint32_t W;
			std::memcpy(&W, &V, 4);
			BankAppend(Bank.Extra, W);
		}
		At.push_back({Resonators, Poles});
	}
	// The material rows are written in a second pass, so they lie together from this offset and
	// can name tables already placed. Each row is five words, 20 bytes.
	SndForm F = CommonForm(EditorId, TYPE_SYNTH, static_cast<uint32_t>(Bank.Extra.size()), S.Volume);
	for (size_t m = 0; m < S.Materials.size(); ++m)
	{
		const SndWriterSynthMaterial& M = S.Materials[m];
		for (uint32_t W : {static_cast<uint32_t>(M.Key), At[m].Resonators, static_cast<uint32_t>(M.Resonators.size()), At[m].Poles,
				 static_cast<uint32_t>(M.Poles.size())})
			BankAppend(Bank.Extra, W);
	}
	const uint32_t Flags[] = {S.ImpactBody, S.RollingFilter, S.Allow3D, S.Reverb};
	for (size_t i = 0; i < 4; ++i)
		BankPut(&F[24 + 4 * i], Flags[i]);
	const float Floats[] = {S.MaximumSpeed, S.ImpactPeriodOffset, S.GroupFilterGain, S.RollingGain, S.ScrapingGain,
		S.ImpactBodyGain, S.NoiseDecay, S.BodyOutputGain, S.MinimumCutoff, S.MaximumCutoff};
	for (size_t i = 0; i < sizeof(Floats) / sizeof(Floats[0]); ++i)
	{
		uint32_t W;
		std::memcpy(&W, &Floats[i], 4);
		BankPut(&F[40 + 4 * i], W);
	}
	BankPut(&F[80], 16);
	BankPut(&F[84], 1);
	BankPut(&F[88], S.Rate);
	BankPut(&F[92], static_cast<uint32_t>(S.Materials.size()));
	Bank.Resources.push_back(F);
}

// Resources and Extra are taken as a pair, since the records hold offsets into that Extra. What
// the map held in both is replaced.
void SND_fn_vMapTakeComposites(SndWriterMap& Map, const SndWriterBank& Composites)
{
	Map.Composites = Composites.Resources;
	Map.Extra = Composites.Extra;
}

std::vector<uint8_t> SND_fn_aBuildBankFile(const SndWriterBank& Bank)
{
	// Sorting a copy leaves the bank as it was. Events with equal ids keep the order they were
	// added in, and the look-up in FindEventIn then finds the first.
	std::vector<std::array<uint8_t, SND_C_EVENT_RECORD>> Events = Bank.Events;
	// The loader's look-up halves the range, so events go in editor-id order.
	std::stable_sort(Events.begin(), Events.end(), [](const auto& A, const auto& B) {
		uint32_t a, b;
		std::memcpy(&a, A.data(), 4);
		std::memcpy(&b, B.data(), 4);
		return a < b;
	});
	std::vector<uint8_t> Out;
	// Seven words, 28 bytes, in the order of SndBankHeader; the last two are zero.
	BankAppend(Out, Bank.Version);
	BankAppend(Out, static_cast<uint32_t>(Events.size()));
	BankAppend(Out, static_cast<uint32_t>(Bank.Resources.size()));
	BankAppend(Out, static_cast<uint32_t>(Bank.Blocks.size()));
	BankAppend(Out, static_cast<uint32_t>(Bank.Extra.size()));
	BankAppend(Out, 0);
	BankAppend(Out, 0);
	for (const auto& E : Events)
		Out.insert(Out.end(), E.begin(), E.end());
	for (const SndForm& R : Bank.Resources)
		Out.insert(Out.end(), R.begin(), R.end());
	Out.insert(Out.end(), Bank.Extra.begin(), Bank.Extra.end());
	for (const SndWriterBlock& B : Bank.Blocks)
	{
		// The ids and sizes of all blocks come before any block's bytes, so a block's place
		// follows from the sizes listed ahead of it.
		BankAppend(Out, B.Id);
		BankAppend(Out, static_cast<uint32_t>(B.Bytes.size()));
	}
	for (const SndWriterBlock& B : Bank.Blocks)
		Out.insert(Out.end(), B.Bytes.begin(), B.Bytes.end());
	return Out;
}

std::vector<uint8_t> SND_fn_aBuildBankProjectFile(float SaturationDistance, const std::vector<std::string>& KnownFiles)
{
	std::vector<uint8_t> F = SND_fn_aBuildProjectFile(SaturationDistance, KnownFiles);
	// Replaces bytes 8 to 11 with the four letters, without an ending zero.
	std::memcpy(&F[8], "BANK", 4);
	return F;
}
