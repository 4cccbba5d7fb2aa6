// One received service message as the client core's services see it: its
// type, a deep copy of its body and the id of the connection it came from.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class clDataList;

class CCurMessage : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	CCurMessage(uint8_t InType, const clDataList* InBody, uint32_t InSource);
	CCurMessage(const CCurMessage& Other);
	CCurMessage& operator=(const CCurMessage&) = delete;
	virtual ~CCurMessage();

	uint8_t Type;
	clDataList* Body; // owned, never null
	uint32_t Words[3] = {0, 0, 0};
	uint32_t Source;
};
