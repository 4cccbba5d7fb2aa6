/*
 * Writes binary packages byte by byte, opens them through the package manager and compares the
 * resulting model with what was written. One sample package covers the record kinds and is then
 * cut short, patched or given another header to show that bad input is refused. A second, smaller
 * one takes negative list counts, which must read as empty lists. The fields have no tags, so the
 * order of the writer calls is the format itself, and a field added or dropped shifts everything
 * after it, including the offsets that the patching test computes.
 */
#include "ReaderTestSupport.h"

#include "PackageWriter.h"
#include "ui/Action.h"
#include "ui/BinaryReader.h"
#include "ui/ControlInstances.h"
#include "ui/EventHandler.h"
#include "ui/Package.h"
#include "ui/TimeMode.h"

#include <cstdint>

namespace tarsk::test {
namespace {

class BinaryReaderTest : public ReaderFixture {
protected:
	// The bytes replace what an earlier call stored under the same file name. A package that opens
	// has to be closed by the test through the manager.
	Package* Open(const std::string& bytes)
	{
		files->files["Menus\\menu"] = bytes;
		return manager->OpenPackage("Menus", "menu");
	}
};

// A page with a button, an image applied at once, a text and an edit box; a
// button area, a cursor; a material and a default material.
std::string SamplePackage(bool appliedKeyAction = false)
{
	// The page comes before the button area it links to, so its links can only be resolved after
	// later records are read.
	PackageWriter w;
	w.Header().Str8(std::string("Main\0junk", 9)).I16(800).I16(600);
	w.U32(1).U32(NameCrc("M_Back")).Str8("back.dds").I16(0).I16(0).I16(64).I16(32);
	w.U32(0).U32(0);
	int32_t counts[35] = {};
	counts[1] = 1;  // pages
	counts[2] = 1;  // buttons
	counts[4] = 1;  // cursors
	counts[5] = 2;  // nodes (image, text)
	counts[6] = 2;  // controls (button, edit box)
	counts[21] = 0; // area instances
	counts[23] = 1; // button instances
	counts[32] = 1; // key frames
	for (int32_t c : counts)
		w.I32(c);
	// Three areas follow: the page, the button area and the cursor.
	w.U32(3);
	// The page.
	w.I32(0).U32(NameCrc("P_Main")).I32(10).I32(3).I32(4);
	// A button: node, key frame, instance data, then the control part.
	w.I32(2).U32(NameCrc("B_OK")).U8(0).I32(1).U8(0).I32(1);
	// The first number packs two values: 4100 is 1 * 4096 + 4, read back as interpolation 1 at
	// frame 4. The last one announces the key's single action.
	w.I32(4100).I32(17).U32(0xFF0000FFu).I16(10).I16(20).U32(1);
	w.I32(0).Link(2, "", NameCrc("A_Button")).I32(3); // GotoFrame
	w.Str16(u"OK").U8(1).U32(NameCrc("M_Back")).Str8("MAIN").U8(1).Link(1, "", NameCrc("A_Button"));
	// Each of the four directions has a flag byte, followed by an id only when the flag is set.
	w.U8(0).U8(1).U32(NameCrc("E_Name")).U8(0).U8(0); // neighbours: DOWN is the edit box
	w.U8(2).I32(1).I32(1);                              // default byte 2 is not "= 1"; one handler
	// Every event has its own action count, written even when it is 0. Only the event with index 2
	// gets an action here.
	for (int e = 0; e < 12; ++e) {
		w.I32(e == 2 ? 1 : 0);
		if (e == 2)
			w.I32(4).I8(5); // PopPage
	}
	// An image applied at once: five keys announced, one stored.
	w.I32(5).U32(NameCrc("I_Back")).U8(7).I32(1).U8(1).I32(5);
	w.I32(0).I32(0).U32(1).I16(0).I16(64).I16(0).I16(32).F32(0).F32(2).F32(1).F32(0).F32(0).U32(2).U32(3).U32(4).U32(0xAABBCCDDu);
	if (appliedKeyAction)
		w.U32(1).I32(1).Link(0, "", NameCrc("A_Button")); // a Stop whose key goes once applied
	else
		w.U32(0);
	w.U8(1).U32(NameCrc("M_Back")).Str8("").I32(17).I32(0).I32(0);
	// A text without a font link.
	w.I32(8).U32(NameCrc("L_Title")).U8(0).I32(0).U8(0).I32(0);
	// Bold, italic, underlined, wrapping, clipping, ellipsis, auto-sized.
	w.U32(0).I32(1).U8(1).U8(0).U8(1).U8(0).U8(0).U8(1).U8(1).Str16(u"Title").U8(0);
	// An edit box with a limit beyond 16 bits and a link to a missing area.
	w.I32(9).U32(NameCrc("E_Name")).U8(0).I32(0).U8(0).I32(0);
	w.I32(70000).U8(1).U16(u'*').U8(1).Link(1, "Elsewhere", 99).U8(0);
	w.U8(0).U8(0).U8(0).U8(0).U8(1).I32(0);
	// The button area and a cursor.
	w.I32(2).U32(NameCrc("A_Button")).I32(20).I32(0).I32(0).I32(0).I32(5).I32(15).I32(25).I32(35);
	// The offsets 3 and 7 are written positive, and the reader stores them negated as -3 and -7.
	w.I32(4).U32(NameCrc("C_Arrow")).I32(10).I32(0).I32(0).I16(3).I16(7);
	w.Str8("M_Back");
	return w.bytes;
}

TEST_F(BinaryReaderTest, EveryRecordKindReadsIntoTheModel)
{
	Package* package = Open(SamplePackage());
	ASSERT_NE(package, nullptr);
	EXPECT_EQ(package->GetName(), "Main") << "a zero byte ends the name";
	EXPECT_EQ(package->GetPageWidth(), 800);
	// Opening a package also changes the shared draw context, which takes its reference height
	// from the package's second size field.
	EXPECT_EQ(GetDrawContext()->GetReferenceHeight(), 600);
	auto* material = static_cast<TestMaterial*>(package->FindResourceById(NameCrc("M_Back")));
	ASSERT_NE(material, nullptr);
	EXPECT_EQ(material->loaded, "back.dds");
	EXPECT_EQ((Rect{material->left, material->right, material->top, material->bottom}), (Rect{0, 64, 0, 32}));
	EXPECT_EQ(package->GetDefaultMaterial(), material);

	auto* page = dynamic_cast<Page*>(package->FindDefinitionById(NameCrc("P_Main")));
	ASSERT_NE(page, nullptr);
	// The page is written with 10 frames a second, and 1000 / 10 gives 100 ms a frame. The button
	// area's 20 gives 50 ms below.
	EXPECT_EQ(page->GetMsPerFrame(), 100);
	EXPECT_EQ(page->GetTime(), 0u) << "children set the time back to 0";
	ASSERT_EQ(page->GetChildren().size(), 4u);

	InteractiveElement* ok = page->FindChildById(NameCrc("B_OK"))->AsInteractive();
	ASSERT_NE(ok, nullptr);
	EXPECT_EQ(ok->GetKeyIndex(), Element::kNotEvaluated);
	EXPECT_FALSE(ok->IsDefault()) << "only the byte 1 is true there";
	const KeyFrame* key = ok->GetKeyFrames()->at(0);
	EXPECT_EQ(key->GetFrameIndex(), 4);
	EXPECT_EQ(key->GetInterpolation(), 1);
	auto* instance = static_cast<ButtonInstance*>(ok->GetInstance());
	EXPECT_EQ(instance->label, u"OK");
	EXPECT_EQ(instance->material, material) << "the package's own name in other letter case";
	EXPECT_EQ(instance->GetArea(), package->FindDefinitionById(NameCrc("A_Button")));
	EXPECT_EQ(instance->GetAreaLink().GetTimeMode().GetIndex(), 1);
	EXPECT_EQ(instance->GetAreaLink().GetName(), nullptr) << "the name record is freed";
	EXPECT_EQ(ok->neighbours[DirDown], page->FindChildById(NameCrc("E_Name")));
	ASSERT_EQ(ok->GetEventHandlers().size(), 1u);
	// The control holds the only reference, so the handler goes away with it.
	EXPECT_EQ(ok->GetEventHandlers()[0]->GetRefCount(), 1u);
	auto* go = dynamic_cast<const GotoFrameAction*>(key->GetActions()->actions[0]);
	ASSERT_NE(go, nullptr);
	EXPECT_EQ(go->frameIndex, 3);
	EXPECT_EQ(go->link.GetArea(), instance->GetArea());

	Element* image = page->FindChildById(NameCrc("I_Back"));
	EXPECT_FALSE(image->IsVisible()) << "any byte but 0 hides";
	EXPECT_EQ(image->GetKeyFrames(), nullptr) << "applied at once, no timeline";
	auto* shown = static_cast<ImageInstance*>(image->GetInstance());
	EXPECT_EQ(shown->ownKeyState.colour, 0xAABBCCDDu) << "the fourth of the extra colours";
	EXPECT_FLOAT_EQ(shown->ownKeyState.tilingU, 2.0f);
	EXPECT_EQ(shown->blendMode, 17);
	EXPECT_EQ(shown->material, material);

	auto* title = static_cast<TextInstance*>(page->FindChildById(NameCrc("L_Title"))->GetInstance());
	EXPECT_EQ(title->text, u"Title");
	EXPECT_EQ(title->alignment, 1);
	EXPECT_EQ(title->font, nullptr);
	EXPECT_TRUE(title->bold && title->underlined && title->ellipsis && title->autoSized);
	EXPECT_FALSE(title->italic || title->wrapping || title->clipping);

	auto* edit = static_cast<EditBoxInstance*>(page->FindChildById(NameCrc("E_Name"))->GetInstance());
	// The limit keeps only its low 16 bits: 70000 - 65536 = 4464.
	EXPECT_EQ(edit->limit, 4464);
	EXPECT_EQ(edit->passwordChar, u'*');
	EXPECT_EQ(edit->fieldLink.GetArea(), nullptr);
	EXPECT_EQ(edit->fieldLink.GetName(), nullptr);

	auto* button = dynamic_cast<ButtonArea*>(package->FindDefinitionById(NameCrc("A_Button")));
	ASSERT_NE(button, nullptr);
	EXPECT_EQ(button->GetMsPerFrame(), 50);
	EXPECT_EQ(button->stateFrames, (std::vector<int32_t>{0, 5, 15, 25, 35}));
	auto* cursor = dynamic_cast<CursorArea*>(package->FindDefinitionById(NameCrc("C_Arrow")));
	ASSERT_NE(cursor, nullptr);
	EXPECT_EQ(cursor->offsetX, -3);
	EXPECT_EQ(cursor->offsetY, -7);
	manager->ClosePackage(package);
}

TEST_F(BinaryReaderTest, AnAppliedKeysActionsLeaveNoLinkBehind)
{
	// The Stop belongs to the image's single key, which is dropped once its values are applied.
	// Its link must be dropped with it, or the later resolving step would work on a link whose
	// owner is gone.
	Package* package = Open(SamplePackage(true));
	ASSERT_NE(package, nullptr);
	EXPECT_EQ(package->GetDefinitions().size(), 3u);
	manager->ClosePackage(package);
}

TEST_F(BinaryReaderTest, TheUnresolvedLinksAreCounted)
{
	files->files["Menus\\menu"] = SamplePackage();
	Package package("menu");
	// The reader is driven by hand because OpenPackage returns only the package, not the reader
	// that holds the count.
	BinaryReader reader(&package, "Menus", &manager->GetPackages());
	ASSERT_TRUE(reader.Open("menu"));
	package.Accept(reader);
	reader.Close();
	EXPECT_EQ(reader.GetErrorText(), "");
	EXPECT_EQ(reader.GetUnresolvedCount(), 1u) << "the edit box's link to a package not loaded";
}

TEST_F(BinaryReaderTest, EveryTruncationIsRefusedAndLeavesNothingInThePools)
{
	const std::string whole = SamplePackage();
	// Every proper prefix is tried, from no bytes at all to all but the last one, so the format
	// can have no optional tail.
	for (std::size_t cut = 0; cut < whole.size(); ++cut) {
		Package* package = Open(whole.substr(0, cut));
		EXPECT_EQ(package, nullptr) << cut;
		// A package that opened against expectation is closed, so that it does not affect the cuts
		// after it.
		if (package)
			manager->ClosePackage(package);
	}
	EXPECT_TRUE(manager->GetPackages().empty());
}

TEST_F(BinaryReaderTest, HostileFieldsAreRefused)
{
	struct Case {
		const char* what;
		std::size_t at;
		std::string bytes;
	};
	const std::string whole = SamplePackage();
	// Offset of the first of the 35 counts: header 14, name 4 + 9, page size 4, material count 4,
	// material id 4, file name 4 + 8, rectangle 8, default material 4 + 4, which makes 67. It must
	// be kept in step with the start of SamplePackage.
	const std::size_t countsAt = 14 + 4 + 9 + 4 + 4 + 4 + 4 + 8 + 8 + 4 + 4;
	// Bytes are overwritten and never inserted, so the other fields keep their offsets and only
	// the patched one can cause the refusal.
	auto patched = [&](std::size_t at, std::string bytes) {
		std::string copy = whole;
		copy.replace(at, bytes.size(), bytes);
		return copy;
	};
	// Little-endian 0x7FFFFFFF, the largest positive count or length. The file is far too short
	// for it.
	const std::string huge("\xFF\xFF\xFF\x7F", 4);
	const Case cases[] = {
		{"material count", 14 + 4 + 9 + 4, huge},
		{"object count", countsAt, huge},
		{"negative object count", countsAt + 4, std::string("\xFF\xFF\xFF\xFF", 4)},
		{"package name length", 14, huge},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(Open(patched(c.at, c.bytes)), nullptr);
	}
	// A frame rate of 0, an unknown area kind, instance type 7.
	const std::size_t areasAt = countsAt + 35 * 4;
	// The explicit length is needed because a zero byte would otherwise end the string. With
	// areasAt at 207, the patches hit the page's frame rate at 219, its kind at 211 and its first
	// child's type at 231.
	EXPECT_EQ(Open(patched(areasAt + 4 + 4 + 4, std::string("\0\0\0\0", 4))), nullptr);
	EXPECT_EQ(Open(patched(areasAt + 4, std::string("\x05\0\0\0", 4))), nullptr);
	EXPECT_EQ(Open(patched(areasAt + 4 + 4 + 4 + 4 + 4 + 4, std::string("\x07\0\0\0", 4))), nullptr);
}

// A page with one button (one key frame, one handler whose second event has
// one PopPage), then a cursor that shows the reader is still in step. A count
// below 0 is written as given and its records left out.
struct ListCounts {
	// Use 1 or a value below 1. At most one record is written per list, so a count of 2 would
	// announce a record that is not there.
	int32_t children = 1, keys = 1, handlers = 1, eventActions = 1;
};

std::string ListCountsPackage(const ListCounts& n)
{
	PackageWriter w;
	w.Header().Str8("Lists").I16(640).I16(480).U32(0).U32(0).U32(0);
	// These counts are all 0 although a page, a button and a cursor follow, so the package has to
	// open with counts lower than its records.
	for (int k = 0; k < 35; ++k)
		w.I32(0);
	w.U32(2);
	w.I32(0).U32(NameCrc("P_Lists")).I32(10).I32(0).I32(n.children);
	if (n.children > 0) {
		w.I32(2).U32(NameCrc("B_Only")).U8(0).I32(0).U8(0).I32(n.keys);
		if (n.keys > 0)
			w.I32(0).I32(1).U32(0xFFFFFFFFu).I16(1).I16(2).U32(0);
		w.Str16(u"Only").U8(0).U8(0);
		w.U8(0).U8(0).U8(0).U8(0).U8(0).I32(n.handlers);
		if (n.handlers > 0) {
			w.I32(1);
			for (int e = 0; e < 12; ++e) {
				const int32_t count = e == 1 ? n.eventActions : 0;
				w.I32(count);
				if (count > 0)
					w.I32(4).I8(3); // PopPage
			}
		}
	}
	w.I32(4).U32(NameCrc("C_After")).I32(10).I32(0).I32(0).I16(5).I16(6);
	w.Str8("");
	return w.bytes;
}

TEST_F(BinaryReaderTest, NegativeListCountsReadAsEmptyLists)
{
	struct Case {
		const char* what;
		// A pointer to a member lets one loop make a single count negative while the others stay
		// 1.
		int32_t ListCounts::*count;
	};
	const Case cases[] = {
		{"children", &ListCounts::children},
		{"key frames", &ListCounts::keys},
		{"handlers", &ListCounts::handlers},
		{"an event's actions", &ListCounts::eventActions},
	};
	for (const Case& c : cases) {
		// INT32_MIN has no positive counterpart in 32 bits, so it also covers arithmetic that
		// happens to work for -1.
		for (int32_t negative : {-1, INT32_MIN}) {
			SCOPED_TRACE(testing::Message() << c.what << " " << negative);
			ListCounts counts;
			counts.*c.count = negative;
			Package* package = Open(ListCountsPackage(counts));
			EXPECT_NE(package, nullptr);
			if (!package)
				continue;
			auto* cursor = dynamic_cast<CursorArea*>(package->FindDefinitionById(NameCrc("C_After")));
			ASSERT_NE(cursor, nullptr) << "the records after the list are read in step";
			EXPECT_EQ(cursor->offsetX, -5);
			EXPECT_EQ(cursor->offsetY, -6);

			Area* page = package->FindDefinitionById(NameCrc("P_Lists"));
			ASSERT_NE(page, nullptr);
			// With no children there is no button, so the nested checks run only when the count
			// above them is still positive.
			ASSERT_EQ(page->GetChildren().size(), counts.children > 0 ? 1u : 0u);
			if (counts.children > 0) {
				InteractiveElement* button = page->FindChildById(NameCrc("B_Only"))->AsInteractive();
				ASSERT_NE(button, nullptr);
				const auto* keys = button->GetKeyFrames();
				// An empty list may be a null pointer or a list of size 0, and both are accepted.
				EXPECT_EQ(keys ? keys->size() : 0u, counts.keys > 0 ? 1u : 0u);
				ASSERT_EQ(button->GetEventHandlers().size(), counts.handlers > 0 ? 1u : 0u);
				if (counts.handlers > 0) {
					auto* handler = static_cast<const ActionEventHandler*>(button->GetEventHandlers()[0]);
					const ActionList* actions = handler->GetActions(1);
					EXPECT_EQ(actions ? actions->actions.size() : 0u, counts.eventActions > 0 ? 1u : 0u);
				}
			}
			manager->ClosePackage(package);
		}
	}
}

TEST_F(BinaryReaderTest, TheHeaderIsChecked)
{
	PackageWriter bad;
	bad.Header(0x00AB0000u);
	// The first 14 bytes of the sample are its good header. Dropping them puts the changed header
	// in front of a good body, so only the header can cause the refusal.
	EXPECT_EQ(Open(bad.bytes + SamplePackage().substr(14)), nullptr);
	PackageWriter old;
	old.Header(0xAB000000u, 8);
	EXPECT_EQ(Open(old.bytes + SamplePackage().substr(14)), nullptr);
	EXPECT_EQ(manager->OpenPackage("Menus", "missing"), nullptr);
	files->files["\\abs"] = SamplePackage();
	Package* absolute = manager->OpenPackage("", "\\abs");
	EXPECT_NE(absolute, nullptr) << "a name starting with a backslash gets none added";
}

} // namespace
} // namespace tarsk::test
