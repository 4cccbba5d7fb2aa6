/*
 * Holds received messages under a mutex and lets callers take them by the type they concern. A
 * success or failure reply counts as the request it answers, so a caller can wait for one type and
 * get either outcome. PeekType and TakeByType share the helpers below, which do no locking
 * themselves and run while the public method holds the lock.
 */
#include "online/CMsgQueue.h"

#include "online/KVMessageTypes.h"
#include "online/clDataList.h"

namespace
{
constexpr uint8_t LobbyAlternate = 204;

bool IsLobbyMessage(const CCurMessage& Record) { return Record.Type == KV_LOBBY_MSG || Record.Type == LobbyAlternate; }
bool IsReply(uint32_t Type) { return Type == KV_KVSUCCESS || Type == KV_KVFAIL; }

bool LobbySubType(const CCurMessage& Record, uint16_t& Out) { return Record.Body->GetShort(Out, 0); }

// The sub-type a lobby reply answers: item 0 of the list in item 1.
bool AnsweredLobbySubType(const CCurMessage& Record, uint16_t& Out)
{
	const clDataList* Data = nullptr;
	return Record.Body->GetList(Data, 1) && Data->GetShort(Out, 0);
}

// The request type a success or failure reply answers: a one-byte block, or
// (when NumberToo) a number.
bool AnsweredType(const CCurMessage& Record, bool NumberToo, uint16_t& Out)
{
	const clDataBin* Block = nullptr;
	if (Record.Body->GetBinaryPtr(Block, 0) && Block->size() == 1)
	{
		Out = (*Block)[0];
		return true;
	}
	return NumberToo && Record.Body->GetShort(Out, 0);
}

// Tries the lobby sub-type, then the request a lobby reply answers, then the plain type and the
// request a plain reply answers. In the last case the low byte alone is compared, so an answered
// value of 0x0105 matches 5.
bool Matches(const CCurMessage& Record, uint16_t Wanted)
{
	uint16_t Value = 0;
	if (IsLobbyMessage(Record) && LobbySubType(Record, Value))
	{
		if (Value == Wanted)
			return true;
		uint16_t Answered = 0;
		if (IsReply(Value) && AnsweredLobbySubType(Record, Answered) && Answered == Wanted)
			return true;
	}
	if (Record.Type == Wanted)
		return true;
	return IsReply(Record.Type) && AnsweredType(Record, true, Value) && (Value & 0xFF) == Wanted;
}
} // namespace

CMsgQueue::~CMsgQueue() { Clear(); }

void CMsgQueue::Push(CCurMessage* Message)
{
	if (!Message)
		return;
	std::lock_guard<std::mutex> Guard(Lock);
	Records.push_back(Message);
}

void CMsgQueue::Clear()
{
	std::lock_guard<std::mutex> Guard(Lock);
	Records.Clear();
}

size_t CMsgQueue::GetCount()
{
	std::lock_guard<std::mutex> Guard(Lock);
	return Records.size();
}

// Zero stands for an empty queue and also for a first message whose type cannot be read. Plain
// replies must carry the one-byte block here; the number that Matches accepts as well gives 0.
uint16_t CMsgQueue::PeekType()
{
	std::lock_guard<std::mutex> Guard(Lock);
	if (Records.empty())
		return 0;
	const CCurMessage& First = *Records.front();
	uint16_t Value = 0;
	if (IsLobbyMessage(First))
	{
		if (!LobbySubType(First, Value))
			return 0;
		uint16_t Answered = 0;
		if (IsReply(Value))
			return AnsweredLobbySubType(First, Answered) ? Answered : 0;
		return Value;
	}
	if (IsReply(First.Type))
		return AnsweredType(First, false, Value) ? Value : 0;
	return First.Type;
}

// Takes the oldest match and leaves earlier messages of other types in place. The record is out of
// the queue afterwards, so Clear no longer reaches it.
CCurMessage* CMsgQueue::TakeByType(uint16_t Wanted)
{
	std::lock_guard<std::mutex> Guard(Lock);
	for (auto It = Records.begin(); It != Records.end(); ++It)
		if (Matches(**It, Wanted))
		{
			CCurMessage* Found = *It;
			Records.erase(It);
			return Found;
		}
	return nullptr;
}

CCurMessage* CMsgQueue::TakeFirst()
{
	std::lock_guard<std::mutex> Guard(Lock);
	if (Records.empty())
		return nullptr;
	CCurMessage* First = Records.front();
	Records.pop_front();
	return First;
}
