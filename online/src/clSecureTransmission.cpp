// The connection element's side of the key exchange (the message bodies and
// their weaknesses: KVKeyExchange.h).
#include "online/clConnectElem.h"

#include "online/KVClock.h"
#include "online/KVDebug.h"
#include "online/KVKeyExchange.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"
#include "online/clMessage.h"
#include "online/clMessageCipher.h"
#include "online/clTCPProtocol.h"

#include <thread>

bool clConnectElem::InitializeSecureTransmission()
{
	if (Secure)
	{
		KVDebugPrint("Encryption Already Enabled: returning true\n");
		return true;
	}
	if (!TcpClient || !TcpClient->Connected)
	{
		KVDebugPrint("Connection Not Ready: returning false\n");
		return false;
	}
	uint8_t PublicKey[KVKEYX_PUBLIC_KEY_LENGTH];
	Cipher->GetPublicKey(PublicKey);
	clDataList Body;
	KVKeyExchange_BuildPublicKey(PublicKey, Body);
	SendMessage(KVKEYX_MESSAGE_TYPE, KVMOD_CLIENT, KVMOD_ARENA, &Body);
	HandshakePending = true;
	const uint32_t Start = KVNow();
	while (!Secure)
	{
		if (KVNow() - Start >= KVELEM_HANDSHAKE_SECONDS)
		{
			KVDebugPrint("Encryption Timeout: returning false\n");
			HandshakePending = false;
			Secure = false;
			return false;
		}
		KVDebugPrint("Waiting\n");
		if (!Process())
		{
			KVDebugPrint("Disconnected: returning false\n");
			HandshakePending = false;
			return false;
		}
		// Whatever else arrives during the handshake is dropped.
		delete TakeReceived();
		if (!Secure)
			std::this_thread::yield();
	}
	HandshakePending = false;
	KVDebugPrint("Encryption Established: returning true\n");
	return true;
}

bool clConnectElem::DisableSecureTransmission()
{
	if (Secure)
	{
		clDataList Body;
		KVKeyExchange_BuildSecureOff(Body);
		SendMessage(KVKEYX_MESSAGE_TYPE, KVMOD_CLIENT, KVMOD_ARENA, &Body);
		Process();
		Secure = false;
	}
	return true;
}

void clConnectElem::HandleKeyExchange(const clDataList& Body)
{
	clKeyExchangeMessage Message;
	if (!KVKeyExchange_Read(Body, Message))
		return;
	switch (Message.Kind)
	{
	case KVKEYX_PUBLIC_KEY:
		// Only the service side answers a public key; a client that did would
		// let anyone on the path replace its session key.
		if (ServiceSide)
			ReadPublicKey(Message.Block);
		break;
	case KVKEYX_SESSION_KEY:
		// A session key nobody asked for is ignored.
		if (HandshakePending)
			ReadSessionKey(Message.Block, Message.Length);
		break;
	case KVKEYX_SECURE_OFF:
		Secure = false;
		break;
	default:
		break;
	}
}

void clConnectElem::ReadPublicKey(const uint8_t* PublicKey)
{
	KVDebugPrint("Read Public Key Msg\n");
	uint32_t Length = 0;
	const uint8_t* Key = Cipher->GetSessionKey();
	const uint32_t KeyLength = Cipher->GetSessionKeyLength();
	Cipher->PublicEncrypt(PublicKey, KVKEYX_PUBLIC_KEY_LENGTH, Key, KeyLength, nullptr, &Length);
	if (Length == 0 || Length > KVKEYX_MAX_SEALED_LENGTH)
		return;
	uint8_t Sealed[KVKEYX_MAX_SEALED_LENGTH];
	if (!Cipher->PublicEncrypt(PublicKey, KVKEYX_PUBLIC_KEY_LENGTH, Key, KeyLength, Sealed, &Length))
		return;
	clDataList Body;
	KVKeyExchange_BuildSessionKey(Sealed, Length, Body);
	SendMessage(KVKEYX_MESSAGE_TYPE, KVMOD_CLIENT, KVMOD_ARENA, &Body);
	Secure = true;
}

void clConnectElem::ReadSessionKey(const uint8_t* Sealed, uint32_t Length)
{
	uint32_t OpenLength = 0;
	Cipher->PrivateDecrypt(Sealed, Length, nullptr, &OpenLength);
	if (OpenLength == 0 || OpenLength > KVKEYX_MAX_SEALED_LENGTH)
		return;
	uint8_t Opened[KVKEYX_MAX_SEALED_LENGTH];
	if (!Cipher->PrivateDecrypt(Sealed, Length, Opened, &OpenLength))
		return;
	const bool Installed = Cipher->SetSessionKey(Opened, OpenLength);
	volatile uint8_t* Wipe = Opened;
	for (uint32_t I = 0; I < sizeof(Opened); ++I)
		Wipe[I] = 0;
	if (Installed)
		Secure = true;
}
