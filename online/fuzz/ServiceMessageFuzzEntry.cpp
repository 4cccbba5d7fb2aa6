// Fuzz entry: a received frame goes through the size check and the parse of
// the message class its header names, as a connection would handle it.
#include "online/KVMessageHeader.h"
#include "online/clDataList.h"
#include "online/clDataSerialize.h"
#include "online/clGameMessage.h"
#include "online/clKVMessage.h"
#include "online/clMessageCipher.h"

#include <cstddef>
#include <cstdint>

static clMessageCipher& FuzzCipher()
{
	static clMessageCipher* Cipher = new clMessageCipher(1);
	return *Cipher;
}

// Builds without libFuzzer keep the frame's length header in step with some mutated inputs.
extern "C" void GhFuzzKeepLengthInStep(uint8_t* Data, size_t Size)
{
	if (Size >= KVHEADERSIZE) KVMessageHeaderSetSize(Data, static_cast<uint32_t>(Size));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > MAXMESSAGESIZE)
		return 0;
	const uint32_t Length = static_cast<uint32_t>(Size);
	clMessageCipher& Cipher = FuzzCipher();

	// The body form on its own, without a cipher in front.
	{
		clDataList Body;
		if (clDataSerialize().Read(Data, Length, Body))
		{
			ExtAlloc::string Text;
			Body.AppendText(Text);
			Body.DumpAll(Text, 0);
			clDataBin Again;
			clDataSerialize().Write(Body, Again);
		}
	}

	if (!KVMessageCheckSize(Data, Length))
		return 0;
	const uint32_t FrameLength = KVMessageHeaderGetSize(Data);
	if (FrameLength > Length)
		return 0;
	clMessage* Message = nullptr;
	switch (KVMessageHeaderGetClass(Data))
	{
	case KVCLASS_SERVICE: Message = new clKVMessage(&Cipher); break;
	case KVCLASS_GAME: Message = new clGameMessage(&Cipher); break;
	case KVCLASS_ENCRYPTED: Message = new clKVEncryptMessage(&Cipher); break;
	default: return 0;
	}
	if (Message->Parse(Data, FrameLength))
	{
		ExtAlloc::string Text;
		Message->Dump(Text);
		uint32_t Total = 0;
		ExtAlloc_Free(Message->Serialize(&Total));
	}
	delete Message;
	return 0;
}
