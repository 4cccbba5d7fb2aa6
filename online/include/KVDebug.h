// Debug output of the client library. The texts carry no behaviour and are
// discarded; the call sites keep them for whoever attaches a sink later.
#pragma once

void KVDebugPrint(const char* Format, ...)
#if defined(__GNUC__)
	__attribute__((format(printf, 1, 2)))
#endif
	;
