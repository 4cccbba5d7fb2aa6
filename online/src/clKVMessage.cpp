#include "online/clKVMessage.h"

#include "online/KVMessageHeader.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"
#include "online/clDataSerialize.h"
#include "online/clMessageCipher.h"

#include <cstdio>
#include <cstring>

clKVMessage::clKVMessage(clMessageCipher* InCipher, uint8_t InType, uint8_t InFlags, uint8_t InSource,
                         uint8_t InDestination, const clDataList* InBody)
	: clMessage(InCipher, KVCLASS_SERVICE, InType, InFlags), Source(InSource), Destination(InDestination),
	  Body(InBody ? new clDataList(*InBody) : new clDataList())
{
}

clKVMessage::clKVMessage(const clKVMessage& Other)
	: ExtAlloc::OverrideAllocOperators(), clMessage(Other.Cipher, Other.Class, Other.Type, Other.Flags),
	  Source(Other.Source), Destination(Other.Destination),
	  Body(Other.Body ? new clDataList(*Other.Body) : new clDataList())
{
}

clKVMessage::clKVMessage(clMessageCipher* InCipher, const clKVMessage& Other)
	: clMessage(InCipher, KVCLASS_SERVICE, Other.Type, Other.Flags), Source(Other.Source),
	  Destination(Other.Destination), Body(Other.Body ? new clDataList(*Other.Body) : new clDataList())
{
}

clKVMessage::clKVMessage(clMessageCipher* InCipher)
	: clMessage(InCipher, KVCLASS_SERVICE, 0, 0), Source(0), Destination(0), Body(nullptr)
{
}

clKVMessage::~clKVMessage() { delete Body; }

bool clKVMessage::Encode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	return Cipher && Cipher->Encode(In, Length, Out, OutLength, KVCIPHER_SCRAMBLER);
}

bool clKVMessage::Decode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	return Cipher && Cipher->Decode(In, Length, Out, OutLength, KVCIPHER_SCRAMBLER);
}

uint8_t* clKVMessage::Serialize(uint32_t* TotalLength)
{
	if (!TotalLength)
		return nullptr;
	clDataBin Plain;
	if (Body && !clDataSerialize().Write(*Body, Plain))
		return nullptr;
	const uint32_t PlainLength = Plain.GetSize();
	uint32_t CipherLength = 0;
	if (PlainLength)
	{
		Encode(Plain.data(), PlainLength, nullptr, &CipherLength);
		if (CipherLength == 0 || CipherLength > MAXMESSAGESIZE - KVHEADERSIZE)
			return nullptr;
	}
	const uint32_t Total = CipherLength + KVHEADERSIZE;
	uint8_t* Block = static_cast<uint8_t*>(ExtAlloc_Malloc(Total));
	if (!Block)
		return nullptr;
	if (PlainLength)
	{
		uint32_t Written = CipherLength;
		if (!Encode(Plain.data(), PlainLength, Block + KVHEADERSIZE, &Written) || Written != CipherLength)
		{
			ExtAlloc_Free(Block);
			return nullptr;
		}
	}
	std::memset(Block, 0, KVHEADERSIZE);
	KVMessageHeaderSetSize(Block, Total);
	KVMessageHeaderSetClass(Block, Class);
	KVMessageHeaderSetFlags(Block, Flags);
	KVMessageHeaderSetType(Block, Type);
	KVMessageHeaderSetSource(Block, Source);
	KVMessageHeaderSetDestination(Block, Destination);
	*TotalLength = Total;
	return Block;
}

bool clKVMessage::Parse(const uint8_t* Bytes, uint32_t Length)
{
	delete Body;
	Body = new clDataList();
	if (!Bytes || Length < KVHEADERSIZE || !KVMessageCheckSize(Bytes, Length) || Length != KVMessageHeaderGetSize(Bytes))
		return false;
	Flags = KVMessageHeaderGetFlags(Bytes);
	Type = KVMessageHeaderGetType(Bytes);
	Source = KVMessageHeaderGetSource(Bytes);
	Destination = KVMessageHeaderGetDestination(Bytes);
	if (Length == KVHEADERSIZE)
		return true;
	const uint8_t* Payload = Bytes + KVHEADERSIZE;
	const uint32_t PayloadLength = Length - KVHEADERSIZE;
	uint32_t PlainLength = 0;
	Decode(Payload, PayloadLength, nullptr, &PlainLength);
	// Neither cipher makes a body longer than its enciphered form.
	if (PlainLength == 0 || PlainLength > PayloadLength)
		return false;
	clDataBin Plain;
	Plain.resize(PlainLength, 0);
	uint32_t Written = PlainLength;
	if (!Decode(Payload, PayloadLength, Plain.data(), &Written) || Written != PlainLength)
		return false;
	return clDataSerialize().Read(Plain, *Body);
}

// Dumps ----------------------------------------------------------------------

namespace
{
bool ReadAnsweredType(const clDataList& Body, uint8_t& Answered)
{
	const clDataBin* Block = nullptr;
	if (Body.GetBinaryPtr(Block, 0) && Block->GetSize() == 1)
	{
		Answered = (*Block)[0];
		return true;
	}
	int16_t Value = 0;
	if (!Body.GetShort(Value, 0))
		return false;
	Answered = static_cast<uint8_t>(Value);
	return true;
}

// The parts of a LOBBY_MSG body as the dumps show them.
struct FLobbyView
{
	bool TextForm = false;
	char Text[16] = {};
	uint16_t SubType = 0;
	const clDataList* Data = nullptr;
	bool Reply = false;
	uint16_t Answered = 0;
	const clDataList* ReplyData = nullptr;
};

FLobbyView ViewLobby(const clDataList& Body)
{
	FLobbyView View;
	int16_t First = 0;
	Body.GetShort(First, 0);
	if (First != 0)
	{
		View.SubType = static_cast<uint16_t>(First);
		Body.GetList(View.Data, 1);
	}
	else
	{
		View.TextForm = true;
		Body.GetString(View.Text, 0);
		const clDataList* Inner = nullptr;
		if (Body.GetList(Inner, 1))
		{
			int16_t Sub = 0;
			Inner->GetShort(Sub, 0);
			View.SubType = static_cast<uint16_t>(Sub);
			Inner->GetList(View.Data, 1);
		}
	}
	if ((View.SubType == KV_LB_KVSUCCESS || View.SubType == KV_LB_KVFAIL) && View.Data)
	{
		View.Reply = true;
		int16_t Answered = 0;
		View.Data->GetShort(Answered, 0);
		View.Answered = static_cast<uint16_t>(Answered);
		View.Data->GetList(View.ReplyData, 1);
	}
	return View;
}
} // namespace

void clKVMessage::Dump(ExtAlloc::string& Out) const
{
	char Name[KV_TYPE_NAME_SIZE];
	KVRouterTypeText(Type, Name);
	Out += '[';
	Out += Name;
	Out += "] ";
	if (!Body)
	{
		Out += '\n';
		return;
	}
	if (Type == KV_KVSUCCESS || Type == KV_KVFAIL)
	{
		uint8_t Answered = 0;
		ReadAnsweredType(*Body, Answered);
		KVRouterTypeText(Answered, Name);
		Out += "[ ";
		Out += Name;
		Out += ' ';
		const clDataList* Data = nullptr;
		if (Body->GetList(Data, 1))
			Data->AppendText(Out);
		Out += "]\n";
		return;
	}
	if (Type == KV_LOBBY_MSG)
	{
		const FLobbyView View = ViewLobby(*Body);
		if (View.TextForm)
		{
			Out += "[\"";
			Out += View.Text;
			Out += "\" ";
		}
		KVAppendFormat(Out, "[ %u ", static_cast<unsigned>(View.SubType));
		if (View.Reply)
		{
			KVAppendFormat(Out, "[ %u ", static_cast<unsigned>(View.Answered));
			if (View.ReplyData)
				View.ReplyData->AppendText(Out);
		}
		else if (View.Data)
			View.Data->AppendText(Out);
		if (View.TextForm)
			Out += "] ";
		Out += "]\n";
		return;
	}
	Body->AppendText(Out);
	Out += '\n';
}

void clKVMessage::Print() const
{
	char Name[KV_TYPE_NAME_SIZE];
	KVRouterTypeText(Type, Name);
	std::printf("[%s] ", Name);
	if (!Body)
	{
		std::printf("\n");
		return;
	}
	if (Type == KV_KVSUCCESS || Type == KV_KVFAIL)
	{
		uint8_t Answered = 0;
		ReadAnsweredType(*Body, Answered);
		KVRouterTypeText(Answered, Name);
		std::printf("[%s", Name);
		clDataList Copy;
		if (Body->CopyList(Copy, 1))
			Copy.Print();
		std::printf("]\n");
		return;
	}
	if (Type == KV_LOBBY_MSG)
	{
		const FLobbyView View = ViewLobby(*Body);
		if (View.TextForm)
			std::printf("[\"%s\" ", View.Text);
		std::printf("[%u", static_cast<unsigned>(View.SubType));
		if (View.Reply)
		{
			std::printf("[%u", static_cast<unsigned>(View.Answered));
			if (View.ReplyData)
				View.ReplyData->Print();
		}
		else if (View.Data)
			View.Data->Print();
		if (View.TextForm)
			std::printf("] ");
		std::printf("]\n");
		return;
	}
	Body->Print();
	std::printf("\n");
}

// Enciphered service messages --------------------------------------------------

clKVEncryptMessage::clKVEncryptMessage(clMessageCipher* InCipher, uint8_t InType, uint8_t InFlags, uint8_t InSource,
                                       uint8_t InDestination, const clDataList* InBody)
	: clKVMessage(InCipher, InType, InFlags, InSource, InDestination, InBody)
{
	Class = KVCLASS_ENCRYPTED;
}

clKVEncryptMessage::clKVEncryptMessage(const clKVEncryptMessage& Other)
	: ExtAlloc::OverrideAllocOperators(), clKVMessage(Other)
{
	Class = KVCLASS_ENCRYPTED;
}

clKVEncryptMessage::clKVEncryptMessage(clMessageCipher* InCipher, const clKVMessage& Other)
	: clKVMessage(InCipher, Other)
{
	Class = KVCLASS_ENCRYPTED;
}

clKVEncryptMessage::clKVEncryptMessage(clMessageCipher* InCipher) : clKVMessage(InCipher)
{
	Class = KVCLASS_ENCRYPTED;
}

bool clKVEncryptMessage::Encode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	return Cipher && Cipher->Encode(In, Length, Out, OutLength, KVCIPHER_SESSION_ENCRYPT);
}

bool clKVEncryptMessage::Decode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	return Cipher && Cipher->Decode(In, Length, Out, OutLength, KVCIPHER_SESSION_ENCRYPT);
}
