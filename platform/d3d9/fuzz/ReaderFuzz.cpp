// Fuzzing the layer's readers of outside data: picture files and program
// streams. The first byte picks the reader, the rest is its input.
#include "platform/d3d9/PictureFile.h"
#include "platform/d3d9/ShaderBlob.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size == 0)
		return 0;
	const uint8_t* Body = Data + 1;
	size_t BodySize = Size - 1;
	if ((Data[0] & 1) == 0)
	{
		d3d9::Picture Out;
		if (d3d9::ReadPicture(Body, BodySize, Out, nullptr) && Out.Pixels.size() != size_t(Out.Width) * Out.Height * 4)
			__builtin_trap();
		// No picture, read or refused half-way, is larger than its bytes can hold:
		// a run packet of two bytes or more stands for at most 128 texels.
		if (Out.Pixels.size() / 4 > BodySize * 64)
			__builtin_trap();
		return 0;
	}
	std::vector<uint32_t> Tokens(BodySize / 4);
	if (!Tokens.empty())
		std::memcpy(Tokens.data(), Body, Tokens.size() * 4);
	d3d9::ShaderBlobInfo Info;
	d3d9::ReadShaderBlob(Tokens.data(), Tokens.size(), Info, nullptr);
	return 0;
}
