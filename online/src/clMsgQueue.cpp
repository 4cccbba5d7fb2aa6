/*
 * Holds messages waiting to be handled or sent, with a limit on their number and, for sending, on
 * their bytes. Received messages are queued as objects and handed back one by one through Pop.
 * Outgoing messages are serialized on entry, and the sender copies a run of them with TakeBlock
 * and later removes what went out with DropBytes. Push can replace a queued entry of the same
 * identity and looks for a place by rank, while Append adds at the back without either step.
 */
#include "online/clMsgQueue.h"

#include "online/KVMessageHeader.h"
#include "online/clDataList.h"
#include "online/clDataSerialize.h"
#include "online/clMessage.h"

#include <cstdio>
#include <cstring>

namespace
{
// The parts of an entry that decide its rank. Priority and Overwrite are unpacked from the entry's
// flag byte.
struct FKey
{
	uint8_t Priority;
	bool Overwrite;
	int16_t Identifier;
};

template <class TEntry>
FKey KeyOf(const TEntry& Entry)
{
	return {static_cast<uint8_t>(Entry.Flags & KVFLAG_PRIORITY_MASK), (Entry.Flags & KVFLAG_OVERWRITE) != 0,
	        Entry.Identifier};
}

// The send queue also ranks a new entry above an equal identifier.
bool RanksAbove(const FKey& A, const FKey& B, bool EqualIdentifierRanks)
{
	if (A.Priority != B.Priority)
		return A.Priority > B.Priority;
	if (A.Overwrite != B.Overwrite)
		return A.Overwrite;
	return EqualIdentifierRanks ? A.Identifier >= B.Identifier : A.Identifier > B.Identifier;
}

// Removes the first queued entry of the same identity that carries the
// overwrite bit; true when one was removed.
template <class TList>
bool OverwriteOne(TList& List, const typename TList::value_type New)
{
	const FKey NewKey = KeyOf(*New);
	for (auto It = List.begin(); It != List.end(); ++It)
	{
		const FKey Key = KeyOf(**It);
		// The bit that counts is the one on the queued entry. The new entry may lack it and still
		// replace the old one.
		if ((*It)->Class == New->Class && Key.Priority == NewKey.Priority && Key.Identifier == NewKey.Identifier &&
		    Key.Overwrite)
		{
			List.Erase(It);
			return true;
		}
	}
	return false;
}

// Inserts New before the first entry it does not rank above, once it has passed one that it does
// rank above. Without such a spot it goes to the back.
template <class TList>
void Place(TList& List, typename TList::value_type New, bool EqualIdentifierRanks)
{
	const FKey NewKey = KeyOf(*New);
	bool Seen = false;
	for (auto It = List.begin(); It != List.end(); ++It)
	{
		const bool Above = RanksAbove(NewKey, KeyOf(**It), EqualIdentifierRanks);
		if (!Seen && Above)
			Seen = true;
		else if (Seen && !Above)
		{
			List.insert(It, New);
			return;
		}
	}
	List.push_back(New);
}

void PrintKeyLines(uint8_t Flags, int16_t Identifier)
{
	std::printf("Priority: %d", Flags & KVFLAG_PRIORITY_MASK);
	if (Flags & KVFLAG_OVERWRITE)
		std::printf("    Overwrite:  YES\n");
	else
		std::printf("   Overwrite:  NO\n");
	std::printf("Identifier: %d\n", Identifier);
}
} // namespace

// Entries ----------------------------------------------------------------------

clRcvElement::~clRcvElement() { delete Message; }

void clRcvElement::Print() const
{
	std::printf("------------ Message ---------\n");
	if (Class == KVCLASS_SERVICE)
	{
		std::printf("Type:  KIVANET\n");
		if (Message)
			Message->Print();
	}
	else if (Class == KVCLASS_GAME)
		std::printf("Type:  GAME\n");
	PrintKeyLines(Flags, Identifier);
}

clSendElement::~clSendElement() { ExtAlloc_Free(Data); }

void clSendElement::Print() const
{
	std::printf("------------ Message ---------\n");
	if (Class == KVCLASS_SERVICE)
	{
		std::printf("Type:  KIVANET\n");
		// The body is shown as queued, still scrambled.
		clDataList Body;
		// An entry no longer than the header has no body, so an empty list is printed.
		if (Data && Size > KVHEADERSIZE)
			clDataSerialize().Read(Data + KVHEADERSIZE, Size - KVHEADERSIZE, Body);
		Body.Print();
		std::printf("\n");
	}
	else if (Class == KVCLASS_GAME)
		std::printf("Type:  GAME\n");
	PrintKeyLines(Flags, Identifier);
	std::printf("Message size: %d\n", static_cast<int>(Size));
}

void clSendElement::PrintHex() const
{
	for (uint32_t I = 0; I < Size; ++I)
		std::printf("%02x", Data[I]);
}

// Receive queue ----------------------------------------------------------------

bool clRcvMsgQueue::Push(int16_t Identifier, clMessage* Message)
{
	if (!Message)
		return false;
	clRcvElement* Entry = new clRcvElement();
	Entry->Class = Message->GetClass();
	Entry->Flags = Message->GetFlags() & KVFLAG_MASK;
	Entry->Identifier = Identifier;
	if (OverwriteOne(*this, Entry))
		--Count;
	if (Count >= MaxEntries)
	{
		delete Entry; // the message is still the caller's
		return false;
	}
	// Attached only after the limit check, because the entry's destructor deletes its message and
	// would take the caller's with it.
	Entry->Message = Message;
	Place(*this, Entry, false);
	++Count;
	return true;
}

bool clRcvMsgQueue::Append(clMessage* Message)
{
	if (!Message || Count >= MaxEntries)
		return false;
	clRcvElement* Entry = new clRcvElement();
	Entry->Class = Message->GetClass();
	Entry->Flags = Message->GetFlags() & KVFLAG_MASK;
	Entry->Message = Message;
	push_back(Entry);
	Count = static_cast<uint16_t>(size());
	return true;
}

clMessage* clRcvMsgQueue::Pop()
{
	if (empty())
		return nullptr;
	clRcvElement* Entry = front();
	clMessage* Message = Entry->Message;
	// Detached first so that the message does not go with its entry. The caller owns what is
	// returned.
	Entry->Message = nullptr;
	PopFront();
	--Count;
	return Message;
}

void clRcvMsgQueue::DumpContents() const
{
	std::printf("************ Contents of RcvMsgQueue ***********\n");
	for (const clRcvElement* Entry : *this)
		Entry->Print();
	std::printf("Element count: %d\n", Count);
}

// Send queue -------------------------------------------------------------------

clSendElement* clSendMsgQueue::MakeEntry(int16_t Identifier, clMessage& Message)
{
	uint32_t Size = 0;
	uint8_t* Data = Message.Serialize(&Size);
	if (!Data)
		return nullptr;
	clSendElement* Entry = new clSendElement();
	Entry->Class = Message.GetClass();
	Entry->Flags = Message.GetFlags() & KVFLAG_MASK;
	Entry->Identifier = Identifier;
	Entry->Data = Data;
	Entry->Size = Size;
	return Entry;
}

// Rebuilds both totals from the list, for use after entries have changed without the totals being
// kept in step.
void clSendMsgQueue::Recount()
{
	Count = static_cast<uint16_t>(size());
	Bytes = 0;
	for (const clSendElement* Entry : *this)
		Bytes += Entry->Size;
}

bool clSendMsgQueue::Push(int16_t Identifier, clMessage& Message)
{
	clSendElement* Entry = MakeEntry(Identifier, Message);
	if (!Entry)
		return false;
	if (OverwriteOne(*this, Entry))
		Recount();
	// Comparing with the space left avoids a sum that could wrap, as long as Bytes stays within
	// MaxBytes. With 1000 allowed and 900 used, a size of 100 fits and 101 does not.
	if (Count >= MaxEntries || Entry->Size > MaxBytes - Bytes)
	{
		delete Entry;
		return false;
	}
	Place(*this, Entry, true);
	++Count;
	Bytes += Entry->Size;
	return true;
}

bool clSendMsgQueue::Append(clMessage& Message)
{
	// Appended messages all carry identifier 0.
	clSendElement* Entry = MakeEntry(0, Message);
	if (!Entry)
		return false;
	if (Count >= MaxEntries || Entry->Size > MaxBytes - Bytes)
	{
		delete Entry;
		return false;
	}
	push_back(Entry);
	Recount();
	return true;
}

// Copies whole entries from the front into a new block and leaves the queue as it is. The caller
// frees the block with ExtAlloc_Free and calls DropBytes once the bytes are gone.
uint8_t* clSendMsgQueue::TakeBlock(uint32_t Limit, uint32_t* OutSize) const
{
	if (!OutSize)
		return nullptr;
	uint64_t Total = 0;
	uint32_t Taken = 0;
	for (const clSendElement* Entry : *this)
	{
		// The total must stay below Limit, not reach it: with a limit of 100, sizes 60 and 39 go
		// together, but of 60 and 40 only the first is taken.
		if (Total + Entry->Size < Limit)
		{
			Total += Entry->Size;
			++Taken;
			continue;
		}
		// A first entry that reaches the limit goes alone, as it would otherwise block the queue
		// forever.
		if (Total == 0)
		{
			Total = Entry->Size;
			Taken = 1;
		}
		break;
	}
	if (Total == 0)
	{
		*OutSize = 0;
		return nullptr;
	}
	uint8_t* Block = static_cast<uint8_t*>(ExtAlloc_Malloc(static_cast<size_t>(Total)));
	if (!Block)
	{
		*OutSize = 0;
		return nullptr;
	}
	uint32_t Offset = 0;
	auto It = begin();
	for (uint32_t I = 0; I < Taken; ++I, ++It)
	{
		std::memcpy(Block + Offset, (*It)->Data, (*It)->Size);
		Offset += (*It)->Size;
	}
	*OutSize = static_cast<uint32_t>(Total);
	return Block;
}

// Removes only entries that ByteCount covers completely. With sizes 60, 40 and 50, a count of 100
// drops two entries and 99 drops one. The rest of a partly covered entry is not remembered.
bool clSendMsgQueue::DropBytes(uint32_t ByteCount)
{
	uint64_t Total = 0;
	while (!empty() && Total <= ByteCount)
	{
		Total += front()->Size;
		if (Total > ByteCount)
			break;
		Bytes -= front()->Size;
		PopFront();
		--Count;
	}
	return true;
}

void clSendMsgQueue::DumpContents() const
{
	std::printf("************ Contents of SendMsgQueue ***********\n");
	for (const clSendElement* Entry : *this)
		Entry->Print();
}
