// Reading an object named by a key of a command text ("CLASS=Actor"): the
// object-layer reader beside the text readers of the base layer.
#pragma once

#include "core/Base/CoreTypes.h"

class UClass;
class UObject;

// The value of Key (through a 256-character temporary) as an object of Class (any class when none)
// inside Outer (any outer when none): "None" in any letter case gives null and
// true; a value that names no such object, or a missing key, gives false.
UBOOL appParseObject(const TCHAR* Text, const TCHAR* Key, UClass* Class, UObject*& Object, UObject* Outer);
