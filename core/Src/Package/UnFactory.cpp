// Factories and the import routine that chooses one by priority.
#include "core/Package/UnFactory.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"
#include "core/Base/Parse.h"
#include "core/System/TextFiles.h"
#include "core/Base/Archive.h"

#include <algorithm>
#include <vector>

// Creates objects from files, or without one, through factory objects. StaticImportObject gathers
// the factories whose supported class fits the request, orders them by priority and tries them
// until one returns an object; a factory's flags decide whether it is given text, bytes or no
// file. Before each attempt appParseObjectParms sets the caller's parameters on the factory. The
// base create methods return null, which the import loop takes as a reason to try the next
// factory.
IMPLEMENT_CLASS(UFactory)
IMPLEMENT_CLASS(UTextBufferFactory)

void UFactory::StaticConstructor()
{
	UClass* C = GetClass();
	// The outer prepends: the last registered comes first in the field chain.
	UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Formats"), CPP_PROPERTY_OFFSET(Formats), TEXT(""), 0);
	appRegisterNativeProperty<UStrProperty>(A, TEXT("StrProperty0"), 0, TEXT(""), 0);
	appRegisterNativeProperty<UStrProperty>(C, TEXT("OutOfContextCommand"), CPP_PROPERTY_OFFSET(OutOfContextCommand), TEXT(""), 0);
	appRegisterNativeProperty<UStrProperty>(C, TEXT("InContextCommand"), CPP_PROPERTY_OFFSET(InContextCommand), TEXT(""), 0);
	appRegisterNativeProperty<UStrProperty>(C, TEXT("Description"), CPP_PROPERTY_OFFSET(Description), TEXT(""), 0);
}

void UFactory::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	// Loading and saving archives do not get the two class references; other archives, such as a
	// walk over references, do.
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		Ar << *reinterpret_cast<UObject**>(&SupportedClass);
		Ar << *reinterpret_cast<UObject**>(&ContextClass);
	}
}

UObject* UFactory::FactoryCreateText(UObject*, UClass*, UObject*, FName, DWORD, UObject*, const TCHAR*, const TCHAR*&,
	const TCHAR*, FUserFeedback*)
{
	return nullptr;
}

UObject* UFactory::FactoryCreateBinary(UClass*, UObject*, FName, DWORD, UObject*, const TCHAR*, const BYTE*&, const BYTE*,
	FUserFeedback*)
{
	return nullptr;
}

UObject* UFactory::FactoryCreateNew(UClass*, UObject*, FName, DWORD, UObject*, FUserFeedback*) { return nullptr; }

void UTextBufferFactory::StaticConstructor()
{
	SupportedClass = UTextBuffer::StaticClass();
	// FACTORY_CreatesNew is cleared because the import loop tests it first and skips such a
	// factory whenever a file is named.
	FactoryFlags = (FactoryFlags & ~FACTORY_CreatesNew) | FACTORY_ReadsText;
	Formats.AddItem(FString(TEXT("txt;Text files")));
}

UObject* UTextBufferFactory::FactoryCreateText(UObject*, UClass*, UObject* InOuter, FName InName, DWORD InFlags, UObject*,
	const TCHAR*, const TCHAR*& Buffer, const TCHAR*, FUserFeedback*)
{
	UTextBuffer* Result = static_cast<UTextBuffer*>(
		UObject::ConstructObject(UTextBuffer::StaticClass(), InOuter, InName, InFlags, nullptr, GError));
	if (!Result) return nullptr;
	// The whole text up to its zero: the end pointer of a text buffer is its zero.
	Result->SetText(Buffer);
	return Result;
}

void appParseObjectParms(UObject* Object, const TCHAR* Parms)
{
	if (!Object || !Parms) return;
	BYTE* Data = reinterpret_cast<BYTE*>(Object);
	for (TFieldIterator<UProperty> It(Object->GetClass()); It; ++It)
	{
		UProperty* P = *It;
		// Properties declared by UObject itself cannot be set through parameters. For the others,
		// Group=Walls sets a property named Group, and a property whose key is absent keeps its
		// value.
		if (P->GetOuter() == UObject::StaticClass()) continue;
		FString Value;
		if (appParseString(Parms, *(FString(P->GetName()) + TEXT("=")), Value))
			P->ImportText(*Value, Data + P->Offset, PPF_Localized);
	}
}

UObject* UFactory::StaticImportObject(UObject* Level, UClass* Class, UObject* InOuter, FName InName, DWORD InFlags,
	const TCHAR* Filename, UObject* Context, UFactory* Factory, const TCHAR* Parms, FUserFeedback* Warn)
{
	// Factories never see the context.
	(void)Context;
	if (!Warn) Warn = GWarn;
	TCHAR File[256];
	appStrncpy(File, Filename ? Filename : TEXT(""), ARRAY_COUNT(File));
	std::vector<UFactory*> Candidates;
	// A factory passed in is used alone, without a check of its class or priority, and stays the
	// caller's; those constructed below are deleted at the end.
	if (Factory)
		Candidates.push_back(Factory);
	else if (Class)
	{
		for (INT i = 0; i < GObjectTable.Num(); ++i)
		{
			UClass* C = Cast<UClass>(GObjectTable(i));
			if (!C || C == UFactory::StaticClass() || !C->IsChildOf(UFactory::StaticClass()) || (C->ClassFlags & CLASS_Abstract))
				continue;
			UFactory* Default = static_cast<UFactory*>(C->GetDefaultObject());
			// The default object answers these checks, so only fitting factories are constructed.
			// A negative priority keeps a factory out of the automatic choice.
			if (!Default || !Default->SupportedClass || !Class->IsChildOf(Default->SupportedClass) || Default->Priority < 0)
				continue;
			if (UFactory* Made = static_cast<UFactory*>(UObject::ConstructObject(C, GTransientPackage)))
				Candidates.push_back(Made);
		}
		// Lower numbers are tried first, and equal ones keep their object table order: priorities
		// 5, 0, 5 run as 0, the first 5, the second 5.
		std::stable_sort(Candidates.begin(), Candidates.end(),
			[](const UFactory* A, const UFactory* B) { return A->Priority < B->Priority; });
	}
	UObject* Result = nullptr;
	for (UFactory* F : Candidates)
	{
		if (F->FactoryFlags & FACTORY_CreatesNew)
		{
			if (*File) continue;
			appParseObjectParms(F, Parms);
			Result = F->FactoryCreateNew(Class, InOuter, InName, InFlags, nullptr, Warn);
		}
		else
		{
			if (!*File) continue;
			if (F->FactoryFlags & FACTORY_ReadsText)
			{
				FString Text;
				if (!appLoadFileToString(Text, File)) continue;
				appParseObjectParms(F, Parms);
				const TCHAR* Start = *Text;
				// End is worked out before the call, as the factory receives Start by reference
				// and may move it. Both point into Text, which lasts only until the end of this
				// block.
				const TCHAR* End = Start + Text.Len();
				Result = F->FactoryCreateText(Level, Class, InOuter, InName, InFlags, nullptr, appGetFileExtension(File), Start, End, Warn);
			}
			else
			{
				TArray<BYTE> Bytes;
				if (!appLoadFileToArray(Bytes, File)) continue;
				// The added zero terminates the data but is not counted: a file of 100 bytes gives
				// 101 elements and End at Start + 100. It also gives an empty file storage to
				// point at.
				Bytes.AddItem(0);
				appParseObjectParms(F, Parms);
				const BYTE* Start = Bytes.GetData();
				const BYTE* End = Start + Bytes.Num() - 1;
				Result = F->FactoryCreateBinary(Class, InOuter, InName, InFlags, nullptr, appGetFileExtension(File), Start, End, Warn);
			}
		}
		if (Result) break;
	}
	if (!Factory)
		for (UFactory* F : Candidates) delete F;
	if (!Result) Warn->Logf(NAME_Warning, LocalizeError(TEXT("NoFindImport")), File);
	return Result;
}
