#include "KVDebug.h"

void KVDebugPrint(const char*, ...) {}
