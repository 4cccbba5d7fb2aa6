// Converts a message body tree to the tagged byte form carried inside service
// messages, and back. Reading never trusts the bytes: lengths, item counts and
// nesting depth are checked before anything is allocated.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class clDataBin;
class clDataList;

// Limits of a body read from the wire. A service message holds at most
// 3000000 bytes; these keep a hostile body from nesting without end or from
// turning a few bytes per item into a huge tree of small allocations.
enum : uint32_t
{
	KVDATA_MAX_DEPTH = 32,
	KVDATA_MAX_ITEMS = 200000,
	KVDATA_MAX_BODY = 3000000,
};

class clDataSerialize : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	virtual ~clDataSerialize() = default;

	// Empties Out and writes the list's items; false for an item that cannot
	// be written (unknown kind, empty slot, or nesting beyond the limit).
	bool Write(const clDataList& List, clDataBin& Out) const;
	// Empties the list and reads items; false for a malformed body, after
	// which the list holds the items read so far.
	bool Read(const clDataBin& In, clDataList& Out) const;
	bool Read(const uint8_t* Bytes, uint32_t Length, clDataList& Out) const;
};
