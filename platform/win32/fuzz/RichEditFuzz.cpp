// Fuzz entry over the rich edit control's stream-in: each input is the text a
// caller streams in, handed over in the buffers the control asks for. The
// control never holds more than its text limit.
#include "platform/win32/Win32Windows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
	struct FInput { const uint8_t* Data; size_t Size; size_t At; };

	uint32_t Give(uintptr_t Cookie, uint8_t* Buffer, int32_t Count, int32_t* Given)
	{
		FInput& In = *reinterpret_cast<FInput*>(Cookie);
		const size_t N = std::min<size_t>(static_cast<size_t>(Count), In.Size - In.At);
		std::copy_n(In.Data + In.At, N, Buffer);
		In.At += N;
		*Given = static_cast<int32_t>(N);
		return 0;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 20)) return 0;
	constexpr int Limit = 1000;
	plat::HWND Edit = plat::CreateWindowEx(0, u"RICHEDIT", nullptr, 0, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
	if (!Edit) std::abort();
	plat::SendMessage(Edit, plat::EM_EXLIMITTEXT, 0, Limit);
	FInput In{Data, Size, 0};
	plat::EDITSTREAM Stream{reinterpret_cast<uintptr_t>(&In), 0, &Give};
	const plat::LRESULT Read = plat::SendMessage(Edit, plat::EM_STREAMIN, (Size && Data[0] & 1) ? plat::SF_TEXT : plat::SF_RTF, reinterpret_cast<plat::LPARAM>(&Stream));
	if (Read < 0 || Read > Limit || plat::GetWindowTextLength(Edit) != Read) std::abort();
	plat::DestroyWindow(Edit);
	return 0;
}
