// Game messages: raw bytes between players behind a 7-byte header carrying
// the sender id.
#pragma once

#include "online/clMessage.h"

class clGameMessage : public clMessage
{
public:
	clGameMessage(clMessageCipher* InCipher, uint16_t InSender, uint8_t InType, uint8_t InFlags, const uint8_t* InData,
	              uint32_t InLength);
	clGameMessage(const clGameMessage& Other);
	explicit clGameMessage(clMessageCipher* InCipher);
	~clGameMessage() override;
	clGameMessage& operator=(const clGameMessage& Other);

	uint8_t* Serialize(uint32_t* TotalLength) override;
	void Dump(ExtAlloc::string& Out) const override;
	void Print() const override;
	bool Parse(const uint8_t* Bytes, uint32_t Length) override;
	// Plain copies; a null output reports the input length.
	bool Encode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) override;
	bool Decode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) override;

	const uint8_t* GetData() const { return Data; }
	uint32_t GetDataLength() const { return DataLength; }
	uint16_t GetSender() const { return Sender; }

private:
	void SetData(const uint8_t* InData, uint32_t InLength);

	uint8_t* Data = nullptr;
	uint32_t DataLength = 0;
	uint16_t Sender = 0;
};
