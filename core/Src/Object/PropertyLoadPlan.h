// A structure's load plan for the tagged stream: its properties in chain
// order with the reader each kind's values take, and the properties of the
// names of the table the stream stores its names by (a package reader's).
// Used by the tagged stream only.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Names.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"



// The reader a property's values take when their tag has the plain shape.
enum EPlannedRead : BYTE
{
	// Anything else: the general path reads it.
	PLANNED_General,
	// Four bytes copied (whole numbers and floats).
	PLANNED_Copy4,
	PLANNED_Byte,
	PLANNED_Bool,
	PLANNED_Name,
	PLANNED_Object,
	PLANNED_Str,
};

struct FPlannedProperty;

// The property a tag of the stored name found last, after a given one (or
// at a stream's start): tags mostly come in the same order object after
// object, so the next tag's property is known before its name is read, and
// the name only confirms it. Any pair of a name and what Find gives for it
// is a true link; none found for the end's name (0) is the first one.
struct FPlannedLink
{
	// A name index no name has: a link that expects nothing.
	enum : INT { NO_NAME = -0x7FFFFFFF - 1 };
	const FPlannedProperty* Property;
	INT Name;
};

struct FPlannedProperty
{
	UProperty* Property;
	BYTE TagType;
	EPlannedRead Read;
	// For references: the last class other than the field's own whose
	// objects were found to fit the field, so that a chain of references to
	// objects of one subclass walks that class's chain once.
	mutable const UClass* FitClass;
	// An info byte that the decoder reads as a tag of the property's kind
	// with no index, and the size it gives, or -1 when a size byte follows
	// it: the last such tag read for the property (its first element of one
	// byte at first), so that the next tag with that byte needs no decoding.
	mutable BYTE LastInfo;
	mutable INT LastSize;
	// The tag after this property's last time.
	mutable FPlannedLink Next;
};

// One tag of the sequence a stream of the structure had last from its start:
// its first two bytes (a one-byte name index, then the info byte, whose bool
// value bit the mask leaves out), the name the index gave, and the size (or
// -1 when a size byte follows the info). Objects of a class mostly store the
// same tags in the same order, so a stream is first read along this
// sequence, each tag known by one compare of its bytes.
struct FPlannedStep
{
	_WORD Key;
	_WORD Mask;
	// The name index (the key's first byte) and the global name it stood for.
	INT TableIndex;
	INT Name;
	INT Size;
	// The planned property's reader, and the property itself (so that a tag
	// of the step waits on no load of the plan's entry); none for the end's name.
	EPlannedRead Read;
	const FPlannedProperty* Planned;
	UProperty* Property;
};

// Where a step's tag and value lay in the stream its pattern was taken from
// (offsets from the stream's start), the value's size there, and where the
// value goes (the property's offset, taken with the pattern).
struct FFusedStep
{
	_WORD TagAt;
	_WORD ValueAt;
	INT Size;
	INT Offset;
	EPlannedRead Read;
};

// The last stream read whole along the steps, as one pattern of its tag
// bytes: sixteen bytes of the stream at a time, each chunk taken at
// Chunk(i), masked to the bytes of the tags' headers (names, info bytes
// without a bool's value bit, size bytes) and the end's name. A stream whose
// masked chunks are the key's has the steps' tags at the pattern's offsets,
// so its values are copied without reading a header.
struct FFusedTags
{
	typedef QWORD FChunk __attribute__((vector_size(16)));
	// Stream bytes a pattern spans at most, and at least (one chunk).
	enum { MAX_BYTES = 256, MIN_BYTES = 16, MAX_CHUNKS = MAX_BYTES / 16 };
	// 0 while there is no pattern for the steps.
	INT Length;
	INT ChunkCount;
	// Streams read by the pattern to their end.
	DWORD Reads;
	FChunk Key[MAX_CHUNKS];
	FChunk Mask[MAX_CHUNKS];
	// Whole chunks from the start; the last one ends at the pattern's end.
	INT Chunk(INT i) const { return i * 16 + 16 <= Length ? i * 16 : Length - 16; }
};

// Its memory is the C library's: a plan is made at a structure's first load,
// whatever allocator is installed then, and freed with the structure under
// another.
struct FPropertyLoadPlan
{
	// What the plan was made from: the chain's head, the layouts and the
	// object table's removals at the time.
	UProperty* Head;
	DWORD Layouts;
	DWORD Removals;
	INT PropertyCount;
	FPlannedProperty* Properties;
	// The first tag of a stream, the last time.
	FPlannedLink First;
	// The tags of the last stream read from its start, as far as each was of
	// the shape a step records (StepCount of them; room for StepRoom).
	FPlannedStep* Steps;
	INT StepCount;
	INT StepRoom;
	// The stamp of the name table (FArchive::ArNamesStamp) in which every
	// step's table index was found to give the step's name, or 0: the steps
	// are taken in that table without asking it again. Recording a step
	// clears it.
	DWORD StepsNamesStamp;
	// The steps' pattern, and for each step its place in it (StepRoom of them).
	FFusedTags* Fused;
	FFusedStep* FusedSteps;

	// The property of a name by its index in the stream's name table, or none
	// (always none for the end's name).
	// Each slot remembers the name it was found for, so a table of another
	// reader (whose indices mean other names) only finds it again.
	const FPlannedProperty* Find(INT TableIndex, FName Name)
	{
		if (static_cast<DWORD>(TableIndex) < static_cast<DWORD>(NameSlotCount) && NameSlots[TableIndex].Name == Name.GetIndex())
			return NameSlots[TableIndex].Property;
		return Resolve(TableIndex, Name);
	}
	// Whether the plan still describes the structure's chain.
	UBOOL Holds(const UStruct* Struct) const
	{
		return Head == Struct->PropertyLink && Layouts == GPropertyLayouts && Removals == GObjectTableRemovals;
	}

	// Slots are kept for indices below this, which property names of any
	// real table are (a table lists its names by use).
	enum { MAX_NAME_SLOTS = 1 << 16 };

private:
	friend FPropertyLoadPlan* appBuildPropertyLoadPlan(UStruct* Struct);
	friend void appFreePropertyLoadPlan(FPropertyLoadPlan* Plan);
	// The name of a slot not found yet: no name has this index.
	enum : INT { UNRESOLVED = -0x7FFFFFFF - 1 };
	struct FNameSlot
	{
		INT Name;
		const FPlannedProperty* Property;
	};
	const FPlannedProperty* Resolve(INT TableIndex, FName Name);
	INT NameSlotCount;
	FNameSlot* NameSlots;
};

// How many plans have been freed: a read that may free plans on the way (a
// reference's mapping may load classes) knows from it whether the plan it
// reads by and its properties' memory are still there. A plan made again
// can lie at the old one's address, which its pointer would not tell.
extern DWORD GPropertyLoadPlansFreed;

// The structure's plan, made again when its chain may have changed; none
// when there is no memory for one.
FPropertyLoadPlan* appBuildPropertyLoadPlan(UStruct* Struct);
void appFreePropertyLoadPlan(FPropertyLoadPlan* Plan);
inline FPropertyLoadPlan* appPropertyLoadPlan(UStruct* Struct)
{
	FPropertyLoadPlan* Plan = Struct->LoadPlan;
	if (Plan && Plan->Holds(Struct))
		return Plan;
	return appBuildPropertyLoadPlan(Struct);
}
