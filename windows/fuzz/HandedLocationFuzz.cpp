// Fuzz entry over the log window's check of another instance's command line:
// each input is the record's bytes (UTF-16, as handed over). A place that is
// taken is a plain map name or address that cannot climb out of a folder or
// read as a switch, and fits the token buffer.
#include "windows/LogWindow.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 16)) return 0;
	// The record's own storage, aligned for its characters and no larger than it says.
	std::vector<char16_t> Storage((Size + 1) / 2);
	if (Size) std::memcpy(Storage.data(), Data, Size);
	plat::COPYDATASTRUCT Record{0, static_cast<uint32_t>(Size), Storage.empty() ? nullptr : Storage.data()};
	FString Location;
	if (!WLog::ReadHandedLocation(&Record, Location)) return 0;
	if (Location.Len() == 0 || Location.Len() >= WLog::MaxHandedToken || Location[0] == '-') std::abort();
	if (!WLog::IsHandedLocation(*Location) || Location.InStr(TEXT("..")) != INDEX_NONE) std::abort();
	return 0;
}
