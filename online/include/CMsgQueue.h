// The hand-over queue between the code that receives service messages and the
// services that wait for them. Each operation holds the queue's lock for that
// operation only. Both lookups read through the service's reply shapes, so a
// caller can wait for the answer to a request type without parsing bodies.
#pragma once

#include "online/CCurMessage.h"
#include "online/clPointerList.h"

#include <cstdint>
#include <mutex>

class CMsgQueue : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	CMsgQueue() = default;
	~CMsgQueue();
	CMsgQueue(const CMsgQueue&) = delete;
	CMsgQueue& operator=(const CMsgQueue&) = delete;

	// The queue owns the record.
	void Push(CCurMessage* Message);
	void Clear();
	// The lobby sub-type (the answered one for a lobby reply), the answered
	// request type of a success or failure reply (0 when unreadable), or the
	// record's type; 0 for an empty queue.
	uint16_t PeekType();
	// The first record that answers or carries the wanted type, removed and
	// handed to the caller; null when none matches.
	CCurMessage* TakeByType(uint16_t Wanted);
	// The first record whatever it holds; null for an empty queue.
	CCurMessage* TakeFirst();
	size_t GetCount();

private:
	std::mutex Lock;
	clPointerList<CCurMessage> Records;
};
