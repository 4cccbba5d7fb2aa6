// The tagged property stream over real property kinds: round trips of every
// kind, comparison with defaults, bool tags, skipping unknown and mismatched
// tags, resynchronising values that under- or over-read, dynamic-array
// element tags and their bound, and hostile streams.
#include "core/Core.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/CompactIndex.h"
#include "core/Object/PropertyTag.h"
#include "Object/PropertyLoadPlan.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using coretest::Narrow;

namespace
{
// Names as raw indices, objects as indices into a list, as a package would.
struct FRefs
{
	std::vector<UObject*> Objects{nullptr};
	INT IndexOf(UObject* O)
	{
		for (size_t i = 0; i < Objects.size(); ++i) if (Objects[i] == O) return static_cast<INT>(i);
		Objects.push_back(O);
		return static_cast<INT>(Objects.size() - 1);
	}
};
class FWriter : public FMemoryWriter
{
public:
	FWriter(TArray<BYTE>& Bytes, FRefs& InRefs) : FMemoryWriter(Bytes, 1), Refs(InRefs) { ArIsSaving = 1; }
	FArchive& SerializeObject(UObject*& O) override { INT I = MapObject(O); return appSerializeCompactIndex(*this, I); }
	FArchive& SerializeName(FName& N) override { INT I = MapName(&N); return appSerializeCompactIndex(*this, I); }
	INT MapName(FName* N) override { return N->GetIndex(); }
	INT MapObject(UObject* O) override { return Refs.IndexOf(O); }
	FRefs& Refs;
};
class FReader : public FMemoryReader
{
public:
	FReader(const TArray<BYTE>& Bytes, FRefs& InRefs) : FMemoryReader(Bytes, 1), Refs(InRefs) { ArIsLoading = 1; }
	FArchive& SerializeObject(UObject*& O) override
	{
		INT I = 0;
		appSerializeCompactIndex(*this, I);
		O = I >= 0 && I < static_cast<INT>(Refs.Objects.size()) ? Refs.Objects[I] : nullptr;
		return *this;
	}
	FArchive& SerializeName(FName& N) override
	{
		INT I = 0;
		appSerializeCompactIndex(*this, I);
		N = I > 0 && I < FName::GetMaxNames() && FName::EntryOf(I) ? FName(static_cast<EName>(I)) : FName(NAME_None);
		return *this;
	}
	FRefs& Refs;
};

// The reader of a package's held export: every byte shown as the read window,
// reads outside it failing.
class FWindowReader : public FReader
{
public:
	FWindowReader(const TArray<BYTE>& Bytes, FRefs& InRefs) : FReader(Bytes, InRefs), Data(Bytes.GetData()), Size(Bytes.Num())
	{
		ArWindow = Data;
		ArWindowEnd = Data + Size;
	}
	void Serialize(void* V, INT Length) override
	{
		if (Length <= 0) return;
		std::memset(V, 0, static_cast<size_t>(Length));
		SetError();
	}
	INT Tell() override { return static_cast<INT>(ArWindow - Data); }
	INT TotalSize() override { return Size; }
	void Seek(INT Pos) override
	{
		if (Pos < 0 || Pos > Size) SetError();
		else ArWindow = Data + Pos;
	}

private:
	const BYTE* Data;
	INT Size;
};

// The window reader that also shows its names as a table, as a package
// reader does: entry i is the name SerializeName reads for index i.
class FNamedWindowReader : public FWindowReader
{
public:
	FNamedWindowReader(const TArray<BYTE>& Bytes, FRefs& InRefs) : FWindowReader(Bytes, InRefs)
	{
		for (INT i = 0; i < FName::GetMaxNames(); ++i)
			Table.push_back(i > 0 && FName::EntryOf(i) ? FName(static_cast<EName>(i)) : FName(NAME_None));
		ArNames = Table.data();
		ArNameCount = static_cast<INT>(Table.size());
	}

private:
	std::vector<FName> Table;
};

// Names stored by their index in a table of the stream's own, as a package
// stores them: the writer adds each name it meets, the reader shows the
// table and counts the names it had to read itself.
struct FStreamNameTable
{
	std::vector<FName> Names{FName(NAME_None)};
	// Shown with the table, as a package reader stamps its own (0: none).
	DWORD Stamp = 0;
	INT IndexOf(FName N)
	{
		for (size_t i = 0; i < Names.size(); ++i) if (Names[i] == N) return static_cast<INT>(i);
		Names.push_back(N);
		return static_cast<INT>(Names.size() - 1);
	}
};
class FStreamTableWriter : public FWriter
{
public:
	FStreamTableWriter(TArray<BYTE>& Bytes, FRefs& InRefs, FStreamNameTable& InTable) : FWriter(Bytes, InRefs), Table(InTable) {}
	INT MapName(FName* N) override { return Table.IndexOf(*N); }
	FStreamNameTable& Table;
};
FName ReadTableName(FArchive& Ar, const std::vector<FName>& Names)
{
	INT I = 0;
	appSerializeCompactIndex(Ar, I);
	return I >= 0 && I < static_cast<INT>(Names.size()) ? Names[static_cast<size_t>(I)] : FName(NAME_None);
}
class FStreamTableReader : public FWindowReader
{
public:
	FStreamTableReader(const TArray<BYTE>& Bytes, FRefs& InRefs, FStreamNameTable& Table) : FWindowReader(Bytes, InRefs), Names(Table.Names)
	{
		ArNames = Names.data();
		ArNameCount = static_cast<INT>(Names.size());
		ArNamesStamp = Table.Stamp;
		// And its objects from index 1 on, as a package reader shows the
		// exports it has made.
		if (InRefs.Objects.size() > 1)
		{
			ArObjects = reinterpret_cast<const BYTE*>(&InRefs.Objects[1]);
			ArObjectCount = static_cast<INT>(InRefs.Objects.size() - 1);
			ArObjectStride = static_cast<INT>(sizeof(UObject*));
		}
	}
	FArchive& SerializeName(FName& N) override
	{
		++NamesRead;
		N = ReadTableName(*this, Names);
		return *this;
	}
	INT NamesRead = 0;

private:
	std::vector<FName> Names;
};
// The same names read the plain way: no window, no table shown, no objects.
class FStreamTablePlainReader : public FReader
{
public:
	FStreamTablePlainReader(const TArray<BYTE>& Bytes, FRefs& InRefs, const FStreamNameTable& Table) : FReader(Bytes, InRefs), Names(Table.Names) {}
	FArchive& SerializeName(FName& N) override
	{
		N = ReadTableName(*this, Names);
		return *this;
	}

private:
	const std::vector<FName>& Names;
};

class TaggedPropertyStreamTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		coretest::StartObjectSystem();
		static INT Counter = 0;
		TCHAR Name[64];
		appSnprintf(Name, 64, TEXT("TagStreamPkg%i"), Counter++);
		Package = UObject::CreatePackage(nullptr, Name);

		Point = NewStruct(TEXT("TagPoint"));
		PX = Add<UIntProperty>(Point, TEXT("X"));
		PLabel = Add<UStrProperty>(Point, TEXT("Label"));
		Layout(Point);

		S = NewStruct(TEXT("TagHolder"));
		Int = Add<UIntProperty>(S, TEXT("Count"));
		Flt = Add<UFloatProperty>(S, TEXT("Scale"));
		Byte = Add<UByteProperty>(S, TEXT("Mode"));
		Flag = Add<UBoolProperty>(S, TEXT("Enabled"));
		Name_ = Add<UNameProperty>(S, TEXT("Tag"));
		Str = Add<UStrProperty>(S, TEXT("Title"));
		Obj = Add<UObjectProperty>(S, TEXT("Target"));
		Obj->ObjectClass = UObject::StaticClass();
		Pt = Add<UStructProperty>(S, TEXT("Where"));
		Pt->Struct = Point;
		Dyn = Add<UArrayProperty>(S, TEXT("Numbers"));
		Dyn->ElementProperty = Add<UIntProperty>(Dyn, TEXT("Numbers"));
		Fixed = Add<UIntProperty>(S, TEXT("Slots"));
		Fixed->ElementCount = 3;
		Skip = Add<UIntProperty>(S, TEXT("Scratch"), CPF_Transient);
		Layout(S);
	}
	UStruct* NewStruct(const TCHAR* Name)
	{
		return static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), Package, FName(Name)));
	}
	template <class T> T* Add(UObject* Owner, const TCHAR* Name, DWORD Flags = 0)
	{
		return appRegisterNativeProperty<T>(Owner, Name, 0, TEXT("Test"), Flags);
	}
	static void Layout(UStruct* Struct)
	{
		FArchive Ar;
		Struct->LayoutProperties(Ar, 1);
	}
	struct FBlock
	{
		FBlock(UStruct* InS) : S(InS), Bytes(InS->PropertiesSize) {}
		~FBlock()
		{
			for (UProperty* P = S->ConstructorLink; P; P = P->NextToConstruct)
				for (INT i = 0; i < P->ElementCount; ++i) P->FreeValue(Bytes.data() + P->Offset + i * P->ValueSize);
		}
		BYTE* operator*() { return Bytes.data(); }
		template <class T> T& At(UProperty* P, INT i = 0) { return *reinterpret_cast<T*>(Bytes.data() + P->Offset + i * P->ValueSize); }
		UStruct* S;
		std::vector<BYTE> Bytes;
	};
	TArray<BYTE> Write(UStruct* Struct, BYTE* Data, UClass* Defaults = nullptr)
	{
		TArray<BYTE> Out;
		FWriter W(Out, Refs);
		appSerializeTaggedProperties(Struct, W, Data, Defaults);
		EXPECT_FALSE(W.IsError());
		return Out;
	}
	// Reads and returns the position after the stream. Windowed: 0 the
	// plain stream, 1 its read window, 2 the window and the name table.
	INT Read(UStruct* Struct, const TArray<BYTE>& Bytes, BYTE* Data, UBOOL* Error = nullptr, INT Windowed = 0)
	{
		FReader Plain(Bytes, Refs);
		FWindowReader Window(Bytes, Refs);
		std::optional<FNamedWindowReader> Named;
		if (Windowed == 2) Named.emplace(Bytes, Refs);
		FReader& R = Windowed == 2 ? *Named : Windowed ? static_cast<FReader&>(Window) : Plain;
		appSerializeTaggedProperties(Struct, R, Data, nullptr);
		if (Error) *Error = R.IsError();
		return R.Tell();
	}
	void Fill(FBlock& B)
	{
		B.At<INT>(Int) = -77;
		B.At<FLOAT>(Flt) = 2.5f;
		B.At<BYTE>(Byte) = 200;
		B.At<DWORD>(Flag) |= Flag->Mask;
		B.At<FName>(Name_) = FName(TEXT("TagStreamName"));
		B.At<FString>(Str) = TEXT("hello");
		B.At<UObject*>(Obj) = Package;
		B.At<INT>(Pt, 0) = 0;
		*reinterpret_cast<INT*>(&B.At<BYTE>(Pt) + PX->Offset) = 41;
		*reinterpret_cast<FString*>(&B.At<BYTE>(Pt) + PLabel->Offset) = TEXT("pt");
		TArray<INT>& Numbers = B.At<TArray<INT>>(Dyn);
		Numbers.AddItem(5);
		Numbers.AddItem(-6);
		B.At<INT>(Fixed, 2) = 9;
		B.At<INT>(Skip) = 1234;
	}
	void ExpectFilled(FBlock& B)
	{
		EXPECT_EQ(B.At<INT>(Int), -77);
		EXPECT_EQ(B.At<FLOAT>(Flt), 2.5f);
		EXPECT_EQ(B.At<BYTE>(Byte), 200);
		EXPECT_TRUE(B.At<DWORD>(Flag) & Flag->Mask);
		EXPECT_EQ(Narrow(*B.At<FName>(Name_)), "TagStreamName");
		EXPECT_EQ(Narrow(*B.At<FString>(Str)), "hello");
		EXPECT_EQ(B.At<UObject*>(Obj), Package);
		EXPECT_EQ(*reinterpret_cast<INT*>(&B.At<BYTE>(Pt) + PX->Offset), 41);
		EXPECT_EQ(Narrow(**reinterpret_cast<FString*>(&B.At<BYTE>(Pt) + PLabel->Offset)), "pt");
		TArray<INT>& Numbers = B.At<TArray<INT>>(Dyn);
		ASSERT_EQ(Numbers.Num(), 2);
		EXPECT_EQ(Numbers(0), 5);
		EXPECT_EQ(Numbers(1), -6);
		EXPECT_EQ(B.At<INT>(Fixed, 0), 0);
		EXPECT_EQ(B.At<INT>(Fixed, 2), 9);
	}
	// Tag bytes by hand: name, info, size byte(s) through the real writer.
	void PutTag(TArray<BYTE>& Out, FPropertyTag Tag)
	{
		FWriter W(Out, Refs);
		W.Seek(Out.Num());
		W << Tag;
	}
	void PutBytes(TArray<BYTE>& Out, std::initializer_list<INT> Bytes) { for (INT B : Bytes) Out.AddItem(static_cast<BYTE>(B)); }
	void PutEnd(TArray<BYTE>& Out) { FName None(NAME_None); FWriter W(Out, Refs); W.Seek(Out.Num()); W << None; }

	UPackage* Package = nullptr;
	FRefs Refs;
	UStruct* Point = nullptr;
	UIntProperty* PX = nullptr;
	UStrProperty* PLabel = nullptr;
	UStruct* S = nullptr;
	UIntProperty* Int = nullptr;
	UFloatProperty* Flt = nullptr;
	UByteProperty* Byte = nullptr;
	UBoolProperty* Flag = nullptr;
	UNameProperty* Name_ = nullptr;
	UStrProperty* Str = nullptr;
	UObjectProperty* Obj = nullptr;
	UStructProperty* Pt = nullptr;
	UArrayProperty* Dyn = nullptr;
	UIntProperty* Fixed = nullptr;
	UIntProperty* Skip = nullptr;
};
}

TEST_F(TaggedPropertyStreamTest, EveryKindRoundTripsAndTransientValuesStayOut)
{
	FBlock A(S);
	Fill(A);
	TArray<BYTE> Bytes = Write(S, *A);
	FBlock B(S);
	EXPECT_EQ(Read(S, Bytes, *B), Bytes.Num());
	ExpectFilled(B);
	// Transient values are not written to a persistent archive.
	EXPECT_EQ(B.At<INT>(Skip), 0);

	// A structure (not a class) without a comparison block writes every
	// element, zero or not: each of the three fixed slots has its own tag.
	FBlock Zero(S);
	TArray<BYTE> ZeroBytes = Write(S, *Zero);
	FBlock C(S);
	C.At<INT>(Fixed, 1) = 5;
	Read(S, ZeroBytes, *C);
	EXPECT_EQ(C.At<INT>(Fixed, 1), 0);
}

TEST_F(TaggedPropertyStreamTest, ValuesEqualToTheDefaultsClassAreNotWritten)
{
	UClass* Class = static_cast<UClass*>(UObject::ConstructObject(UClass::StaticClass(), Package, FName(TEXT("TagDefaults"))));
	Class->Defaults.AddZeroed(S->PropertiesSize);
	FBlock A(S);
	Fill(A);
	*reinterpret_cast<INT*>(&Class->Defaults(0) + Int->Offset) = -77;
	TArray<BYTE> WithDefaults = Write(S, *A, Class);
	TArray<BYTE> Without = Write(S, *A);
	// The equal value's tag (name, info, value) is left out.
	EXPECT_LT(WithDefaults.Num(), Without.Num());
	FBlock B(S);
	B.At<INT>(Int) = 3;
	Read(S, WithDefaults, *B);
	EXPECT_EQ(B.At<INT>(Int), 3) << "a value not in the stream stays as initialised";
	EXPECT_EQ(Narrow(*B.At<FString>(Str)), "hello");

	// A block too short to hold an element compares with the empty value.
	Class->Defaults.Empty();
	Class->Defaults.AddZeroed(4);
	FBlock Empty(S);
	TArray<BYTE> ZeroAgainstShort = Write(S, *Empty, Class);
	TArray<BYTE> JustEnd;
	PutEnd(JustEnd);
	EXPECT_EQ(ZeroAgainstShort.Num(), JustEnd.Num());
}

TEST_F(TaggedPropertyStreamTest, BoolTagsCarryTheValueInTheInfoByte)
{
	UStruct* Only = NewStruct(TEXT("TagBoolOnly"));
	UBoolProperty* B = Add<UBoolProperty>(Only, TEXT("TagFlag"));
	Layout(Only);
	UClass* Class = static_cast<UClass*>(UObject::ConstructObject(UClass::StaticClass(), Package, FName(TEXT("TagBoolDefaults"))));
	Class->Defaults.AddZeroed(Only->PropertiesSize);
	FBlock A(Only);
	A.At<DWORD>(B) = B->Mask;
	TArray<BYTE> Bytes = Write(Only, *A, Class);
	TArray<BYTE> Expected;
	INT NameIndex = B->GetFName().GetIndex();
	{
		FWriter W(Expected, Refs);
		appSerializeCompactIndex(W, NameIndex);
		BYTE Info = 0xD3, Size = 0;
		W << Info << Size;
	}
	PutEnd(Expected);
	EXPECT_EQ(std::vector<BYTE>(&Bytes(0), &Bytes(0) + Bytes.Num()), std::vector<BYTE>(&Expected(0), &Expected(0) + Expected.Num()));
	FBlock R(Only);
	Read(Only, Bytes, *R);
	EXPECT_TRUE(R.At<DWORD>(B) & B->Mask);
	// Equal to the default: nothing but the end.
	A.At<DWORD>(B) = 0;
	EXPECT_EQ(Write(Only, *A, Class).Num(), 1);
}

TEST_F(TaggedPropertyStreamTest, UnknownMismatchedAndOutOfRangeTagsAreSkipped)
{
	const FName Unknown(TEXT("TagNoSuchProperty"));
	struct FCase { const char* What; FPropertyTag Tag; std::vector<BYTE> Value; };
	const FCase Cases[] = {
		{"unknown name", FPropertyTag(Unknown, NAME_IntProperty, 0, 4), {1, 2, 3, 4}},
		{"kind differs", FPropertyTag(Int->GetFName(), NAME_FloatProperty, 0, 4), {0, 0, 0x80, 0x3F}},
		{"index beyond dimension", FPropertyTag(Fixed->GetFName(), NAME_IntProperty, 3, 4), {7, 0, 0, 0}},
		{"structure name differs", FPropertyTag(Pt->GetFName(), NAME_StructProperty, 0, 2, FName(TEXT("TagOther"))), {0, 0}},
		{"transient property", FPropertyTag(Skip->GetFName(), NAME_IntProperty, 0, 4), {7, 0, 0, 0}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		TArray<BYTE> Bytes;
		PutTag(Bytes, Case.Tag);
		for (BYTE V : Case.Value) Bytes.AddItem(V);
		PutTag(Bytes, FPropertyTag(Int->GetFName(), NAME_IntProperty, 0, 4));
		PutBytes(Bytes, {0x2A, 0, 0, 0});
		PutEnd(Bytes);
		FBlock B(S);
		UBOOL Error = 0;
		EXPECT_EQ(Read(S, Bytes, *B, &Error), Bytes.Num());
		EXPECT_FALSE(Error);
		EXPECT_EQ(B.At<INT>(Int), 42);
		EXPECT_EQ(B.At<INT>(Fixed, 0), 0);
		EXPECT_EQ(B.At<INT>(Skip), 0);
	}
}

TEST_F(TaggedPropertyStreamTest, ValuesThatUnderOrOverReadResyncAtTheTagEnd)
{
	// An int tag claiming 6 bytes (reads 4), a string tag claiming 2 bytes
	// whose value says 10 characters (would read past), then a good value.
	struct FCase { const char* What; FPropertyTag Tag; std::vector<BYTE> Value; INT Count; };
	const FCase Cases[] = {
		{"under-read", FPropertyTag(Int->GetFName(), NAME_IntProperty, 0, 6), {5, 0, 0, 0, 0xEE, 0xEE}, 5},
		{"over-read", FPropertyTag(Str->GetFName(), NAME_StrProperty, 0, 2), {10, 'a'}, 0},
		{"array count past the tag", FPropertyTag(Dyn->GetFName(), NAME_ArrayProperty, 0, 2), {0x3F, 1}, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		TArray<BYTE> Bytes;
		PutTag(Bytes, Case.Tag);
		for (BYTE V : Case.Value) Bytes.AddItem(V);
		PutTag(Bytes, FPropertyTag(Flt->GetFName(), NAME_FloatProperty, 0, 4));
		PutBytes(Bytes, {0, 0, 0x80, 0x3F});
		PutEnd(Bytes);
		// Padding after the stream, so that an over-read would find bytes to eat.
		PutBytes(Bytes, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
		FBlock B(S);
		UBOOL Error = 0;
		EXPECT_EQ(Read(S, Bytes, *B, &Error), Bytes.Num() - 12);
		EXPECT_FALSE(Error);
		EXPECT_EQ(B.At<FLOAT>(Flt), 1.0f);
		EXPECT_EQ(B.At<INT>(Int), Case.Count);
		EXPECT_LE(B.At<TArray<INT>>(Dyn).Num(), 2);
	}
}

TEST_F(TaggedPropertyStreamTest, PlainValuesReadOnlyWhatTheirTagHolds)
{
	// Numbers, names and references whose tags claim fewer, exactly or more
	// bytes than the value takes, read from a plain stream, from one shown
	// whole as a read window and from one with its name table (read by the
	// structure's plan): a value the tag cannot hold reads as zero (or none),
	// the rest as stored, and the stream goes on at the tag's end.
	const FName Stored(TEXT("TagStreamName"));
	BYTE NameIndex[5];
	const INT NameBytes = appEncodeCompactIndex(Stored.GetIndex(), NameIndex);
	const INT PackageRef = Refs.IndexOf(Package);
	ASSERT_LT(PackageRef, 64);
	std::vector<BYTE> NameValue(NameIndex, NameIndex + NameBytes);
	std::vector<BYTE> NameValuePadded = NameValue;
	NameValuePadded.insert(NameValuePadded.end(), {0xEE, 0xEE});
	// The index the next tag's name would give, read as a reference, names
	// an object too: a value of no bytes must not be read from there.
	while (static_cast<INT>(Refs.Objects.size()) <= Flt->GetFName().GetIndex()) Refs.Objects.push_back(Package);
	struct FCase { const char* What; UProperty* P; INT Size; std::vector<BYTE> Value; INT Number; FName Name; UObject* Ref; };
	const FCase Cases[] = {
		{"int, exact", Int, 4, {7, 0, 0, 0}, 7, FName(NAME_None), nullptr},
		{"int, short", Int, 2, {7, 0}, 0, FName(NAME_None), nullptr},
		{"int, none", Int, 0, {}, 0, FName(NAME_None), nullptr},
		{"int, long", Int, 6, {7, 0, 0, 0, 0xEE, 0xEE}, 7, FName(NAME_None), nullptr},
		{"byte, exact", Byte, 1, {9}, 9, FName(NAME_None), nullptr},
		{"byte, none", Byte, 0, {}, 0, FName(NAME_None), nullptr},
		{"byte, long", Byte, 3, {9, 0xEE, 0xEE}, 9, FName(NAME_None), nullptr},
		{"name, exact", Name_, NameBytes, NameValue, 0, Stored, nullptr},
		{"name, none", Name_, 0, {}, 0, FName(NAME_None), nullptr},
		{"name, long", Name_, NameBytes + 2, NameValuePadded, 0, Stored, nullptr},
		{"reference, exact", Obj, 1, {static_cast<BYTE>(PackageRef)}, 0, FName(NAME_None), Package},
		{"reference, none", Obj, 0, {}, 0, FName(NAME_None), nullptr},
		{"reference, long", Obj, 3, {static_cast<BYTE>(PackageRef), 0xEE, 0xEE}, 0, FName(NAME_None), Package},
	};
	for (const FCase& Case : Cases)
		for (INT Windowed = 0; Windowed < 3; ++Windowed)
		{
			SCOPED_TRACE(testing::Message() << Case.What << (Windowed == 2 ? ", name table" : Windowed ? ", windowed" : ", plain"));
			TArray<BYTE> Bytes;
			PutTag(Bytes, FPropertyTag(Case.P->GetFName(), Case.P->GetTagType(), 0, Case.Size));
			for (BYTE V : Case.Value) Bytes.AddItem(V);
			PutTag(Bytes, FPropertyTag(Flt->GetFName(), NAME_FloatProperty, 0, 4));
			PutBytes(Bytes, {0, 0, 0x80, 0x3F});
			PutEnd(Bytes);
			// Every value starts as something no read gives, so a value left unread shows.
			FBlock B(S);
			B.At<INT>(Int) = -1;
			B.At<BYTE>(Byte) = 0xAB;
			B.At<FName>(Name_) = FName(NAME_Core);
			B.At<UObject*>(Obj) = UObject::StaticClass();
			UBOOL Error = 0;
			EXPECT_EQ(Read(S, Bytes, *B, &Error, Windowed), Bytes.Num());
			EXPECT_FALSE(Error);
			EXPECT_EQ(B.At<FLOAT>(Flt), 1.0f);
			if (Case.P == Int) { EXPECT_EQ(B.At<INT>(Int), Case.Number); }
			if (Case.P == Byte) { EXPECT_EQ(B.At<BYTE>(Byte), Case.Number); }
			if (Case.P == Name_) { EXPECT_EQ(B.At<FName>(Name_), Case.Name); }
			if (Case.P == Obj) { EXPECT_EQ(B.At<UObject*>(Obj), Case.Ref); }
		}
}

TEST_F(TaggedPropertyStreamTest, DynamicArrayElementTagsGrowTheArrayWithinBounds)
{
	TArray<BYTE> Bytes;
	PutTag(Bytes, FPropertyTag(Dyn->GetFName(), NAME_IntProperty, 2, 4));
	PutBytes(Bytes, {3, 0, 0, 0});
	PutTag(Bytes, FPropertyTag(Dyn->GetFName(), NAME_IntProperty, 0, 4));
	PutBytes(Bytes, {1, 0, 0, 0});
	// An index far beyond what the stream could describe is skipped, not grown to.
	PutTag(Bytes, FPropertyTag(Dyn->GetFName(), NAME_IntProperty, 0x3FFFFFFF, 4));
	PutBytes(Bytes, {9, 9, 9, 9});
	PutTag(Bytes, FPropertyTag(Int->GetFName(), NAME_IntProperty, 0, 4));
	PutBytes(Bytes, {8, 0, 0, 0});
	PutEnd(Bytes);
	FBlock B(S);
	UBOOL Error = 0;
	EXPECT_EQ(Read(S, Bytes, *B, &Error), Bytes.Num());
	EXPECT_FALSE(Error);
	TArray<INT>& Numbers = B.At<TArray<INT>>(Dyn);
	ASSERT_EQ(Numbers.Num(), 3);
	EXPECT_EQ(Numbers(0), 1);
	EXPECT_EQ(Numbers(1), 0);
	EXPECT_EQ(Numbers(2), 3);
	EXPECT_EQ(B.At<INT>(Int), 8);
}

TEST_F(TaggedPropertyStreamTest, OldStringTagsAndHostileStreamsFailCleanly)
{
	TArray<BYTE> Bytes;
	PutTag(Bytes, FPropertyTag(Str->GetFName(), NAME_StringProperty, 0, 4));
	PutBytes(Bytes, {'a', 'b', 0, 0});
	PutEnd(Bytes);
	FBlock B(S);
	EXPECT_EQ(Read(S, Bytes, *B), Bytes.Num());
	EXPECT_EQ(Narrow(*B.At<FString>(Str)), "ab");

	// Every cut of a full stream reads without a crash and never past the end.
	FBlock A(S);
	Fill(A);
	TArray<BYTE> Full = Write(S, *A);
	for (INT Cut = 0; Cut < Full.Num(); ++Cut)
	{
		TArray<BYTE> Part;
		for (INT i = 0; i < Cut; ++i) Part.AddItem(Full(i));
		FBlock C(S);
		EXPECT_LE(Read(S, Part, *C), Cut);
	}
	// Every single-byte flip reads without a crash.
	for (INT At = 0; At < Full.Num(); ++At)
	{
		TArray<BYTE> Flipped;
		for (INT i = 0; i < Full.Num(); ++i) Flipped.AddItem(i == At ? static_cast<BYTE>(~Full(i)) : Full(i));
		FBlock C(S);
		EXPECT_LE(Read(S, Flipped, *C), Full.Num());
	}
}

// The read window's shortcuts (indices, tag sizes and 8-bit texts taken from
// it, and tags found and read by the structure's plan through the name
// table, with the tag shapes it learnt from the streams before) read every
// cut and every flipped byte of a stream as the plain stream does: the same
// error, the same values and, unless it failed, the same end (where a failed
// read leaves the position is each reader's own affair). The streams hold
// values of other shapes (texts whose size the tag's code gives, a size
// byte, or two; a bool off) and store their names by the names' own indices
// or by a table of the stream's own, from its start or from 64 or 8192 on
// (two- and three-byte indices, which the plan reads as it reads one-byte ones).
TEST_F(TaggedPropertyStreamTest, TheReadWindowReadsDamagedStreamsAsThePlainStreamDoes)
{
	struct FValues { const char* What; FString Title; UBOOL On; };
	const FValues Values[] = {
		{"the filled values", TEXT("hello"), 1},
		{"a title of four bytes, the bool off", TEXT("ab"), 0},
		{"a title of a two-byte size", FString::Printf(TEXT("%0300i"), 7), 1},
	};
	struct FTable { const char* What; INT Padding; };
	const FTable Tables[] = {
		{"names by their own index", -1},
		{"names in the stream's table", 0},
		{"names from 64 on in the stream's table", 64},
		{"names from 8192 on in the stream's table", 8192},
	};
	// Names the general path read in each whole stream through a table of the stream's own.
	INT NamesRead[] = { -1, -1, -1 };
	for (const FTable& Names : Tables)
		for (const FValues& V : Values)
		{
			SCOPED_TRACE(testing::Message() << Names.What << ", " << V.What);
			FStreamNameTable Table;
			for (INT i = 1; i < Names.Padding; ++i) Table.Names.push_back(FName(TEXT("TagStreamPadding")));
			FBlock A(S);
			Fill(A);
			A.At<FString>(Str) = V.Title;
			if (!V.On) A.At<DWORD>(Flag) &= ~Flag->Mask;
			TArray<BYTE> Full;
			if (Names.Padding < 0)
				Full = Write(S, *A);
			else
			{
				FStreamTableWriter W(Full, Refs, Table);
				appSerializeTaggedProperties(S, W, *A, nullptr);
				ASSERT_FALSE(W.IsError());
			}
			auto Same = [&](const TArray<BYTE>& Bytes) {
				FBlock Plain(S);
				UBOOL PlainError = 0;
				INT PlainEnd = 0;
				if (Names.Padding < 0)
					PlainEnd = Read(S, Bytes, *Plain, &PlainError);
				else
				{
					FStreamTablePlainReader R(Bytes, Refs, Table);
					appSerializeTaggedProperties(S, R, *Plain, nullptr);
					PlainError = R.IsError();
					PlainEnd = R.Tell();
				}
				const TArray<BYTE> P = Write(S, *Plain);
				for (INT Mode = Names.Padding < 0 ? 1 : 2; Mode <= 2; ++Mode)
				{
					SCOPED_TRACE(Mode == 1 ? "read window" : "name table");
					FBlock Windowed(S);
					UBOOL WindowedError = 0;
					INT WindowedEnd = 0;
					if (Names.Padding < 0)
						WindowedEnd = Read(S, Bytes, *Windowed, &WindowedError, Mode);
					else
					{
						FStreamTableReader R(Bytes, Refs, Table);
						appSerializeTaggedProperties(S, R, *Windowed, nullptr);
						WindowedError = R.IsError();
						WindowedEnd = R.Tell();
					}
					EXPECT_EQ(PlainError, WindowedError);
					if (!PlainError) { EXPECT_EQ(PlainEnd, WindowedEnd); }
					const TArray<BYTE> W = Write(S, *Windowed);
					EXPECT_TRUE(P.Num() == W.Num() && std::memcmp(P.GetData(), W.GetData(), static_cast<size_t>(P.Num())) == 0);
				}
			};
			{
				SCOPED_TRACE("the whole stream");
				Same(Full);
				if (Names.Padding >= 0)
				{
					FBlock B(S);
					FStreamTableReader R(Full, Refs, Table);
					appSerializeTaggedProperties(S, R, *B, nullptr);
					EXPECT_EQ(Narrow(*B.At<FString>(Str)), Narrow(*V.Title));
					EXPECT_EQ((B.At<DWORD>(Flag) & Flag->Mask) != 0, V.On != 0);
					// Longer indices leave no more tags to the general path.
					const INT Which = static_cast<INT>(&V - Values);
					if (NamesRead[Which] < 0) NamesRead[Which] = R.NamesRead;
					EXPECT_EQ(R.NamesRead, NamesRead[Which]);
				}
			}
			for (INT Cut = 0; Cut < Full.Num(); ++Cut)
			{
				SCOPED_TRACE(Cut);
				TArray<BYTE> Part;
				for (INT i = 0; i < Cut; ++i) Part.AddItem(Full(i));
				Same(Part);
			}
			for (INT At = 0; At < Full.Num(); ++At)
			{
				SCOPED_TRACE(1000 + At);
				TArray<BYTE> Flipped;
				for (INT i = 0; i < Full.Num(); ++i) Flipped.AddItem(i == At ? static_cast<BYTE>(~Full(i)) : Full(i));
				Same(Flipped);
			}
		}
}

// Texts are read eight characters at a time where they can be: every length
// around those steps, with the first zero anywhere or nowhere and characters
// of the upper half, reads as the plain stream reads it.
TEST_F(TaggedPropertyStreamTest, TextsOfEveryLengthReadThroughTheWindowAsThePlainStreamDoes)
{
	for (INT Len = 0; Len <= 40; ++Len)
		for (INT Zero = -1; Zero < Len; ++Zero)
			for (const TCHAR* Before : {TEXT(""), TEXT("an earlier text longer than all of these")})
			{
				SCOPED_TRACE(testing::Message() << Len << " characters, zero at " << Zero << ", " << (*Before ? "a text before" : "empty before"));
				std::vector<BYTE> Chars;
				for (INT i = 0; i < Len; ++i) Chars.push_back(i == Zero ? 0 : static_cast<BYTE>(i % 3 == 2 ? 0xC0 + i : 'a' + i));
				TArray<BYTE> Bytes;
				PutTag(Bytes, FPropertyTag(Str->GetFName(), NAME_StrProperty, 0, Len + 2));
				PutBytes(Bytes, {Len + 1});
				for (BYTE C : Chars) Bytes.AddItem(C);
				PutBytes(Bytes, {0});
				PutEnd(Bytes);
				const INT Expected = Zero < 0 ? Len : Zero;
				FString Texts[3];
				for (INT Mode = 0; Mode < 3; ++Mode)
				{
					FBlock B(S);
					B.At<FString>(Str) = Before;
					UBOOL Error = 1;
					EXPECT_EQ(Read(S, Bytes, *B, &Error, Mode), Bytes.Num()) << Mode;
					EXPECT_FALSE(Error) << Mode;
					Texts[Mode] = B.At<FString>(Str);
				}
				ASSERT_EQ(Texts[0].Len(), Expected);
				for (INT i = 0; i < Expected; ++i) ASSERT_EQ(Texts[0][i], static_cast<TCHAR>(Chars[static_cast<size_t>(i)])) << i;
				for (INT Mode = 1; Mode < 3; ++Mode)
				{
					ASSERT_EQ(Texts[Mode].Len(), Expected) << Mode;
					EXPECT_EQ(std::memcmp(*Texts[Mode], *Texts[0], sizeof(TCHAR) * static_cast<size_t>(Expected + 1)), 0) << Mode;
				}
			}
}

TEST_F(TaggedPropertyStreamTest, TagsFindTheFirstPropertyOfTheirNameWhateverTheirOrder)
{
	// A structure whose own "Middle" hides its parent's: the chain runs own
	// property first, then the parent's First, Middle, Last. A tag named
	// Middle always fills the own one, whichever tag came before it.
	UStruct* Parent = NewStruct(TEXT("TagOrderParent"));
	UIntProperty* Last = Add<UIntProperty>(Parent, TEXT("OrderLast"));
	UIntProperty* ParentMiddle = Add<UIntProperty>(Parent, TEXT("OrderMiddle"));
	UIntProperty* First = Add<UIntProperty>(Parent, TEXT("OrderFirst"));
	Layout(Parent);
	UStruct* Child = NewStruct(TEXT("TagOrderChild"));
	Child->SuperField = Parent;
	UIntProperty* OwnMiddle = Add<UIntProperty>(Child, TEXT("OrderMiddle"));
	OwnMiddle->ElementCount = 2;
	Layout(Child);
	ASSERT_EQ(Child->PropertyLink, OwnMiddle);
	ASSERT_EQ(OwnMiddle->NextInLayout, First);
	ASSERT_EQ(First->NextInLayout, ParentMiddle);

	struct FTag { UIntProperty* Named; INT Index; INT Value; };
	struct FCase { const char* What; std::vector<FTag> Tags; };
	const FCase Cases[] = {
		{"in the parent's order", {{First, 0, 1}, {ParentMiddle, 0, 2}, {Last, 0, 3}}},
		{"in the chain's order", {{OwnMiddle, 0, 2}, {OwnMiddle, 1, 4}, {First, 0, 1}, {Last, 0, 3}}},
		{"backwards", {{Last, 0, 3}, {OwnMiddle, 1, 4}, {First, 0, 1}, {OwnMiddle, 0, 2}}},
		{"the same name again", {{First, 0, 1}, {OwnMiddle, 0, 2}, {ParentMiddle, 1, 4}, {First, 0, 5}}},
	};
	for (const FCase& Case : Cases)
		for (INT Windowed = 0; Windowed < 3; ++Windowed)
		{
			SCOPED_TRACE(testing::Message() << Case.What << (Windowed == 2 ? ", name table" : Windowed ? ", read window" : ", plain stream"));
			TArray<BYTE> Bytes;
			INT Want[2] = { 0, 0 }, WantFirst = 0, WantLast = 0;
			for (const FTag& T : Case.Tags)
			{
				PutTag(Bytes, FPropertyTag(T.Named->GetFName(), NAME_IntProperty, T.Index, 4));
				PutBytes(Bytes, {T.Value, 0, 0, 0});
				if (T.Named == First) WantFirst = T.Value;
				else if (T.Named == Last) WantLast = T.Value;
				else Want[T.Index] = T.Value;
			}
			PutEnd(Bytes);
			FBlock B(Child);
			UBOOL Error = 0;
			EXPECT_EQ(Read(Child, Bytes, *B, &Error, Windowed), Bytes.Num());
			EXPECT_FALSE(Error);
			EXPECT_EQ(B.At<INT>(OwnMiddle, 0), Want[0]);
			EXPECT_EQ(B.At<INT>(OwnMiddle, 1), Want[1]);
			EXPECT_EQ(B.At<INT>(ParentMiddle), 0);
			EXPECT_EQ(B.At<INT>(First), WantFirst);
			EXPECT_EQ(B.At<INT>(Last), WantLast);
		}
}

// Names stored by the indices of a table of the stream's own mean other
// names in another table: one structure read through two tables, in turn,
// gets every value of each, and its plain kinds are read by the plan (the
// reader never has to read a name itself).
TEST_F(TaggedPropertyStreamTest, TheSameStructureReadsThroughNameTablesOfOtherOrders)
{
	UStruct* Flat = NewStruct(TEXT("TagFlat"));
	UIntProperty* FInt = Add<UIntProperty>(Flat, TEXT("FlatCount"));
	UFloatProperty* FFlt = Add<UFloatProperty>(Flat, TEXT("FlatScale"));
	UByteProperty* FByte = Add<UByteProperty>(Flat, TEXT("FlatMode"));
	UBoolProperty* FFlag = Add<UBoolProperty>(Flat, TEXT("FlatOn"));
	UNameProperty* FName_ = Add<UNameProperty>(Flat, TEXT("FlatTag"));
	UStrProperty* FStr = Add<UStrProperty>(Flat, TEXT("FlatTitle"));
	UObjectProperty* FObj = Add<UObjectProperty>(Flat, TEXT("FlatTarget"));
	FObj->ObjectClass = UObject::StaticClass();
	Layout(Flat);

	FBlock A(Flat);
	A.At<INT>(FInt) = -5;
	A.At<FLOAT>(FFlt) = 0.75f;
	A.At<BYTE>(FByte) = 9;
	A.At<DWORD>(FFlag) |= FFlag->Mask;
	A.At<FName>(FName_) = FName(TEXT("TagFlatValue"));
	A.At<FString>(FStr) = TEXT("flat");
	A.At<UObject*>(FObj) = Package;
	auto WriteWith = [&](FStreamNameTable& Table) {
		TArray<BYTE> Out;
		FStreamTableWriter W(Out, Refs, Table);
		appSerializeTaggedProperties(Flat, W, *A, nullptr);
		EXPECT_FALSE(W.IsError());
		return Out;
	};
	// The second table lists the names the other way round, behind some others.
	FStreamNameTable First, Second;
	const TArray<BYTE> FirstBytes = WriteWith(First);
	for (INT i = 0; i < 5; ++i) Second.IndexOf(FName(*FString::Printf(TEXT("TagFlatOther%i"), i)));
	for (size_t i = First.Names.size(); i-- > 1;) Second.IndexOf(First.Names[i]);
	const TArray<BYTE> SecondBytes = WriteWith(Second);
	ASSERT_NE(First.IndexOf(FInt->GetFName()), Second.IndexOf(FInt->GetFName()));

	for (INT Round = 0; Round < 4; ++Round)
	{
		SCOPED_TRACE(Round);
		FStreamNameTable& Table = Round % 2 ? Second : First;
		const TArray<BYTE>& Bytes = Round % 2 ? SecondBytes : FirstBytes;
		FStreamTableReader R(Bytes, Refs, Table);
		FBlock B(Flat);
		appSerializeTaggedProperties(Flat, R, *B, nullptr);
		EXPECT_FALSE(R.IsError());
		EXPECT_EQ(R.Tell(), Bytes.Num());
		EXPECT_EQ(R.NamesRead, 0);
		EXPECT_EQ(B.At<INT>(FInt), -5);
		EXPECT_EQ(B.At<FLOAT>(FFlt), 0.75f);
		EXPECT_EQ(B.At<BYTE>(FByte), 9);
		EXPECT_TRUE(B.At<DWORD>(FFlag) & FFlag->Mask);
		EXPECT_EQ(Narrow(*B.At<FName>(FName_)), "TagFlatValue");
		EXPECT_EQ(Narrow(*B.At<FString>(FStr)), "flat");
		EXPECT_EQ(B.At<UObject*>(FObj), Package);
	}
}

// A structure whose properties change between two reads (a property that
// hides another of its name is added, in the structure itself or in its
// parent, and the structures laid out again) reads the second stream into
// the properties it has then.
TEST_F(TaggedPropertyStreamTest, ReadsFollowAStructureWhosePropertiesChanged)
{
	for (UBOOL InParent = 0; InParent < 2; ++InParent)
	{
		SCOPED_TRACE(InParent ? "hidden in the parent" : "hidden in the structure itself");
		// The hidden property sits in the grandparent: no structure holds two
		// properties of one name.
		UStruct* Grandparent = NewStruct(*FString::Printf(TEXT("TagChangeGrand%i"), InParent));
		UIntProperty* Old = Add<UIntProperty>(Grandparent, TEXT("ChangeValue"));
		Layout(Grandparent);
		UStruct* Parent = NewStruct(*FString::Printf(TEXT("TagChangeParent%i"), InParent));
		Parent->SuperField = Grandparent;
		Add<UIntProperty>(Parent, TEXT("ChangeMiddle"));
		Layout(Parent);
		UStruct* Child = NewStruct(*FString::Printf(TEXT("TagChangeChild%i"), InParent));
		Child->SuperField = Parent;
		UIntProperty* Own = Add<UIntProperty>(Child, TEXT("ChangeOwn"));
		Layout(Child);

		TArray<BYTE> Bytes;
		PutTag(Bytes, FPropertyTag(Old->GetFName(), NAME_IntProperty, 0, 4));
		PutBytes(Bytes, {7, 0, 0, 0});
		PutTag(Bytes, FPropertyTag(Own->GetFName(), NAME_IntProperty, 0, 4));
		PutBytes(Bytes, {8, 0, 0, 0});
		PutEnd(Bytes);
		{
			FBlock B(Child);
			EXPECT_EQ(Read(Child, Bytes, *B, nullptr, 2), Bytes.Num());
			EXPECT_EQ(B.At<INT>(Old), 7);
			EXPECT_EQ(B.At<INT>(Own), 8);
		}

		UIntProperty* New = Add<UIntProperty>(InParent ? Parent : Child, TEXT("ChangeValue"));
		ASSERT_NE(New, Old);
		Layout(Parent);
		Layout(Child);
		ASSERT_EQ(Child->PropertyLink, InParent ? Own : New);
		FBlock B(Child);
		EXPECT_EQ(Read(Child, Bytes, *B, nullptr, 2), Bytes.Num());
		EXPECT_EQ(B.At<INT>(New), 7);
		EXPECT_EQ(B.At<INT>(Old), 0);
		EXPECT_EQ(B.At<INT>(Own), 8);
	}
}

// A reference the archive maps itself may load classes on the way, which lay
// structures out anew: another read of the same structure then makes its
// plan again (the one in use goes). The stream reads on to its end, with
// every value, whichever of its references did so.
TEST_F(TaggedPropertyStreamTest, AReferenceWhoseMappingMakesThePlanAgainReadsOn)
{
	// Shows no objects: every reference is mapped by SerializeObject.
	class FRemakingReader : public FStreamTableReader
	{
	public:
		FRemakingReader(const TArray<BYTE>& Bytes, FRefs& InRefs, FStreamNameTable& Table, std::function<void()> InOnObject)
			: FStreamTableReader(Bytes, InRefs, Table), OnObject(std::move(InOnObject))
		{
			ArObjects = nullptr;
			ArObjectCount = 0;
		}
		FArchive& SerializeObject(UObject*& O) override
		{
			FStreamTableReader::SerializeObject(O);
			++Mapped;
			OnObject();
			return *this;
		}
		INT Mapped = 0;

	private:
		std::function<void()> OnObject;
	};
	FBlock A(S);
	Fill(A);
	FStreamNameTable Table;
	TArray<BYTE> Bytes;
	{
		FStreamTableWriter W(Bytes, Refs, Table);
		appSerializeTaggedProperties(S, W, *A, nullptr);
		ASSERT_FALSE(W.IsError());
	}
	const TArray<BYTE> Other = Write(S, *A);
	// Once before, so that the plan in use is one made by an earlier read.
	for (INT Round = 0; Round < 2; ++Round)
	{
		SCOPED_TRACE(Round);
		FRemakingReader R(Bytes, Refs, Table, [&] {
			Layout(S);
			FBlock Inner(S);
			EXPECT_EQ(Read(S, Other, *Inner, nullptr, 2), Other.Num());
		});
		FBlock B(S);
		appSerializeTaggedProperties(S, R, *B, nullptr);
		EXPECT_EQ(R.Mapped, 1);
		EXPECT_FALSE(R.IsError());
		EXPECT_EQ(R.Tell(), Bytes.Num());
		ExpectFilled(B);
	}
}

// Streams of one structure read one after another are read along the tags
// the last one had: streams that differ from the one before in a value (a
// bool, a text's length, a reference of none), in the table their names
// index, in a tag's bytes or by ending early each read as the plain stream
// reads them, whatever stream came before.
TEST_F(TaggedPropertyStreamTest, StreamsReadOneAfterAnotherReadAsThePlainStreamDoesWhateverCameBefore)
{
	UStruct* Flat = NewStruct(TEXT("TagSeq"));
	UIntProperty* FInt = Add<UIntProperty>(Flat, TEXT("SeqCount"));
	UBoolProperty* FFlag = Add<UBoolProperty>(Flat, TEXT("SeqOn"));
	UStrProperty* FStr = Add<UStrProperty>(Flat, TEXT("SeqTitle"));
	UNameProperty* FName_ = Add<UNameProperty>(Flat, TEXT("SeqTag"));
	UObjectProperty* FObj = Add<UObjectProperty>(Flat, TEXT("SeqTarget"));
	FObj->ObjectClass = UObject::StaticClass();
	UFloatProperty* FFlt = Add<UFloatProperty>(Flat, TEXT("SeqScale"));
	UIntProperty* FWeight = Add<UIntProperty>(Flat, TEXT("SeqWeight"));
	Layout(Flat);
	Refs.Objects.push_back(Package);

	// The second table gives the index of each of two properties of one kind
	// and tag to the other: the tags' bytes are the same, their names not.
	FStreamNameTable First, Second;
	for (UProperty* P = Flat->PropertyLink; P; P = P->NextInLayout) First.IndexOf(P->GetFName());
	First.IndexOf(FName(TEXT("TagSeqValue")));
	// Stamped, as two package readers' tables are: what the steps learnt of
	// the first is not taken for the second.
	First.Stamp = 1;
	Second = First;
	Second.Stamp = 2;
	std::swap(Second.Names[static_cast<size_t>(First.IndexOf(FInt->GetFName()))], Second.Names[static_cast<size_t>(First.IndexOf(FWeight->GetFName()))]);
	struct FCase
	{
		const char* What;
		// Written through the second table; read through it.
		UBOOL SecondTable, ReadSecond;
		std::function<void(FBlock&)> Change;
		// Bytes cut off the end; the byte flipped (from the end, 0 for none).
		INT Cut, Flip;
	};
	const std::function<void(FBlock&)> Same = [](FBlock&) {};
	const FCase Cases[] = {
		{"the first stream", 0, 0, Same, 0, 0},
		{"the same again", 0, 0, Same, 0, 0},
		{"the bool off", 0, 0, [&](FBlock& B) { B.At<DWORD>(FFlag) &= ~FFlag->Mask; }, 0, 0},
		{"the bool on again", 0, 0, Same, 0, 0},
		{"a text of a two-byte size", 0, 0, [&](FBlock& B) { B.At<FString>(FStr) = FString::Printf(TEXT("%0300i"), 3); }, 0, 0},
		{"a short text again", 0, 0, Same, 0, 0},
		{"an empty text", 0, 0, [&](FBlock& B) { B.At<FString>(FStr) = TEXT(""); }, 0, 0},
		{"no target", 0, 0, [&](FBlock& B) { B.At<UObject*>(FObj) = nullptr; }, 0, 0},
		{"another table", 1, 1, Same, 0, 0},
		{"the first table again", 0, 0, Same, 0, 0},
		{"the first table once more (read along its steps)", 0, 0, Same, 0, 0},
		{"its bytes through the other table", 0, 1, Same, 0, 0},
		{"and through its own", 0, 0, Same, 0, 0},
		{"cut before its end's name", 0, 0, Same, 1, 0},
		{"cut in its last value", 0, 0, Same, 3, 0},
		{"whole again", 0, 0, Same, 0, 0},
		{"its end's name flipped", 0, 0, Same, 0, 1},
		{"its last value's size flipped", 0, 0, Same, 0, 6},
		{"whole once more", 0, 0, Same, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FBlock A(Flat);
		A.At<INT>(FInt) = 12;
		A.At<DWORD>(FFlag) |= FFlag->Mask;
		A.At<FString>(FStr) = TEXT("seq");
		A.At<FName>(FName_) = FName(TEXT("TagSeqValue"));
		A.At<UObject*>(FObj) = Package;
		A.At<FLOAT>(FFlt) = 1.5f;
		A.At<INT>(FWeight) = 34;
		C.Change(A);
		FStreamNameTable& Table = C.ReadSecond ? Second : First;
		TArray<BYTE> Bytes;
		{
			FStreamTableWriter W(Bytes, Refs, C.SecondTable ? Second : First);
			appSerializeTaggedProperties(Flat, W, *A, nullptr);
			ASSERT_FALSE(W.IsError());
		}
		if (C.Cut) Bytes.Remove(Bytes.Num() - C.Cut, C.Cut);
		if (C.Flip) Bytes(Bytes.Num() - C.Flip) = static_cast<BYTE>(~Bytes(Bytes.Num() - C.Flip));
		FBlock Plain(Flat), Windowed(Flat);
		FStreamTablePlainReader P(Bytes, Refs, Table);
		appSerializeTaggedProperties(Flat, P, *Plain, nullptr);
		FStreamTableReader R(Bytes, Refs, Table);
		appSerializeTaggedProperties(Flat, R, *Windowed, nullptr);
		EXPECT_EQ(R.IsError(), P.IsError());
		if (!P.IsError()) { EXPECT_EQ(R.Tell(), P.Tell()); }
		const TArray<BYTE> PlainBytes = Write(Flat, *Plain), WindowedBytes = Write(Flat, *Windowed);
		EXPECT_TRUE(PlainBytes.Num() == WindowedBytes.Num() && std::memcmp(PlainBytes.GetData(), WindowedBytes.GetData(), static_cast<size_t>(PlainBytes.Num())) == 0);
		if (!C.Cut && !C.Flip && C.SecondTable == C.ReadSecond)
		{
			EXPECT_EQ(R.Tell(), Bytes.Num());
			EXPECT_EQ(Windowed.At<INT>(FInt), 12);
			EXPECT_EQ(Windowed.At<FLOAT>(FFlt), 1.5f);
			EXPECT_EQ(Windowed.At<INT>(FWeight), 34);
			EXPECT_EQ(Narrow(*Windowed.At<FName>(FName_)), "TagSeqValue");
			EXPECT_EQ((Windowed.At<DWORD>(FFlag) & FFlag->Mask) != 0, (A.At<DWORD>(FFlag) & FFlag->Mask) != 0);
			EXPECT_EQ(Narrow(*Windowed.At<FString>(FStr)), Narrow(*A.At<FString>(FStr)));
			EXPECT_EQ(Windowed.At<UObject*>(FObj), A.At<UObject*>(FObj));
		}
	}
}

// A stream whose tag bytes are those of the last one read whole is read by
// its pattern: every stream that differs from it anywhere (any byte changed,
// a size, an index or an array index claimed, cut short), and seeded random
// damage, reads as the general path reads it, whatever the pattern was.
TEST_F(TaggedPropertyStreamTest, StreamsThatDifferFromTheLastStreamsPatternReadAsTheGeneralPathDoes)
{
	UStruct* Flat = NewStruct(TEXT("TagFused"));
	UNameProperty* FGroup = Add<UNameProperty>(Flat, TEXT("FusedGroup"));
	UFloatProperty* FSpeed = Add<UFloatProperty>(Flat, TEXT("FusedSpeed"));
	UIntProperty* FWeight = Add<UIntProperty>(Flat, TEXT("FusedWeight"));
	UStrProperty* FLabel = Add<UStrProperty>(Flat, TEXT("FusedLabel"));
	UBoolProperty* FLit = Add<UBoolProperty>(Flat, TEXT("FusedLit"));
	UByteProperty* FKind = Add<UByteProperty>(Flat, TEXT("FusedKind"));
	UObjectProperty* FRef = Add<UObjectProperty>(Flat, TEXT("FusedRef"));
	FRef->ObjectClass = UObject::StaticClass();
	UNameProperty* FTag = Add<UNameProperty>(Flat, TEXT("FusedTag"));
	UFloatProperty* FScale = Add<UFloatProperty>(Flat, TEXT("FusedScale"));
	UIntProperty* FCount = Add<UIntProperty>(Flat, TEXT("FusedCount"));
	Layout(Flat);
	Refs.Objects.push_back(Package);

	// The properties' names first, then the values' past the one-byte
	// indices, as in most of a package's streams.
	FStreamNameTable Table;
	for (UProperty* P = Flat->PropertyLink; P; P = P->NextInLayout) Table.IndexOf(P->GetFName());
	for (INT i = 0; i < 70; ++i) Table.IndexOf(FName(*FString::Printf(TEXT("TagFusedPad%i"), i)));
	Table.Stamp = 7;
	auto WriteStream = [&](UBOOL On, const TCHAR* Label) {
		FBlock A(Flat);
		A.At<INT>(FCount) = 0x01020304;
		A.At<FLOAT>(FScale) = 2.5f;
		A.At<FName>(FTag) = FName(TEXT("TagFusedValue"));
		A.At<UObject*>(FRef) = Package;
		A.At<BYTE>(FKind) = 0x41;
		if (On) A.At<DWORD>(FLit) |= FLit->Mask;
		A.At<FString>(FLabel) = Label;
		A.At<INT>(FWeight) = -9;
		A.At<FLOAT>(FSpeed) = 0.125f;
		A.At<FName>(FGroup) = FName(TEXT("TagFusedGroup"));
		TArray<BYTE> Bytes;
		FStreamTableWriter W(Bytes, Refs, Table);
		appSerializeTaggedProperties(Flat, W, *A, nullptr);
		EXPECT_FALSE(W.IsError());
		return Bytes;
	};
	const TArray<BYTE> Good = WriteStream(1, TEXT("Label 1234"));
	auto Reads = [&] { return Flat->LoadPlan && Flat->LoadPlan->Fused ? Flat->LoadPlan->Fused->Reads : 0; };
	// Reads Bytes both ways; gives whether the pattern read it to its end.
	auto Same = [&](const TArray<BYTE>& Bytes) {
		FBlock Plain(Flat), Planned(Flat);
		FStreamTablePlainReader P(Bytes, Refs, Table);
		appSerializeTaggedProperties(Flat, P, *Plain, nullptr);
		const DWORD Before = Reads();
		FStreamTableReader R(Bytes, Refs, Table);
		appSerializeTaggedProperties(Flat, R, *Planned, nullptr);
		EXPECT_EQ(R.IsError(), P.IsError());
		if (!P.IsError()) { EXPECT_EQ(R.Tell(), P.Tell()); }
		const TArray<BYTE> PlainBytes = Write(Flat, *Plain), PlannedBytes = Write(Flat, *Planned);
		EXPECT_TRUE(PlainBytes.Num() == PlannedBytes.Num() && std::memcmp(PlainBytes.GetData(), PlannedBytes.GetData(), static_cast<size_t>(PlainBytes.Num())) == 0);
		return Reads() != Before;
	};
	// The steps are recorded (as far as a reference the archive maps at
	// first), then taken whole, which takes the pattern, which then reads.
	auto Prime = [&] {
		for (INT i = 0; i < 4; ++i)
			if (Same(Good)) return true;
		return false;
	};
	ASSERT_TRUE(Prime());

	struct FChange { const char* What; BYTE Xor; };
	const FChange Changes[] = {
		{"its lowest bit", 0x01},
		// On an info byte: an array index claimed, or a bool's value.
		{"its top bit", 0x80},
		// On an info byte: another size code.
		{"its size bits", 0x70},
		{"every bit", 0xFF},
	};
	for (const FChange& C : Changes)
		for (INT At = 0; At < Good.Num(); ++At)
		{
			SCOPED_TRACE(testing::Message() << C.What << " at " << At);
			ASSERT_TRUE(Prime());
			TArray<BYTE> Bytes = Good;
			Bytes(At) = static_cast<BYTE>(Bytes(At) ^ C.Xor);
			Same(Bytes);
		}
	for (INT Cut = 0; Cut < Good.Num(); ++Cut)
	{
		SCOPED_TRACE(testing::Message() << "cut to " << Cut);
		ASSERT_TRUE(Prime());
		TArray<BYTE> Bytes = Good;
		Bytes.Remove(Cut, Good.Num() - Cut);
		EXPECT_FALSE(Same(Bytes));
	}
	{
		// The longer text's size takes a size byte: its tag is another step,
		// recorded with it, then the steps are taken whole once more.
		SCOPED_TRACE("the bool off, a text of another length, then of the same");
		ASSERT_TRUE(Prime());
		EXPECT_TRUE(Same(WriteStream(0, TEXT("Label 5678"))));
		EXPECT_FALSE(Same(WriteStream(1, TEXT("Label 12345"))));
		EXPECT_FALSE(Same(WriteStream(1, TEXT("Label 67890"))));
		EXPECT_TRUE(Same(WriteStream(1, TEXT("Label 13579"))));
	}

	// Random damage to streams read one after another, with the pattern
	// taken anew now and then: whatever the plan learnt before.
	std::mt19937 Random(107);
	for (INT Round = 0; Round < 3000; ++Round)
	{
		SCOPED_TRACE(testing::Message() << "random round " << Round);
		if (Round % 4 == 0) ASSERT_TRUE(Prime());
		TArray<BYTE> Bytes = Good;
		const INT Damage = 1 + static_cast<INT>(Random() % 3);
		for (INT i = 0; i < Damage; ++i)
			Bytes(static_cast<INT>(Random() % static_cast<unsigned>(Bytes.Num()))) = static_cast<BYTE>(Random());
		if (Random() % 4 == 0)
		{
			const INT Cut = static_cast<INT>(Random() % static_cast<unsigned>(Bytes.Num()));
			Bytes.Remove(Cut, Bytes.Num() - Cut);
		}
		Same(Bytes);
	}
}
