// Service messages: a clDataList body, serialised to the tagged byte form and
// enciphered (class 0 through the keyless scrambler, class 2 through the
// connection's session cipher).
#pragma once

#include "online/clMessage.h"

class clDataList;

class clKVMessage : public clMessage
{
public:
	clKVMessage(clMessageCipher* InCipher, uint8_t InType, uint8_t InFlags, uint8_t Source, uint8_t Destination,
	            const clDataList* InBody);
	clKVMessage(const clKVMessage& Other);
	clKVMessage(clMessageCipher* InCipher, const clKVMessage& Other);
	// The form that receivers parse into.
	explicit clKVMessage(clMessageCipher* InCipher);
	~clKVMessage() override;
	clKVMessage& operator=(const clKVMessage&) = delete;

	uint8_t* Serialize(uint32_t* TotalLength) override;
	void Dump(ExtAlloc::string& Out) const override;
	void Print() const override;
	bool Parse(const uint8_t* Bytes, uint32_t Length) override;
	bool Encode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) override;
	bool Decode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) override;

	uint8_t GetSource() const { return Source; }
	uint8_t GetDestination() const { return Destination; }
	const clDataList* GetBody() const { return Body; }
	clDataList* GetBody() { return Body; }

protected:
	uint8_t Source;
	uint8_t Destination;
	clDataList* Body;
};

class clKVEncryptMessage : public clKVMessage
{
public:
	clKVEncryptMessage(clMessageCipher* InCipher, uint8_t InType, uint8_t InFlags, uint8_t Source,
	                   uint8_t Destination, const clDataList* InBody);
	clKVEncryptMessage(const clKVEncryptMessage& Other);
	clKVEncryptMessage(clMessageCipher* InCipher, const clKVMessage& Other);
	explicit clKVEncryptMessage(clMessageCipher* InCipher);

	bool Encode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) override;
	bool Decode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) override;
};
