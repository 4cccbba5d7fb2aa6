// Loading, unloading and the per-type questions of sound resources.
#include "CCompositeResources.h"
#include "CSoundManager.h"
#include "CSynthRequestManager.h"
#include "SndSynthTable.h"
#include "CThemeManager.h"
#include "CThemes.h"
#include "sound/SndCore.h"
#include "sound/SndMath.h"
#include "sound/SndOptions.h"
#include "sound/SndPlay.h"
#include "sound/SndString.h"

#include <cstring>
#include <new>

bool SND_fn_bIsValidResType(uint32_t Type) { return Type >= TYPE_SAMPLE && Type <= TYPE_SYNTH; }

uint32_t SND_fn_pGetResLoaded(const SndResource* Resource) { return Resource ? Resource->Loaded : 0; }

// Loads the types that finish within the call. Samples are not among them: they go through
// StartDataLoad, and here they would end in the default error. Type is written before the load, so
// a refused load leaves the resource typed but with Loaded at 0.
uint32_t SND_fn_bLoadResByType(const SndBankSample* FileRecord, SndResource* Resource, const void* DataSource, void* Bank)
{
	if (!FileRecord || !Resource)
		return 0;
	Resource->Type = FileRecord->Type;
	uint32_t Loaded = 0;
	switch (FileRecord->Type)
	{
	case TYPE_SILENCE:
		Loaded = SND_fn_bCopySilenceDescriptor(FileRecord, Resource);
		break;
	case TYPE_SEQUENCE:
	case TYPE_SWITCH:
	case TYPE_RANDOM:
	case TYPE_MULTILAYER:
	{
		// For composites and themes Bank is an SndExtraData block, not a bank, and without it the
		// load fails.
		const SndExtraData* Extra = static_cast<const SndExtraData*>(Bank);
		Loaded = Extra ? SND_fn_bLoadComposite(FileRecord, Resource, Extra->Data, Extra->Size) : 0;
		break;
	}
	case TYPE_THEME:
	{
		const SndExtraData* Extra = static_cast<const SndExtraData*>(Bank);
		Loaded = Extra ? SND_fn_bLoadThemeResource(FileRecord, Resource, Extra->Data, Extra->Size) : 0;
		break;
	}
	case TYPE_MULTITRACK:
		Loaded = SND_fn_bCopyMultitrackDescriptor(FileRecord, Resource, DataSource, static_cast<const SndExtraData*>(Bank));
		break;
	case TYPE_SYNTH:
	{
		const SndExtraData* Extra = static_cast<const SndExtraData*>(Bank);
		// The record's type is a synth's from here on: an unload after a refused
		// load must find no table to free.
		Resource->Synth.Materials = nullptr;
		// Unlike the composites and themes, a synth is still tried without extra data, with a null
		// pointer and size 0.
		Loaded = GetSynthRequestManager().LoadSynthResource(FileRecord, Resource, Extra ? Extra->Data : nullptr,
			Extra ? Extra->Size : 0);
		break;
	}
	default:
		SND_fn_vDisplayError(SND_ERR_RESOURCE_TYPE, "");
		break;
	}
	Resource->Loaded = Loaded;
	return Loaded;
}

// Returns a handle to be polled with SND_fn_lPollLoadRes, or null when nothing was started and
// nothing needs releasing. Only samples load in the background; the other types are already
// loaded, or refused, when this returns.
SndLoadHandle SND_fn_hStartLoadRes(const SndBankSample* FileRecord, SndResource* Resource, const void* DataSource, void* Bank)
{
	if (!FileRecord || !Resource)
		return nullptr;
	void* Block = SND_fn_pvMallocSnd(sizeof(SndLoadRequest));
	if (!Block)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return nullptr;
	}
	SndLoadRequest* Request = new (Block) SndLoadRequest{Resource, -1, 0, nullptr};
	if (FileRecord->Type == TYPE_SAMPLE)
	{
		Resource->Type = TYPE_SAMPLE;
		void* Job = SND_fn_rGetSoundManager().StartDataLoad(FileRecord, Resource, DataSource, Bank);
		if (!Job)
		{
			SND_fn_vFreeSnd(Request);
			return nullptr;
		}
		Request->Job = Job;
		return Request;
	}
	if (!SND_fn_bLoadResByType(FileRecord, Resource, DataSource, Bank))
	{
		SND_fn_vFreeSnd(Request);
		return nullptr;
	}
	// The work is already done, so this flag makes the first poll report completion without asking
	// the sound manager about a job that does not exist.
	Request->Synchronous = 1;
	return Request;
}

// The poll that returns anything but SND_REQUEST_IN_PROGRESS also frees the request, so the handle
// must not be used after it. A caller that stops polling earlier leaves the request allocated.
int32_t SND_fn_lPollLoadRes(SndLoadHandle Request)
{
	if (!Request)
		return SND_REQUEST_INVALID;
	if (Request->Synchronous)
	{
		SND_fn_vFreeSnd(Request);
		return SND_REQUEST_DONE;
	}
	const int32_t Status = SND_fn_rGetSoundManager().PollDataLoad(Request->Job);
	if (Status != SND_REQUEST_IN_PROGRESS)
	{
		// For samples Loaded is settled here, not at the start, and a failed job sets it to 0. It
		// must happen before the free, since the resource is reached through the request.
		Request->Resource->Loaded = Status == SND_REQUEST_DONE;
		SND_fn_vFreeSnd(Request);
	}
	return Status;
}

// Polls without pausing, so the calling thread stays busy until the load ends. The handle never
// leaves this function, and the last poll has freed it.
bool SND_fn_bLoadResSync(const SndBankSample* FileRecord, SndResource* Resource, const void* DataSource, void* Bank)
{
	SndLoadHandle Request = SND_fn_hStartLoadRes(FileRecord, Resource, DataSource, Bank);
	if (!Request)
		return false;
	int32_t Status;
	do
		Status = SND_fn_lPollLoadRes(Request);
	while (Status == SND_REQUEST_IN_PROGRESS);
	return Status == SND_REQUEST_DONE;
}

void SND_fn_vUnLoadResBinarySnd(SndResource* Resource)
{
	if (!Resource)
		return;
	// Sample data belongs to the sound manager. The three helpers below are called whatever the
	// type is, and Type is cleared only after them because the resource is all they are given to
	// tell what it holds.
	if (Resource->Type == TYPE_SAMPLE)
		SND_fn_rGetSoundManager().FreeSampleData(Resource, 1);
	SND_fn_vUnloadComposite(Resource);
	SND_fn_vUnloadThemeResource(Resource);
	SND_fn_vUnloadSynthResource(Resource);
	Resource->Loaded = 0;
	Resource->Type = TYPE_NONE;
}

// An unloaded resource and an unknown type give the same answer as a null one. Composites and
// synths are asked through their own code.
int32_t SND_fn_lGetResLoopMode(const SndResource* Resource)
{
	if (!Resource || !Resource->Loaded)
		return SND_C_LOOP_NOT_LOADED;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
	case TYPE_MULTITRACK:
	case TYPE_SILENCE:
	case TYPE_THEME:
		return SND_fn_bIsLooping(Resource) ? SND_C_LOOP_ENDLESS : SND_C_LOOP_ENDS;
	case TYPE_SEQUENCE:
	case TYPE_SWITCH:
	case TYPE_RANDOM:
	case TYPE_MULTILAYER:
		return SND_fn_lCompositeLoopMode(Resource);
	case TYPE_SYNTH:
		return GetSynthRequestManager().GetSynthLoopMode(Resource);
	default:
		return SND_C_LOOP_NOT_LOADED;
	}
}

// Flags are ORed into the caller's word and never cleared, so the caller must initialise it and
// can gather the needs of several resources in one word.
void SND_fn_vGetResRequirements(const SndResource* Resource, uint32_t* Requirements)
{
	if (!Requirements)
		return;
	if (!Resource || !Resource->Loaded || !SND_fn_bIsValidResType(Resource->Type))
	{
		*Requirements |= SND_C_UNRENDERABLE;
		return;
	}
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
	case TYPE_MULTITRACK:
	case TYPE_SILENCE:
		SND_fn_vRequirements(Resource, Requirements);
		break;
	case TYPE_SEQUENCE:
	case TYPE_SWITCH:
	case TYPE_RANDOM:
	case TYPE_MULTILAYER:
		SND_fn_vCompositeRequirements(Resource, Requirements);
		break;
	case TYPE_SYNTH:
		GetSynthRequestManager().GetSynthRequirements(Resource, Requirements);
		break;
	// A theme passes the validity test above but has no case here, so it too is marked
	// unrenderable.
	default:
		*Requirements |= SND_C_UNRENDERABLE;
		break;
	}
}

// Loaded is not checked here, unlike in the loop mode and requirement queries. Composites and
// themes have no fixed length to report and give SND_C_REAL_UNKNOWN.
SndReal SND_fn_rGetResDuration(const SndResource* Resource)
{
	if (!Resource)
		return SND_C_REAL_UNKNOWN;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
		return SND_fn_rSampleDuration(Resource);
	case TYPE_MULTITRACK:
		// A zero rate would divide by zero. Otherwise 88200 frames at 44100 per second give 2
		// seconds.
		if (Resource->Multitrack.FrameRate == 0)
			return SND_C_REAL_UNKNOWN;
		return SND_fn_rDivRealRealSnd(static_cast<SndReal>(Resource->Multitrack.DataFrames),
			static_cast<SndReal>(Resource->Multitrack.FrameRate));
	case TYPE_SILENCE:
		return Resource->Silence.Duration;
	case TYPE_SEQUENCE:
	case TYPE_SWITCH:
	case TYPE_RANDOM:
	case TYPE_THEME:
	case TYPE_MULTILAYER:
		return SND_C_REAL_UNKNOWN;
	case TYPE_SYNTH:
		return GetSynthRequestManager().GetSynthDuration(Resource);
	default:
		SND_fn_vDisplayError(SND_ERR_RESOURCE_TYPE, "");
		return SND_C_REAL_UNKNOWN;
	}
}

uint32_t SND_fn_ulGetResChannels(const SndResource* Resource)
{
	if (!Resource)
		return 0;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
	case TYPE_MULTITRACK:
	case TYPE_SYNTH:
		return SND_fn_ulChannels(Resource);
	default:
		return 0;
	}
}

// Frees sample data only. Unlike SND_fn_vUnLoadResBinarySnd, it does not itself reset Type or
// Loaded.
void SND_fn_vFreeResTypeData(SndResource* Resource)
{
	if (Resource && Resource->Type == TYPE_SAMPLE)
		SND_fn_rGetSoundManager().FreeSampleData(Resource, 1);
}

bool SND_fn_bSetResVolume(SndResource* Resource, SndReal Volume)
{
	if (!Resource)
		return false;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
	case TYPE_SWITCH:
	case TYPE_THEME:
	case TYPE_MULTILAYER:
		Resource->Volume = Volume;
		return true;
	// The other types keep their volume unchanged, and false tells the caller so.
	default:
		return false;
	}
}

// Describes a whole PCM sound as a bank record, so created sounds can use the sample loading path.
// With no format, or a tag other than 1, the record stays zero apart from its type.
void SND_fn_vFillSampleRecord(SndBankSample* Record, const SndPcmFormat* Format, uint32_t Looping, uint32_t Streamed,
	uint32_t FormatGiven)
{
	std::memset(Record, 0, sizeof(*Record));
	Record->Type = TYPE_SAMPLE;
	if (!Format || Format->FormatTag != 1)
		return;
	// The byte count starts as one byte per frame and doubles for 16 bits and again for stereo:
	// 1000 frames of 16-bit stereo give 4000 bytes, and the division below returns to 1000 frames.
	uint32_t Bytes = Format->FrameCount;
	if (Format->Bits == 16)
		Bytes *= 2;
	if (Format->Channels == 2)
		Bytes *= 2;
	Record->DataSize = Bytes;
	Record->Streamed = Streamed;
	Record->Looping = Looping;
	Record->FormatGiven = FormatGiven;
	const uint32_t SampleBytes = Format->Bits / 8;
	// Fewer than 8 bits or zero channels would divide by zero, so they give 0 frames.
	const uint32_t Frames = (SampleBytes && Format->Channels) ? Bytes / SampleBytes / Format->Channels : 0;
	// The sound is either all loop or all attack; the part not chosen keeps the zero size left by
	// the memset.
	if (Looping)
	{
		Record->LoopBytes = Bytes;
		Record->LoopFrames = Frames;
	}
	else
	{
		Record->AttackBytes = Bytes;
		Record->AttackFrames = Frames;
	}
	Record->RateWord = Format->FrameRate;
	Record->FrameRate = Format->FrameRate;
	Record->Bits = Format->Bits;
	Record->Channels = Format->Channels;
	Record->DataFormat = SND_C_DATA_PCM;
	Record->StreamDataOffset = -1;
	Record->BufferPairs = 1;
	Record->VoiceLimit = 1;
}

namespace
{
SndResource* NewResource()
{
	void* Block = SND_fn_pvMallocSnd(sizeof(SndResource));
	if (!Block)
		return nullptr;
	// Clearing the block keeps FileName null for resources made from memory, which
	// SND_fn_vDestroyCreatedRes relies on when it frees the name.
	std::memset(Block, 0, sizeof(SndResource));
	return static_cast<SndResource*>(Block);
}
} // namespace

// The caller owns the returned resource and gives it back through SND_fn_vDestroyCreatedRes. Null
// means failure, with the block already freed.
SndResource* SND_fn_pstCreateResFromMemory(const void* Data, const SndPcmFormat* Format, uint32_t Looping, uint32_t FormatGiven)
{
	SndBankSample Record;
	SND_fn_vFillSampleRecord(&Record, Format, Looping, 0, FormatGiven);
	SndResource* Resource = NewResource();
	if (!Resource)
		return nullptr;
	if (!SND_fn_rGetSoundManager().LoadCreatedSample(&Record, Resource, Data))
	{
		SND_fn_vFreeSnd(Resource);
		return nullptr;
	}
	Resource->Loaded = 1;
	return Resource;
}

SndResource* SND_fn_pstCreateResFromFile(const char* FileName, uint32_t NameLength, const SndPcmFormat* Format,
	uint32_t Looping, uint32_t StreamSourceWord)
{
	if (!FileName)
		return nullptr;
	SndBankSample Record;
	// File sounds are always marked as streamed and as having their format given.
	SND_fn_vFillSampleRecord(&Record, Format, Looping, 1, 1);
	Record.SourceWord = StreamSourceWord;
	SndResource* Resource = NewResource();
	if (!Resource)
		return nullptr;
	// NameLength excludes the terminator, hence the extra byte. The resource owns this copy, and
	// the loader is given the copy, so the caller's string need not outlive the call.
	Resource->FileName = static_cast<char*>(SND_fn_pvMallocSnd(static_cast<size_t>(NameLength) + 1));
	if (!Resource->FileName)
	{
		SND_fn_vFreeSnd(Resource);
		return nullptr;
	}
	SND_fn_vStrncpy(Resource->FileName, FileName, static_cast<size_t>(NameLength) + 1);
	if (!SND_fn_rGetSoundManager().LoadCreatedSample(&Record, Resource, Resource->FileName))
	{
		// The name goes first, because its only pointer lies inside the resource.
		SND_fn_vFreeSnd(Resource->FileName);
		SND_fn_vFreeSnd(Resource);
		return nullptr;
	}
	Resource->Loaded = 1;
	return Resource;
}

void SND_fn_vDestroyCreatedRes(SndResource* Resource)
{
	if (!Resource)
		return;
	// Playing sounds are stopped before their data is freed; the name and the block that holds its
	// pointer follow.
	SND_fn_vStopBeforeUnLoadResSnd(Resource);
	SND_fn_rGetSoundManager().FreeSampleData(Resource, 0);
	SND_fn_vFreeSnd(Resource->FileName);
	SND_fn_vFreeSnd(Resource);
}

namespace
{
// Records whether the manager's Init succeeded, so that shutdown calls DesInit only after a good
// start.
bool GPlaybackStarted = false;

constexpr uint32_t SND_C_DEFAULT_OUTPUT_RATE = 44100;
// The rates a device is asked for; outside them the mix buffer would be empty
// or its byte count would no longer fit the renderer's 32-bit sizes.
constexpr int32_t SND_C_MIN_OUTPUT_RATE = 8000;
constexpr int32_t SND_C_MAX_OUTPUT_RATE = 192000;

// The options file's "Output frequency" when present (never written back).
uint32_t OutputRate()
{
	char Text[32] = {};
	if (!SND_fn_bGetOptions("Renderer options", "Output frequency", Text, sizeof Text))
		return SND_C_DEFAULT_OUTPUT_RATE;
	const int32_t Rate = SND_fn_lParseDecimalSnd(Text);
	// "48000" is accepted as it is, while "500" falls below the minimum, raises the warning and
	// gives 44100.
	if (Rate < SND_C_MIN_OUTPUT_RATE || Rate > SND_C_MAX_OUTPUT_RATE)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING,
							 "The output frequency in AURO.INI is not a rate from 8000 to 192000 Hz: 44100 Hz is used.");
		return SND_C_DEFAULT_OUTPUT_RATE;
	}
	return static_cast<uint32_t>(Rate);
}
} // namespace

bool SND_fn_bInitPlayback(const SndInitRecord* Host)
{
	SND_fn_vResetVoiceSlots();
	SndFormat Output = {SND_FORMAT_PCM_FRAMES, 16, 2, OutputRate()};
	SND_fn_bInitMicros();
	CSoundManager& Manager = SND_fn_rGetSoundManager();
	// Init reports success as 0. The steps below run even after a failure; only the return value
	// tells the caller.
	GPlaybackStarted = Manager.Init(Output, Host) == 0;
	SndRollOff RollOff;
	SND_fn_vGetDefaultRollOff(&RollOff);
	Manager.SetDefaultRollOff(RollOff);
	// Themes are given the manager's own output format, so this has to follow Init.
	SND_fn_vInitThemes(Manager.GetOutputFormat());
	return GPlaybackStarted;
}

void SND_fn_vDesInitPlayback()
{
	SND_fn_vDesInitThemes();
	// The requests hold the manager's voices: they go before the manager does.
	GetSynthRequestManager().DestroyAllRequests();
	if (GPlaybackStarted)
		SND_fn_rGetSoundManager().DesInit();
	GPlaybackStarted = false;
}

void SND_fn_vApplyDefaultRollOff(const SndRollOff* RollOff)
{
	SND_fn_vSetDefaultRollOff(RollOff);
	SndRollOff Applied;
	// The setting is read back after it is stored, so the manager receives the value in force and
	// the caller's pointer is not used twice.
	SND_fn_vGetDefaultRollOff(&Applied);
	SND_fn_rGetSoundManager().SetDefaultRollOff(Applied);
}

void SND_fn_vApplyDopplerFactor(SndReal Factor)
{
	SND_fn_vSetDopplerFactor(Factor);
	SND_fn_rGetSoundManager().SetDopplerFactor(Factor);
}
