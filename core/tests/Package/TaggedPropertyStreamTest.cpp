// The tagged property stream over real property kinds: round trips of every
// kind, comparison with defaults, bool tags, skipping unknown and mismatched
// tags, resynchronising values that under- or over-read, dynamic-array
// element tags and their bound, and hostile streams.
#include "core/Core.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/CompactIndex.h"
#include "core/Object/PropertyTag.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

#include <cstring>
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
	// Reads and returns the position after the stream.
	INT Read(UStruct* Struct, const TArray<BYTE>& Bytes, BYTE* Data, UBOOL* Error = nullptr, UBOOL Windowed = 0)
	{
		FReader Plain(Bytes, Refs);
		FWindowReader Window(Bytes, Refs);
		FReader& R = Windowed ? Window : Plain;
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
	// bytes than the value takes, read from a plain stream and from one shown
	// whole as a read window: a value the tag cannot hold reads as zero (or
	// none), the rest as stored, and the stream goes on at the tag's end.
	const FName Stored(TEXT("TagStreamName"));
	BYTE NameIndex[5];
	const INT NameBytes = appEncodeCompactIndex(Stored.GetIndex(), NameIndex);
	const INT PackageRef = Refs.IndexOf(Package);
	ASSERT_LT(PackageRef, 64);
	std::vector<BYTE> NameValue(NameIndex, NameIndex + NameBytes);
	std::vector<BYTE> NameValuePadded = NameValue;
	NameValuePadded.insert(NameValuePadded.end(), {0xEE, 0xEE});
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
		for (UBOOL Windowed = 0; Windowed < 2; ++Windowed)
		{
			SCOPED_TRACE(testing::Message() << Case.What << (Windowed ? ", windowed" : ", plain"));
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
// it) read every cut and every flipped byte of a stream as the plain stream
// does: the same error, the same values and, unless it failed, the same end
// (where a failed read leaves the position is each reader's own affair).
TEST_F(TaggedPropertyStreamTest, TheReadWindowReadsDamagedStreamsAsThePlainStreamDoes)
{
	FBlock A(S);
	Fill(A);
	const TArray<BYTE> Full = Write(S, *A);
	auto Same = [&](const TArray<BYTE>& Bytes) {
		FBlock Plain(S), Windowed(S);
		UBOOL PlainError = 0, WindowedError = 0;
		const INT PlainEnd = Read(S, Bytes, *Plain, &PlainError);
		const INT WindowedEnd = Read(S, Bytes, *Windowed, &WindowedError, 1);
		EXPECT_EQ(PlainError, WindowedError);
		if (!PlainError) EXPECT_EQ(PlainEnd, WindowedEnd);
		const TArray<BYTE> P = Write(S, *Plain), W = Write(S, *Windowed);
		EXPECT_TRUE(P.Num() == W.Num() && std::memcmp(P.GetData(), W.GetData(), static_cast<size_t>(P.Num())) == 0);
	};
	{
		SCOPED_TRACE("the whole stream");
		Same(Full);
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
		for (UBOOL Windowed = 0; Windowed < 2; ++Windowed)
		{
			SCOPED_TRACE(testing::Message() << Case.What << (Windowed ? ", read window" : ", plain stream"));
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
