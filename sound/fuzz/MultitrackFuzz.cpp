// Multitrack stream files from outside: the first byte chooses the track count
// and the pull sizes, the rest is the file the tracks' decoders read through
// the reader.
#include "CMultitrackReader.h"
#include "SMemory.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
class FuzzTrack : public CTool
{
public:
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1)
		return 0;
	const uint8_t Control = Data[0];
	const uint32_t Tracks = 2 + (Control & 3);
	const std::vector<uint8_t> File(Data + 1, Data + Size);
	SMemory Source;
	if (!Source.OpenOwned({0, File.data(), 0, 0, static_cast<uint32_t>(File.size()), 0}, nullptr))
		return 0;
	CMultitrackReader* Reader = CMultitrackReader::Create(Tracks);
	if (!Reader || Reader->ConnectInput(&Source) != 0)
		std::abort();
	FuzzTrack Decoders[SND_C_MULTITRACK_MAX_TRACKS];
	for (uint32_t t = 0; t < Tracks; ++t)
		if (!Reader->RegisterReader(&Decoders[t], t))
			std::abort();
	uint32_t Pull = 1 + (Control >> 2);
	bool Ended[SND_C_MULTITRACK_MAX_TRACKS] = {};
	for (int Round = 0; Round < 256; ++Round)
	{
		const uint32_t t = static_cast<uint32_t>(Round) % Tracks;
		if (Ended[t])
			continue;
		// Exactly the bytes asked for: any write past them is caught.
		std::vector<uint8_t> Out(Pull);
		uint32_t Count = 0;
		const int32_t Status = Reader->ReadBytes({Pull, Out.data()}, Count, &Decoders[t]);
		if (Count > Pull)
			std::abort();
		if (Status == SND_TOOL_ERROR || Status == SND_TOOL_FINISHED)
			break;
		Ended[t] = Status == SND_TOOL_SEGMENT_END;
		Pull = Pull * 5 % 251 + 1;
	}
	delete Reader;
	return 0;
}
