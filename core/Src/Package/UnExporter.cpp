// Exporters: finding one for an object and a format, writing through it to a
// device, an archive or a file, and the object text ("T3D") with its property lines.
#include "core/Package/UnExporter.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/HashMap.h"
#include "core/Base/Archive.h"
#include "core/Base/MemoryArchives.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"
#include "core/System/Localization.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/CharFunctions.h"

#include <cstring>
#include <vector>

// Turns objects into text or bytes through exporter objects picked by class and format name. The
// three write entry points use the exporter they are given, or have FindFor construct one that
// they delete after use. Object text is recursive: WriteText prints a block header and hands the
// object's memory to WritePropertyLines, which leaves out values equal to the class defaults and
// sends flagged object references back through WriteToDevice as nested blocks. The recursion
// shares a depth counter and a list of marked objects, which the outermost WriteText sets up and
// clears, so this state serves one export at a time.
IMPLEMENT_CLASS(UExporter)
IMPLEMENT_CLASS(UObjectExporterT3D)

namespace
{
// Objects given the sub-object mark during the running top-level export; the
// mark is taken off again when that export ends, so that every later export
// of the same objects writes their sub-objects once more.
std::vector<UObject*>* GExportMarked = nullptr;
// Zero means that no object text is being written. The WriteText call that sees zero owns the mark
// list; nested calls see one or more and leave the cleanup to it.
INT GExportDepth = 0;

// Blanks for an indentation; a negative count gives none.
FString Blanks(INT Count)
{
	FString Out;
	for (INT i = 0; i < Count; ++i) Out += TCHAR(' ');
	return Out;
}

// Counts a structure as a child of itself. A null on either side gives 0, as only non-null links
// of the chain are compared.
UBOOL StructIsChildOf(const UStruct* Struct, const UStruct* Base)
{
	for (const UStruct* S = Struct; S; S = S->GetSuperStruct())
		if (S == Base) return 1;
	return 0;
}

UObject* RefAt(const BYTE* Value)
{
	UObject* Obj;
	memcpy(&Obj, Value, sizeof(Obj));
	return Obj;
}

// Inlines the referenced object ahead of the line that refers to it, once per top-level export.
void ExportSubObject(FOutputDevice& Out, UObject* Sub, INT Indent)
{
	if (!Sub || (Sub->GetFlags() & OF_TagImport)) return;
	// Marked before it is written, so that a cycle of sub-objects ends.
	Sub->SetFlags(OF_TagImport);
	if (GExportMarked) GExportMarked->push_back(Sub);
	// Indent is that of the property lines, which WriteLine sets off by one more blank, so Indent
	// + 1 lines the nested header up with them. A top-level object at 0 has its property lines
	// after 4 blanks; its sub-object begins after 4 as well, and that one's own lines stand after
	// 8.
	UExporter::WriteToDevice(Sub, nullptr, Out, TEXT("T3D"), Indent + 1);
}

void WriteLine(FOutputDevice& Out, const FString& Indent, UProperty* P, INT Index, UBOOL WithIndex, const FString& Value)
{
	if (WithIndex)
		Out.Logf(TEXT("%s %s(%i)=%s\r\n"), *Indent, P->GetName(), Index, *Value);
	else
		Out.Logf(TEXT("%s %s=%s\r\n"), *Indent, P->GetName(), *Value);
}

// Writes one indexed line per element. With Compare on, zero elements are left out and the others
// keep their index, so the integers 0, 5, 0 give just a line for (1).
void WriteDynamicArrayLines(FOutputDevice& Out, const FString& IndentText, INT Indent, UProperty* P, UProperty* Inner,
	const BYTE* ArrayValue, UBOOL Compare)
{
	const FArray* Array = reinterpret_cast<const FArray*>(ArrayValue);
	const BYTE* Elements = static_cast<const BYTE*>(Array->GetData());
	const INT Size = Inner->ValueSize;
	// The export flag sits on the array property, while the kind of reference is known by its
	// element property, so both are asked.
	UBOOL SubObjects = (P->PropFlags & CPF_ExportObject) && Inner->IsA(UObjectProperty::StaticClass());
	std::vector<BYTE> Zero(Compare ? Size : 0, 0);
	for (INT i = 0; i < Array->Num(); ++i)
	{
		const BYTE* Element = Elements + static_cast<SIZE_T>(i) * Size;
		if (Compare && Inner->ValuesEqual(Element, Zero.data())) continue;
		FString Value;
		Inner->ValueToText(Value, Element, nullptr, PPF_Delimited);
		// The nested block has to precede the line that names it, because the text import resolves
		// a reference among the objects it has made so far.
		if (SubObjects) ExportSubObject(Out, RefAt(Element), Indent);
		WriteLine(Out, IndentText, P, i, 1, Value);
	}
}
}

// --- UExporter -------------------------------------------------------------------------

void UExporter::StaticConstructor()
{
	UClass* C = GetClass();
	UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Formats"), CPP_PROPERTY_OFFSET(Formats), TEXT(""), 0);
	// Registered with the array property as its outer and at offset 0, since it describes an
	// element in the array's storage, not a field of the exporter.
	appRegisterNativeProperty<UStrProperty>(A, TEXT("StrProperty0"), 0, TEXT(""), 0);
}

void UExporter::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&TargetClass);
	Ar << Formats;
}

UBOOL UExporter::WriteText(UObject*, const TCHAR*, FOutputDevice&, FUserFeedback*) { return 0; }
UBOOL UExporter::WriteBinary(UObject*, const TCHAR*, FArchive&, FUserFeedback*) { return 0; }

// Notes one exporter class per target class, then walks up from the object's own class, so the
// nearest target wins: for a class A derived from B, an exporter for A is taken before one for B.
// The caller owns the new exporter and must delete it.
UExporter* UExporter::FindFor(UObject* Object, const TCHAR* Type)
{
	if (!Object || !Type) return nullptr;
	TMap<UClass*, UClass*> Map;
	for (INT i = 0; i < GObjectTable.Num(); ++i)
	{
		UClass* C = Cast<UClass>(GObjectTable(i));
		if (!C || !C->IsChildOf(UExporter::StaticClass()) || (C->ClassFlags & CLASS_NoDefaults)) continue;
		UExporter* Default = static_cast<UExporter*>(C->GetDefaultObject());
		if (!Default || !Default->TargetClass || !Object->IsA(Default->TargetClass)) continue;
		for (INT j = 0; j < Default->Formats.Num(); ++j)
		{
			const TCHAR* Format = *Default->Formats(j);
			if (appStricmp(Format, Type) == 0 || appStrcmp(Format, TEXT("*")) == 0)
			{
				// If two exporter classes share a target and both know the format, the one later
				// in the object table replaces the earlier. A format of * matches every type.
				Map.Set(Default->TargetClass, C);
				break;
			}
		}
	}
	for (UClass* C = Object->GetClass(); C; C = C->GetSuperClass())
	{
		if (UClass** Found = Map.Find(C))
			return static_cast<UExporter*>(UObject::ConstructObject(*Found, GTransientPackage));
	}
	return nullptr;
}

void UExporter::WriteToDevice(UObject* Object, UExporter* Exporter, FOutputDevice& Out, const TCHAR* Type, INT InIndent)
{
	UExporter* Found = nullptr;
	if (!Exporter)
	{
		Exporter = Found = FindFor(Object, Type);
		if (!Exporter)
		{
			TCHAR Path[1024];
			GWarn->Logf(TEXT("No %s exporter found for %s"), Type, UObject::ClassAndPathOf(Object, Path, 1024));
			return;
		}
	}
	// The exporter may belong to the caller, so its Indent is put back after the write; only one
	// found here is deleted.
	const INT SavedIndent = Exporter->Indent;
	Exporter->Indent = InIndent;
	Exporter->WriteText(Object, Type, Out, GWarn);
	Exporter->Indent = SavedIndent;
	if (Found) delete Found;
}

void UExporter::WriteToArchive(UObject* Object, UExporter* Exporter, FArchive& Ar, const TCHAR* Type)
{
	UExporter* Found = nullptr;
	if (!Exporter)
	{
		Exporter = Found = FindFor(Object, Type);
		if (!Exporter)
		{
			TCHAR Path[1024];
			GWarn->Logf(TEXT("No %s exporter found for %s"), Type, UObject::ClassAndPathOf(Object, Path, 1024));
			return;
		}
	}
	Exporter->WriteBinary(Object, Type, Ar, GWarn);
	if (Found) delete Found;
}

// Builds the whole output in memory, so that it can be compared with the file before anything is
// overwritten. Returns 1 when the file was written, already held the same content, or was kept
// because the user declined; 0 means a null argument, no exporter or a failed save.
UBOOL UExporter::WriteToFile(UObject* Object, UExporter* Exporter, const TCHAR* Filename, UBOOL KeepIdentical,
	UBOOL Prompt, UBOOL OfferCheckout)
{
	// A read-only file is never checked out nor force-deleted here, so the offer is moot.
	(void)OfferCheckout;
	if (!Object || !Filename) return 0;
	// The extension doubles as the format name, compared without regard to case, so a file ending
	// in .t3d reaches an exporter that lists T3D.
	const TCHAR* Type = appGetFileExtension(Filename);
	UExporter* Found = nullptr;
	if (!Exporter)
	{
		Exporter = Found = FindFor(Object, Type);
		if (!Exporter)
		{
			TCHAR Path[1024];
			GWarn->Logf(TEXT("No %s exporter found for %s"), Type, UObject::ClassAndPathOf(Object, Path, 1024));
			return 0;
		}
	}
	UBOOL Result = 0;
	UBOOL Write = 1;
	TCHAR Path[1024];
	FString Text;
	TArray<BYTE> Bytes;
	if (Exporter->IsText)
	{
		FStringOutputDevice Buffer;
		const INT SavedIndent = Exporter->Indent;
		Exporter->Indent = 0;
		Exporter->WriteText(Object, Type, Buffer, GWarn);
		Exporter->Indent = SavedIndent;
		Text = Buffer.Text;
		if (KeepIdentical)
		{
			FString Existing;
			if (appLoadFileToString(Existing, Filename) && appStrcmp(*Existing, *Text) == 0)
			{
				Write = 0;
				Result = 1;
			}
			else if (Prompt && GFileManager && GFileManager->FileExists(Filename)
				&& !GWarn->YesNof(LocalizeQuery(TEXT("Overwrite")), Filename))
			{
				Write = 0;
				Result = 1;
			}
		}
	}
	else
	{
		FMemoryWriter Writer(Bytes);
		Exporter->WriteBinary(Object, Type, Writer, GWarn);
		if (KeepIdentical)
		{
			TArray<BYTE> Existing;
			// Two empty contents count as equal without a memcmp, as arrays with no elements may
			// have no storage to point at.
			if (appLoadFileToArray(Existing, Filename) && Existing.Num() == Bytes.Num()
				&& (Bytes.Num() == 0 || memcmp(Existing.GetData(), Bytes.GetData(), Bytes.Num()) == 0))
			{
				Write = 0;
				Result = 1;
			}
			else if (Prompt && GFileManager && GFileManager->FileExists(Filename)
				&& !GWarn->YesNof(LocalizeQuery(TEXT("Overwrite")), Filename))
			{
				Write = 0;
				Result = 1;
			}
		}
	}
	if (Write)
	{
		// A read-only target stays as it is: overwriting it would need a deletion the user never asked for.
		const UBOOL ReadOnly = GFileManager && GFileManager->IsReadOnly(Filename);
		const UBOOL Saved = !ReadOnly
			&& (Exporter->IsText ? appSaveStringToFile(Text, Filename) : appSaveArrayToFile(Bytes, Filename));
		if (Saved)
			Result = 1;
		else
			GWarn->Logf(NAME_Error, LocalizeError(TEXT("ExportOpen")), UObject::ClassAndPathOf(Object, Path, 1024), Filename);
	}
	if (Found) delete Found;
	return Result;
}

// --- Object text -----------------------------------------------------------------------

void UObjectExporterT3D::StaticConstructor()
{
	// FindFor reads these values from the class's default object. UObject is the last stop of its
	// walk up the classes, so this exporter serves objects for which no nearer class has one that
	// knows the format.
	TargetClass = UObject::StaticClass();
	Formats.AddItem(FString(TEXT("T3D")));
	IsText = 1;
}

UBOOL UObjectExporterT3D::WriteText(UObject* Object, const TCHAR*, FOutputDevice& Out, FUserFeedback*)
{
	std::vector<UObject*> Marked;
	const UBOOL TopLevel = GExportDepth == 0;
	if (TopLevel)
	{
		GExportMarked = &Marked;
		// The exported object itself counts as written, so a sub-object referring back does not inline it.
		if (!(Object->GetFlags() & OF_TagImport))
		{
			// An object that carried the mark beforehand is not listed, so the cleanup below
			// leaves its mark alone.
			Object->SetFlags(OF_TagImport);
			Marked.push_back(Object);
		}
	}
	++GExportDepth;
	const FString IndentText = Blanks(Indent);
	Out.Logf(TEXT("%sBegin Object Class=%s Name=%s\r\n"), *IndentText, Object->GetClass()->GetName(), Object->GetName());
	UClass* Class = Object->GetClass();
	WritePropertyLines(Out, Class, reinterpret_cast<const BYTE*>(Object), Indent + 3, Class, Class->GetDefaults());
	Out.Logf(TEXT("%sEnd Object\r\n"), *IndentText);
	--GExportDepth;
	if (TopLevel)
	{
		for (UObject* O : Marked) O->ClearFlags(OF_TagImport);
		GExportMarked = nullptr;
	}
	return 1;
}

void WritePropertyLines(FOutputDevice& Out, UStruct* Struct, const BYTE* Data, INT Indent, UStruct* DiffClass, const BYTE* Diff)
{
	if (!Struct || !Data) return;
	const FString IndentText = Blanks(Indent);
	// Without a delta a value is compared with its kind's zero value.
	std::vector<BYTE> Zero(static_cast<SIZE_T>(Struct->PropertiesSize > 0 ? Struct->PropertiesSize : 0), 0);
	for (TFieldIterator<UProperty> It(Struct); It; ++It)
	{
		UProperty* P = *It;
		if (!P->IsPersistent() || (P->PropFlags & CPF_NoExport)) continue;
		for (INT j = 0; j < P->ElementCount; ++j)
		{
			// Elements of a static array lie side by side: with Offset 32 and ValueSize 4, element
			// 2 is at byte 40.
			const BYTE* Value = Data + P->Offset + j * P->ValueSize;
			if (UProperty* Inner = P->GetDynamicArrayElement())
			{
				// Every element is written, zero or not, so that reading gives back the same array.
				WriteDynamicArrayLines(Out, IndentText, Indent, P, Inner, Value, 0);
				continue;
			}
			UStruct* Owner = Cast<UStruct>(P->GetOuter());
			// Diff holds this property only if DiffClass is the property's owner or derives from
			// it; otherwise the zero block takes its place.
			const BYTE* Delta = Diff && DiffClass && StructIsChildOf(DiffClass, Owner) ? Diff : Zero.data();
			// A property that reaches past the zero block must not be compared with it: with
			// PropertiesSize 40, one of 8 bytes at offset 36 would end at 44, so Delta becomes
			// null.
			if (static_cast<SIZE_T>(P->Offset + P->GetSize()) > Zero.size() && Delta == Zero.data()) Delta = nullptr;
			FString Text;
			if (!P->ValueToTextIfChanged(j, Text, Data, Delta, PPF_Delimited)) continue;
			if ((P->PropFlags & CPF_ExportObject) && P->IsA(UObjectProperty::StaticClass()))
				ExportSubObject(Out, RefAt(Value), Indent);
			WriteLine(Out, IndentText, P, j, P->ElementCount > 1, Text);
		}
	}
}

namespace
{
// Unlike WritePropertyLines, this compares with no defaults and inlines no sub-objects. The first
// value line prints the header, so an object with no accepted property, or with only empty dynamic
// arrays among them, leaves neither Begin nor End.
void WriteAllLines(FOutputDevice& Out, UClass* Class, const BYTE* Data, INT Indent, const TCHAR* Name,
	const TCHAR* Kind, DWORD (*Takes)(UProperty*, UBOOL), UBOOL FlaggedOnly)
{
	if (!Class || !Data) return;
	const FString Outer = Blanks(Indent);
	const FString IndentText = Blanks(Indent + 3);
	UBOOL Begun = 0;
	auto Begin = [&]()
	{
		if (Begun) return;
		Begun = 1;
		Out.Logf(TEXT("%sBegin %s Class=%s Name=%s\r\n"), *Outer, Kind, Class->GetName(), Name ? Name : TEXT(""));
	};
	for (TFieldIterator<UProperty> It(Class); It; ++It)
	{
		UProperty* P = *It;
		if (!P->IsPersistent() || !Takes(P, FlaggedOnly)) continue;
		for (INT j = 0; j < P->ElementCount; ++j)
		{
			const BYTE* Value = Data + P->Offset + j * P->ValueSize;
			if (UProperty* Inner = P->GetDynamicArrayElement())
			{
				const FArray* Array = reinterpret_cast<const FArray*>(Value);
				for (INT i = 0; i < Array->Num(); ++i)
				{
					FString Text;
					Inner->ValueToText(Text, static_cast<const BYTE*>(Array->GetData()) + static_cast<SIZE_T>(i) * Inner->ValueSize, nullptr, PPF_Delimited);
					Begin();
					WriteLine(Out, IndentText, P, i, 1, Text);
				}
				continue;
			}
			FString Text;
			P->ValueToTextAlways(j, Text, Data, PPF_Delimited);
			Begin();
			WriteLine(Out, IndentText, P, j, P->ElementCount > 1, Text);
		}
	}
	if (Begun) Out.Logf(TEXT("%sEnd %s\r\n"), *Outer, Kind);
}
}

void WriteActorText(FOutputDevice& Out, UClass* Class, const BYTE* Data, INT Indent, UBOOL FlaggedOnly, const TCHAR* Name)
{
	// With FlaggedOnly on, the tested bit is required; with it off, editable properties pass as
	// well.
	WriteAllLines(Out, Class, Data, Indent, Name, TEXT("Actor"),
		[](UProperty* P, UBOOL Flagged) -> DWORD { return (P->PropFlags & 0x10000) || (!Flagged && (P->PropFlags & CPF_Edit)); },
		FlaggedOnly);
}

void WriteObjectText(FOutputDevice& Out, UClass* Class, const BYTE* Data, INT Indent, UBOOL FlaggedOnly, const TCHAR* Name)
{
	// With FlaggedOnly off, every persistent property passes; with it on, the tested bit is
	// required.
	WriteAllLines(Out, Class, Data, Indent, Name, TEXT("Object"),
		[](UProperty* P, UBOOL Flagged) -> DWORD { return !Flagged || (P->PropFlags & 0x1000000); }, FlaggedOnly);
}
