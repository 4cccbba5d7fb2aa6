// Keys, typed characters, clicks and set texts in any order at an edit box:
// three bytes an event (what, then a 16-bit value). Whatever arrives, the
// text stays within its 16-bit length, the mask as long as the text, and the
// field's window and caret inside what is shown.
#include "ui/Area.h"
#include "ui/EditBoxInstance.h"
#include "ui/Element.h"
#include "ui/Font.h"
#include "ui/ShapeInstances.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Glyphs as wide as their code's low bits: some none at all.
class CodeFont : public tarsk::Font {
public:
	CodeFont() { height_ = 10; }
	int CharAdvance(char16_t c) const override { return c & 15; }
};

void Check(bool holds)
{
	if (!holds)
		std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	CodeFont font;
	tarsk::ButtonArea field;
	auto* style = new tarsk::TextInstance;
	style->font = &font;
	style->ownKeyState.rect = {0, 40, 0, 12};
	auto* text = new tarsk::Element;
	text->SetInstance(style);
	field.AddChild(text);
	tarsk::InteractiveElement box;
	auto* edit = new tarsk::EditBoxInstance;
	box.SetInstance(edit);
	edit->fieldLink.SetTarget(nullptr, &field);
	box.SetFocus();
	for (size_t i = 0; i + 2 < size; i += 3) {
		const uint16_t value = static_cast<uint16_t>(data[i + 1] | (data[i + 2] << 8));
		switch (data[i] % 10) {
		case 0: edit->KeyDown(&box, tarsk::KeyEvent{0, value}); break;
		case 1: edit->KeyDown(&box, tarsk::KeyEvent{static_cast<uint32_t>(value & 0xFF), 0}); break;
		case 2: edit->KeyUp(&box, tarsk::KeyEvent{static_cast<uint32_t>(value & 0xFF), 0}); break;
		case 3: edit->MouseDown(&box, tarsk::PointerEvent{1, static_cast<int16_t>(value), 0}); break;
		// Up to beyond what 16-bit indices reach.
		case 4: edit->SetText(std::u16string(static_cast<size_t>(value) * 2, static_cast<char16_t>(u'a' + (value & 7)))); break;
		case 5: edit->limit = value; break;
		case 6: edit->SetPasswordChar(static_cast<char16_t>(value & 0x7F)); break;
		case 7: edit->upperCase = static_cast<uint8_t>(value & 1); edit->autoAdvance = static_cast<uint8_t>(value & 2); break;
		case 8: style->ownKeyState.rect.right = static_cast<int16_t>(value); break;
		default: edit->Draw(); break;
		}
		const std::u16string& shown = edit->GetShownText();
		tarsk::EditFieldWindow& window = edit->GetWindow();
		Check(edit->GetText().size() <= tarsk::EditBoxInstance::kMaxLength);
		Check(shown.size() == edit->GetText().size());
		Check(window.GetCursor() <= shown.size());
		Check(window.GetFirst() <= window.GetEnd());
		std::u16string visible;
		window.GetVisibleText(visible);
		Check(window.GetEnd() <= shown.size());
		Check(visible.size() == static_cast<size_t>(window.GetEnd() - window.GetFirst()));
	}
	return 0;
}
