// The text of the SETRES console command after its verb: a width, "x" or
// "X", a height, optionally a further "x" and a depth that is read and ignored.
#pragma once

#include "core/Base/CoreTypes.h"

struct FSetResRequest
{
	INT Width = 0;
	INT Height = 0;
	// Both sizes were given and neither is zero.
	UBOOL IsValid() const { return Width > 0 && Height > 0; }
};

// Never fails: text that is not a size gives a request that is not valid.
FSetResRequest appParseSetRes(const TCHAR* Text);
