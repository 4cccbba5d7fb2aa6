// Exporters turn whole objects into text or bytes of a named format; the
// object text exporter ("T3D") writes one block per object with a line per
// changed property value, and the object text reader reads such blocks back.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/Strings.h"
#include "core/Base/OutputDevice.h"

class FUserFeedback;
class FArchive;
class UStruct;

// An output device that gathers everything written to it as one text.
class FStringOutputDevice : public FOutputDevice
{
public:
	void Serialize(const TCHAR* Data, EName Event) override { (void)Event; Text += Data; }
	FString Text;
};

// The base of exporters: which objects it takes and which formats it writes.
class UExporter : public UObject
{
	DECLARE_CLASS(UExporter, UObject, CLASS_Abstract, Core)

	UClass* TargetClass;
	TArray<FString> Formats;
	INT Indent;
	DWORD IsText;

	void StaticConstructor();
	void Serialize(FArchive& Ar) override;

	virtual UBOOL WriteText(UObject* Object, const TCHAR* Type, FOutputDevice& Out, FUserFeedback* Warn);
	virtual UBOOL WriteBinary(UObject* Object, const TCHAR* Type, FArchive& Ar, FUserFeedback* Warn);

	// A new exporter (in the transient package) for the object and format, or none.
	static UExporter* FindFor(UObject* Object, const TCHAR* Type);
	static void WriteToDevice(UObject* Object, UExporter* Exporter, FOutputDevice& Out, const TCHAR* Type, INT InIndent);
	static void WriteToArchive(UObject* Object, UExporter* Exporter, FArchive& Ar, const TCHAR* Type);
	// Writes the export to a file whose extension names the format. A read-only
	// target is an error: it is neither checked out nor force-deleted.
	static UBOOL WriteToFile(UObject* Object, UExporter* Exporter, const TCHAR* Filename, UBOOL KeepIdentical,
		UBOOL Prompt, UBOOL OfferCheckout);
};

// The object text exporter.
class UObjectExporterT3D : public UExporter
{
	DECLARE_CLASS(UObjectExporterT3D, UExporter, 0, Core)

	void StaticConstructor();
	UBOOL WriteText(UObject* Object, const TCHAR* Type, FOutputDevice& Out, FUserFeedback* Warn) override;
};

// One line per persistent property element of Data (laid out by Struct) that
// differs from Diff, each after Indent + 1 blanks; sub-objects inline first.
void WritePropertyLines(FOutputDevice& Out, UStruct* Struct, const BYTE* Data, INT Indent, UStruct* DiffClass,
	const BYTE* Diff);
// Every persistent property, no comparison, in "Begin Actor"/"Begin Object" blocks (tools only).
void WriteActorText(FOutputDevice& Out, UClass* Class, const BYTE* Data, INT Indent, UBOOL FlaggedOnly, const TCHAR* Name);
void WriteObjectText(FOutputDevice& Out, UClass* Class, const BYTE* Data, INT Indent, UBOOL FlaggedOnly, const TCHAR* Name);

// Reads one object text block (and the blocks nested in it) from Text, making
// every object inside Outer; references to objects of the same text bind to
// the objects made here. Text is advanced past the block. Returns the
// outermost object, or none when the text holds no valid block.
UObject* appImportObjectText(const TCHAR*& Text, UObject* Outer, FOutputDevice* Warn);

// Function flag: the function may be run as a console command.
enum : DWORD { FUNC_ConsoleExec = 0x00000200 };

// Runs a console command as the script function of Object that its first word
// names (the current state's first, then the class's; only functions marked
// FUNC_ConsoleExec). The rest of the command is read parameter by parameter
// with each parameter's text import; the first object parameter takes
// Executor when it fits. A parameter that cannot be read stops the reading:
// an optional one calls the function with what was read, any other reports
// "BadProperty" on Ar and does not call. False when scripting is off, the
// word is unknown or names no console function; true otherwise.
UBOOL appExecAsScriptFunction(UObject* Object, const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor);

