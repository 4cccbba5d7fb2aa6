// Where the sound engine's data files lie: one master directory, partial
// directories in the order they were added, a language folder below each, and
// the resolution of a bare file name to a full path through the SNDTOC.
#pragma once

#include <cstdint>

void SND_fn_vSetMasterDirectory(const char* Path);
bool SND_fn_bGetMasterDirectory(char* Buffer, uint32_t Size);
void SND_fn_vAddPartialDirectory(const char* Path);
void SND_fn_vRemovePartialDirectory(const char* Path);
void SND_fn_vPurgeAllDirectories();
// The partial directories plus one for the master directory.
uint32_t SND_fn_ulGetNumberOfPartialDirectory();
bool SND_fn_bGetOnePartialDirectory(uint32_t Index, char* Buffer, uint32_t Size);
bool SND_fn_bIsDataDirectory(const char* Path);

void SND_fn_vSetCurrentLangDirectory(const char* Language);
const char* SND_fn_szGetCurrentLangDirectory();
// Stores the language; a change after a first language reloads the localised data.
void SND_fn_vSetCurrentLanguage(const char* Language);

bool SND_fn_bFileNameExist(const char* Name);
bool SND_fn_bLoadDataInMem(void* Buffer, uint32_t Size, const char* Path, uint32_t Offset);
// Writes the full path of a data file; the name unchanged, with a report, when
// it is found nowhere.
void SND_fn_vResolveFileName(const char* Name, char* Out, uint32_t Size);
// The project file: master directory + name when it exists, else the name.
void SND_fn_vResolveProjectFileName(const char* Name, char* Out, uint32_t Size);
