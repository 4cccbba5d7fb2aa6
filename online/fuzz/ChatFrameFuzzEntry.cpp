// The chat client's frame reader and dispatcher on bytes from the chat
// server. The first byte picks the form: raw bytes as they came off the
// socket, or the rest as plain text cut into lines and framed under the line
// key, which reaches the handlers (names, messages, payloads, challenges).
#include "KVChatKeys.h"
#include "online/clGLIRCLib.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
size_t GSeen = 0;
void Touch(const char* Text) { GSeen += Text ? std::strlen(Text) : 0; }
void OnText(const char* Text) { Touch(Text); }
void OnEvent() { ++GSeen; }
void OnTwo(const char* A, const char* B) { Touch(A), Touch(B); }
void OnJoin(const char* Nick, int32_t, int32_t) { Touch(Nick); }
void OnPart(const char* Nick, int32_t, int32_t, const char* Reason) { Touch(Nick), Touch(Reason); }
void OnNames(int32_t, int32_t, const char* const* Names, uint32_t Count)
{
	if (Count > KVCHAT_NAME_SLOTS)
		std::abort();
	for (uint32_t I = 0; I < KVCHAT_NAME_SLOTS; ++I)
		if (std::strlen(Names[I]) >= KVCHAT_NAME_SIZE)
			std::abort();
}
void OnPublic(const char* Nick, const char* Name, int32_t, int32_t, const char* Text, int32_t, int32_t, int32_t,
              int32_t, const char* Font)
{
	if (std::strlen(Name) > KVCHAT_DISPLAY_NAME_MAX || std::strlen(Font) >= KVCHAT_FONT_SIZE)
		std::abort();
	Touch(Nick), Touch(Text);
}
void OnPrivate(const char* Nick, const char* Name, const char* Text, int32_t C, int32_t S, int32_t A, int32_t B,
               const char* Font)
{
	OnPublic(Nick, Name, 0, 0, Text, C, S, A, B, Font);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size == 0)
		return 0;
	clGLIRCLib Client;
	clChatCallbacks& C = Client.Callbacks;
	C.Error = C.Debug = C.ServerReply = &OnText;
	C.Login = C.Away = C.Back = &OnEvent;
	C.Quit = C.PlayerAway = &OnTwo;
	C.Join = &OnJoin;
	C.Part = &OnPart;
	C.ChannelNameList = &OnNames;
	C.PublicMessage = C.PublicAction = &OnPublic;
	C.PrivateMessage = C.PrivateAction = &OnPrivate;
	Client.Login("fuzz", "fuzz", "Fuzz", nullptr);

	if (Data[0] & 1)
		Client.ReceiveFifo.Write(Data + 1, static_cast<int32_t>(Size - 1));
	else
	{
		KVCipherHandle Fish = KVCrypto_CipherCreate(KVCRYPTO_CIPHER_BLOWFISH, KVChatLineKey, KVCHAT_LINE_KEY_SIZE);
		for (size_t At = 1; At < Size;)
		{
			size_t Length = Size - At < 1000 ? Size - At : 1000;
			if (const void* Break = std::memchr(Data + At, 0xFF, Length))
				Length = static_cast<size_t>(static_cast<const uint8_t*>(Break) - (Data + At)) + 1;
			uint8_t Frame[2 + 1016];
			uint32_t Out = sizeof(Frame) - 2;
			if (KVCrypto_Encrypt(Fish, Data + At, static_cast<uint32_t>(Length), Frame + 2, &Out))
			{
				Frame[0] = static_cast<uint8_t>(Out >> 8);
				Frame[1] = static_cast<uint8_t>(Out);
				Client.ReceiveFifo.Write(Frame, static_cast<int32_t>(Out + 2));
			}
			At += Length;
		}
		KVCrypto_CipherRelease(Fish);
	}
	Client.ReadFrames();
	return 0;
}
