// The table a ladder query answers with: named columns, each with a short
// text, and rows of one value per column, read row by row. Parsing refuses a
// payload whose shape does not hold together, so a stored set always has as
// many values per row as it has columns.
#pragma once

#include "online/CLadderEntry.h"
#include "online/ExtAlloc.h"

#include <cstdint>

class clDataList;

enum ELadderResultCode : uint32_t
{
	KVLADDER_DONE = 0,
	KVLADDER_MISSING_ITEM = 1,
	KVLADDER_DUPLICATE_COLUMN = 2,
	KVLADDER_ROW_WIDTH = 3,
	KVLADDER_NOT_A_NUMBER = 4,
	KVLADDER_NO_ROW = 5,
	KVLADDER_NO_COLUMN = 6,
	KVLADDER_BAD_FORMAT = 7,
};

enum : uint32_t
{
	KVLADDER_NAME_SIZE = 129,
	KVLADDER_COLUMN_TEXT_SIZE = 33,
	// Lists of the payload are read with an 8-bit index.
	KVLADDER_MAX_ITEMS = 256,
};

class CLadderResults : public clExtalloc_Override_Baseclass
{
public:
	CLadderResults(uint32_t InRequestId, uint32_t InNumber) : RequestId(InRequestId), Number(InNumber) {}

	// On KVLADDER_DONE *Out is the new set (the caller owns it); otherwise it stays null.
	static uint32_t ParseResults(const clDataList& Payload, CLadderResults** Out);

	uint32_t AddColumn(const ExtAlloc::string& Name, const ExtAlloc::string& Text);
	uint32_t AddRow(const ExtAlloc::vector<ExtAlloc::string>& Values);
	uint32_t GetRowCount() const { return static_cast<uint32_t>(Rows.size()); }
	uint32_t SeekRow(uint32_t Index);
	uint32_t NextRow();
	bool AtEnd() const { return Current >= Rows.size(); }
	uint32_t GetColumnText(const char* Name, ExtAlloc::string& Out) const;
	uint32_t GetValueInt(const char* Name, int32_t& Out) const;
	uint32_t GetValueText(const char* Name, ExtAlloc::string& Out) const;

	uint32_t GetRequestId() const { return RequestId; }
	uint32_t GetNumber() const { return Number; }

private:
	uint32_t CurrentValue(const char* Name, const ExtAlloc::string*& Out) const;

	uint32_t RequestId;
	uint32_t Number;
	ExtAlloc::map<ExtAlloc::string, ExtAlloc::string> Columns;
	ExtAlloc::vector<CLadderEntry> Rows;
	ExtAlloc::vector<ExtAlloc::string> ColumnNames;
	size_t Current = 0;
};
