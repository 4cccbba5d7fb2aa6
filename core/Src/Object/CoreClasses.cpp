// The small native classes of the package "Core", package creation and the log channels.
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/System/StartUp.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"

#include <cstring>
#include <new>
#include <vector>

// Registers the small core classes and supplies their behaviour: running a commandlet's script
// body, creating packages, collecting text and storing enumerations. A package without an outer
// binds to the program's native code as it is constructed, and does so only once. Log channel
// names are turned into bit masks by a separate pair of functions, where the parser splits a line
// and looks each word up in a fixed table.
IMPLEMENT_CLASS(UPackage)
IMPLEMENT_CLASS(ULanguage)
IMPLEMENT_CLASS(UTextBuffer)
IMPLEMENT_CLASS(UEnum)
IMPLEMENT_CLASS(USubsystem)
IMPLEMENT_CLASS(UCommandlet)

INT UCommandlet::Main(const TCHAR* Parms)
{
	UFunction* Function = FindFunction(FName(TEXT("Main")));
	// A native "Main" leads back here through the commandlet's native: only a
	// script body runs, so a class without one answers 0 instead of recursing.
	if (!Function || (Function->FunctionFlags & FUNC_Native)) return 0;
	// The block follows the function's own layout: the text in its first
	// parameter, the answer where its return value lies.
	UStrProperty* Text = nullptr;
	// Fields that are not parameters are skipped. The search stops at the first parameter, so the
	// text is passed only if that one is a string.
	for (UField* Field = Function->Children; Field && !Text; Field = Field->Next)
		if (UProperty* P = Cast<UProperty>(Field); P && (P->PropFlags & CPF_Parm))
		{
			Text = Cast<UStrProperty>(P);
			if (!Text) break;
		}
	const INT Size = Function->ParmsSize;
	// An offset of 0xFFFF means the function returns nothing. The size test keeps the later copy
	// inside the block.
	const UBOOL HasReturn = Function->ReturnValueOffset != 0xFFFF && Function->ReturnValueOffset + static_cast<INT>(sizeof(INT)) <= Size;
	// The vector starts zeroed, so other parameters and an unset return value read as 0.
	std::vector<BYTE> Block(static_cast<size_t>(Size));
	// The string is constructed in place inside raw bytes. If it does not fit, Text is cleared, so
	// that the destructor call further down runs only for a string that was really built.
	if (Text && Text->Offset + static_cast<INT>(sizeof(FString)) <= Size)
		new (Block.data() + Text->Offset) FString(Parms ? Parms : TEXT(""));
	else
		Text = nullptr;
	CallScriptEvent(Function, Size ? Block.data() : nullptr);
	INT Answer = 0;
	// memcpy works whatever the alignment of the return value within the byte block.
	if (HasReturn) std::memcpy(&Answer, Block.data() + Function->ReturnValueOffset, sizeof(INT));
	if (Text) reinterpret_cast<FString*>(Block.data() + Text->Offset)->~FString();
	return Answer;
}

// --- Packages -------------------------------------------------------------------------

// Any non-null value: the one program holds every package's code.
void* const UPackage::ProgramModuleHandle = reinterpret_cast<void*>(static_cast<PTRINT>(1));

UPackage::UPackage(EInternal X) : UObject(X), CodeHandle(nullptr), BindAttempted(0), PackageFlags(0), bModified(0)
{
	Bind();
}

void UPackage::Bind()
{
	// Nested packages do not bind; only one without an outer does.
	if (GetOuter() || CodeHandle || BindAttempted)
		return;
	// Set before ProcessRegistrants, so a Bind of the same package from within it would return at
	// once.
	BindAttempted = 1;
	// No module is ever loaded: native code is linked into the program.
	CodeHandle = ProgramModuleHandle;
	if (CodeHandle)
		ProcessRegistrants();
}

UPackage* UObject::CreatePackage(UObject* InOuter, const TCHAR* PackageName)
{
	TCHAR Work[NAME_RESOLVE_SIZE];
	if (!PackageName || !ResolveName(InOuter, PackageName, 1, 0, Work, ARRAY_COUNT(Work)))
		return nullptr;
	// Looking first makes the call repeatable: asking again for an existing package returns that
	// one instead of building a second.
	if (UPackage* Existing = static_cast<UPackage*>(FindObject(UPackage::StaticClass(), InOuter, PackageName)))
		return Existing;
	return static_cast<UPackage*>(ConstructObject(UPackage::StaticClass(), InOuter, FName(PackageName, NameAdd),
		OF_Public, nullptr, GError));
}

// --- Text buffers -----------------------------------------------------------------------

void UTextBuffer::SetText(const TCHAR* InText) { Text = InText ? InText : TEXT(""); }

void UTextBuffer::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	// Reading and writing share this line, so the order of the fields is the stored layout.
	Ar << Pos << Top << Text;
}

void UTextBuffer::Serialize(const TCHAR* Data, EName Event)
{
	(void)Event;
	// Text is appended exactly as given, with no line break between calls.
	Text += Data;
}

// --- Enumerations -------------------------------------------------------------------------

UEnum::~UEnum()
{
	DestroyOnce();
	Names.Empty();
}

void UEnum::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	Ar << SuperField << Next;
	// HashNext is a link that is not stored, so a loaded object starts without one.
	if (Ar.IsLoading()) HashNext = nullptr;
	Ar << Names;
}

// --- Log channels --------------------------------------------------------------------------

DWORD GLogFlags = 0;

DWORD appLogChannelBits(const TCHAR* Token)
{
	// The level channels are cumulative: LLEVEL2 is 0x300000, which includes the 0x100000 of
	// LLEVEL1, so a higher level switches on the lower ones too.
	static const struct { const TCHAR* Name; DWORD Bits; } Channels[] = {
		{TEXT("LGRAPHIC"), 0x2}, {TEXT("LRENDER"), 0x4}, {TEXT("LD3D"), 0x8}, {TEXT("LCONA"), 0x10},
		{TEXT("LPAWN"), 0x20}, {TEXT("LAICONTROLLER"), 0x40}, {TEXT("LPLAYERCONTROLLER"), 0x80},
		{TEXT("LPHYSIC"), 0x100}, {TEXT("LINVENTORY"), 0x200}, {TEXT("LHUD"), 0x400}, {TEXT("LPATTERN"), 0x800},
		{TEXT("LINGREDIENT"), 0x1000}, {TEXT("LLEVEL1"), 0x100000}, {TEXT("LLEVEL2"), 0x300000},
		{TEXT("LLEVEL3"), 0x700000}, {TEXT("LLEVEL4"), 0xF00000}, {TEXT("LLEVEL5"), 0x1F00000},
		{TEXT("LCOOP"), 0x2000000}, {TEXT("LUNUSED2"), 0x4000000}, {TEXT("LUNUSED3"), 0x8000000},
		{TEXT("LUNUSED4"), 0x10000000}, {TEXT("LUNUSED5"), 0x20000000}, {TEXT("LUNUSED6"), 0x40000000},
		{TEXT("LUNUSED7"), 0x80000000}, {TEXT("LALL"), 0xFFFFFFFF},
	};
	// A null or unknown name gives 0, which changes nothing when combined with other bits. Case is
	// ignored in the comparison.
	if (!Token) return 0;
	for (const auto& Channel : Channels)
		if (appStricmp(Channel.Name, Token) == 0)
			return Channel.Bits;
	return 0;
}

DWORD appParseLogFlags(const TCHAR* Text)
{
	DWORD Bits = 0;
	TCHAR Token[64];
	while (Text && *Text)
	{
		while (*Text == ' ') ++Text;
		// Only spaces separate words. "LHUD LLEVEL2" gives 0x400 | 0x300000 = 0x300400.
		INT Length = 0;
		while (Text[Length] && Text[Length] != ' ') ++Length;
		// A word of 64 characters or more does not fit with its terminator and is skipped whole
		// rather than cut, since a shortened word might match another channel. Length is 0 after
		// trailing spaces, and the loop then ends at the terminator.
		if (Length > 0 && Length < static_cast<INT>(ARRAY_COUNT(Token)))
		{
			appStrncpy(Token, Text, Length + 1);
			Bits |= appLogChannelBits(Token);
		}
		Text += Length;
	}
	return Bits;
}
