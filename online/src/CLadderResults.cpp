/*
 * Turns a ladder answer into a table of named columns and text rows, then serves it through a row
 * cursor. ParseResults checks the envelope and fills the columns before the rows, because AddRow
 * pairs each value with the column name at the same position. The getters look a value or column
 * text up by name and report trouble through a status code, leaving their output untouched in that
 * case.
 */
#include "online/CLadderResults.h"

#include "ServiceBody.h"
#include "online/clDataList.h"

#include <climits>
#include <cstdlib>

namespace
{
constexpr uint32_t ValueLimit = KVLADDER_NAME_SIZE - 1;
}

uint32_t CLadderResults::ParseResults(const clDataList& Payload, CLadderResults** Out)
{
	*Out = nullptr;
	uint8_t Format = 0;
	const clDataList* Inner = nullptr;
	if (!Payload.GetByte(Format, 0) || !Payload.GetList(Inner, 1))
		return KVLADDER_MISSING_ITEM;
	if (Format != 1)
		return KVLADDER_BAD_FORMAT;
	uint32_t RequestId = 0, Number = 0;
	const clDataList* ColumnItems = nullptr;
	const clDataList* RowItems = nullptr;
	if (!Inner->GetInt(RequestId, 0) || !Inner->GetInt(Number, 1) || !Inner->GetList(ColumnItems, 2) ||
	    !Inner->GetList(RowItems, 3))
		return KVLADDER_MISSING_ITEM;

	// This function owns the set until it is stored in *Out. An error code from either loop ends
	// the parsing and leads to the delete below.
	CLadderResults* Set = new CLadderResults(RequestId, Number);
	uint32_t Code = KVLADDER_DONE;
	for (uint32_t I = 0; I < KVLADDER_MAX_ITEMS && Code == KVLADDER_DONE; ++I)
	{
		const clDataList* Column = nullptr;
		if (!ColumnItems->GetList(Column, I))
			break;
		char Name[KVLADDER_NAME_SIZE];
		char Text[KVLADDER_COLUMN_TEXT_SIZE];
		if (!KVReadTextCut(*Column, 0, Name, sizeof(Name)) || !KVReadTextCut(*Column, 1, Text, sizeof(Text)))
			Code = KVLADDER_MISSING_ITEM;
		else
			Code = Set->AddColumn(Name, Text);
	}
	for (uint32_t I = 0; I < KVLADDER_MAX_ITEMS && Code == KVLADDER_DONE; ++I)
	{
		const clDataList* Row = nullptr;
		if (!RowItems->GetList(Row, I))
			break;
		ExtAlloc::vector<ExtAlloc::string> Values;
		for (uint32_t V = 0; V < KVLADDER_MAX_ITEMS; ++V)
		{
			clDataStr* Value = nullptr;
			// An oversized value ends the row instead of being cut. With three columns, a second
			// value that is too long leaves one value, and AddRow answers KVLADDER_ROW_WIDTH.
			if (!Row->GetStringItem(Value, V) || Value->size() > ValueLimit)
				break;
			Values.emplace_back(*Value);
		}
		Code = Set->AddRow(Values);
	}
	if (Code != KVLADDER_DONE)
	{
		delete Set;
		return Code;
	}
	*Out = Set;
	return KVLADDER_DONE;
}

uint32_t CLadderResults::AddColumn(const ExtAlloc::string& Name, const ExtAlloc::string& Text)
{
	if (!Columns.emplace(Name, Text).second)
		return KVLADDER_DUPLICATE_COLUMN;
	ColumnNames.push_back(Name);
	return KVLADDER_DONE;
}

uint32_t CLadderResults::AddRow(const ExtAlloc::vector<ExtAlloc::string>& Values)
{
	if (Values.size() != ColumnNames.size())
		return KVLADDER_ROW_WIDTH;
	CLadderEntry Entry;
	for (size_t I = 0; I < Values.size(); ++I)
		if (!Entry.Values.emplace(ColumnNames[I], Values[I]).second)
			return KVLADDER_DUPLICATE_COLUMN;
	Rows.push_back(Entry);
	// The cursor ends up one past the newest row, so a caller has to use SeekRow before reading
	// values from a freshly parsed set.
	Current = Rows.size();
	return KVLADDER_DONE;
}

uint32_t CLadderResults::SeekRow(uint32_t Index)
{
	if (Index >= Rows.size())
		return KVLADDER_NO_ROW;
	Current = Index;
	return KVLADDER_DONE;
}

// The end is tested before the step, so the call also succeeds when it moves from the last row to
// the position past it.
uint32_t CLadderResults::NextRow()
{
	if (AtEnd())
		return KVLADDER_NO_ROW;
	++Current;
	return KVLADDER_DONE;
}

uint32_t CLadderResults::GetColumnText(const char* Name, ExtAlloc::string& Out) const
{
	const auto It = Columns.find(TextOr(Name));
	if (It == Columns.end())
		return KVLADDER_NO_COLUMN;
	Out = It->second;
	return KVLADDER_DONE;
}

uint32_t CLadderResults::CurrentValue(const char* Name, const ExtAlloc::string*& Out) const
{
	if (AtEnd())
		return KVLADDER_NO_ROW;
	const auto& Values = Rows[Current].Values;
	const auto It = Values.find(TextOr(Name));
	if (It == Values.end())
		return KVLADDER_NO_COLUMN;
	Out = &It->second;
	return KVLADDER_DONE;
}

uint32_t CLadderResults::GetValueInt(const char* Name, int32_t& Out) const
{
	const ExtAlloc::string* Value = nullptr;
	// The test relies on KVLADDER_DONE being zero.
	if (const uint32_t Code = CurrentValue(Name, Value))
		return Code;
	if (Value->empty())
		return KVLADDER_NOT_A_NUMBER;
	char* End = nullptr;
	const long long Parsed = std::strtoll(Value->c_str(), &End, 10);
	// The number must span the whole text: "12a" is refused, while "-7" gives -7. "3000000000"
	// passes here and becomes 2147483647 below.
	if (End == Value->c_str() || End != Value->c_str() + Value->size())
		return KVLADDER_NOT_A_NUMBER;
	// A long of the original is 32 bits wide: values beyond it saturate as its conversion does.
	Out = Parsed > INT32_MAX ? INT32_MAX : Parsed < INT32_MIN ? INT32_MIN : static_cast<int32_t>(Parsed);
	return KVLADDER_DONE;
}

uint32_t CLadderResults::GetValueText(const char* Name, ExtAlloc::string& Out) const
{
	const ExtAlloc::string* Value = nullptr;
	if (const uint32_t Code = CurrentValue(Name, Value))
		return Code;
	Out = *Value;
	return KVLADDER_DONE;
}
