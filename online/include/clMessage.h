// Base of every message: a header (class, type, flags) and a payload that
// leaves through the connection's cipher context.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class clMessageCipher;

class clMessage : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clMessage(clMessageCipher* InCipher, uint8_t InClass, uint8_t InType, uint8_t InFlags)
		: Cipher(InCipher), Class(InClass), Type(InType), Flags(InFlags)
	{
	}
	virtual ~clMessage() = default;

	// The complete message, header and payload, in a new block from the
	// allocation hooks (the caller frees it with ExtAlloc_Free); null on failure.
	virtual uint8_t* Serialize(uint32_t* TotalLength) = 0;
	virtual void Dump(ExtAlloc::string&) const {}
	virtual void Print() const {}
	virtual bool Parse(const uint8_t* Bytes, uint32_t Length) = 0;
	virtual bool Encode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) = 0;
	virtual bool Decode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) = 0;

	clMessageCipher* GetCipher() const { return Cipher; }
	uint8_t GetClass() const { return Class; }
	uint8_t GetType() const { return Type; }
	uint8_t GetFlags() const { return Flags; }
	uint8_t GetPriority() const { return Flags & 0x1F; }
	bool IsOverwrite() const { return (Flags & 0x20) != 0; }
	void SetFlags(uint8_t InFlags) { Flags = InFlags; }

protected:
	clMessageCipher* Cipher; // borrowed
	uint8_t Class;
	uint8_t Type;
	uint8_t Flags;
};
