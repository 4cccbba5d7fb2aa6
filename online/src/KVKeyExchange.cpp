#include "online/KVKeyExchange.h"

#include "online/clDataList.h"

namespace
{
void BuildKeyBlock(uint32_t Kind, const uint8_t* Block, uint32_t Length, clDataList& Body)
{
	Body.Clear();
	Body.AddInt(Kind);
	clDataList Inner;
	Inner.AddInt(1u);
	Inner.AddInt(Length);
	Inner.AddBinary(Block, Length);
	Body.AddList(Inner);
}
} // namespace

void KVKeyExchange_BuildPublicKey(const uint8_t* PublicKey, clDataList& Body)
{
	BuildKeyBlock(KVKEYX_PUBLIC_KEY, PublicKey, KVKEYX_PUBLIC_KEY_LENGTH, Body);
}

void KVKeyExchange_BuildSessionKey(const uint8_t* Sealed, uint32_t Length, clDataList& Body)
{
	BuildKeyBlock(KVKEYX_SESSION_KEY, Sealed, Length, Body);
}

void KVKeyExchange_BuildSecureOff(clDataList& Body)
{
	Body.Clear();
	Body.AddInt(static_cast<uint32_t>(KVKEYX_SECURE_OFF));
}

bool KVKeyExchange_Read(const clDataList& Body, clKeyExchangeMessage& Out)
{
	uint16_t Kind = 0;
	if (!Body.GetShort(Kind, 0))
		return false;
	if (Kind == KVKEYX_SECURE_OFF)
	{
		Out = clKeyExchangeMessage{Kind, nullptr, 0};
		return true;
	}
	if (Kind != KVKEYX_PUBLIC_KEY && Kind != KVKEYX_SESSION_KEY)
		return false;
	const clDataList* Inner = nullptr;
	if (!Body.GetList(Inner, 1) || !Inner->GetItem(0))
		return false;
	uint32_t Length = 0;
	const clDataBin* Block = nullptr;
	if (!Inner->GetInt(Length, 1) || !Inner->GetBinaryPtr(Block, 2) || Block->size() != Length)
		return false;
	if (Kind == KVKEYX_PUBLIC_KEY && Length != KVKEYX_PUBLIC_KEY_LENGTH)
		return false;
	if (Kind == KVKEYX_SESSION_KEY && (Length == 0 || Length > KVKEYX_MAX_SEALED_LENGTH))
		return false;
	Out = clKeyExchangeMessage{Kind, Block->data(), Length};
	return true;
}
