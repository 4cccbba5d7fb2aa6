// One player's numbered results of a match (field ids 0 to 31 are meaningful:
// the mask has one bit per field) and the list form they travel in.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class clDataList;

enum : uint32_t
{
	KVRESULTS_NAME_SIZE = 16,
};

class clPlayerResults : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clPlayerResults() = default;
	clPlayerResults(const clPlayerResults& Other) = default;
	clPlayerResults& operator=(const clPlayerResults& Other) = default;
	virtual ~clPlayerResults() = default;

	void SetName(const char* Name);
	void SetField(uint32_t FieldId, int32_t Value);
	clDataList& Serialize(clDataList& List) const;
	// Items that are missing leave what they would have set as it was.
	void Deserialize(const clDataList& List);
	// Bit 0 highest field, 1 count, 2 mask, 3 values.
	uint32_t Compare(const clPlayerResults& Other) const;
	void Dump() const;

	const char* GetName() const { return Name; }
	uint32_t GetHighestField() const { return HighestField; }
	int32_t GetFieldCount() const { return FieldCount; }
	uint32_t GetFieldMask() const { return FieldMask; }
	const ExtAlloc::map<uint32_t, int32_t>& GetValues() const { return Values; }

private:
	ExtAlloc::map<uint32_t, int32_t> Values;
	char Name[KVRESULTS_NAME_SIZE] = {};
	uint32_t HighestField = 0;
	int32_t FieldCount = 0;
	uint32_t FieldMask = 0;
};
