// Sound data decoders (PCM, the two ADPCMs, Ogg Vorbis) over bytes from outside: the first byte chooses the
// decoder, the layout and the pull sizes, the rest is the resource's data.
#include "SMemory.h"
#include "TDecoder.h"
#include "TImaAdpcm.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1)
		return 0;
	const uint8_t Control = Data[0];
	const int32_t Types[4] = {SND_DECODER_PCM, SND_DECODER_IMA_ADPCM, SND_DECODER_VORBIS, SND_DECODER_OLD_ADPCM};
	const int32_t Type = Types[Control & 3];
	// The older ADPCM also takes four and six channels.
	const uint32_t Wide[4] = {1, 2, 4, 6};
	const uint32_t Channels = Type == SND_DECODER_OLD_ADPCM ? Wide[(Control >> 2) & 3] : ((Control & 4) ? 2 : 1);
	const std::vector<uint8_t> File(Data + 1, Data + Size);
	SndResource Owner{};
	SMemory Source;
	if (!Source.OpenOwned({0, File.data(), 0, 0, static_cast<uint32_t>(File.size()), 0}, &Owner))
		return 0;
	CTool* Decoder = nullptr;
	if (Create_TDecoder(&Decoder, {SND_FORMAT_PCM_FRAMES, 16, Channels, 22050}, Type, &Owner) != 0)
		return 0;
	if (Decoder->ConnectInput(&Source) != 0)
		std::abort();
	uint32_t Pull = 1 + (Control >> 3);
	for (int i = 0; i < 256; ++i)
	{
		// Exactly the frames asked for: any write past them is caught.
		std::vector<int16_t> Out(static_cast<size_t>(Pull) * Channels);
		uint32_t Count = 0;
		const int32_t Status = Decoder->Process({Pull, Out.data()}, Count, nullptr);
		if (Count > Pull)
			std::abort();
		if (Status == SND_TOOL_ERROR || Status == SND_TOOL_FINISHED)
			break;
		Pull = Pull * 3 % 97 + 1;
	}
	SND_fn_vReleaseTool(Decoder);
	return 0;
}
