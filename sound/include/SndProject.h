// The binary sound project: its loading and unloading, the project-wide state
// and the look-ups of events and resources by editor id.
#pragma once

#include "sound/SndEvent.h"

#include <cstdint>

// "18.18.0": major in the high half, minor in the low half.
constexpr uint32_t SND_C_ENGINE_VERSION = 0x00120012;
constexpr uint32_t SND_C_PROJECT_HEADER = 204;
constexpr uint32_t SND_C_PROJECT_NAME_LENGTH = 32;
// The platform character that ends every data file's extension.
constexpr char SND_C_PLATFORM_CHARACTER = '0';

enum SndLoadMode : int32_t
{
	SND_LOAD_BANK = 0,
	SND_LOAD_MAP = 1,
};

uint32_t SND_fn_ulParseEngineVersion(const char* Text);

bool SND_fn_bLoadBinaryProject(const char* Name);
bool SND_fn_bUnloadBinaryProject();
bool SND_fn_bIsProjectLoaded();
const char* SND_fn_szGetProjectName();
bool SND_fn_bHasEventNames();
int32_t SND_fn_lGetLoadMode();
bool SND_fn_bIsProjectLocalised();
// The localised data again, in the language just set.
void SND_fn_vReloadLocalisedData();

SndEventHandle SND_fn_hGetSoundEventHandleFromEditorId(uint32_t EditorId);
SndResource* SND_fn_pstGetResFromEdIdSnd(uint32_t EditorId);
SndEventHandle SND_fn_pGetBinEvent(uint32_t EditorId);
SndResource* SND_fn_pGetBinRes(uint32_t EditorId);
uint32_t SND_fn_ulGetEditorIdFromSoundEventName(const char* Name);
int32_t SND_fn_lGetNumberOfEvents();
bool SND_fn_bGetListOfEvents(SndEventHandle* Events, uint32_t Size);

// Group and name queries: this engine keeps no groups or names.
SndEventHandle SND_fn_hGetSoundEventHandleFromSectionName(const char* Section, const char* Name);
uint32_t SND_fn_ulGetNumberOfSoundEventGroup();
uint32_t SND_fn_ulGetListOfSoundEventGroupName(char** Names, uint32_t Size);
uint32_t SND_fn_ulGetNumberOfSoundEventInGroup(const char* Group);
uint32_t SND_fn_ulGetListOfSoundEventNameInGroup(const char* Group, char** Names, uint32_t Size);
bool SND_fn_bGetSoundEventNameFromEditorId(uint32_t EditorId, char* Name, uint32_t Size);
