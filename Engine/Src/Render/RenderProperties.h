// Registration of the native properties of the render classes: what their
// tagged stored form holds and what the collector follows.
#pragma once

#include "core/Object/UnNativeRegistration.h"

class UClass;
class UProperty;

namespace renderprops
{
	UProperty* Byte(UClass* C, const TCHAR* Name, INT Offset);
	UProperty* Int(UClass* C, const TCHAR* Name, INT Offset);
	UProperty* Float(UClass* C, const TCHAR* Name, INT Offset);
	UProperty* Object(UClass* C, const TCHAR* Name, INT Offset, UClass* ObjectClass);
	// A fixed array of Count elements of the property just made.
	void SetCount(UProperty* P, INT Count);
	// Structures of the four colour bytes and of the three rotator angles.
	void Color(UClass* C, const TCHAR* Name, INT Offset);
	void Rotator(UClass* C, const TCHAR* Name, INT Offset);
}

// Inside a StaticConstructor.
#define RENDER_BYTE(Member) renderprops::Byte(GetClass(), TEXT(#Member), CPP_PROPERTY_OFFSET(Member))
#define RENDER_INT(Member) renderprops::Int(GetClass(), TEXT(#Member), CPP_PROPERTY_OFFSET(Member))
#define RENDER_FLOAT(Member) renderprops::Float(GetClass(), TEXT(#Member), CPP_PROPERTY_OFFSET(Member))
#define RENDER_OBJECT(Member, TClass) renderprops::Object(GetClass(), TEXT(#Member), CPP_PROPERTY_OFFSET(Member), TClass::StaticClass())
#define RENDER_COLOR(Member) renderprops::Color(GetClass(), TEXT(#Member), CPP_PROPERTY_OFFSET(Member))
#define RENDER_ROTATOR(Member) renderprops::Rotator(GetClass(), TEXT(#Member), CPP_PROPERTY_OFFSET(Member))
#define RENDER_BYTES(Member, Count) renderprops::SetCount(RENDER_BYTE(Member), Count)
#define RENDER_FLOATS(Member, Count) renderprops::SetCount(RENDER_FLOAT(Member), Count)
#define RENDER_INTS(Member, Count) renderprops::SetCount(RENDER_INT(Member), Count)
#define RENDER_OBJECTS(Member, TClass, Count) renderprops::SetCount(RENDER_OBJECT(Member, TClass), Count)
