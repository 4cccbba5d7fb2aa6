// The manager's per-type questions about resources.
#include "CCompositeResources.h"
#include "CSoundManager.h"
#include "CThemes.h"
#include "SndBytes.h"

#include "sound/SndCore.h"
#include "sound/SndMath.h"
#include "sound/SndPlay.h"

#include <cstdio>
#include <cstring>

// Tells whether the tool layer plays the resource. For a sample this follows ToolMixing, which
// SND_fn_vFillSampleDescriptor sets for a streamed sample or one whose bank form gives a format.
bool SND_fn_bIsToolPlayed(const SndResource* Resource)
{
	if (!Resource)
		return false;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
		return Resource->Sample.ToolMixing != 0;
	case TYPE_THEME:
	case TYPE_MULTITRACK:
	case TYPE_SILENCE:
	case TYPE_SYNTH:
		return true;
	default:
		return false;
	}
}

bool SND_fn_bHasReverb(const SndResource* Resource)
{
	if (!Resource)
		return false;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
		return Resource->Sample.Reverb != 0;
	case TYPE_MULTITRACK:
		return Resource->Multitrack.Reverb != 0;
	case TYPE_SYNTH:
		return Resource->Synth.Reverb != 0;
	// Silence answers true so that a silent part does not make a theme fail the test put to its
	// parts below.
	case TYPE_SILENCE:
		return true;
	case TYPE_SEQUENCE:
	case TYPE_SWITCH:
	case TYPE_RANDOM:
	case TYPE_MULTILAYER:
		return SND_fn_bCompositeHasReverb(Resource);
	case TYPE_THEME:
		return SND_fn_bEveryThemePart(Resource, [](const SndResource* Part) { return SND_fn_bHasReverb(Part); });
	default:
		return false;
	}
}

bool SND_fn_bIsLooping(const SndResource* Resource)
{
	if (!Resource)
		return false;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
		return Resource->Sample.Looping != 0;
	case TYPE_MULTITRACK:
		return Resource->Multitrack.Looping != 0;
	// A play count of 0 is how a theme loops; a count of 1 or more, or a missing theme, answers
	// false.
	case TYPE_THEME:
		return Resource->Theme && Resource->Theme->PlayCount == 0;
	default:
		return false;
	}
}

namespace
{
uint32_t TrackCount(const SndResource* Resource)
{
	// A missing table counts as no tracks whatever TrackCount says, so the loops over tracks need
	// no null test of their own.
	return Resource->Multitrack.Tracks ? Resource->Multitrack.TrackCount : 0;
}
} // namespace

uint32_t SND_fn_ulChannels(const SndResource* Resource)
{
	if (!Resource)
		return 0;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
		return Resource->Sample.Channels;
	case TYPE_MULTITRACK:
	{
		// The widest track decides: tracks of 1, 2 and 1 channels give 2, and no tracks give 0.
		uint32_t Largest = 0;
		for (uint32_t i = 0; i < TrackCount(Resource); ++i)
			Largest = Resource->Multitrack.Tracks[i].Channels > Largest ? Resource->Multitrack.Tracks[i].Channels : Largest;
		return Largest;
	}
	case TYPE_SYNTH:
		return Resource->Synth.Channels;
	default:
		return 0;
	}
}

// Needs positioned parameters and a mono resource that allows 3D. A multitrack qualifies only if
// none of its tracks has another channel count, and a theme passes the same question on to its
// parts.
bool SND_fn_bCanBeHardware(const SndResource* Resource, const SndParameters* Params)
{
	if (!Resource || !Params || (Params->Flags & SND_C_PARAM_NOT_3D))
		return false;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
		return Resource->Sample.Allow3D && Resource->Sample.Channels == 1;
	case TYPE_MULTITRACK:
		if (!Resource->Multitrack.Allow3D)
			return false;
		for (uint32_t i = 0; i < TrackCount(Resource); ++i)
			if (Resource->Multitrack.Tracks[i].Channels != 1)
				return false;
		return true;
	case TYPE_SYNTH:
		return Resource->Synth.Allow3D && Resource->Synth.Channels == 1;
	case TYPE_THEME:
		return SND_fn_bEveryThemePart(Resource, [Params](const SndResource* Part) { return SND_fn_bCanBeHardware(Part, Params); });
	default:
		return false;
	}
}

SndReal SND_fn_rSampleDuration(const SndResource* Resource)
{
	// A zero rate is turned away here because it is the divisor below. Source.Extra holds the
	// length in frames, so 88200 frames at a rate of 44100 last two seconds.
	if (!Resource || Resource->Type != TYPE_SAMPLE || Resource->Sample.Rate == 0)
		return SND_C_REAL_UNKNOWN;
	return SND_fn_rDivRealRealSnd(static_cast<SndReal>(Resource->Sample.Source.Extra),
		static_cast<SndReal>(Resource->Sample.Rate));
}

// Adds bits to what the caller already has and clears nothing, so one word can gather the needs of
// several resources; the caller must set it to a start value. A tool-mixed sample in a file
// followed by a sample in memory gives 1 | 4 = 5.
void SND_fn_vRequirements(const SndResource* Resource, uint32_t* Requirements)
{
	if (!Resource || !Requirements)
		return;
	if (!Resource->Loaded)
	{
		char Text[128];
		std::snprintf(Text, sizeof(Text), "The resource %d is not currently loaded in the project",
			static_cast<int32_t>(Resource->EditorId));
		SND_fn_vDisplayError(SND_ERR_NOT_LOADED, Text);
		*Requirements |= SND_C_UNRENDERABLE;
		return;
	}
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
		if (Resource->Sample.Source.IsFile)
			*Requirements |= Resource->Sample.ToolMixing ? 1u : 2u;
		else
			*Requirements |= 4u;
		break;
	case TYPE_MULTITRACK:
		*Requirements |= Resource->Multitrack.Source.IsFile ? 1u : 4u;
		break;
	// Neither type reads source data, so neither adds a bit.
	case TYPE_SILENCE:
	case TYPE_SYNTH:
		break;
	default:
		*Requirements |= SND_C_UNRENDERABLE;
		break;
	}
}

// The result points into the resource itself and lasts no longer than it does.
const SndSourceDescriptor* SND_fn_pSourceDescriptor(const SndResource* Resource)
{
	if (!Resource)
		return nullptr;
	if (Resource->Type == TYPE_SAMPLE)
		return &Resource->Sample.Source;
	if (Resource->Type == TYPE_MULTITRACK)
		return &Resource->Multitrack.Source;
	return nullptr;
}

// Writes the three outputs before looking at the resource, so they must not be null, and an
// unknown type or null resource leaves zeros. For multitracks and themes each value is a separate
// maximum: tracks of 16 bits, 2 channels, 22050 and 8 bits, 1 channel, 44100 give 16, 2 and 44100,
// a format neither track has.
void SND_fn_vFormatValues(const SndResource* Resource, uint32_t* Bits, uint32_t* Channels, uint32_t* Rate)
{
	*Bits = *Channels = *Rate = 0;
	if (!Resource)
		return;
	if (Resource->Type == TYPE_SAMPLE)
	{
		*Bits = Resource->Sample.Bits;
		*Channels = Resource->Sample.Channels;
		*Rate = Resource->Sample.Rate;
	}
	else if (Resource->Type == TYPE_SYNTH)
	{
		*Bits = Resource->Synth.Bits;
		*Channels = Resource->Synth.Channels;
		*Rate = Resource->Synth.Rate;
	}
	else if (Resource->Type == TYPE_MULTITRACK)
		for (uint32_t i = 0; i < TrackCount(Resource); ++i)
		{
			const SndMultitrackTrack& T = Resource->Multitrack.Tracks[i];
			*Bits = T.Bits > *Bits ? T.Bits : *Bits;
			*Channels = T.Channels > *Channels ? T.Channels : *Channels;
			*Rate = T.Rate > *Rate ? T.Rate : *Rate;
		}
	else if (Resource->Type == TYPE_THEME && Resource->Theme)
		for (const SndThemePart& Part : Resource->Theme->Parts)
		{
			// The nested call zeroes its outputs first, so it gets its own variables; passing
			// Bits, Channels and Rate would wipe the maxima gathered so far.
			uint32_t B = 0, C = 0, R = 0;
			SND_fn_vFormatValues(Part.Resource, &B, &C, &R);
			*Bits = B > *Bits ? B : *Bits;
			*Channels = C > *Channels ? C : *Channels;
			*Rate = R > *Rate ? R : *Rate;
		}
}

// Turns a bank record into a sample resource. The sound data is not copied: Source.Location points
// into the block at DataBase or StreamBase, which must stay in place while the resource is used.
void SND_fn_vFillSampleDescriptor(const SndBankSample* BankForm, SndResource* Resource, const void* DataBase,
	const void* StreamBase)
{
	Resource->EditorId = BankForm->EditorId;
	Resource->Type = BankForm->Type;
	Resource->Volume = BankForm->Volume;
	SndSampleArea& S = Resource->Sample;
	S.Positioning = BankForm->Flag24;
	S.Reverb = BankForm->Flag28;
	S.SoftwareOcclusion = BankForm->Flag32;
	S.Looping = BankForm->Looping;
	S.Streamed = BankForm->Streamed;
	// A sample streamed from a file always goes through the tool layer; one in
	// memory only when its bank form says so, or the renderer plays it itself.
	S.ToolMixing = BankForm->Streamed || BankForm->FormatGiven ? 1 : 0;
	// The same flag as SoftwareOcclusion, so the two settings go together.
	S.Allow3D = BankForm->Flag32;
	S.Rate = BankForm->FrameRate;
	S.Bits = BankForm->Bits;
	S.Channels = BankForm->Channels;
	S.DataFormat = BankForm->FormatGiven ? BankForm->DataFormat : SND_C_DATA_PCM;
	S.AttackFrames = BankForm->AttackFrames;
	// Loop values in the record of a sample that does not loop are dropped and read as 0.
	S.LoopFrames = BankForm->Looping ? BankForm->LoopFrames : 0;
	S.AttackBytes = BankForm->Looping ? BankForm->AttackBytes : 0;
	// Bytes in one frame across the channels: 16 bits and 2 channels make 4. At 44100 frames a
	// second that is 176400 bytes per second, and 352800 bytes of data hold 88200 frames.
	const uint32_t FrameBytes = (BankForm->Bits / 8) * BankForm->Channels;
	S.Source.IsFile = BankForm->Streamed;
	// A missing base gives a null location instead of a bare offset, and a negative stream offset
	// counts as 0.
	if (BankForm->Streamed)
		S.Source.Location = StreamBase ? static_cast<const uint8_t*>(StreamBase) +
				(BankForm->StreamDataOffset < 0 ? 0 : BankForm->StreamDataOffset)
									   : nullptr;
	else
		S.Source.Location = DataBase ? static_cast<const uint8_t*>(DataBase) + BankForm->SourceWord : nullptr;
	// SourceWord has two uses: the offset within the file for a streamed sample, and the offset
	// from DataBase, applied above, for one in memory.
	S.Source.FileOffset = BankForm->Streamed ? BankForm->SourceWord : 0;
	S.Source.BytesPerSecond = BankForm->FrameRate * FrameBytes;
	S.Source.Size = BankForm->DataSize;
	// Bits below 8 or no channels make FrameBytes 0, which must not become the divisor.
	S.Source.Extra = FrameBytes ? BankForm->DataSize / FrameBytes : 0;
}

// Reads the sample record with other meanings for its fields, so their names do not describe their
// content here. Nothing from the record reaches the multitrack area until the checks have passed;
// on failure it reports the reason and returns 0.
uint32_t SND_fn_bCopyMultitrackDescriptor(const SndBankSample* BankForm, SndResource* Resource, const void* DataBase,
	const SndExtraData* Extra)
{
	Resource->EditorId = BankForm->EditorId;
	Resource->Type = BankForm->Type;
	Resource->Volume = BankForm->Volume;
	SndMultitrackArea& M = Resource->Multitrack;
	// Cleared ahead of the checks, so a refused resource has no track table or count left from
	// earlier use. It also gives the FrameRate maximum its starting 0.
	M = {};
	// The track table and a streamed file's name lie in the extra data and the
	// bytes of one in memory inside the record's own data size, which the bank
	// and map loaders check against the block that holds them.
	const uint32_t Tracks = BankForm->Flag28;
	const uint32_t TableOffset = BankForm->Zero;
	const uint32_t IsFile = BankForm->FormatGiven;
	const uint32_t NameOffset = BankForm->RateWord;
	// Stays null when the record passes. The order of the tests matters: the one for a null Extra
	// comes before those that read Extra->Data and Extra->Size.
	const char* Refusal = nullptr;
	if (Tracks < 2 || Tracks > 8)
		Refusal = "Multitrack resource 0x%x does not have 2 to 8 tracks.";
	else if (!Extra || !Extra->Data || !SndRangeInside(TableOffset, Tracks, sizeof(SndMultitrackTrack), Extra->Size))
		Refusal = "The track table of multitrack resource 0x%x lies outside its extra data.";
	else if (TableOffset % alignof(SndMultitrackTrack) != 0 ||
			 reinterpret_cast<uintptr_t>(Extra->Data) % alignof(SndMultitrackTrack) != 0)
		// The voices read the table in place, as words.
		Refusal = "The track table of multitrack resource 0x%x is not aligned on a word.";
	else if (IsFile && (NameOffset >= Extra->Size ||
						   !std::memchr(Extra->Data + NameOffset, 0, Extra->Size - NameOffset)))
		Refusal = "The file name of multitrack resource 0x%x lies outside its extra data.";
	else if (!IsFile && (!DataBase || !SndRangeInside(BankForm->SourceWord, 1, BankForm->AttackBytes, BankForm->DataSize)))
		Refusal = "The data of multitrack resource 0x%x lies outside its data block.";
	if (Refusal)
	{
		char Text[128];
		// Refusal serves as the format string, so each text must take exactly one value, the
		// resource's id.
		std::snprintf(Text, sizeof Text, Refusal, BankForm->EditorId);
		SND_fn_vDisplayError(SND_ERR_READ_FILE, Text);
		return 0;
	}
	M.Channel = BankForm->Flag24;
	M.TrackCount = Tracks;
	M.Reverb = BankForm->Flag32;
	M.Looping = BankForm->Streamed;
	M.Allow3D = BankForm->Looping;
	M.Source.IsFile = IsFile;
	// For a file this is the address of its name, otherwise of the data; both lie in the caller's
	// blocks, which must outlive the resource.
	M.Source.Location = IsFile ? static_cast<const void*>(Extra->Data + NameOffset)
							   : static_cast<const void*>(static_cast<const uint8_t*>(DataBase) + BankForm->SourceWord);
	M.Source.FileOffset = BankForm->LoopBytes;
	M.Source.BytesPerSecond = BankForm->AttackFrames;
	M.Source.Size = BankForm->AttackBytes;
	M.Source.Extra = BankForm->LoopFrames;
	M.Tracks = reinterpret_cast<const SndMultitrackTrack*>(Extra->Data + TableOffset);
	// The length in frames counts at the rate of the fastest track, to which the
	// voice raises the others.
	M.DataFrames = M.Source.Extra;
	// Tracks at 22050, 44100 and 32000 give 44100.
	for (uint32_t i = 0; i < Tracks; ++i)
		M.FrameRate = M.Tracks[i].Rate > M.FrameRate ? M.Tracks[i].Rate : M.FrameRate;
	return 1;
}

uint32_t SND_fn_bCopySilenceDescriptor(const SndBankSample* BankForm, SndResource* Resource)
{
	// There is no check that can fail, so the result is 1 for any record.
	Resource->EditorId = BankForm->EditorId;
	Resource->Type = BankForm->Type;
	Resource->Volume = BankForm->Volume;
	// A silence keeps its duration at byte 24 of its bank record.
	Resource->Silence.Duration = static_cast<SndReal>(BankForm->Flag24);
	return 1;
}
