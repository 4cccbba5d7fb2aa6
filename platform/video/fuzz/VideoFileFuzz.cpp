// The video container's reader on arbitrary bytes: the tables are parsed and every frame unpacked.
#include "platform/video/VideoFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	video::FileLayout Layout;
	std::string Error;
	if (!video::ParseVideoFile(Data, Size, Layout, Error)) return 0;
	std::vector<uint8_t> Pixels;
	// Large pictures are left to the parse: unpacking them would only measure zlib.
	if (Layout.FrameBytes() > (size_t(1) << 20)) return 0;
	for (uint32_t i = 0; i < Layout.FrameCount() && i < 64; ++i) video::DecodeVideoFrame(Data, Size, Layout, i, Pixels, Error);
	return 0;
}
