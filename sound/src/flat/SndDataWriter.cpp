/*
 * Builds the project file and the maps file as byte vectors in memory, then writes such a vector
 * to disk. Words are laid down little-endian at fixed offsets, and a header word that depends on a
 * later size is filled in once that size is known. For each map, MapBlock makes a block of events,
 * resources and one sub-map, and apart from it the sample data that follows the block in the file.
 * Offsets in a block count from its start, those in the sub-map from the sub-map's start, and only
 * the sub-block descriptors hold file offsets.
 */
#include "sound/SndDataWriter.h"

#include "sound/SndEvent.h"
#include "sound/SndFile.h"
#include "sound/SndMaps.h"
#include "sound/SndProject.h"
#include "sound/SndResource.h"
#include "sound/SndToc.h"

#include <cstring>

namespace
{
// Overwrites four bytes that must already exist; it does not grow the vector.
void Put(std::vector<uint8_t>& Out, size_t At, uint32_t Value)
{
	for (int i = 0; i < 4; ++i)
		Out[At + i] = static_cast<uint8_t>(Value >> (8 * i));
}

void Append(std::vector<uint8_t>& Out, uint32_t Value)
{
	Out.resize(Out.size() + 4);
	Put(Out, Out.size() - 4, Value);
}

// Pads with zeros to a multiple of four: 5 bytes become 8, while 8 stay 8.
void Align(std::vector<uint8_t>& Out) { Out.resize((Out.size() + 3) & ~size_t(3)); }

// 16.16 fixed point, cut toward zero: 1.5 gives 98304. V must lie within about 32768 either side
// of zero to fit.
int32_t Real(float V) { return static_cast<int32_t>(V * 65536.0f); }

// SubBlock must come in empty, as data is appended to it. SubBlockFileOffset changes only stored
// values, never the size of the block returned.
std::vector<uint8_t> MapBlock(const SndWriterMap& M, uint32_t SubBlockFileOffset, std::vector<uint8_t>& SubBlock)
{
	std::vector<uint8_t> B(SND_C_MAP_BLOCK_HEADER, 0);
	const uint32_t EventCount = static_cast<uint32_t>(M.Events.size());
	const uint32_t SampleCount = static_cast<uint32_t>(M.Samples.size());
	const uint32_t ResourceCount = SampleCount + static_cast<uint32_t>(M.Composites.size());
	// Events.
	Put(B, 4, static_cast<uint32_t>(B.size()));
	Put(B, 8, EventCount);
	for (uint32_t i = 0; i < EventCount; ++i)
	{
		uint8_t R[SND_C_EVENT_RECORD];
		// A negative Resource pairs the event with the resource of the same index, or with
		// resource 0 when there is none. With 3 events and 2 resources the targets are 0, 1 and 0.
		const uint32_t Target = M.Events[i].Resource >= 0 ? static_cast<uint32_t>(M.Events[i].Resource) : (i < ResourceCount ? i : 0);
		SND_fn_vWriterPlayEvent(R, SND_fn_ulWriterEditorId(M.Fix, i), SND_fn_ulWriterEditorId(M.Fix, Target), M.Events[i]);
		B.insert(B.end(), R, R + sizeof R);
	}
	// Resources, with their data one after another in the sub-block.
	Put(B, 12, static_cast<uint32_t>(B.size()));
	Put(B, 16, ResourceCount);
	// The data of the samples the renderer plays itself first, then that of the
	// tool layer's: one sub-block of each kind that some sample needs.
	std::vector<uint32_t> DataOffsets(SampleCount);
	uint32_t KindStart[2] = {0, 0}, KindBytes[2] = {0, 0};
	for (uint32_t Kind = 0; Kind < 2; ++Kind)
	{
		KindStart[Kind] = static_cast<uint32_t>(SubBlock.size());
		for (uint32_t i = 0; i < SampleCount; ++i)
		{
			const SndWriterSample& S = M.Samples[i];
			// Encoded samples count as kind 1 even when ToolMixing is off; the same test sets
			// KindUsed below and must stay in step.
			if ((S.ToolMixing || !S.Encoded.empty() ? 1u : 0u) != Kind)
				continue;
			// Counted from the start of the kind, not of the whole sub-block. Two samples of 6 and
			// 4 bytes get offsets 0 and 8, and the kind takes 12 bytes.
			DataOffsets[i] = static_cast<uint32_t>(SubBlock.size()) - KindStart[Kind];
			SubBlock.insert(SubBlock.end(), S.Encoded.begin(), S.Encoded.end());
			for (int16_t F : S.Frames)
			{
				SubBlock.push_back(static_cast<uint8_t>(F & 0xFF));
				SubBlock.push_back(static_cast<uint8_t>((static_cast<uint16_t>(F) >> 8) & 0xFF));
			}
			Align(SubBlock);
		}
		KindBytes[Kind] = static_cast<uint32_t>(SubBlock.size()) - KindStart[Kind];
	}
	// Taken from the samples and not from KindBytes, so a kind whose samples are all empty still
	// gets its descriptor.
	bool KindUsed[2] = {false, false};
	for (const SndWriterSample& S : M.Samples)
		KindUsed[S.ToolMixing || !S.Encoded.empty() ? 1 : 0] = true;
	const uint32_t BlockCount = (KindUsed[0] ? 1u : 0u) + (KindUsed[1] ? 1u : 0u);
	for (uint32_t i = 0; i < SampleCount; ++i)
	{
		const SndWriterSample& S = M.Samples[i];
		// The true length of the data, without the padding added after it.
		const uint32_t Bytes = static_cast<uint32_t>(S.Encoded.empty() ? S.Frames.size() * 2 : S.Encoded.size());
		const SndBankSample R = SND_fn_stWriterSampleRecord(SND_fn_ulWriterEditorId(M.Fix, i), S, Bytes);
		uint8_t Raw[SND_C_RESOURCE_RECORD];
		std::memcpy(Raw, &R, sizeof Raw);
		B.insert(B.end(), Raw, Raw + sizeof Raw);
	}
	// Composites follow the samples, so composite k is resource SampleCount + k for an event.
	// Their bytes are copied unchanged.
	for (const std::array<uint8_t, SND_C_RESOURCE_RECORD>& Form : M.Composites)
		B.insert(B.end(), Form.begin(), Form.end());
	// The sub-map fix: one reference per resource and its sub-blocks.
	const uint32_t SubMaps = static_cast<uint32_t>(B.size());
	Put(B, 20, SubMaps);
	Put(B, 24, 1);
	const uint32_t References = SND_C_SUBMAP_RECORD, Blocks = References + SampleCount * SND_C_RESOURCE_REFERENCE;
	std::vector<uint8_t> S(Blocks + BlockCount * SND_C_SUBBLOCK_DESCRIPTOR, 0);
	Put(S, 0, static_cast<uint32_t>(SND_C_SUBMAP_FIX));
	Put(S, 4, References);
	// Only samples are referenced; composites count in the resource total but have no data in the
	// sub-block.
	Put(S, 8, SampleCount);
	Put(S, 12, Blocks);
	Put(S, 16, BlockCount);
	for (uint32_t i = 0; i < SampleCount; ++i)
	{
		// The step of 8 must agree with SND_C_RESOURCE_REFERENCE, from which Blocks was worked
		// out.
		Put(S, References + i * 8, SND_fn_ulWriterEditorId(M.Fix, i));
		Put(S, References + i * 8 + 4, DataOffsets[i]);
	}
	uint32_t At = Blocks;
	for (uint32_t Kind = 0; Kind < 2; ++Kind)
	{
		if (!KindUsed[Kind])
			continue;
		Put(S, At, Kind);
		Put(S, At + 4, KindBytes[Kind]);
		Put(S, At + 8, KindBytes[Kind]);
		// With the sub-block at 1000 and 12 bytes of kind 0, kind 1 starts at 1012.
		Put(S, At + 12, SubBlockFileOffset + KindStart[Kind]);
		At += SND_C_SUBBLOCK_DESCRIPTOR;
	}
	B.insert(B.end(), S.begin(), S.end());
	// Without extra data both header words stay zero; otherwise the size stored leaves out the
	// padding.
	if (!M.Extra.empty())
	{
		Put(B, 28, static_cast<uint32_t>(B.size()));
		Put(B, 32, static_cast<uint32_t>(M.Extra.size()));
		B.insert(B.end(), M.Extra.begin(), M.Extra.end());
		Align(B);
	}
	return B;
}
} // namespace

// R must have room for SND_C_EVENT_RECORD bytes. Words not set here are written as zero.
void SND_fn_vWriterPlayEvent(uint8_t* R, uint32_t EventId, uint32_t ResourceId, const SndWriterEvent& E)
{
	std::vector<uint8_t> Out(SND_C_EVENT_RECORD, 0);
	Put(Out, 0, EventId);
	Put(Out, 4, SND_EVENT_PLAY);
	Put(Out, 8, ResourceId);
	Put(Out, 12, static_cast<uint32_t>(E.PitchVariation));
	Put(Out, 16, 0x10000);
	for (uint32_t k = 28; k < 44; k += 4)
		Put(Out, k, static_cast<uint32_t>(-2 * 0x10000));
	Put(Out, 52, E.FadeOutAllowed);
	Put(Out, 56, E.KeptUpdated);
	Put(Out, 64, E.InstanceCounting);
	Put(Out, 68, E.DopplerAllowed);
	Put(Out, 76, E.PositionalPan);
	Put(Out, 80, E.Synthesis);
	std::memcpy(R, Out.data(), SND_C_EVENT_RECORD);
}

SndBankSample SND_fn_stWriterSampleRecord(uint32_t EditorId, const SndWriterSample& S, uint32_t DataSize)
{
	SndBankSample R = {};
	R.EditorId = EditorId;
	R.Type = TYPE_SAMPLE;
	R.DataSize = DataSize;
	R.Looping = S.Looping;
	R.FrameRate = S.Rate;
	R.RateWord = S.Rate;
	R.Bits = 16;
	R.Channels = S.Channels;
	R.DataFormat = SND_C_DATA_PCM;
	R.StreamDataOffset = -1;
	R.BufferPairs = 1;
	R.FormatGiven = S.ToolMixing ? 1 : 0;
	R.VoiceLimit = -1;
	// Positional where the renderer plays a mono sample itself.
	R.Flag32 = !S.ToolMixing && S.Channels == 1;
	// Must come after the assignments above, since it replaces the format and flags set there.
	if (!S.Encoded.empty())
	{
		R.DataFormat = SND_C_DATA_OGG_VORBIS;
		R.FormatGiven = 1;
		R.Flag32 = 0;
	}
	// Frames holds one value per channel, so 8 values in stereo are 4 frames. Encoded data cannot
	// be counted this way, so the caller supplies EncodedFrames.
	const uint32_t Frames = S.Encoded.empty() ? static_cast<uint32_t>(S.Frames.size() / (S.Channels ? S.Channels : 1)) : S.EncodedFrames;
	R.LoopFrames = S.Looping ? Frames : 0;
	// The renderer's own buffers take the attack and the loop as given here:
	// a looping sample loops whole, another is all attack.
	R.LoopBytes = S.Looping ? DataSize : 0;
	// A looping mono sample of 100 frames gets a loop of 100 frames and 200 bytes and an attack of
	// zero.
	R.AttackFrames = S.Looping ? 0 : Frames;
	R.AttackBytes = S.Looping ? 0 : DataSize;
	return R;
}

// The top bit marks Fix and the low 16 bits hold the index: Fix with 3 gives 0x80000003. Indexes
// from 65536 on repeat earlier ids.
uint32_t SND_fn_ulWriterEditorId(bool Fix, uint32_t Index) { return (Fix ? 0x80000000u : 0u) | (Index & 0xFFFF); }

std::vector<uint8_t> SND_fn_aBuildProjectFile(float SaturationDistance, const std::vector<std::string>& KnownFiles)
{
	std::vector<uint8_t> F(SND_C_PROJECT_HEADER, 0);
	Put(F, 0, SND_C_ENGINE_VERSION);
	Put(F, 4, SND_C_PROJECT_NAME_LENGTH);
	std::memcpy(&F[8], "MAP ", 4);
	Put(F, 24, 4); // streams
	Put(F, 56, SND_C_PROJECT_HEADER);
	Put(F, 108, 1);
	Put(F, 112, 0);
	Put(F, 184, static_cast<uint32_t>(Real(SaturationDistance)));
	for (size_t k = 188; k < 200; k += 4)
		Put(F, k, static_cast<uint32_t>(-0x10000));
	// The SndToc: every known file in its bucket, none of them localised.
	std::vector<std::vector<std::string>> Buckets(SND_C_SNDTOC_BUCKETS);
	for (const std::string& Name : KnownFiles)
	{
		const int32_t Key = SND_fn_lGenerateSndTocKey(Name.c_str());
		// A name with a negative key is left out of the file.
		if (Key >= 0)
			Buckets[Key].push_back(Name);
	}
	for (const std::vector<std::string>& Bucket : Buckets)
	{
		// The count is written for empty buckets too, so the position of a bucket tells its key.
		Append(F, static_cast<uint32_t>(Bucket.size()));
		for (const std::string& Name : Bucket)
		{
			uint8_t Entry[SND_C_SNDTOC_ENTRY] = {};
			// Longer names are cut so that the zeroed entry keeps a final zero.
			std::memcpy(Entry, Name.c_str(), Name.size() < SND_C_SNDTOC_NAME - 1 ? Name.size() : SND_C_SNDTOC_NAME - 1);
			F.insert(F.end(), Entry, Entry + sizeof Entry);
		}
	}
	// Size of the table alone, known only now that every bucket is appended.
	Put(F, 60, static_cast<uint32_t>(F.size() - SND_C_PROJECT_HEADER));
	return F;
}

std::vector<uint8_t> SND_fn_aBuildMapsFile(const std::vector<SndWriterMap>& Maps)
{
	const uint32_t Count = static_cast<uint32_t>(Maps.size());
	// All descriptors are reserved ahead of the first block, so F.size() below is the place of the
	// next block.
	std::vector<uint8_t> F(SND_C_MAPS_HEADER + Count * SND_C_MAP_DESCRIPTOR, 0);
	Put(F, 0, SND_C_ENGINE_VERSION);
	Put(F, 4, SND_C_MAPS_HEADER);
	Put(F, 8, Count);
	for (uint32_t i = 0; i < Count; ++i)
	{
		const SndWriterMap& M = Maps[i];
		// The sub-block's place is known once the block's size is: build twice.
		std::vector<uint8_t> SubBlock;
		const uint32_t BlockAt = static_cast<uint32_t>(F.size());
		const size_t BlockSize = MapBlock(M, 0, SubBlock).size();
		// The first pass filled this as well; left in place, its data would appear twice and shift
		// the offsets.
		SubBlock.clear();
		const std::vector<uint8_t> Block = MapBlock(M, BlockAt + static_cast<uint32_t>(BlockSize), SubBlock);
		const size_t D = SND_C_MAPS_HEADER + static_cast<size_t>(i) * SND_C_MAP_DESCRIPTOR;
		Put(F, D, M.Fix ? 1 : 0);
		Put(F, D + 4, static_cast<uint32_t>(M.MapId));
		Put(F, D + 8, BlockAt);
		// Covers the block only; the sub-block after it is found through its descriptors.
		Put(F, D + 12, static_cast<uint32_t>(Block.size()));
		std::memcpy(&F[D + 16], M.Name.c_str(), M.Name.size() < 32 ? M.Name.size() : 32);
		F.insert(F.end(), Block.begin(), Block.end());
		F.insert(F.end(), SubBlock.begin(), SubBlock.end());
	}
	return F;
}

// False when the file cannot be opened or fewer bytes are written than asked; the handle is closed
// after a short write too.
bool SND_fn_bWriteDataFile(const char* Path, const std::vector<uint8_t>& Bytes)
{
	const SndFileHandle File = SND_fn_hOpenFileWriteSnd(Path);
	if (File == SND_C_INVALID_FILE)
		return false;
	const bool Ok = SND_fn_ulWriteFileSnd(File, static_cast<uint32_t>(Bytes.size()), Bytes.data()) == Bytes.size();
	SND_fn_vCloseFileSnd(File);
	return Ok;
}
