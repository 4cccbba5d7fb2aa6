/*
 * Collects the settings of one ladder query and writes them into a nested data list. The setters
 * choose a selection mode or switch optional parts on through flag bits. A setter that refuses its
 * input returns before changing anything, so the earlier selection stays in force. BuildBody reads
 * this state without altering it, so one request can be built again under another id.
 */
#include "online/CLadderRequest.h"

#include "ServiceBody.h"
#include "online/clDataList.h"

#include <cstring>

CLadderRequest::CLadderRequest(const char* InLadderName, uint32_t InFirst, uint32_t InSecond)
{
	SetIdentity(InLadderName, InFirst, InSecond);
}

// Size counts the terminator, so a Size of 8 keeps at most 7 characters. It must be at least 1,
// because 0 would wrap Size - 1 round to the largest uint32_t.
CLadderRequest::FText CLadderRequest::Cut(const char* Text, uint32_t Size)
{
	const char* From = TextOr(Text);
	return FText(From, strnlen(From, Size - 1));
}

// The ladder name and its two values survive a reset; SetIdentity replaces those.
void CLadderRequest::Reset()
{
	Names.clear();
	Records.clear();
	Texts.clear();
	OptionText.clear();
	OptionValue = 0;
	Flags = 0;
	Mode = KVLADDER_MODE_TOP;
	First = 0;
	Count = KVLADDER_DEFAULT_COUNT;
}

void CLadderRequest::SetIdentity(const char* InLadderName, uint32_t InFirst, uint32_t InSecond)
{
	KVCopyTextCut(LadderName, sizeof(LadderName), InLadderName);
	FirstValue = InFirst;
	SecondValue = InSecond;
}

bool CLadderRequest::SetRange(uint32_t InFirst, uint32_t InCount)
{
	if (InCount == 0)
		return false;
	Mode = KVLADDER_MODE_RANGE;
	First = InFirst;
	Count = InCount;
	return true;
}

bool CLadderRequest::SetTop(uint32_t InFirst, uint32_t InCount)
{
	if (InCount == 0)
		return false;
	Mode = KVLADDER_MODE_TOP;
	First = InFirst;
	Count = InCount;
	return true;
}

bool CLadderRequest::SetAroundName(const char* Name, uint32_t InCount)
{
	if (InCount == 0)
		return false;
	Mode = KVLADDER_MODE_AROUND_NAME;
	Names.assign(1, Cut(Name, KVLADDER_TEXT_SIZE));
	Count = InCount;
	return true;
}

bool CLadderRequest::SetNames(const char* const* InNames, uint32_t Number, bool Alternate)
{
	if (Number == 0 || !InNames)
		return false;
	Mode = Alternate ? KVLADDER_MODE_NAMES_ALTERNATE : KVLADDER_MODE_NAMES;
	Names.clear();
	for (uint32_t I = 0; I < Number; ++I)
		Names.push_back(Cut(InNames[I], KVLADDER_TEXT_SIZE));
	Count = Number;
	return true;
}

bool CLadderRequest::SetOption(const char* Text, uint32_t Value)
{
	Flags |= KVLADDER_OPTION_TEXT;
	OptionText = Cut(Text, KVLADDER_TEXT_SIZE);
	// Just the low byte is kept: 300 is stored as 44.
	OptionValue = static_cast<uint8_t>(Value);
	return true;
}

bool CLadderRequest::SetRecords(const uint8_t* const* InRecords, uint32_t Number)
{
	if (Number == 0 || !InRecords)
		return false;
	Flags |= KVLADDER_OPTION_RECORDS;
	Records.clear();
	for (uint32_t I = 0; I < Number; ++I)
	{
		// A null record keeps its place as a zero-filled block, so later records do not shift.
		// Every other pointer must offer KVLADDER_RECORD_SIZE readable bytes.
		ExtAlloc::vector<uint8_t> Record(KVLADDER_RECORD_SIZE, 0);
		if (InRecords[I])
			std::memcpy(Record.data(), InRecords[I], KVLADDER_RECORD_SIZE);
		Records.push_back(Record);
	}
	return true;
}

bool CLadderRequest::SetTextList(const char* const* InTexts, uint32_t Number)
{
	if (Number == 0 || !InTexts)
		return false;
	Flags |= KVLADDER_OPTION_TEXT_LIST;
	Texts.clear();
	for (uint32_t I = 0; I < Number; ++I)
		Texts.push_back(Cut(InTexts[I], KVLADDER_TEXT_SIZE));
	return true;
}

void CLadderRequest::BuildBody(uint32_t RequestId, clDataList& Out) const
{
	Out.AddInt(RequestId);
	Out.AddString(LadderName);
	Out.AddInt(FirstValue);
	Out.AddInt(SecondValue);

	clDataList Selection;
	Selection.AddInt(Mode);
	clDataList Items;
	switch (Mode)
	{
	case KVLADDER_MODE_RANGE:
	case KVLADDER_MODE_TOP:
		Items.AddInt(First);
		Items.AddInt(Count);
		break;
	case KVLADDER_MODE_AROUND_NAME:
		// Calling front() on an empty vector is undefined, so a missing name goes out as an empty
		// string.
		Items.AddString(Names.empty() ? FText() : Names.front());
		Items.AddInt(Count);
		break;
	case KVLADDER_MODE_NAMES:
	case KVLADDER_MODE_NAMES_ALTERNATE:
		for (const FText& Name : Names)
			Items.AddString(Name);
		break;
	default: break;
	}
	Selection.AddList(Items);
	Out.AddList(Selection);

	// A list whose flag is off is still added, but empty, so that texts, option and records stay
	// at positions 0, 1 and 2.
	clDataList Options;
	clDataList TextItems;
	if (Flags & KVLADDER_OPTION_TEXT_LIST)
		for (const FText& Text : Texts)
			TextItems.AddString(Text);
	Options.AddList(TextItems);
	clDataList Option;
	if (Flags & KVLADDER_OPTION_TEXT)
	{
		Option.AddString(OptionText);
		Option.AddInt(static_cast<uint32_t>(OptionValue));
	}
	Options.AddList(Option);
	clDataList RecordItems;
	if (Flags & KVLADDER_OPTION_RECORDS)
		for (const auto& Record : Records)
			RecordItems.AddBinary(Record.data(), KVLADDER_RECORD_SIZE);
	Options.AddList(RecordItems);
	Out.AddList(Options);
}
