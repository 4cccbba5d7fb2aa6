/*
 * Gives the sound library its memory calls, its error reports and the question asked when the
 * sound driver is taken. Memory goes through the engine's GMalloc. An error code is looked up in a
 * fixed table and handed, with the caller's detail, to one installed output function; the extended
 * display first consults a switch for that code. The switches are zero until SND_fn_vInitErrorSnd
 * runs, so extended reports made before it are dropped.
 */
#include "sound/SndCore.h"

#include "core/Base/Malloc.h"
#include "platform/win32/Win32Layer.h"

#include <cstring>

namespace
{
struct SndErrorRow
{
	uint16_t Code;
	const char* Text;
};

// The search stops at this code before comparing, so its null text is never returned.
constexpr uint16_t SND_C_ERROR_TABLE_END = 0xFFFF;

// Codes 18 and 20 have no row, so a row's place is not its code and the table is searched rather
// than indexed.
const SndErrorRow SoundErrorTable[] = {
	{0, "Sound Engine Fatal Error"},
	{1, "Cannot allocate main memory-block for sound engine"},
	{2, "Possible DeadLock with Sound Engine"},
	{3, "Detected Re-entrance in SoundLibrary"},
	{4, "Sound Engine cannot be used before initialization"},
	{5, "Sound Engine cannot be runned on this Machine. Missing component:"},
	{6, " text of the error # E_uwSndFatalError4"},
	{7, " Start of warning (this string should never be called)"},
	{8, "Warning: an error occured in SND library"},
	{9, "This sound file is obsolet"},
	{10, "Cannot allocate memory for sound data"},
	{11, "Cannot (re)allocate memory for sound data"},
	{12, "Cannot open file"},
	{13, "Error reading file"},
	{14, "INI file for Sound options cannot be found"},
	{15, "error while loading from script "},
	{16, "Cannot dynamically resolve function "},
	{17, "Cannot load DLL "},
	{19, " Missing Windows-Resource for Sound Library"},
	{21, " Too many Events for SOUND3D "},
	{22, " Invalid type of Sound Event "},
	{23, " Too many Voices for SNDPLAY "},
	{24, " Invalid type of Sound Resource "},
	{25, " Too many Voices for SNDSEQ"},
	{26, " Too many Voices for SNDXD "},
	{27, " Too many Voices for SNDSwitch"},
	{28, " Too many Voices for SNDSplits"},
	{29, " Invalid dynamic parameters for resource "},
	{30, " Invalid static parameters for resource "},
	{31, "Multi-threading not allowed with SoundLibrary"},
	{32, "Problem with your sound card"},
	{33, "Cannot create Wave thread"},
	{34, "Cannot create thread"},
	{35, "Cannot create user bank"},
	{36, "Mixer : No mixer available"},
	{37, "Mixer : No mixer Id available"},
	{38, "Mixer : Open command"},
	{39, "Mixer : Getcaps command"},
	{40, "Mixer : close command"},
	{41, "Sound Event is in no sound bank"},
	{42, "Bank containing sound event is not loaded"},
	{SND_C_ERROR_TABLE_END, nullptr},
};

constexpr int32_t SND_C_ERROR_SWITCHES = 44;
// Plain words, written only at start-up and by the extended display.
int32_t GErrorSwitches[SND_C_ERROR_SWITCHES];
SndErrorOutput GErrorOutput = nullptr;
} // namespace

// Blocks from here or from the reallocation below belong to GMalloc and go back through
// SND_fn_vFreeSnd.
void* SND_fn_pvMallocSnd(size_t Size) { return GMalloc->Malloc(Size, TEXT("AURO")); }
void* SND_fn_pvReAllocSnd(void* Block, size_t Size) { return GMalloc->Realloc(Block, Size, TEXT("AURO")); }
void SND_fn_vFreeSnd(void* Block)
{
	if (Block)
		GMalloc->Free(Block);
}

void SND_fn_vMemCopySnd(void* Destination, const void* Source, size_t Count)
{
	// memcpy may not be given null pointers even for zero bytes, so an empty copy is skipped.
	if (Count)
		std::memcpy(Destination, Source, Count);
}
// Unlike the copy above, the two ranges may overlap.
void SND_fn_vMemMoveSnd(void* Destination, const void* Source, size_t Count)
{
	if (Count)
		std::memmove(Destination, Source, Count);
}
void SND_fn_vMemsetSnd(void* Destination, int Value, size_t Count)
{
	if (Count)
		std::memset(Destination, Value & 0xFF, Count);
}

void SND_fn_vInitErrorSnd()
{
	for (int32_t& Switch : GErrorSwitches)
		Switch = 1;
}

void SND_fn_vDesInitErrorSnd() {}

// A code with no row, such as 18, 43 or a negative one, gives the fallback text, so the result is
// never null.
const char* SND_fn_szErrorText(int32_t Kind)
{
	for (const SndErrorRow* Row = SoundErrorTable; Row->Code != SND_C_ERROR_TABLE_END; ++Row)
		if (Row->Code == Kind)
			return Row->Text;
	return "Unknown error";
}

void SND_fn_vDisplayError(int32_t Kind, const char* Detail)
{
	// With no output installed the report is dropped; a null Detail reaches the output as an empty
	// text.
	if (GErrorOutput)
		GErrorOutput(Kind, SND_fn_szErrorText(Kind), Detail ? Detail : "");
}

void SND_fn_vDisplayErrorEx(int32_t Kind, const char* Detail, int32_t /*Level*/)
{
	// The range test comes first because Kind indexes the switches: 0 to 43 pass, while the plain
	// display takes any code.
	if (Kind < 0 || Kind >= SND_C_ERROR_SWITCHES || !GErrorSwitches[Kind])
		return;
	SND_fn_vDisplayError(Kind, Detail);
	GErrorSwitches[Kind] = 1;
}

// Returns the function it replaces so that a caller can put it back; passing null turns reports
// off.
SndErrorOutput SND_fn_pfnSetErrorOutput(SndErrorOutput Output)
{
	SndErrorOutput Previous = GErrorOutput;
	GErrorOutput = Output;
	return Previous;
}

int32_t SND_fn_iSoundDriverBusy(int32_t /*Argument*/)
{
	const plat::BoxAnswer Answer = plat::MessageBox(u"Cannot initialize Sound Driver",
		u"Your Sound-Driver is currently used by an other application.\n"
		u"Close any application using your Sound-Driver and try again ...\n"
		u"else you'll not be able to hear any sounds or musics.",
		plat::BoxType::RetryCancel);
	// Every answer other than Retry gives 3.
	return Answer == plat::BoxAnswer::Retry ? 2 : 3;
}
