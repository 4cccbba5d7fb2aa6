#include "online/CipherModule_KVXor.h"

#include <cstring>

static bool Transform(const CKVXor& Core, bool Forward, const uint8_t* In, uint32_t Length, uint8_t* Out,
                      uint32_t* OutLength)
{
	if (!OutLength)
		return false;
	if (!Out || *OutLength != Length)
	{
		*OutLength = Length;
		return false;
	}
	if (Length == 0)
		return true;
	if (!In)
		return false;
	std::memmove(Out, In, Length);
	return Forward ? Core.Encode(Out, Length) : Core.Decode(Out, Length);
}

bool CipherModule_KVXor::Encrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	return Transform(*Core, true, In, Length, Out, OutLength);
}

bool CipherModule_KVXor::Decrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	return Transform(*Core, false, In, Length, Out, OutLength);
}
