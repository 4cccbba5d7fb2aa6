#include "online/clGameMessage.h"

#include "online/KVMessageHeader.h"
#include "online/KVMessageTypes.h"
#include "online/clData.h"

#include <cstdio>
#include <cstring>

clGameMessage::clGameMessage(clMessageCipher* InCipher, uint16_t InSender, uint8_t InType, uint8_t InFlags,
                             const uint8_t* InData, uint32_t InLength)
	: clMessage(InCipher, KVCLASS_GAME, InType, InFlags), Sender(InSender)
{
	SetData(InData, InLength);
}

clGameMessage::clGameMessage(const clGameMessage& Other)
	: ExtAlloc::OverrideAllocOperators(), clMessage(Other.Cipher, KVCLASS_GAME, Other.Type, Other.Flags),
	  Sender(Other.Sender)
{
	SetData(Other.Data, Other.DataLength);
}

clGameMessage::clGameMessage(clMessageCipher* InCipher) : clMessage(InCipher, KVCLASS_GAME, 0, 0) {}

clGameMessage::~clGameMessage() { ExtAlloc_Free(Data); }

clGameMessage& clGameMessage::operator=(const clGameMessage& Other)
{
	if (&Other != this)
	{
		Type = Other.Type;
		Flags = Other.Flags;
		Sender = Other.Sender;
		SetData(Other.Data, Other.DataLength);
	}
	return *this;
}

void clGameMessage::SetData(const uint8_t* InData, uint32_t InLength)
{
	ExtAlloc_Free(Data);
	Data = nullptr;
	DataLength = 0;
	if (!InData || InLength == 0)
		return;
	Data = static_cast<uint8_t*>(ExtAlloc_Malloc(InLength));
	if (!Data)
		ExtAlloc::OutOfMemory();
	std::memcpy(Data, InData, InLength);
	DataLength = InLength;
}

bool clGameMessage::Encode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	if (!OutLength)
		return false;
	if (!Out)
	{
		*OutLength = Length;
		return true;
	}
	if (*OutLength != Length)
		return false;
	if (Length)
		std::memmove(Out, In, Length);
	return true;
}

bool clGameMessage::Decode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	return Encode(In, Length, Out, OutLength);
}

uint8_t* clGameMessage::Serialize(uint32_t* TotalLength)
{
	if (!TotalLength)
		return nullptr;
	uint32_t Length = 0;
	Encode(Data, DataLength, nullptr, &Length);
	if (Length > MAXMESSAGESIZE - KVGAMEHEADERSIZE)
		return nullptr;
	const uint32_t Total = Length + KVGAMEHEADERSIZE;
	uint8_t* Block = static_cast<uint8_t*>(ExtAlloc_Malloc(Total));
	if (!Block)
		return nullptr;
	if (Length)
		Encode(Data, DataLength, Block + KVGAMEHEADERSIZE, &Length);
	std::memset(Block, 0, KVGAMEHEADERSIZE);
	KVMessageHeaderSetSize(Block, Total);
	KVMessageHeaderSetClass(Block, KVCLASS_GAME);
	KVMessageHeaderSetFlags(Block, Flags);
	KVMessageHeaderSetType(Block, Type);
	KVMessageHeaderSetSender(Block, Sender);
	*TotalLength = Total;
	return Block;
}

bool clGameMessage::Parse(const uint8_t* Bytes, uint32_t Length)
{
	if (!Bytes || Length < KVGAMEHEADERSIZE || Length > MAXMESSAGESIZE || Length != KVMessageHeaderGetSize(Bytes))
		return false;
	Flags = KVMessageHeaderGetFlags(Bytes);
	Type = KVMessageHeaderGetType(Bytes);
	Sender = KVMessageHeaderGetSender(Bytes);
	SetData(Bytes + KVGAMEHEADERSIZE, Length - KVGAMEHEADERSIZE);
	return true;
}

void clGameMessage::Dump(ExtAlloc::string& Out) const
{
	char Target[KV_TYPE_NAME_SIZE], Event[KV_TYPE_NAME_SIZE];
	KVGameTargetName(Type, Target);
	KVGameEventName(*this, Event);
	Out += Target;
	Out += ':';
	Out += Event;
	Out += ":   ";
	KVAppendFormat(Out, "  Sender=%d", Sender);
	Out += "  Message=";
	for (uint32_t I = 0; I < DataLength; ++I)
		KVAppendFormat(Out, "%u-", static_cast<unsigned>(Data[I]));
	Out += '\n';
}

void clGameMessage::Print() const
{
	char Target[KV_TYPE_NAME_SIZE], Event[KV_TYPE_NAME_SIZE];
	KVGameTargetName(Type, Target);
	KVGameEventName(*this, Event);
	std::printf("%s:", Target);
	std::printf("%s:   ", Event);
	std::printf("  Sender=%d", Sender);
	std::printf("  Message=");
	for (uint32_t I = 0; I < DataLength; ++I)
		std::printf("%d-", Data[I]);
	std::printf("\n");
}
