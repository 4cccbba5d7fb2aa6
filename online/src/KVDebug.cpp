#include "online/KVDebug.h"

void KVDebugPrint(const char*, ...) {}
