// The edit field's window over long texts: each keystroke fits the window
// again, so fitting must stay one walk over the characters however narrow
// the glyphs and wide the field.
#include "ui/EditFieldWindow.h"
#include "ui/Font.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Glyphs of no width: every character fits, the worst case for fitting.
class NarrowFont : public tarsk::Font {
public:
	int CharAdvance(char16_t) const override { return 0; }
};

void EditFieldTypingAtTheEnd(benchmark::State& state)
{
	NarrowFont font;
	std::u16string text(static_cast<std::size_t>(state.range(0)), u'x');
	tarsk::EditFieldWindow window;
	window.SetText(&text);
	window.SetFont(&font);
	window.SetWidth(30000);
	window.End();
	for (auto _ : state) {
		window.CursorLeft();
		window.End();
		benchmark::DoNotOptimize(window.GetFirst());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EditFieldTypingAtTheEnd)->Arg(1024)->Arg(65535);

} // namespace
