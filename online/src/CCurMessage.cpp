/*
 * Each record owns its own copy of the message body, never null: a missing body becomes an empty
 * list, and copying a record duplicates the list.
 */
#include "online/CCurMessage.h"

#include "online/clDataList.h"

CCurMessage::CCurMessage(uint8_t InType, const clDataList* InBody, uint32_t InSource)
	: Type(InType), Body(InBody ? new clDataList(*InBody) : new clDataList), Source(InSource)
{
}

CCurMessage::CCurMessage(const CCurMessage& Other)
	: ExtAlloc::OverrideAllocOperators(), Type(Other.Type), Body(new clDataList(*Other.Body)), Source(Other.Source)
{
	for (int I = 0; I < 3; ++I)
		Words[I] = Other.Words[I];
}

CCurMessage::~CCurMessage() { delete Body; }
