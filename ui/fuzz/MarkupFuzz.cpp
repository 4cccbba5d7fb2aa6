// Markup documents from outside: any text parses or fails with a message, and
// walking what parsed stays within the text.
#include "ui/MarkupDocument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {
void Walk(tarsk::MarkupDocument& doc, int depth)
{
	while (doc.FindElem()) {
		volatile std::size_t sink = doc.GetData().size() + doc.GetTagName().size() + doc.GetAttrib("ID").size();
		(void)sink;
		if (depth < 64 && doc.IntoElem()) {
			volatile std::size_t name = doc.GetAttribName(0).size();
			(void)name;
			Walk(doc, depth + 1);
			doc.OutOfElem();
		}
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	tarsk::MarkupDocument doc;
	if (doc.SetDoc(std::string_view(reinterpret_cast<const char*>(data), size)))
		Walk(doc, 0);
	return 0;
}
