// The tagged property stream: each value that differs from its default is
// preceded by a tag naming its property, so that readers match values by name
// and skip what they no longer know.
#include "core/Object/PropertyTag.h"

#include "Object/PropertyLoadPlan.h"
#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"
#include "core/Object/UnPropertyKinds.h"

#include <cstring>

namespace
{
	// Measures a value as the target archive would store it: names and objects
	// take the compact index the target maps them to.
	class FTaggedValueSizer : public FArchive
	{
	public:
		explicit FTaggedValueSizer(FArchive& InTarget) : Target(InTarget)
		{
			CopyModes(InTarget);
			ArIsLoading = 0;
			ArIsSaving = 1;
		}
		void CopyModes(const FArchive& From)
		{
			Version = From.Version;
			SecondaryVersion = From.SecondaryVersion;
			LicenseeVersion = From.LicenseeVersion;
			ExtraVersionA = From.ExtraVersionA;
			ExtraVersionB = From.ExtraVersionB;
			ArIsPersistent = From.ArIsPersistent;
			ArForEdit = From.ArForEdit;
			ArForClient = From.ArForClient;
			ArForServer = From.ArForServer;
		}
		void Serialize(void*, INT Length) override { if (Length > 0) Count += Length; }
		FArchive& SerializeName(FName& Name) override
		{
			INT Index = Target.MapName(&Name);
			appSerializeCompactIndex(*this, Index);
			return *this;
		}
		FArchive& SerializeObject(UObject*& Object) override
		{
			INT Index = Target.MapObject(Object);
			appSerializeCompactIndex(*this, Index);
			return *this;
		}
		INT MapName(FName* Name) override { return Target.MapName(Name); }
		INT MapObject(UObject* Object) override { return Target.MapObject(Object); }
		SQWORD Count = 0;

	private:
		FArchive& Target;
	};

	// A value reader over part of a stream reads as the stream does.
	void CopyLoadModes(FArchive& To, const FArchive& From)
	{
		To.Version = From.Version;
		To.SecondaryVersion = From.SecondaryVersion;
		To.LicenseeVersion = From.LicenseeVersion;
		To.ExtraVersionA = From.ExtraVersionA;
		To.ExtraVersionB = From.ExtraVersionB;
		To.ArIsLoading = 1;
		To.ArIsPersistent = From.ArIsPersistent;
		To.ArForEdit = From.ArForEdit;
		To.ArForClient = From.ArForClient;
		To.ArForServer = From.ArForServer;
	}

	// Reads one tagged value: raw reads stop at the tag's end (the rest reads as
	// zero and marks this archive, not the stream, as failed), and the size seen
	// by count checks is the tag's, so no count inside a value can pass it.
	// When the stream shows a read window, this reader reads it directly, cut
	// at the tag's end, and hands the cursor back before anything else reaches
	// the stream and when it is done.
	class FTaggedValueReader : public FArchive
	{
	public:
		FTaggedValueReader(FArchive& InInner, INT InEnd) : Inner(InInner), End(InEnd)
		{
			CopyLoadModes(*this, InInner);
			Borrow();
		}
		~FTaggedValueReader() override { GiveBack(); }
		// Hands the cursor back to the stream, which then serves the reads again
		// until the next raw read borrows its window anew.
		void GiveBack()
		{
			if (!Borrowed) return;
			Inner.ArWindow = ArWindow;
			Borrowed = 0;
			ClearWindow();
		}
		void Serialize(void* V, INT Length) override
		{
			if (Length <= 0) return;
			if (!Borrowed) Borrow();
			if (Borrowed && !ArIsError && ArWindowEnd - ArWindow >= Length)
			{
				std::memcpy(V, ArWindow, static_cast<size_t>(Length));
				ArWindow += Length;
				return;
			}
			const INT Pos = Tell();
			if (IsError() || Inner.IsError() || Pos < 0 || static_cast<SQWORD>(Pos) + Length > End)
			{
				SetError();
				std::memset(V, 0, static_cast<size_t>(Length));
				return;
			}
			GiveBack();
			Inner.Serialize(V, Length);
			if (Inner.IsError()) SetError();
		}
		FArchive& SerializeName(FName& Name) override
		{
			if (Tell() >= End) { SetError(); Name = FName(NAME_None); return *this; }
			GiveBack();
			Inner.SerializeName(Name);
			return *this;
		}
		FArchive& SerializeObject(UObject*& Object) override
		{
			if (Tell() >= End) { SetError(); Object = nullptr; return *this; }
			GiveBack();
			Inner.SerializeObject(Object);
			return *this;
		}
		void Preload(UObject* Object) override { GiveBack(); Inner.Preload(Object); }
		void CountBytes(SIZE_T Num, SIZE_T Max) override { Inner.CountBytes(Num, Max); }
		INT MapName(FName* Name) override { return Inner.MapName(Name); }
		INT MapObject(UObject* Object) override { return Inner.MapObject(Object); }
		INT Tell() override { return Borrowed ? BorrowPos + static_cast<INT>(ArWindow - BorrowCursor) : Inner.Tell(); }
		INT TotalSize() override { return End; }
		void Seek(INT InPos) override
		{
			if (InPos < 0 || InPos > End) SetError();
			else { GiveBack(); Inner.Seek(InPos); }
		}
		void AttachLazyLoader(FLazyLoader* L) override { GiveBack(); Inner.AttachLazyLoader(L); }
		void DetachLazyLoader(FLazyLoader* L) override { GiveBack(); Inner.DetachLazyLoader(L); }

	private:
		// The stream's window, cut at the tag's end; none while the stream is in error.
		void Borrow()
		{
			if (!Inner.ArWindow || Inner.IsError()) return;
			const INT Pos = Inner.Tell();
			const SQWORD Left = static_cast<SQWORD>(End) - Pos;
			if (Pos < 0 || Left < 0) return;
			Borrowed = 1;
			BorrowPos = Pos;
			BorrowCursor = Inner.ArWindow;
			ArWindow = Inner.ArWindow;
			ArWindowEnd = Inner.ArWindowEnd - Inner.ArWindow > Left ? Inner.ArWindow + Left : Inner.ArWindowEnd;
		}

		FArchive& Inner;
		INT End;
		UBOOL Borrowed = 0;
		INT BorrowPos = 0;
		const BYTE* BorrowCursor = nullptr;
	};

	UBOOL IsPlainStruct(UStruct* Struct)
	{
		const FName Name = Struct->GetFName();
		return Name == FName(NAME_Vector) || Name == FName(NAME_Rotator) || Name == FName(NAME_Color);
	}

	// Only the property kinds whose tag says so are cast: a cast walks the
	// class chain, and tagged streams meet every property of every object.
	template <class T> T* CastIfTagged(UProperty* P, BYTE Kind, BYTE Tagged)
	{
		return Kind == Tagged ? Cast<T>(P) : nullptr;
	}

	// One element's value; structure values travel as their own tagged stream.
	void SerializeElement(UProperty* P, FArchive& Ar, BYTE* Value, INT MaxReadBytes)
	{
		UStructProperty* SP = CastIfTagged<UStructProperty>(P, P->GetTagType(), PROPTAG_Struct);
		if (SP && SP->Struct && (Ar.IsLoading() || Ar.IsSaving()) && !IsPlainStruct(SP->Struct))
		{
			appSerializeTaggedProperties(SP->Struct, Ar, Value, nullptr);
			return;
		}
		P->SerializeValue(Ar, Value, MaxReadBytes);
	}

	UBOOL BoolValueOf(UBoolProperty* B, const BYTE* Value)
	{
		DWORD Word = 0;
		std::memcpy(&Word, Value, sizeof(Word));
		return (Word & B->Mask) != 0;
	}

	void SetBoolValue(UBoolProperty* B, BYTE* Value, UBOOL On)
	{
		DWORD Word = 0;
		std::memcpy(&Word, Value, sizeof(Word));
		Word = On ? (Word | B->Mask) : (Word & ~B->Mask);
		std::memcpy(Value, &Word, sizeof(Word));
	}

	// Finds the first property of the structure's chain with a tag's name.
	// Tags mostly come in the chain's order, so the property after the last
	// one found is tried first, and the last one itself (the elements of a
	// static array); either is taken only when no property before it in the
	// chain may share the name, which a mask of the names passed tells.
	class FTaggedPropertyFinder
	{
	public:
		explicit FTaggedPropertyFinder(UStruct* InStruct) : Struct(InStruct), Next(InStruct->PropertyLink) {}
		UProperty* Find(FName Name)
		{
			if (Last && Last->GetFName() == Name)
				return Last;
			const QWORD Bit = BitOf(Name);
			if (Next && Next->GetFName() == Name && !(Passed & Bit))
			{
				Passed |= Bit;
				return Take(Next);
			}
			QWORD Before = 0;
			for (UProperty* P = Struct->PropertyLink; P; P = P->NextInLayout)
			{
				const FName PName = P->GetFName();
				if (PName == Name)
				{
					Passed = Before | Bit;
					return Take(P);
				}
				Before |= BitOf(PName);
			}
			return nullptr;
		}

	private:
		static QWORD BitOf(FName Name) { return QWORD(1) << (static_cast<DWORD>(Name.GetIndex()) & 63); }
		UProperty* Take(UProperty* P)
		{
			Last = P;
			Next = P->NextInLayout;
			return P;
		}

		UStruct* Struct;
		UProperty* Next;
		UProperty* Last = nullptr;
		// Bits of the names of the properties before Next in the chain.
		QWORD Passed = 0;
	};

	// The property classes whose values the stream reads itself, looked up
	// once: every value of every object comes through here.
	struct FPlainClasses
	{
		const UClass* Int = UIntProperty::StaticClass();
		const UClass* Float = UFloatProperty::StaticClass();
		const UClass* Byte = UByteProperty::StaticClass();
		const UClass* Name = UNameProperty::StaticClass();
		const UClass* Object = UObjectProperty::StaticClass();
		const UClass* Str = UStrProperty::StaticClass();
	};
	const FPlainClasses& PlainClasses()
	{
		static const FPlainClasses Classes;
		return Classes;
	}

	// The bytes a value of P needs at least when its reader is the plain one
	// of its kind: a number read whole (Exact set), or a name or reference
	// whose index reader takes the archive's own checks; 0 for every other
	// property (subclasses may read more).
	INT PlainValueBytes(const FPlainClasses& Plain, const UClass* Class, UBOOL& Exact)
	{
		Exact = 1;
		if (Class == Plain.Int || Class == Plain.Float) return 4;
		if (Class == Plain.Byte) return 1;
		Exact = 0;
		if (Class == Plain.Name || Class == Plain.Object) return 1;
		return 0;
	}

	// A text value's bytes, all of them in the stream's read window, read as
	// the bounded reader would read them: past their end reads zeros and
	// fails this reader alone.
	class FTaggedWindowReader : public FArchive
	{
	public:
		FTaggedWindowReader(FArchive& InInner, const BYTE* InData, INT InSize) : Inner(InInner), Data(InData), Size(InSize)
		{
			CopyLoadModes(*this, InInner);
			ArWindow = Data;
			ArWindowEnd = Data + Size;
		}
		void Serialize(void* V, INT Length) override
		{
			if (Length <= 0) return;
			if (!ArIsError && ArWindowEnd - ArWindow >= Length)
			{
				std::memcpy(V, ArWindow, static_cast<size_t>(Length));
				ArWindow += Length;
				return;
			}
			SetError();
			std::memset(V, 0, static_cast<size_t>(Length));
		}
		void CountBytes(SIZE_T Num, SIZE_T Max) override { Inner.CountBytes(Num, Max); }
		INT Tell() override { return static_cast<INT>(ArWindow - Data); }
		INT TotalSize() override { return Size; }

	private:
		FArchive& Inner;
		const BYTE* Data;
		INT Size;
	};

	// Reads the tag's value into Value through an archive bounded by the tag's
	// end, then puts the stream at that end whatever the value consumed.
	void ReadBoundedValue(UProperty* P, FArchive& Ar, BYTE* Value, const FPropertyTag& Tag)
	{
		const FPlainClasses& Plain = PlainClasses();
		const UClass* Class = P->GetClass();
		UBOOL Exact = 0;
		const INT Least = PlainValueBytes(Plain, Class, Exact);
		const UBOOL InWindow = Ar.ArWindowEnd - Ar.ArWindow >= Tag.Size && !Ar.IsError();
		// A number whose tag holds exactly its bytes, all of them in the read
		// window: copied from there, ending at the tag's end.
		if (Exact && Tag.Size == Least && InWindow)
		{
			if (Least == 4) std::memcpy(Value, Ar.ArWindow, 4);
			else *Value = *Ar.ArWindow;
			Ar.ArWindow += Least;
			return;
		}
		// A text whose bytes are all in the window: read from there, bounded
		// by them, and the stream goes on after them.
		if (Class == Plain.Str && InWindow && Ar.ArWindow)
		{
			FTaggedWindowReader Bounded(Ar, Ar.ArWindow, Tag.Size);
			P->SerializeValue(Bounded, Value, Tag.Size);
			Ar.ArWindow += Tag.Size;
			return;
		}
		const INT Start = Ar.Tell();
		if (Start < 0)
		{
			SerializeElement(P, Ar, Value, Tag.Size);
			return;
		}
		// A plain value that the tag's bytes hold reads the same straight from
		// the stream: the bound could only stop reads that do not happen.
		if (Least && Tag.Size >= Least)
		{
			// Read through an unchanged window, the bytes it took tell the
			// position without asking the stream.
			const BYTE* const WindowEnd = Ar.ArWindowEnd;
			const BYTE* const From = Ar.ArWindow;
			P->SerializeValue(Ar, Value, Tag.Size);
			if (!Ar.IsError() && !(From && Ar.ArWindowEnd == WindowEnd && Ar.ArWindow - From == Tag.Size))
				appResyncTaggedValue(Ar, Tag, Start);
			return;
		}
		FTaggedValueReader Bounded(Ar, Start + Tag.Size);
		SerializeElement(P, Bounded, Value, Tag.Size);
		Bounded.GiveBack();
		if (!Ar.IsError())
			appResyncTaggedValue(Ar, Tag, Start);
	}

	// Whether the property's value is read: the same rule as
	// ShouldSerializeValue, without the call for the plain properties.
	UBOOL ShouldLoadValue(const UProperty* P, FArchive& Ar)
	{
		return !(P->PropFlags & (CPF_Native | CPF_Transient | CPF_NoSave)) || P->ShouldSerializeValue(Ar);
	}

	// A compact index of exactly Size bytes at Data (a value of none holds none).
	FORCEINLINE UBOOL DecodeWholeShortIndex(const BYTE* Data, INT Size, INT& Index)
	{
		return Size > 0 && appDecodeShortCompactIndex(Data, Size, Index) == Size;
	}
	UBOOL DecodeWholeIndex(const BYTE* Data, INT Size, INT& Index)
	{
		return DecodeWholeShortIndex(Data, Size, Index) || (Size > 0 && appDecodeCompactIndex(Data, Size, Index) == Size);
	}

	enum EPlannedTags
	{
		// The stream's end read.
		PLANNED_EndRead,
		// The next tag is the general path's, nothing of it consumed.
		PLANNED_NotPlanned,
	};

	// Where the copying part of the planned read stopped: at the tag at W,
	// nothing of it consumed, or after the end's name (EndRead); for a
	// reference tag that the plan reads, with that tag decoded.
	struct FPlannedStop
	{
		const BYTE* W;
		EPlannedTags Result;
		const FPlannedProperty* Planned;
		const BYTE* V;
		INT Size;
		BYTE* Value;
	};

	// Whether a reference's object needs no walk of its class's chain to be
	// judged fit for the field: the field's own class, or the class found to
	// fit last.
	UBOOL FitsWithoutWalk(const UObjectProperty* OP, const FPlannedProperty* Planned, const UObject* Ref)
	{
		return !Ref || !OP->ObjectClass || Ref->GetClass() == OP->ObjectClass || Ref->GetClass() == Planned->FitClass;
	}

	// A reference value of Size bytes at V read straight from the window when
	// it is none (a stored 0) or an object the archive shows made that fits
	// the field without a walk: what the archive's own read and the field's
	// check would give. False (nothing set) for any other, which the archive
	// maps.
	FORCEINLINE UBOOL ReadShownReference(const FArchive& Ar, const FPlannedProperty* Planned, const BYTE* V, INT Size, UObject*& Ref)
	{
		INT Index = 0;
		if (!DecodeWholeShortIndex(V, Size, Index))
			return 0;
		UObject* Shown = nullptr;
		if (Index != 0)
		{
			if (Index < 0 || Index > Ar.ArObjectCount)
				return 0;
			std::memcpy(&Shown, Ar.ArObjects + static_cast<SIZE_T>(Index - 1) * static_cast<SIZE_T>(Ar.ArObjectStride), sizeof(Shown));
			if (!Shown || !FitsWithoutWalk(static_cast<const UObjectProperty*>(Planned->Property), Planned, Shown))
				return 0;
		}
		Ref = Shown;
		return 1;
	}

	enum EPlannedValue
	{
		// The value was read; the stream goes on after it.
		VALUE_Read,
		// The tag is the general path's, nothing of it consumed.
		VALUE_General,
		// A reference for the archive to map.
		VALUE_Mapped,
	};

	// The value of a tag of the plan's reading, of Size bytes at V (all in
	// the window), into Value, as the property's own read would read it.
	FORCEINLINE EPlannedValue CopyPlannedValue(FArchive& Ar, EPlannedRead Read, const FPlannedProperty* Planned, UProperty* P, BYTE Info, const BYTE* V, INT Size, BYTE* Value, const FName* Names, DWORD NameCount)
	{
		switch (Read)
		{
		case PLANNED_Copy4:
			if (Size != 4)
				return VALUE_General;
			std::memcpy(Value, V, 4);
			return VALUE_Read;
		case PLANNED_Name:
		{
			INT Index = 0;
			if (!DecodeWholeShortIndex(V, Size, Index) || static_cast<DWORD>(Index) >= NameCount)
				return VALUE_General;
			*reinterpret_cast<FName*>(Value) = Names[Index];
			return VALUE_Read;
		}
		case PLANNED_Byte:
			if (Size != 1)
				return VALUE_General;
			*Value = *V;
			return VALUE_Read;
		case PLANNED_Bool:
			if (Size)
				return VALUE_General;
			SetBoolValue(static_cast<UBoolProperty*>(P), Value, (Info & PROPTAG_ARRAY_OR_TRUE) != 0);
			return VALUE_Read;
		case PLANNED_Str:
		{
			// Text of 8-bit characters read straight from the tag's bytes;
			// wide or damaged text takes the general path.
			FString& Text = *reinterpret_cast<FString*>(Value);
			const SIZE_T Num = static_cast<SIZE_T>(Text.GetCharArray().Num());
			const SIZE_T Max = static_cast<SIZE_T>(Text.GetCharArray().Max());
			if (!appReadStoredAnsiString(Text, V, Size))
				return VALUE_General;
			Ar.CountBytes(2 * Num, 2 * Max);
			return VALUE_Read;
		}
		case PLANNED_Object:
			if (Ar.ArObjects && ReadShownReference(Ar, Planned, V, Size, *reinterpret_cast<UObject**>(Value)))
				return VALUE_Read;
			return VALUE_Mapped;
		default:
			return VALUE_General;
		}
	}

	// The steps' pattern is taken again from the next stream read whole along them.
	FORCEINLINE void ForgetFusedTags(FPropertyLoadPlan* Plan)
	{
		if (Plan->Fused)
			Plan->Fused->Length = 0;
	}

	FORCEINLINE FFusedTags::FChunk LoadChunk(const BYTE* At)
	{
		FFusedTags::FChunk Chunk;
		std::memcpy(&Chunk, At, sizeof(Chunk));
		return Chunk;
	}

	// Takes the pattern of the stream at Start, just read whole along the
	// steps before EndStep and the end's name after them (Length bytes): each
	// step's header is where the walk of the steps' shapes puts it, its size
	// the one stored there. Too short or too long a stream has none, nor one
	// whose numbers' sizes are not their kinds' (no step would have read it).
	void TakeFusedTags(FPropertyLoadPlan* Plan, const BYTE* Start, INT Length, const FPlannedStep* EndStep)
	{
		FFusedTags* const Fused = Plan->Fused;
		if (!Fused || !Plan->FusedSteps)
			return;
		Fused->Length = 0;
		if (Length < FFusedTags::MIN_BYTES || Length > FFusedTags::MAX_BYTES)
			return;
		BYTE Mask[FFusedTags::MAX_BYTES] = {};
		INT At = 0;
		for (const FPlannedStep* Step = Plan->Steps; Step < EndStep; ++Step)
		{
			FFusedStep& Place = Plan->FusedSteps[Step - Plan->Steps];
			const INT Header = Step->Size < 0 ? 3 : 2;
			if (Length - At < Header + 1)
				return;
			Mask[At] = static_cast<BYTE>(Step->Mask);
			Mask[At + 1] = static_cast<BYTE>(Step->Mask >> 8);
			if (Header == 3)
				Mask[At + 2] = 0xFF;
			const INT Size = Step->Size < 0 ? Start[At + 2] : Step->Size;
			const INT Fixed = Step->Read == PLANNED_Copy4 ? 4 : Step->Read == PLANNED_Byte ? 1 : Step->Read == PLANNED_Bool ? 0 : Size;
			if (Size != Fixed)
				return;
			Place = FFusedStep{ static_cast<_WORD>(At), static_cast<_WORD>(At + Header), Size, Step->Property->Offset, Step->Read };
			At += Header + Size;
		}
		// What the walk gives must be the stream just read: its end's name last.
		if (At != Length - 1)
			return;
		Mask[At] = 0xFF;
		Fused->ChunkCount = (Length + 15) / 16;
		Fused->Length = Length;
		for (INT i = 0; i < Fused->ChunkCount; ++i)
		{
			Fused->Mask[i] = LoadChunk(Mask + Fused->Chunk(i));
			Fused->Key[i] = LoadChunk(Start + Fused->Chunk(i)) & Fused->Mask[i];
		}
	}

	// Whether the stream at W, with its bytes to End, has the pattern's tags:
	// every masked chunk the key's, all of them within the window.
	FORCEINLINE UBOOL HasFusedTags(const FFusedTags& Fused, const BYTE* W, const BYTE* End)
	{
		if (!Fused.Length || End - W < Fused.Length)
			return 0;
		FFusedTags::FChunk Differ = {};
		for (INT i = 0; i < Fused.ChunkCount; ++i)
			Differ |= (LoadChunk(W + Fused.Chunk(i)) & Fused.Mask[i]) ^ Fused.Key[i];
		return (Differ[0] | Differ[1]) == 0;
	}

	// A value of the pattern's step: the numbers' sizes are the pattern's,
	// known to be their kinds'; the rest are read as the steps read them.
	FORCEINLINE EPlannedValue CopyFusedValue(FArchive& Ar, const FPlannedStep* Step, const FFusedStep* Place, const BYTE* Start, BYTE* Data, const FName* Names, DWORD NameCount)
	{
		BYTE* const Value = Data + Place->Offset;
		switch (Place->Read)
		{
		case PLANNED_Copy4:
			std::memcpy(Value, Start + Place->ValueAt, 4);
			return VALUE_Read;
		case PLANNED_Byte:
			*Value = Start[Place->ValueAt];
			return VALUE_Read;
		case PLANNED_Bool:
			SetBoolValue(static_cast<UBoolProperty*>(Step->Property), Value, (Start[Place->TagAt + 1] & PROPTAG_ARRAY_OR_TRUE) != 0);
			return VALUE_Read;
		default:
			return CopyPlannedValue(Ar, Place->Read, Step->Planned, Step->Property, Start[Place->TagAt + 1], Start + Place->ValueAt, Place->Size, Value, Names, NameCount);
		}
	}

	// Reads the stream from its start along the plan's steps, for as long as
	// each tag is the step's (its bytes, the name its index gives, a size
	// within the window) and its value is read without the archive. Gives
	// how many steps were taken; W moves past them, and past the end's name
	// when that was one of them (EndRead set).
	// A stream with the pattern of the last one read whole has its values
	// copied from the pattern's places; from a value that cannot be, the
	// steps are taken one by one, as they are when the pattern differs.
	FORCEINLINE INT ReplayPlannedSteps(FArchive& Ar, FPropertyLoadPlan* Plan, const FName* Names, DWORD NameCount, const BYTE*& Cursor, const BYTE* End, BYTE* Data, UBOOL& EndRead)
	{
		const FPlannedStep* const First = Plan->Steps;
		const FPlannedStep* Last = First + Plan->StepCount;
		// The end's step, when the steps reach it, is the last; its name
		// may be the window's last byte.
		const FPlannedStep* const EndStep = Last > First && !Last[-1].Planned ? --Last : nullptr;
		// Whether each step's table index gives its name is asked once for
		// a table: every stream of a package's exports reads by the same.
		// The steps before the first whose name differs may still be taken.
		const FPlannedStep* Named = First + Plan->StepCount;
		const DWORD Stamp = Ar.ArNamesStamp;
		if (!Stamp || Plan->StepsNamesStamp != Stamp)
		{
			Plan->StepsNamesStamp = 0;
			for (const FPlannedStep* Step = First; Step < Named; ++Step)
				if (static_cast<DWORD>(Step->TableIndex) >= NameCount || Names[Step->TableIndex].GetIndex() != Step->Name)
				{
					Named = Step;
					break;
				}
			if (Named == First + Plan->StepCount)
				Plan->StepsNamesStamp = Stamp;
			if (Named < Last)
				Last = Named;
		}
		// The cursor is kept here: the values' stores could reach the
		// caller's, which would be read again after each.
		const BYTE* const Start = Cursor;
		const BYTE* W = Start;
		const FPlannedStep* Step = First;
		const UBOOL AllNamed = EndStep && EndStep < Named;
		const UBOOL Patterned = AllNamed && Plan->Fused && HasFusedTags(*Plan->Fused, Start, End);
		if (Patterned)
		{
			const FFusedStep* Place = Plan->FusedSteps;
			for (; Step < Last; ++Step, ++Place)
				if ((Step->Property->PropFlags & (CPF_Native | CPF_Transient | CPF_NoSave)) || CopyFusedValue(Ar, Step, Place, Start, Data, Names, NameCount) != VALUE_Read)
					break;
			if (Step == Last)
			{
				EndRead = 1;
				++Plan->Fused->Reads;
				Cursor = Start + Plan->Fused->Length;
				return Plan->StepCount;
			}
			W = Start + Place->TagAt;
		}
		for (; Step < Last; ++Step)
		{
			// Every tag of a step takes three bytes at least: its name, its
			// info and a value or size byte.
			if (End - W < 3)
				break;
			_WORD Key;
			std::memcpy(&Key, W, 2);
			if (static_cast<_WORD>(Key & Step->Mask) != Step->Key)
				break;
			const BYTE* V = W + 2;
			INT Size = Step->Size;
			if (Size < 0)
				Size = *V++;
			UProperty* const P = Step->Property;
			if (Size > End - V || (P->PropFlags & (CPF_Native | CPF_Transient | CPF_NoSave)))
				break;
			if (CopyPlannedValue(Ar, Step->Read, Step->Planned, P, W[1], V, Size, Data + P->Offset, Names, NameCount) != VALUE_Read)
				break;
			W = V + Size;
		}
		INT Taken = static_cast<INT>(Step - First);
		if (Step == Last && AllNamed && W < End && W[0] == EndStep->Key)
		{
			W += 1;
			EndRead = 1;
			++Taken;
			if (!Patterned)
				TakeFusedTags(Plan, Start, static_cast<INT>(W - Start), EndStep);
		}
		Cursor = W;
		return Taken;
	}

	// Records the tag read (at W, its info at W + 1 unless it is the end's
	// name) as the plan's next step when the steps before it are this
	// stream's; Shaped tells whether the tag has a step's shape (a one-byte
	// name index, no array index). Recording is the next step's number, or
	// -1 once a tag had another shape.
	FORCEINLINE void RecordPlannedStep(FPropertyLoadPlan* Plan, INT& Recording, UBOOL Shaped, const BYTE* W, INT NameIndex, FName Name, const FPlannedProperty* Planned, INT Size)
	{
		if (Recording < 0)
			return;
		if (!Shaped || Recording >= Plan->StepRoom)
		{
			if (Plan->StepCount != Recording)
				ForgetFusedTags(Plan);
			Plan->StepCount = Recording;
			Recording = -1;
			return;
		}
		FPlannedStep& Step = Plan->Steps[Recording];
		Plan->StepsNamesStamp = 0;
		ForgetFusedTags(Plan);
		const UBOOL Bool = Planned && Planned->Read == PLANNED_Bool;
		Step.Mask = !Planned ? _WORD(0x00FF) : Bool ? static_cast<_WORD>(0xFFFF & ~(PROPTAG_ARRAY_OR_TRUE << 8)) : _WORD(0xFFFF);
		Step.Key = static_cast<_WORD>((W[0] | (Planned ? W[1] << 8 : 0)) & Step.Mask);
		Step.TableIndex = NameIndex;
		Step.Name = Name.GetIndex();
		Step.Size = Size;
		Step.Planned = Planned;
		Step.Property = Planned ? Planned->Property : nullptr;
		Step.Read = Planned ? Planned->Read : PLANNED_General;
		Plan->StepCount = ++Recording;
	}

	// The tags whose values are copied from the window (numbers, bytes,
	// bools, names, texts), read by the plan up to the first tag of another
	// kind or shape; the rare longer indices are the general path's. The
	// archive is only told of the texts' memory.
	// Link is the property expected for the first tag; at a stream's start
	// (the plan's first link) the steps of the last stream are tried first,
	// and the tags read after them are recorded as the next steps.
	void CopyPlannedTags(FArchive& Ar, FPropertyLoadPlan* Plan, const FName* Names, DWORD NameCount, const BYTE* W, const BYTE* End, BYTE* Data, FPlannedLink* Link, FPlannedStop& Stop)
	{
		Stop.Result = PLANNED_NotPlanned;
		Stop.Planned = nullptr;
		INT Recording = -1;
		if (Link == &Plan->First)
		{
			UBOOL EndRead = 0;
			Recording = ReplayPlannedSteps(Ar, Plan, Names, NameCount, W, End, Data, EndRead);
			if (EndRead)
			{
				Stop.W = W;
				Stop.Result = PLANNED_EndRead;
				return;
			}
			if (Recording)
				Link = &Plan->Steps[Recording - 1].Planned->Next;
		}
		for (;; )
		{
			// Mostly a one-byte name index with the info byte after it and
			// another byte at least (a size or a value) in the window: one check.
			INT NameIndex;
			const BYTE* T;
			if (End - W >= 3 && !(W[0] & 0xC0)) [[likely]]
			{
				NameIndex = W[0];
				T = W + 1;
			}
			else
			{
				if (W >= End)
					break;
				const INT Used = appDecodeShortCompactIndex(W, End - W, NameIndex);
				if (!Used)
					break;
				T = W + Used;
			}
			if (static_cast<DWORD>(NameIndex) >= NameCount)
				break;
			// The plan finds no property for the end's name. The expected
			// property is taken when the name is the one it was found by, so
			// that where the next tag is (after this one's size, known with
			// it) waits on no look-up.
			const FName Name = Names[NameIndex];
			const FPlannedProperty* Planned;
			if (Name.GetIndex() == Link->Name) [[likely]]
				Planned = Link->Property;
			else
			{
				Planned = Plan->Find(NameIndex, Name);
				*Link = FPlannedLink{ Planned, Name.GetIndex() };
			}
			if (!Planned)
			{
				if (Name == FName(NAME_None))
				{
					RecordPlannedStep(Plan, Recording, T == W + 1, W, NameIndex, Name, nullptr, 0);
					W = T;
					Stop.Result = PLANNED_EndRead;
				}
				break;
			}
			Link = &Planned->Next;
			if (T >= End)
				break;
			// A property's tags mostly repeat one info byte, which then tells
			// the size or that a size byte follows; any other goes through
			// the decoder.
			BYTE Info = *T;
			INT Size = Planned->LastSize;
			INT StepSize = Size;
			const BYTE* V = T + 1;
			if (Size < 0 && V < End)
				Size = *V++;
			UProperty* const P = Planned->Property;
			if (P->PropFlags & (CPF_Native | CPF_Transient | CPF_NoSave))
				break;
			BYTE* Value = Data + P->Offset;
			// A size still unknown (negative) passes every byte left, as unsigned.
			// The learnt shapes have no array index.
			if (Info == Planned->LastInfo && static_cast<QWORD>(static_cast<SQWORD>(Size)) <= static_cast<QWORD>(End - V)) [[likely]]
			{
				if (P->ElementCount < 1)
					break;
			}
			else
			{
				INT ArrayIndex = 0;
				const INT TagBytes = appDecodeCommonTagShape(T, End - T, Info, Size, ArrayIndex);
				if (!TagBytes || (Info & PROPTAG_TYPE_MASK) != Planned->TagType || ArrayIndex >= P->ElementCount)
					break;
				V = T + TagBytes;
				const UBOOL SizeByte = TagBytes == 2 && (Info & PROPTAG_SIZE_MASK) >> PROPTAG_SIZE_SHIFT == 5;
				if (TagBytes == 1 || SizeByte)
				{
					Planned->LastInfo = Info;
					Planned->LastSize = SizeByte ? -1 : Size;
				}
				// A tag with an index has no step.
				StepSize = TagBytes == 1 ? Size : SizeByte ? -1 : -2;
				Value += ArrayIndex * P->ValueSize;
			}
			const EPlannedValue Got = CopyPlannedValue(Ar, Planned->Read, Planned, P, Info, V, Size, Value, Names, NameCount);
			if (Got == VALUE_Mapped)
			{
				Stop.Planned = Planned;
				Stop.V = V;
				Stop.Size = Size;
				Stop.Value = Value;
			}
			if (Got != VALUE_Read)
				break;
			RecordPlannedStep(Plan, Recording, T == W + 1 && StepSize >= -1, W, NameIndex, Name, Planned, StepSize);
			W = V + Size;
		}
		// What the steps hold past the last tag recorded is another stream's.
		if (Recording >= 0 && Plan->StepCount != Recording)
		{
			ForgetFusedTags(Plan);
			Plan->StepCount = Recording;
		}
		Stop.W = W;
	}

	// Reads tags and their values by the structure's plan for as long as each
	// lies in the read window in the common shape, its name indexes the
	// stream's name table, and its property is of a kind the plan reads
	// itself with the tag the property would write: exactly what the general
	// path would read. Anything else (unknown names, other kinds, mismatched
	// types, sizes or indices, unsaved properties, wide or damaged text,
	// references outside the tables) is left to the general path.
	// AtStart: the stream's first tag comes next, which the plan expects as
	// it came last; after a tag of the general path nothing is expected.
	EPlannedTags ReadPlannedTags(UStruct* Struct, FPropertyLoadPlan* Plan, FArchive& Ar, BYTE* Data, UBOOL AtStart)
	{
		// Only a reference's read may fail the stream; the window is not used after that.
		if (Ar.ArIsError)
			return PLANNED_NotPlanned;
		FPlannedStop Stop;
		FPlannedLink Unknown{ nullptr, FPlannedLink::NO_NAME };
		FPlannedLink* Link = AtStart ? &Plan->First : &Unknown;
		for (;;)
		{
			const BYTE* const End = Ar.ArWindowEnd;
			CopyPlannedTags(Ar, Plan, Ar.ArNames, static_cast<DWORD>(Ar.ArNameCount), Ar.ArWindow, End, Data, Link, Stop);
			const FPlannedProperty* const Planned = Stop.Planned;
			if (!Planned)
			{
				Ar.ArWindow = Stop.W;
				return Stop.Result;
			}
			const BYTE* const V = Stop.V;
			const INT Size = Stop.Size;
			Link = &Planned->Next;
			// The reference is the archive's to map, and mapping it may
			// create objects and load classes: read as the general path
			// reads a plain value, and the plan is asked again after.
			INT Index = 0;
			if (!DecodeWholeIndex(V, Size, Index))
			{
				Ar.ArWindow = Stop.W;
				return PLANNED_NotPlanned;
			}
			Ar.ArWindow = V;
			const INT Start = Ar.Tell();
			UObjectProperty* const OP = static_cast<UObjectProperty*>(Planned->Property);
			UObject*& Ref = *reinterpret_cast<UObject**>(Stop.Value);
			const DWORD FreedBefore = GPropertyLoadPlansFreed;
			Ar << Ref;
			// The plan (and its properties' entries) is used again only if
			// no plan was freed on the way: the structure's own may have been
			// made again by a read of another of its streams.
			const UBOOL PlanLives = GPropertyLoadPlansFreed == FreedBefore;
			// As the property's own read judges the object: the field's
			// class and the class found to fit last need no walk.
			const UBOOL Fits = PlanLives ? FitsWithoutWalk(OP, Planned, Ref) : !Ref || !OP->ObjectClass || Ref->GetClass() == OP->ObjectClass;
			if (!Fits)
			{
				appDropMistypedReference(Ref, OP->ObjectClass);
				if (Ref && PlanLives)
					Planned->FitClass = Ref->GetClass();
			}
			if (Ar.IsError())
				return PLANNED_NotPlanned;
			if (!(Ar.ArWindowEnd == End && Ar.ArWindow - V == Size))
			{
				FPropertyTag Tag;
				Tag.Size = Size;
				appResyncTaggedValue(Ar, Tag, Start);
			}
			if (!PlanLives || Struct->LoadPlan != Plan || !Plan->Holds(Struct) || Ar.IsError())
				return PLANNED_NotPlanned;
		}
	}

	void LoadTaggedProperties(UStruct* Struct, FArchive& Ar, BYTE* Data)
	{
		FTaggedPropertyFinder Finder(Struct);
		for (UBOOL AtStart = 1;; AtStart = 0)
		{
			// The plan is asked for again after each tag of the general path:
			// a value's load may load classes, which may lay structures out anew.
			if (Ar.ArNames)
				if (FPropertyLoadPlan* Plan = appPropertyLoadPlan(Struct))
					if (ReadPlannedTags(Struct, Plan, Ar, Data, AtStart) == PLANNED_EndRead)
						return;
			FPropertyTag Tag;
			Ar << Tag;
			if (Tag.IsEnd() || Ar.IsError())
				return;
			UProperty* P = Finder.Find(Tag.Name);
			if (!P)
			{
				appSkipTaggedValue(Ar, Tag);
				continue;
			}
			const BYTE Kind = P->GetTagType();
			// Only dynamic arrays have elements of their own.
			UProperty* Element = Kind == PROPTAG_Array ? P->GetDynamicArrayElement() : nullptr;
			if (Tag.Type == PROPTAG_OldString && Kind == PROPTAG_Str)
			{
				if (Tag.ArrayIndex < 0 || Tag.ArrayIndex >= P->ElementCount || !P->ShouldSerializeValue(Ar))
				{
					appSkipTaggedValue(Ar, Tag);
					continue;
				}
				const INT Start = Ar.Tell();
				FString Text;
				appReadOldStringTagValue(Ar, Tag, Text);
				*reinterpret_cast<FString*>(Data + P->Offset + Tag.ArrayIndex * P->ValueSize) = Text;
				if (!Ar.IsError() && Tag.Size)
					appResyncTaggedValue(Ar, Tag, Start);
				continue;
			}
			if (Element && Tag.Type != PROPTAG_Array && Tag.Type == Element->GetTagType())
			{
				// One element of a dynamic array; the array grows to hold it,
				// within bounds, so a hostile index cannot allocate without limit.
				FArray& Array = *reinterpret_cast<FArray*>(Data + P->Offset);
				const INT Size = Element->ValueSize;
				if (!P->ShouldSerializeValue(Ar) || !appTaggedElementGrowthAllowed(Ar, Tag.ArrayIndex, Array.Num(), Size))
				{
					appSkipTaggedValue(Ar, Tag);
					continue;
				}
				if (Tag.ArrayIndex >= Array.Num())
					Array.AddZeroed(Size, Tag.ArrayIndex + 1 - Array.Num(), TEXT("TaggedElements"));
				BYTE* Value = static_cast<BYTE*>(Array.GetData()) + Tag.ArrayIndex * Size;
				if (UBoolProperty* B = CastIfTagged<UBoolProperty>(Element, Tag.Type, PROPTAG_Bool))
				{
					SetBoolValue(B, Value, Tag.BoolValue);
					appSkipTaggedValue(Ar, Tag);
				}
				else
					ReadBoundedValue(Element, Ar, Value, Tag);
				continue;
			}
			UStructProperty* SP = CastIfTagged<UStructProperty>(P, Kind, PROPTAG_Struct);
			if (Kind != Tag.Type || Tag.ArrayIndex < 0 || Tag.ArrayIndex >= P->ElementCount
				|| (Tag.Type == PROPTAG_Struct && (!SP || !SP->Struct || SP->Struct->GetFName() != Tag.StructName))
				|| !ShouldLoadValue(P, Ar))
			{
				appSkipTaggedValue(Ar, Tag);
				continue;
			}
			BYTE* Value = Data + P->Offset + Tag.ArrayIndex * P->ValueSize;
			if (UBoolProperty* B = CastIfTagged<UBoolProperty>(P, Kind, PROPTAG_Bool))
			{
				SetBoolValue(B, Value, Tag.BoolValue);
				// A bool carries no value bytes; anything a tag claims is skipped
				// (nothing to skip when it claims none of a window's bytes).
				if (Tag.Size || !Ar.ArWindow || Ar.IsError())
					appSkipTaggedValue(Ar, Tag);
				continue;
			}
			// The numbers of the plain kinds, straight from the window.
			const FPlainClasses& Plain = PlainClasses();
			const UClass* Class = P->GetClass();
			if (Tag.Size == 4 && (Class == Plain.Int || Class == Plain.Float) && Ar.ArWindowEnd - Ar.ArWindow >= 4 && !Ar.IsError())
			{
				std::memcpy(Value, Ar.ArWindow, 4);
				Ar.ArWindow += 4;
				continue;
			}
			ReadBoundedValue(P, Ar, Value, Tag);
		}
	}

	void SaveTaggedProperties(UStruct* Struct, FArchive& Ar, BYTE* Data, UClass* DefaultsClass)
	{
		const BYTE* Defaults = DefaultsClass ? DefaultsClass->GetDefaults() : nullptr;
		const INT DefaultsSize = DefaultsClass ? DefaultsClass->Defaults.Num() : 0;
		const UBOOL IsClass = Struct->IsA(UClass::StaticClass());
		for (UProperty* P = Struct->PropertyLink; P && !Ar.IsError(); P = P->NextInLayout)
		{
			if (!P->ShouldSerializeValue(Ar))
				continue;
			UBoolProperty* B = Cast<UBoolProperty>(P);
			UStructProperty* SP = Cast<UStructProperty>(P);
			for (INT i = 0; i < P->ElementCount && !Ar.IsError(); ++i)
			{
				const INT At = P->Offset + i * P->ValueSize;
				BYTE* Value = Data + At;
				if (IsClass || DefaultsClass)
				{
					const BYTE* Default = (Defaults && At + P->ValueSize <= DefaultsSize) ? Defaults + At : nullptr;
					if (P->ValuesEqual(Value, Default))
						continue;
				}
				INT Size = 0;
				if (!B)
				{
					FTaggedValueSizer Sizer(Ar);
					SerializeElement(P, Sizer, Value, 0);
					if (Sizer.Count > MAXINT)
					{
						Ar.SetError();
						return;
					}
					Size = static_cast<INT>(Sizer.Count);
				}
				FPropertyTag Tag(P->GetFName(), P->GetTagType(), i, Size,
					SP && SP->Struct ? SP->Struct->GetFName() : FName(NAME_None), B ? BoolValueOf(B, Value) : 0);
				Ar << Tag;
				if (!B)
					SerializeElement(P, Ar, Value, 0);
			}
		}
		FName End(NAME_None);
		Ar << End;
	}
}

void appSerializeTaggedProperties(UStruct* Struct, FArchive& Ar, BYTE* Data, UClass* DefaultsClass)
{
	if (!Struct || !Data)
		return;
	if (Ar.IsLoading())
		LoadTaggedProperties(Struct, Ar, Data);
	else
		SaveTaggedProperties(Struct, Ar, Data, DefaultsClass);
}

void appSerializeBinaryProperties(UStruct* Struct, FArchive& Ar, BYTE* Data)
{
	if (!Struct || !Data)
		return;
	for (UProperty* P = Struct->PropertyLink; P; P = P->NextInLayout)
	{
		if (!P->ShouldSerializeValue(Ar))
			continue;
		for (INT i = 0; i < P->ElementCount; ++i)
			P->SerializeValue(Ar, Data + P->Offset + i * P->ValueSize, 0);
	}
}
