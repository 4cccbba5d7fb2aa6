#include "ui/Font.h"

#include "ui/Visitor.h"

namespace tarsk {

void Font::Accept(Visitor& visitor) { visitor.VisitFont(this); }

// The abstract font has nothing to read; font classes with a file format override this.
bool Font::Load(const std::string&, const std::string&, Package*) { return false; }

int Font::StringWidth(std::u16string_view text) const
{
	int width = 0;
	for (char16_t c : text) {
		if (c < 32)
			break;
		width += CharAdvance(c);
	}
	return width;
}

} // namespace tarsk
