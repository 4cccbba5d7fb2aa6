// Bitmap font files from outside: whatever the bytes, a load either succeeds
// or fails cleanly, never reading past the data or allocating for counts the
// file does not hold.
#include "MemoryFiles.h"
#include "ui/PixmapFont.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static tarsk::test::MemoryFiles* files = [] {
		auto* f = new tarsk::test::MemoryFiles;
		tarsk::SetFileSystem(f);
		return f;
	}();
	// The input is the font; its first page, when the font names itself "F", is the tail.
	const std::string bytes(reinterpret_cast<const char*>(data), size);
	files->files["x\\F.mft"] = bytes;
	files->files["x\\F 0.tga"] = bytes.size() > 300 ? bytes.substr(300) : std::string();
	tarsk::PixmapFont font;
	if (font.Load("x\\", "F", nullptr)) {
		volatile int width = font.StringWidth(u"Abc") + font.CharAdvance(0xFFFF);
		(void)width;
	}
	return 0;
}
