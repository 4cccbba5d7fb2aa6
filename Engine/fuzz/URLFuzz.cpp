// Fuzz entry of the URL parser: the bytes are read as Latin-1 text and parsed
// against a base for each travel type; a valid result prints and parses again.
#include "engine/Session/URL.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static bool Ready = false;
	if (!Ready)
	{
		FURL::DefaultProtocol = TEXT("vortan");
		FURL::DefaultPort = 7777;
		FURL::DefaultMap = TEXT("Entry.gh3");
		FURL::DefaultMapExt = TEXT("gh3");
		FURL::DefaultSaveExt = TEXT("sav");
		Ready = true;
	}
	std::u16string Text;
	for (size_t i = 0; i < Size; ++i)
		if (Data[i]) Text.push_back(static_cast<char16_t>(Data[i]));
	const FURL Base(nullptr, TEXT("host.example.net:7000/Base?Name=P?PUSH#Door"), TRAVEL_Absolute);
	for (ETravelType Type : {TRAVEL_Absolute, TRAVEL_Partial, TRAVEL_Relative})
	{
		const FURL U(&Base, Text.c_str(), Type);
		if (!U.Valid) continue;
		const FString Printed = U.ToString();
		const FURL Again(nullptr, *Printed, TRAVEL_Absolute);
		(void)Again;
	}
	return 0;
}
