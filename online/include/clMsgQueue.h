// The send and receive message queues of a connection. Entries are ordered by
// (priority, overwrite bit, identifier) and a newer message can replace a
// queued one of the same identity. Both queues are bounded: a push beyond the
// limit is refused and the caller keeps its message.
#pragma once

#include "online/clPointerList.h"

#include <cstdint>

class clMessage;

struct clRcvElement : public virtual ExtAlloc::OverrideAllocOperators
{
	uint8_t Class = 0;
	uint8_t Flags = 0;
	int16_t Identifier = 0;
	clMessage* Message = nullptr; // owned

	~clRcvElement();
	void Print() const;
};

struct clSendElement : public virtual ExtAlloc::OverrideAllocOperators
{
	uint8_t Class = 0;
	uint8_t Flags = 0;
	int16_t Identifier = 0;
	uint8_t* Data = nullptr; // owned: the serialised message
	uint32_t Size = 0;

	~clSendElement();
	void Print() const;
	void PrintHex() const;
};

enum : uint32_t
{
	KVQUEUE_DEFAULT_MAX_ENTRIES = 4096,
	KVQUEUE_DEFAULT_MAX_BYTES = 16u * 1024u * 1024u,
};

class clRcvMsgQueue : public clPointerList<clRcvElement>
{
public:
	// Takes the message when it returns true.
	bool Push(int16_t Identifier, clMessage* Message);
	bool Append(clMessage* Message);
	// The caller owns the returned message; null when empty.
	clMessage* Pop();
	void DumpContents() const;

	uint16_t GetEntryCount() const { return Count; }
	void SetMaxEntries(uint16_t Max) { MaxEntries = Max; }

private:
	uint16_t Count = 0;
	uint16_t MaxEntries = KVQUEUE_DEFAULT_MAX_ENTRIES;
};

class clSendMsgQueue : public clPointerList<clSendElement>
{
public:
	// Serialises the message into a new entry; the caller keeps the message.
	bool Push(int16_t Identifier, clMessage& Message);
	bool Append(clMessage& Message);
	// The data of entries from the front, concatenated, in a new block from
	// the allocation hooks; the entries stay queued.
	uint8_t* TakeBlock(uint32_t Limit, uint32_t* OutSize) const;
	// Deletes front entries whose sizes, added up, do not exceed the count.
	bool DropBytes(uint32_t ByteCount);
	void DumpContents() const;

	uint16_t GetEntryCount() const { return Count; }
	uint32_t GetQueuedBytes() const { return Bytes; }
	void SetLimits(uint16_t InMaxEntries, uint32_t InMaxBytes)
	{
		MaxEntries = InMaxEntries;
		MaxBytes = InMaxBytes;
	}

private:
	clSendElement* MakeEntry(int16_t Identifier, clMessage& Message);
	void Recount();

	uint16_t Count = 0;
	uint16_t MaxEntries = KVQUEUE_DEFAULT_MAX_ENTRIES;
	uint32_t Bytes = 0;
	uint32_t MaxBytes = KVQUEUE_DEFAULT_MAX_BYTES;
};
