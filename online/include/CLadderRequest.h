// The ladder query being prepared: which ladder, which rows (a range, the
// rows around a name, a list of names or the top), and the optional text,
// records and text list the ladder server may ask for. Every send takes a
// snapshot of it, so it can be changed and sent again.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class clDataList;

enum ELadderMode : uint32_t
{
	KVLADDER_MODE_RANGE = 0,
	KVLADDER_MODE_AROUND_NAME = 1,
	KVLADDER_MODE_NAMES = 2,
	KVLADDER_MODE_TOP = 3,
	KVLADDER_MODE_NAMES_ALTERNATE = 4,
};

enum : uint32_t
{
	KVLADDER_OPTION_TEXT = 1,
	KVLADDER_OPTION_RECORDS = 2,
	KVLADDER_OPTION_TEXT_LIST = 4,
	KVLADDER_RECORD_SIZE = 140,
	KVLADDER_LADDER_NAME_SIZE = 33,
	KVLADDER_TEXT_SIZE = 129,
	KVLADDER_DEFAULT_COUNT = 10,
};

class CLadderRequest : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	CLadderRequest(const char* LadderName, uint32_t First, uint32_t Second);
	virtual ~CLadderRequest() = default;

	void Reset();
	void SetIdentity(const char* LadderName, uint32_t First, uint32_t Second);
	bool SetRange(uint32_t First, uint32_t Count);
	bool SetTop(uint32_t First, uint32_t Count);
	bool SetAroundName(const char* Name, uint32_t Count);
	bool SetNames(const char* const* Names, uint32_t Number, bool Alternate);
	bool SetOption(const char* Text, uint32_t Value);
	bool SetRecords(const uint8_t* const* Records, uint32_t Number);
	bool SetTextList(const char* const* Texts, uint32_t Number);

	// The query's list: request id, ladder name, the two values, the selection and the options.
	void BuildBody(uint32_t RequestId, clDataList& Out) const;

	uint32_t GetMode() const { return Mode; }
	uint32_t GetFlags() const { return Flags; }
	uint32_t GetCount() const { return Count; }

private:
	using FText = ExtAlloc::string;
	static FText Cut(const char* Text, uint32_t Size);

	char LadderName[KVLADDER_LADDER_NAME_SIZE] = {};
	uint32_t FirstValue = 0;
	uint32_t SecondValue = 0;
	uint32_t Mode = KVLADDER_MODE_TOP;
	uint32_t Flags = 0;
	uint32_t Count = KVLADDER_DEFAULT_COUNT;
	uint32_t First = 0;
	ExtAlloc::vector<FText> Names;
	FText OptionText;
	uint8_t OptionValue = 0;
	ExtAlloc::vector<ExtAlloc::vector<uint8_t>> Records;
	ExtAlloc::vector<FText> Texts;
};
