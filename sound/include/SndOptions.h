// The sound engine's own settings file "AURO.INI" in its software directory,
// and the optional debug module the file can switch on.
#pragma once

#include <cstdint>

// Where the options file and the debug module are looked for (at most 255 characters).
void SND_fn_vSetSoftDirectory(const char* Directory);
const char* SND_fn_szGetSoftDirectory();

void SND_fn_vInitOptions();
void SND_fn_vDesInitOptions();
// Reads a key (default "None") into Out, at most Size - 1 characters; true when
// the value differs from "None" in any case.
bool SND_fn_bGetOptions(const char* Section, const char* Key, char* Out, uint32_t Size);
// Writes a key; a failed write is reported.
void SND_fn_vSetOptions(const char* Section, const char* Key, const char* Value);
// Reads a decimal key; when absent writes the default back and returns it.
int32_t SND_fn_lGetOptionsIntWithDefault(const char* Section, const char* Key, int32_t Default);
// The debug module's handle, or null.
void* SND_fn_vGetHModuleDbg();
bool SND_fn_bIsSupervisorOn();
// The debug-module switch stays set for the life of the process once a start
// has read it on; a host that starts a fresh engine in the same process over
// another software directory clears it first.
void SND_fn_vClearSupervisorSwitch();
// The options file's full path (empty before the options start).
const char* SND_fn_szGetOptionsPath();
