// Event-name tables from outside: the directory, its map entries and their
// event lists. A bad table is refused with a report and leaves the tree as it
// was; nothing reads past what the file holds.
#include "CEventNameConverter.h"
#include "SndFuzzFolder.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const std::string Path = SndFuzzFolder() + "FUZZ.ET0";
	SndFuzzWrite("FUZZ.ET0", Data, Size);
	CEventNameConverter* Converter = CEventNameConverter::Create();
	if (!Converter)
		return 0;
	const char* Maps[] = {"Level1", "LEVEL2", "Fix", ""};
	for (const char* Map : Maps)
		Converter->AddMapEvents(Map, Path.c_str());
	if (!Converter->IsBalanced())
		std::abort();
	Converter->GetEditorId("Door_Open");
	for (const char* Map : Maps)
		Converter->RemoveMapEvents(Map, Path.c_str());
	if (!Converter->IsBalanced())
		std::abort();
	Converter->Destroy();
	return 0;
}
