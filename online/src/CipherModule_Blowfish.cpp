#include "online/CipherModule_Blowfish.h"

#include <cstring>

CipherModule_Blowfish::CipherModule_Blowfish(const uint8_t* Key, uint32_t Length) : Core(new CBlowFish())
{
	SetKey(Key, Length);
}

CipherModule_Blowfish::~CipherModule_Blowfish() { delete Core; }

bool CipherModule_Blowfish::SetKey(const uint8_t* Key, uint32_t Length)
{
	Keyed = Core->SetKey(Key, Length);
	return Keyed;
}

void CipherModule_Blowfish::ClearKey()
{
	Core->ClearKey();
	Keyed = false;
}

bool CipherModule_Blowfish::Encrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	if (!OutLength)
		return false;
	if (Length > MaxInput || (!In && Length))
	{
		*OutLength = 0;
		return false;
	}
	const uint32_t Padded = (Length + 7) & ~7u;
	const uint32_t Needed = Padded + 2;
	if (!Out || *OutLength < Needed)
	{
		*OutLength = Needed;
		return false;
	}
	if (!Keyed)
		return false;
	if (Length)
		std::memmove(Out, In, Length);
	std::memset(Out + Length, 0, Padded - Length);
	for (uint32_t Offset = 0; Offset < Padded; Offset += 8)
		Core->EncipherBlock(Out + Offset);
	Out[Padded] = static_cast<uint8_t>(Length);
	Out[Padded + 1] = static_cast<uint8_t>(Length >> 8);
	*OutLength = Needed;
	return true;
}

bool CipherModule_Blowfish::Decrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	if (!OutLength || !In || Length < 2)
		return false;
	const uint32_t Enciphered = Length - 2;
	const uint32_t Plain = static_cast<uint32_t>(In[Length - 2]) | (static_cast<uint32_t>(In[Length - 1]) << 8);
	if (Enciphered % 8 != 0 || Plain > Enciphered)
		return false;
	if (!Out || *OutLength < Plain)
	{
		*OutLength = Plain;
		return false;
	}
	if (!Keyed)
		return false;
	// Decipher block by block into a scratch block so that nothing beyond the
	// plain length is ever written to the caller's buffer.
	uint32_t Written = 0;
	for (uint32_t Offset = 0; Offset < Enciphered && Written < Plain; Offset += 8)
	{
		uint8_t Block[8];
		std::memcpy(Block, In + Offset, 8);
		Core->DecipherBlock(Block);
		const uint32_t Take = Plain - Written < 8 ? Plain - Written : 8;
		std::memcpy(Out + Written, Block, Take);
		Written += Take;
	}
	*OutLength = Plain;
	return true;
}

bool CipherModule_Blowfish::SelfTest()
{
	static const char TestKey[] = "Kivanet";
	static const uint32_t ExpectedLeft = 0x8BF2CC7Fu;
	static const uint32_t ExpectedRight = 0x681D1FD8u;
	CBlowFish Cipher;
	if (!Cipher.SetKey(reinterpret_cast<const uint8_t*>(TestKey), 7))
		return false;
	uint32_t L = 1, R = 2;
	Cipher.EncipherWords(L, R);
	if (L != ExpectedLeft || R != ExpectedRight)
		return false;
	Cipher.DecipherWords(L, R);
	return L == 1 && R == 2;
}
