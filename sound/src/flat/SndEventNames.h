// The converter of event names that the map loader fills while the project
// has event-name support, and the project's table file it reads.
#pragma once

#include <cstdint>

class CEventNameConverter;

// The converter, made on the first call with Create; null while none exists.
CEventNameConverter* SND_fn_pGetEventNameConverter(bool Create);
// At the project's end.
void SND_fn_vDestroyEventNameConverter();
// The project's "<base name>.ET0" through the data directories; false without a project.
bool SND_fn_bGetEventTablePath(char* Out, uint32_t Size);
// A loaded map's pairs go in, an unloaded map's come out (nothing without event-name support).
void SND_fn_vAddMapEventNames(const char* MapName);
void SND_fn_vRemoveMapEventNames(const char* MapName);
