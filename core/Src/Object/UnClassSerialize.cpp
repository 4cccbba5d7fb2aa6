// Stored forms of the reflected type tree (fields, constants, structures,
// states, functions, classes) and the walk over bytecode that translates its
// object and name operands between the file form and the in-memory form.
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "Object/PropertyInternal.h"
#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"

#include <cstring>

namespace
{
template <class T> void SerializeTyped(FArchive& Ar, T*& Ref) { appSerializeCheckedRef(Ar, Ref); }

// Counts read from outside must fit what remains of the archive (each item takes a byte at least).
UBOOL CountFits(FArchive& Ar, INT Count)
{
	// A negative count fails in every mode, and any other count passes when not loading. An
	// archive that reports a negative size or position gives no bound, so the count passes there
	// too. With a size of 100 and a position of 90, a count of 10 passes and 11 fails.
	if (Count < 0) return 0;
	if (!Ar.IsLoading()) return 1;
	const INT Total = Ar.TotalSize();
	const INT Pos = Ar.Tell();
	return Total < 0 || Pos < 0 || Count <= Total - Pos;
}

// Loading replaces the list, and a refused count leaves it empty with the archive in error. In the
// other modes the list keeps its length and each name passes through the archive in place.
void SerializeNameList(FArchive& Ar, TArray<FName>& List)
{
	INT Num = List.Num();
	appSerializeCompactIndex(Ar, Num);
	if (Ar.IsLoading())
	{
		List.Empty();
		if (!CountFits(Ar, Num))
		{
			Ar.SetError();
			return;
		}
		List.AddZeroed(Num);
	}
	for (INT i = 0; i < List.Num() && !Ar.IsError(); ++i) Ar << List(i);
}

enum { MAX_BYTECODE_DEPTH = 512, MAX_SCRIPT_SIZE = 16 * 1024 * 1024 };

// The operand walker of one structure's Script.
class FBytecodeWalker
{
public:
	// Script refers to the structure's own array, so operands are translated in place. The array
	// must already have its full in-memory size when a load starts, since nothing here makes it
	// grow.
	FBytecodeWalker(UStruct* InStruct, FArchive& InAr) : Struct(InStruct), Script(InStruct->Script), Ar(InAr) {}

	// Returns the token it consumed. Failure also returns 22, the token that ends a parameter
	// list, so ParmList stops its loop on either and then tells them apart with Ok().
	INT Expr(INT& Cursor, INT Depth);

private:
	// Measures room in the in-memory script, not in the archive. With 10 bytes of script and
	// Cursor at 8, two bytes fit, while four fail and mark the structure corrupt.
	UBOOL Room(INT Cursor, INT Bytes)
	{
		if (Cursor >= 0 && Bytes >= 0 && Cursor + Bytes <= Script.Num()) return 1;
		Fail();
		return 0;
	}
	void Fail()
	{
		Struct->ScriptIsCorrupt = 1;
		Ar.SetError();
	}
	UBOOL Ok() const { return !Ar.IsError(); }

	// Bytes must be 1, 2 or 4, because any other count falls into the four-byte case. Without room
	// the cursor stays where it was.
	void Raw(INT& Cursor, INT Bytes)
	{
		if (!Room(Cursor, Bytes)) return;
		BYTE Temp[4];
		memcpy(Temp, &Script(Cursor), Bytes);
		switch (Bytes)
		{
		case 1: Ar << Temp[0]; break;
		case 2: { _WORD W; memcpy(&W, Temp, 2); Ar << W; memcpy(Temp, &W, 2); break; }
		default: { DWORD D; memcpy(&D, Temp, 4); Ar << D; memcpy(Temp, &D, 4); break; }
		}
		memcpy(&Script(Cursor), Temp, Bytes);
		Cursor += Bytes;
	}
	void Object(INT& Cursor)
	{
		if (!Room(Cursor, 4)) return;
		DWORD Handle;
		memcpy(&Handle, &Script(Cursor), 4);
		// While loading, the script bytes here are not yet an operand, so no handle is decoded
		// from them. Afterwards the handle is rebuilt in every mode, which carries a reference
		// changed by the archive back into the script.
		UObject* Obj = Ar.IsLoading() ? nullptr : appScriptHandleToObject(Handle);
		Ar << Obj;
		Handle = appObjectToScriptHandle(Obj);
		memcpy(&Script(Cursor), &Handle, 4);
		Cursor += 4;
	}
	void Name(INT& Cursor)
	{
		if (!Room(Cursor, 4)) return;
		INT Index;
		memcpy(&Index, &Script(Cursor), 4);
		FName N = Ar.IsLoading() ? FName(NAME_None) : FName(static_cast<EName>(Index));
		Ar << N;
		Index = N.GetIndex();
		memcpy(&Script(Cursor), &Index, 4);
		Cursor += 4;
	}
	void Text8(INT& Cursor)
	{
		for (;;)
		{
			if (!Ok() || !Room(Cursor, 1)) return;
			const INT At = Cursor;
			// The character must go through the archive before it is tested: during a load the
			// script still holds zero here, and testing first would end every text at once. The
			// terminator is consumed too.
			Raw(Cursor, 1);
			if (Script(At) == 0) return;
		}
	}
	void Text16(INT& Cursor)
	{
		for (;;)
		{
			if (!Ok() || !Room(Cursor, 2)) return;
			const INT At = Cursor;
			Raw(Cursor, 2);
			if (Script(At) == 0 && Script(At + 1) == 0) return;
		}
	}
	void ParmList(INT& Cursor, INT Depth)
	{
		while (Ok() && Expr(Cursor, Depth + 1) != 22) {}
		if (!Ok()) return;
		// An optional debug marker (version 100) belongs to the call it follows.
		UBOOL Marker = 0;
		if (Ar.IsLoading())
		{
			// While loading, the marker is not in the script yet, so its token and version (1 + 4
			// bytes) are peeked from the archive and the position is put back. Token 66 with
			// another version is left for the next expression.
			const INT Pos = Ar.Tell();
			if (Pos >= 0 && Ar.TotalSize() >= 0 && Pos + 5 <= Ar.TotalSize())
			{
				BYTE Token = 0;
				INT Version = 0;
				Ar << Token;
				if (Token == 66) Ar << Version;
				Ar.Seek(Pos);
				Marker = Token == 66 && Version == 100;
			}
		}
		else if (Cursor + 5 <= Script.Num() && Script(Cursor) == 66)
		{
			INT Version;
			memcpy(&Version, &Script(Cursor + 1), 4);
			Marker = Version == 100;
		}
		if (Marker) Expr(Cursor, Depth + 1);
	}

	UStruct* Struct;
	TArray<BYTE>& Script;
	FArchive& Ar;
};

INT FBytecodeWalker::Expr(INT& Cursor, INT Depth)
{
	if (!Ok() || !Room(Cursor, 1)) return 22;
	if (Depth > MAX_BYTECODE_DEPTH)
	{
		Fail();
		return 22;
	}
	// Cursor counts in-memory bytes. The token's place is kept because Raw moves the cursor, and
	// on loading the token is known only after Raw has stored it.
	const INT At = Cursor;
	Raw(Cursor, 1);
	const INT Token = Script(At);
	// The higher range must be tested first: tokens from 112 up go straight to their parameters,
	// while 96 to 111 carry one more byte before them.
	if (Token >= 112)
	{
		ParmList(Cursor, Depth);
		return Token;
	}
	if (Token >= 96)
	{
		Raw(Cursor, 1);
		ParmList(Cursor, Depth);
		return Token;
	}
	switch (Token)
	{
	case 0: case 1: case 2: case 32: case 41:
		Object(Cursor);
		break;
	case 4: case 13: case 14: case 45: case 55:
		Expr(Cursor, Depth + 1);
		break;
	case 5: case 57:
		Raw(Cursor, 1);
		Expr(Cursor, Depth + 1);
		break;
	case 6:
		Raw(Cursor, 2);
		break;
	case 7: case 9: case 24:
		Raw(Cursor, 2);
		Expr(Cursor, Depth + 1);
		break;
	case 10:
	{
		const INT NextAt = Cursor;
		Raw(Cursor, 2);
		// The two bytes 0xFFFF mean that no expression follows. Ok() comes first because after a
		// failed Raw these bytes may lie outside the script.
		if (Ok() && (Script(NextAt) != 0xFF || Script(NextAt + 1) != 0xFF)) Expr(Cursor, Depth + 1);
		break;
	}
	// A table of entries, each a name and four bytes. The closing None entry has its four bytes as
	// well, so they are consumed before the name is tested; an empty table takes 8 bytes in
	// memory.
	case 12:
		for (;;)
		{
			if (!Ok()) break;
			const INT NameAt = Cursor;
			Name(Cursor);
			Raw(Cursor, 4);
			if (!Ok()) break;
			INT Index;
			memcpy(&Index, &Script(NameAt), 4);
			if (Index == NAME_None) break;
		}
		break;
	case 15: case 16: case 20: case 26:
		Expr(Cursor, Depth + 1);
		Expr(Cursor, Depth + 1);
		break;
	case 17:
		for (INT i = 0; i < 4; ++i) Expr(Cursor, Depth + 1);
		break;
	case 18: case 25:
		Expr(Cursor, Depth + 1);
		Raw(Cursor, 2);
		Raw(Cursor, 1);
		Expr(Cursor, Depth + 1);
		break;
	case 19: case 46: case 54:
		Object(Cursor);
		Expr(Cursor, Depth + 1);
		break;
	case 27: case 56:
		Name(Cursor);
		ParmList(Cursor, Depth);
		break;
	case 28:
		Object(Cursor);
		ParmList(Cursor, Depth);
		break;
	case 29: case 30:
		Raw(Cursor, 4);
		break;
	case 31:
		Text8(Cursor);
		break;
	case 33:
		Name(Cursor);
		break;
	case 34: case 35:
		for (INT i = 0; i < 3; ++i) Raw(Cursor, 4);
		break;
	case 36: case 44:
		Raw(Cursor, 1);
		break;
	case 47:
		Expr(Cursor, Depth + 1);
		Raw(Cursor, 2);
		break;
	case 50: case 51:
		Object(Cursor);
		Expr(Cursor, Depth + 1);
		Expr(Cursor, Depth + 1);
		break;
	case 52:
		Text16(Cursor);
		break;
	case 64: case 65:
		for (INT i = 0; i < 3; ++i) Expr(Cursor, Depth + 1);
		break;
	case 66:
		for (INT i = 0; i < 3; ++i) Raw(Cursor, 4);
		Text8(Cursor);
		break;
	default:
		// No operands: 8, 11, 22, 23, 37-40, 42, 48, 49 and the tokens without handler.
		break;
	}
	return Token;
}
}

INT UStruct::SerializeBytecodeExpression(INT& Cursor, FArchive& Ar)
{
	FBytecodeWalker Walker(this, Ar);
	return Walker.Expr(Cursor, 0);
}

// --- the tree's stored forms ----------------------------------------------------

void UField::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	SerializeTyped(Ar, SuperField);
	// A cycle here would keep walks up the super chain, such as IsChildOf, from ending. The
	// reference is dropped before the error is set, so the loop does not stay in the tree.
	if (Ar.IsLoading() && SuperField && SuperChainReaches(SuperField, this))
	{
		GLog->Logf(NAME_Warning, TEXT("%s would be its own super: refused"), GetName());
		SuperField = nullptr;
		Ar.SetError();
	}
	SerializeTyped(Ar, Next);
	if (Ar.IsLoading()) HashNext = nullptr;
}

void UConst::Serialize(FArchive& Ar)
{
	UField::Serialize(Ar);
	Ar << Value;
}

void UStruct::Serialize(FArchive& Ar)
{
	UField::Serialize(Ar);
	Ar << SourceText;
	SerializeTyped(Ar, Children);
	Ar << FriendlyName << SourcePos << SourceLine;
	if (Ar.LicenseeVer() >= 39) Ar << NativeText;
	// This is the in-memory size, which can differ from the number of bytes the script takes in
	// the file.
	INT ScriptSize = Script.Num();
	Ar << ScriptSize;
	if (Ar.IsLoading())
	{
		// Each file byte widens to at most four in memory (an object or name operand).
		const INT Total = Ar.TotalSize();
		const INT Pos = Ar.Tell();
		// With 100 bytes left in the archive, up to 400 script bytes are accepted. The product is
		// formed in 64 bits so that it cannot overflow.
		const SQWORD Limit = (Total >= 0 && Pos >= 0) ? static_cast<SQWORD>(Total - Pos) * 4 : static_cast<SQWORD>(MAX_SCRIPT_SIZE);
		Script.Empty();
		if (ScriptSize < 0 || ScriptSize > MAX_SCRIPT_SIZE || ScriptSize > Limit)
		{
			Ar.SetError();
			ScriptIsCorrupt = 1;
			return;
		}
		Script.AddZeroed(ScriptSize);
		ScriptIsCorrupt = 0;
	}
	// Each round consumes at least the token byte or sets the archive's error, so the loop ends.
	INT Cursor = 0;
	while (Cursor < ScriptSize && !Ar.IsError()) SerializeBytecodeExpression(Cursor, Ar);
	if (Ar.IsLoading() && !Ar.IsError()) LayoutProperties(Ar, 1);
}

void UState::Serialize(FArchive& Ar)
{
	UStruct::Serialize(Ar);
	Ar << ProbeMask << IgnoreMask << LabelTableOffset << StateFlags;
}

void UFunction::Serialize(FArchive& Ar)
{
	UStruct::Serialize(Ar);
	Ar << NativeIndex << OperatorPrecedence << FunctionFlags;
	if (!Ar.IsLoading()) return;
	CountParms();
	// A nested load can run this function's post-load before it was read, with
	// no flags yet: it is bound again now that its flags and index are known.
	Bind();
}

void UClass::Serialize(FArchive& Ar)
{
	UState::Serialize(Ar);
	if (Ar.IsError()) return;
	Ar << ClassFlags;
	for (DWORD& G : ClassGuid) Ar << G;
	INT NumDependencies = Dependencies.Num();
	appSerializeCompactIndex(Ar, NumDependencies);
	if (Ar.IsLoading())
	{
		Dependencies.Empty();
		if (!CountFits(Ar, NumDependencies))
		{
			Ar.SetError();
			return;
		}
		Dependencies.AddZeroed(NumDependencies);
	}
	for (INT i = 0; i < Dependencies.Num() && !Ar.IsError(); ++i)
	{
		SerializeTyped(Ar, Dependencies(i).Class);
		Ar << Dependencies(i).Deep << Dependencies(i).ScriptTextCRC;
	}
	SerializeNameList(Ar, PackageImports);
	SerializeTyped(Ar, WithinClass);
	Ar << ConfigName;
	SerializeNameList(Ar, HiddenCategories);
	if (Ar.IsError() || (ClassFlags & CLASS_NoDefaults)) return;
	UClass* SuperClass = GetSuperClass();
	if (Ar.IsLoading())
	{
		Defaults.Empty();
		const INT Size = GetInstanceSize();
		// The block is used as a UObject through GetDefaultObject below, so it must be at least
		// that large.
		if (Size < static_cast<INT>(sizeof(UObject)))
		{
			Ar.SetError();
			return;
		}
		Defaults.AddZeroed(Size);
		// The order decides which value wins: initial defaults first, then the stored tagged
		// values, then configuration and localised texts.
		UObject::InitClassDefaults(&Defaults(0), this, 0);
		SerializeTaggedProperties(Ar, &Defaults(0), SuperClass);
		UObject* DefaultObject = GetDefaultObject();
		if (DefaultObject && !Ar.IsError())
		{
			DefaultObject->LoadConfig();
			DefaultObject->LoadLocalisedTexts();
		}
		ClassUnique = 0;
	}
	else if (Ar.IsSaving())
	{
		if (Defaults.Num()) SerializeTaggedProperties(Ar, &Defaults(0), SuperClass);
	}
	else
	{
		// Reached by walks that neither load nor save: they count the block and visit its values
		// without tags.
		Ar.CountBytes(Defaults.Num(), Defaults.Max());
		if (Defaults.Num()) SerializeBinary(Ar, &Defaults(0));
	}
}
