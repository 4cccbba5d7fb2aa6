// Reading object text back: "Begin Object" blocks make objects, nested blocks
// make their sub-objects first, and each property line goes through the
// property's own text import.
#include "core/Package/UnExporter.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/Parse.h"

#include <vector>

namespace
{
// A dynamic array read from text never grows past this many elements.
constexpr INT MaxImportArrayIndex = 65536;
// Nested blocks deeper than this are refused rather than followed.
constexpr INT MaxImportDepth = 64;

// One context is passed by reference through all nested blocks of an import, so a property line
// can refer to an object made at any level before it. Outer is given to nested objects too, not
// just to the outermost.
struct FImportContext
{
	FOutputDevice* Warn;
	UObject* Outer;
	// The objects made from this text, by the name they had in it.
	std::vector<UObject*> Made;
};

void SkipBlanks(const TCHAR*& Text)
{
	while (*Text == ' ' || *Text == '\t') ++Text;
}

// One line without its line end; Text moves to the next line.
FString ReadLine(const TCHAR*& Text)
{
	// A carriage return with a line feed after it counts as one line end. At the end of the text
	// an empty line comes back and Text stays put, so callers test *Text first.
	const TCHAR* Start = Text;
	while (*Text && *Text != '\r' && *Text != '\n') ++Text;
	FString Line(static_cast<INT>(Text - Start), Start);
	if (*Text == '\r') ++Text;
	if (*Text == '\n') ++Text;
	return Line;
}

UBOOL StartsWithWord(const TCHAR* Line, const TCHAR* Word)
{
	// The character after the word must end it: "End Object" matches End, while a property line
	// such as "EndTime=5" does not.
	const INT Len = appStrlen(Word);
	return appStrnicmp(Line, Word, Len) == 0 && (Line[Len] == 0 || Line[Len] == ' ' || Line[Len] == '\t');
}

// The object of this text that a reference names ("Class'Outer.Name'"), or none.
UObject* FindMadeObject(const FImportContext& Ctx, UClass* ObjectClass, const TCHAR* Value)
{
	const TCHAR* Quote = appStrchr(Value, '\'');
	if (!Quote) return nullptr;
	const TCHAR* End = appStrchr(Quote + 1, '\'');
	if (!End) return nullptr;
	const TCHAR* Name = Quote + 1;
	// The name starts after the last dot: Texture'Pack.Walls.Brick' gives class Texture and name
	// Brick. The outer names are not compared, so among objects of equal class and name the one
	// made first is found.
	for (const TCHAR* P = Quote + 1; P < End; ++P)
		if (*P == '.') Name = P + 1;
	const INT NameLen = static_cast<INT>(End - Name);
	const FString ClassName(static_cast<INT>(Quote - Value), Value);
	for (UObject* O : Ctx.Made)
	{
		const TCHAR* MadeName = O->GetName();
		if (appStrlen(MadeName) == NameLen && appStrnicmp(MadeName, Name, NameLen) == 0
			&& appStricmp(O->GetClass()->GetName(), *ClassName) == 0 && (!ObjectClass || O->IsA(ObjectClass)))
			return O;
	}
	return nullptr;
}

UBOOL ImportValue(FImportContext& Ctx, UProperty* P, BYTE* Value, const TCHAR* Text)
{
	UObjectProperty* ObjProp = Cast<UObjectProperty>(P);
	// Objects made by this text come before anything the property's own import would find. Class
	// properties skip this lookup.
	if (ObjProp && !P->IsA(UClassProperty::StaticClass()))
	{
		if (UObject* Made = FindMadeObject(Ctx, ObjProp->ObjectClass, Text))
		{
			memcpy(Value, &Made, sizeof(Made));
			return 1;
		}
	}
	return P->ImportText(Text, Value, PPF_Delimited) != nullptr;
}

void ImportPropertyLine(FImportContext& Ctx, UObject* Object, const TCHAR* Line)
{
	TCHAR Name[NAME_SIZE];
	INT Len = 0;
	while (*Line && *Line != '=' && *Line != '(' && *Line != ' ' && Len < NAME_SIZE - 1) Name[Len++] = *Line++;
	Name[Len] = 0;
	INT Index = 0;
	UBOOL HasIndex = 0;
	if (*Line == '(')
	{
		HasIndex = 1;
		++Line;
		if (!appIsDigit(*Line)) Index = -1;
		else
		{
			// Reading stops once the number passes the limit, which keeps it from overflowing:
			// 70000 is read whole and goes on to the range check, while 99999999 stops at 99999
			// and fails for want of a closing bracket.
			Index = 0;
			while (appIsDigit(*Line) && Index <= MaxImportArrayIndex) Index = Index * 10 + (*Line++ - '0');
		}
		if (*Line != ')') Index = -1;
		else ++Line;
	}
	SkipBlanks(Line);
	// A name longer than the buffer ends here too, as the next character is still part of the name
	// and not an equals sign.
	if (*Line != '=' || Len == 0 || Index < 0)
	{
		Ctx.Warn->Logf(NAME_Warning, TEXT("Bad property line in %s: %s"), Object->GetName(), Line);
		return;
	}
	++Line;
	UProperty* P = Object->GetClass()->FindProperty(Name);
	if (!P)
	{
		Ctx.Warn->Logf(NAME_Warning, TEXT("Unknown property %s in %s"), Name, Object->GetClass()->GetName());
		return;
	}
	BYTE* Data = reinterpret_cast<BYTE*>(Object);
	UBOOL Ok;
	if (UProperty* Inner = P->GetDynamicArrayElement())
	{
		if (Index >= MaxImportArrayIndex)
		{
			Ctx.Warn->Logf(NAME_Warning, TEXT("Array index out of range: %s(%i)"), Name, Index);
			return;
		}
		FArray* Array = reinterpret_cast<FArray*>(Data + P->Offset);
		// Missing elements are added as zeros: an array of 2 given index 5 gets 4 more. This comes
		// before GetData, since growing may move the storage.
		if (Array->Num() <= Index) Array->AddZeroed(Inner->ValueSize, Index + 1 - Array->Num());
		Ok = ImportValue(Ctx, Inner, static_cast<BYTE*>(Array->GetData()) + static_cast<SIZE_T>(Index) * Inner->ValueSize, Line);
	}
	else
	{
		// A line without an index has Index 0 and so sets the first element of a static array.
		if (Index >= P->ElementCount || (!HasIndex && P->ElementCount > 1 && Index != 0))
		{
			Ctx.Warn->Logf(NAME_Warning, TEXT("Array index out of range: %s(%i)"), Name, Index);
			return;
		}
		Ok = ImportValue(Ctx, P, Data + P->Offset + Index * P->ValueSize, Line);
	}
	if (!Ok) Ctx.Warn->Logf(NAME_Warning, TEXT("Bad value for %s in %s: %s"), Name, Object->GetName(), Line);
}

// First holds the Begin line and Text stands just past it; on success Text is left after the
// matching End. A nested block that fails also fails the blocks around it, as its unread lines
// would otherwise be taken for theirs.
UObject* ImportBlock(FImportContext& Ctx, const TCHAR*& Text, const FString& First, INT Depth)
{
	const TCHAR* Header = *First;
	TCHAR ClassName[NAME_SIZE], ObjectName[NAME_SIZE];
	if (!appParseBuffer(Header, TEXT("Class="), ClassName, NAME_SIZE) || !appParseBuffer(Header, TEXT("Name="), ObjectName, NAME_SIZE))
	{
		Ctx.Warn->Logf(NAME_Warning, TEXT("Object text block without class or name: %s"), Header);
		return nullptr;
	}
	UClass* Class = static_cast<UClass*>(UObject::FindObject(UClass::StaticClass(), ANY_PACKAGE, ClassName));
	if (!Class || (Class->ClassFlags & CLASS_Abstract))
	{
		Ctx.Warn->Logf(NAME_Warning, TEXT("Object text names an unknown class %s"), ClassName);
		return nullptr;
	}
	UObject* Object = UObject::ConstructObject(Class, Ctx.Outer, FName(ObjectName));
	if (!Object) return nullptr;
	// Listed before its lines are read, so that nested blocks can refer back to it.
	Ctx.Made.push_back(Object);
	while (*Text)
	{
		const FString Raw = ReadLine(Text);
		const TCHAR* Line = *Raw;
		SkipBlanks(Line);
		if (!*Line) continue;
		if (StartsWithWord(Line, TEXT("End")))
			return Object;
		if (StartsWithWord(Line, TEXT("Begin")))
		{
			// The outermost block has depth 0, so with a limit of 64 the deepest block followed
			// has depth 63.
			if (Depth + 1 >= MaxImportDepth)
			{
				Ctx.Warn->Logf(NAME_Warning, TEXT("Object text nested too deeply"));
				return nullptr;
			}
			if (!ImportBlock(Ctx, Text, FString(Line), Depth + 1)) return nullptr;
			continue;
		}
		ImportPropertyLine(Ctx, Object, Line);
	}
	Ctx.Warn->Logf(NAME_Warning, TEXT("Object text ends inside the block of %s"), ObjectName);
	return nullptr;
}
}

// Imports one block and leaves Text after it, so repeated calls can walk through several. A text
// of nothing but blank lines gives null without a warning.
UObject* appImportObjectText(const TCHAR*& Text, UObject* Outer, FOutputDevice* Warn)
{
	if (!Text) return nullptr;
	FImportContext Ctx{Warn ? Warn : static_cast<FOutputDevice*>(GWarn), Outer, {}};
	while (*Text)
	{
		const FString Raw = ReadLine(Text);
		const TCHAR* Line = *Raw;
		SkipBlanks(Line);
		if (!*Line) continue;
		if (!StartsWithWord(Line, TEXT("Begin")))
		{
			Ctx.Warn->Logf(NAME_Warning, TEXT("Object text expected, found: %s"), Line);
			return nullptr;
		}
		return ImportBlock(Ctx, Text, FString(Line), 0);
	}
	return nullptr;
}
