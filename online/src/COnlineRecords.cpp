#include "online/COnlineRecords.h"

#include "ServiceBody.h"

void GameDataBlock::SetHostAddress(const char* Text)
{
	char* Field = reinterpret_cast<char*>(Bytes + KVGAMEDATA_ADDRESS_OFFSET);
	std::memset(Field, 0, KVROOM_ADDRESS_SIZE);
	KVCopyTextCut(Field, KVROOM_ADDRESS_SIZE, Text);
}

void GameDataBlock::Assign(const uint8_t* Data)
{
	std::memcpy(Bytes, Data, sizeof(Bytes));
	// Whatever a member wrote there, the address text ends inside its field.
	Bytes[KVGAMEDATA_ADDRESS_OFFSET + KVROOM_ADDRESS_SIZE - 1] = 0;
}
