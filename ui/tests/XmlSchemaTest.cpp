/*
 * Feeds small XML menu pages, written inline, through XmlReader and checks the element tree that
 * comes out, for file versions whose tags, tag order or spellings differ. A test goes through
 * Read, which wraps its nodes in a one-page package, loads it and lets the package accept the
 * reader; the test then inspects the page's children, their key frames and instances. The package
 * and reader stay in the fixture after Read, so later checks can ask the reader how many links
 * found no target. Expected values are picked so that a wrong byte, rounding or tag order shows up
 * as a different number.
 */
#include "ReaderTestSupport.h"

#include "ui/Action.h"
#include "ui/ControlInstances.h"
#include "ui/EventHandler.h"
#include "ui/KeyFrame.h"
#include "ui/Package.h"
#include "ui/TimeMode.h"
#include "ui/XmlReader.h"

namespace tarsk::test {
namespace {

class XmlSchemaTest : public ReaderFixture {
protected:
	// Reads one page holding the given nodes (and further definitions) in a file of that version.
	Package* Read(const std::string& version, const std::string& nodes, const std::string& more = "")
	{
		// The page is written first and the further definitions after it, so the page is
		// GetDefinitions()[0] and has ID 1. The one material carries only the checksum of M_Back
		// as its ID, not the name.
		files->files["Menus\\menu.mgm"] = "<PACKAGE><NAME>Main</NAME><VERSION>" + version + "</VERSION>"
		                                  "<MATERIALS><M><ID>" + std::to_string(NameCrc("M_Back")) + "</ID></M></MATERIALS>"
		                                  "<CHILDREN><Page><ID>1</ID><FRAMERATE>10</FRAMERATE><CHILDREN>" + nodes +
		                                  "</CHILDREN></Page>" + more + "</CHILDREN></PACKAGE>";
		// A second Read in one test destroys the earlier package here, so pointers taken from it
		// must not be used after the next call.
		package_ = std::make_unique<Package>("direct");
		reader_ = std::make_unique<XmlReader>(package_.get(), "Menus", &open_);
		// EXPECT rather than ASSERT, because gtest's fatal checks can't be used in a function that
		// returns a value. After a failed load the remaining steps therefore still run.
		EXPECT_TRUE(reader_->LoadDocument("menu.mgm"));
		package_->Accept(*reader_);
		EXPECT_EQ(reader_->GetErrorText(), "");
		return package_.get();
	}
	// The index counts the page's nodes in the order the test wrote them.
	Element* Child(std::size_t i) const { return package_->GetDefinitions()[0]->GetChildren().at(i); }
	void TearDown() override
	{
		// The reader goes first because it was built on the package's raw pointer; both go before
		// the base fixture takes down its own state.
		reader_.reset();
		package_.reset();
		ReaderFixture::TearDown();
	}
	// Lent by address to the reader. No test here adds a package to it, so a link naming Elsewhere
	// finds nothing.
	PackageList open_;
	std::unique_ptr<Package> package_;
	std::unique_ptr<XmlReader> reader_;
};

TEST_F(XmlSchemaTest, ElementDataOrderFollowsTheVersion)
{
	// 5.1 writes POSITION before STATECOLOR and 5.2 after it. Both rows must give the same key
	// state, so the checks in the loop are shared. The two spellings of linear also show that its
	// case doesn't matter.
	const struct {
		const char* version;
		std::string node;
	} cases[] = {
	    {"5.1", "<KEYFRAMES><K><IDX>4</IDX><INTERPOLATION>linear</INTERPOLATION><POSITION>-3 9</POSITION>"
	            "<STATECOLOR>1 2 3 4</STATECOLOR></K></KEYFRAMES>"},
	    {"5.2", "<KEYFRAMES><K><IDX>4</IDX><INTERPOLATION>Linear</INTERPOLATION><STATECOLOR>1 2 3 4</STATECOLOR>"
	            "<POSITION>-3 9</POSITION></K></KEYFRAMES>"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.version);
		// HIDDEN is 2 on purpose: a value other than 1 still hides the element, unlike WRAPAROUND
		// in the list test below.
		Read(c.version, std::string("<AREAINST><ID>7</ID><HIDDEN>2</HIDDEN><MASKMODE>USEMASK</MASKMODE>") + c.node + "</AREAINST>");
		Element* node = Child(0);
		EXPECT_EQ(node->nameId, 7u);
		EXPECT_FALSE(node->IsVisible());
		EXPECT_EQ(node->GetMaskMode(), MaskUse);
		ASSERT_NE(node->GetKeyFrames(), nullptr);
		ASSERT_EQ(node->GetKeyFrames()->size(), 1u);
		KeyFrame* key = (*node->GetKeyFrames())[0];
		EXPECT_EQ(key->GetFrameIndex(), 4);
		EXPECT_EQ(key->GetInterpolation(), InterpLinear);
		auto* state = dynamic_cast<PositionElement*>(key->GetKeyState());
		ASSERT_NE(state, nullptr);
		// The first number is the lowest byte: 1 2 3 4 gives 0x04030201. Four different numbers
		// make a swapped channel visible.
		EXPECT_EQ(state->colour, 0x04030201u);
		EXPECT_EQ(state->x, -3);
		EXPECT_EQ(state->y, 9);
	}
}

TEST_F(XmlSchemaTest, TextHeightAndImageColourByVersion)
{
	// The 5.1 row puts the rectangle after the other values, the later rows put it first. In the
	// 5.5 row the text's COLOR is passed over, so the colour stays at 0xFFFFFFFF, while the
	// image's COLOR1 is read in all three.
	const struct {
		const char* version;
		std::string text;
		std::string image;
		uint32_t textColour;
	} cases[] = {
	    {"5.5", "<LEFT>1</LEFT><RIGHT>2</RIGHT><TOP>3</TOP><BOTTOM>4</BOTTOM><COLOR>9 0 0 0</COLOR><HEIGHT>12.7</HEIGHT>",
	     "<LEFT>1</LEFT><RIGHT>2</RIGHT><TOP>3</TOP><BOTTOM>4</BOTTOM><TILING>2 3</TILING><COLOR1>9 0 0 0</COLOR1>", 0xFFFFFFFFu},
	    {"5.6", "<LEFT>1</LEFT><RIGHT>2</RIGHT><TOP>3</TOP><BOTTOM>4</BOTTOM><TEXTCOLOR>9 0 0 0</TEXTCOLOR><HEIGHT>12.7</HEIGHT>",
	     "<LEFT>1</LEFT><RIGHT>2</RIGHT><TOP>3</TOP><BOTTOM>4</BOTTOM><TILING>2 3</TILING><COLOR1>9 0 0 0</COLOR1>", 9u},
	    {"5.1", "<COLOR>9 0 0 0</COLOR><HEIGHT>12.7</HEIGHT><LEFT>1</LEFT><RIGHT>2</RIGHT><TOP>3</TOP><BOTTOM>4</BOTTOM>",
	     "<TILING>2 3</TILING><COLOR1>9</COLOR1><LEFT>1</LEFT><RIGHT>2</RIGHT><TOP>3</TOP><BOTTOM>4</BOTTOM>", 9u},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.version);
		Read(c.version, "<TEXT><KEYFRAMES><K>" + c.text + "</K></KEYFRAMES></TEXT><IMAGE><KEYFRAMES><K>" + c.image +
		                    "</K></KEYFRAMES></IMAGE>");
		auto* text = dynamic_cast<TextElement*>((*Child(0)->GetKeyFrames())[0]->GetKeyState());
		auto* image = dynamic_cast<ImageKeyState*>((*Child(1)->GetKeyFrames())[0]->GetKeyState());
		ASSERT_NE(text, nullptr);
		ASSERT_NE(image, nullptr);
		// The fraction of 12.7 is cut off; rounding would give 13.
		EXPECT_EQ(text->height, 12);
		EXPECT_EQ(text->colour, c.textColour) << "COLOR stands for TEXTCOLOR only below 5.5";
		// The 5.1 row writes the colour as the single number 9, the others as 9 0 0 0. Both come
		// to 9, since the first number is the lowest byte.
		EXPECT_EQ(image->colour, 9u);
		EXPECT_EQ(image->tilingV, 3.0f);
		// The edges are written left, right, top, bottom, and the four different values catch a
		// reader that takes them in another order.
		for (const Rect& r : {text->rect, image->rect})
			EXPECT_EQ((std::vector<int>{r.left, r.right, r.top, r.bottom}), (std::vector<int>{1, 2, 3, 4}));
	}
}

TEST_F(XmlSchemaTest, AppliedKeyFramesKeepOnlyTheFirstAsTheInstancesOwn)
{
	// Three key frames with different positions: the instance must end with 5 6 from the first,
	// not 50 60 from the second. Both links name area 1, the page that holds the node, so a link
	// to the enclosing page has to bind too.
	Read("5.7", "<AREAINST><ID>7</ID><KEYFRAMESOPT>1</KEYFRAMESOPT><APPLYKEYFRAMESOPT>1</APPLYKEYFRAMESOPT><KEYFRAMES><COUNT>3</COUNT>"
	            "<K><STATECOLOR>1 1 1 1</STATECOLOR><POSITION>5 6</POSITION><ACTIONS><Stop><AREALINK><AREA>1</AREA></AREALINK></Stop></ACTIONS></K>"
	            "<K><POSITION>50 60</POSITION></K><K/></KEYFRAMES><LINK><AREA>1</AREA></LINK></AREAINST>");
	Element* node = Child(0);
	// Either no list or an empty one will do; what matters is that no key frame stays on the node.
	EXPECT_TRUE(node->GetKeyFrames() == nullptr || node->GetKeyFrames()->empty());
	auto* instance = static_cast<AreaInstance*>(node->GetInstance());
	EXPECT_EQ(instance->ownKeyState.x, 5);
	EXPECT_EQ(instance->ownKeyState.y, 6);
	EXPECT_EQ(instance->GetAreaLink().GetArea(), package_->GetDefinitions()[0]) << "the node's own link still binds";
	EXPECT_EQ(reader_->GetUnresolvedCount(), 0);
}

TEST_F(XmlSchemaTest, ControlsNeighboursHandlersAndLinks)
{
	const std::string other = std::to_string(NameCrc("B_Other"));
	// 5.0 names the neighbour in plain text and 5.1 gives its checksum as a number; both must end
	// as the same id.
	const struct {
		const char* version;
		std::string neighbour;
		uint32_t expected;
	} cases[] = {
	    {"5.0", "B_Other", NameCrc("B_Other")},
	    {"5.1", other, NameCrc("B_Other")},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.version);
		// The first list points forward twice: to the second list as its neighbour and to area 2,
		// which is defined after the page. Exactly two links can't bind, the header link to
		// Elsewhere and the second list's link to area 99.
		Read(c.version,
		     "<LIST><ID>" + std::to_string(NameCrc("L_Main")) + "</ID><KEYFRAMES/><WRAPAROUND>2</WRAPAROUND>"
		     "<ITEMLINK><TIMING>Synchronized with page</TIMING><AREA>2</AREA></ITEMLINK>"
		     "<HEADERLINK><PACKAGE>Elsewhere</PACKAGE><AREA>2</AREA></HEADERLINK>"
		     "<NEIGHBORS><DOWN>" + c.neighbour + "</DOWN></NEIGHBORS><DEFAULT>1</DEFAULT>"
		     "<EVENTHANDLERS><CLIENTDEFINED/><ACTIONEVENTHANDLER><Activate><ACTIONS><COUNT>1</COUNT>"
		     "<GotoFrame><AREALINK><PACKAGE>MAIN</PACKAGE><AREA>2</AREA></AREALINK><FRAMEIDX>3</FRAMEIDX></GotoFrame>"
		     "<Unknown/><PopPage><MAXPRIORITY>258</MAXPRIORITY></PopPage></ACTIONS></Activate></ACTIONEVENTHANDLER></EVENTHANDLERS></LIST>"
		     "<LIST><ID>" + other + "</ID><KEYFRAMES/><WRAPAROUND>1</WRAPAROUND><ITEMLINK><AREA>99</AREA></ITEMLINK></LIST>",
		     "<Area><ID>2</ID><FRAMERATE>10</FRAMERATE></Area>");
		Area* target = package_->FindDefinitionById(2);
		auto* control = Child(0)->AsInteractive();
		auto* second = Child(1)->AsInteractive();
		ASSERT_NE(control, nullptr);
		ASSERT_NE(second, nullptr);
		EXPECT_EQ(control->neighbourIds[DirDown], c.expected);
		EXPECT_EQ(control->neighbours[DirDown], second) << "the page binds the neighbour";
		EXPECT_TRUE(control->IsDefault());
		auto* list = static_cast<ListInstance*>(control->GetInstance());
		auto* wrapping = static_cast<ListInstance*>(second->GetInstance());
		EXPECT_EQ(list->options & ListInstance::OptWrapAround, 0) << "only exactly 1 wraps";
		EXPECT_NE(wrapping->options & ListInstance::OptWrapAround, 0);
		EXPECT_EQ(list->itemLink.GetArea(), target);
		EXPECT_EQ(list->itemLink.GetTimeMode().GetIndex(), 2);
		EXPECT_EQ(list->headerLink.GetArea(), nullptr);
		EXPECT_EQ(wrapping->itemLink.GetArea(), nullptr);
		EXPECT_EQ(reader_->GetUnresolvedCount(), 2) << "a package not open and an area not there";

		ASSERT_EQ(control->GetEventHandlers().size(), 1u) << "client-defined handlers are not made";
		auto* handler = dynamic_cast<ActionEventHandler*>(control->GetEventHandlers()[0]);
		ASSERT_NE(handler, nullptr);
		const ActionList* actions = handler->GetActions(EventActivate);
		ASSERT_NE(actions, nullptr);
		// COUNT says 1, yet both known actions are read, so the count doesn't limit the list.
		ASSERT_EQ(actions->actions.size(), 2u) << "an unknown action kind is passed over";
		auto* go = dynamic_cast<GotoFrameAction*>(actions->actions[0]);
		ASSERT_NE(go, nullptr);
		EXPECT_EQ(go->frameIndex, 3);
		EXPECT_EQ(go->link.GetArea(), target) << "the current package matches its name without case";
		auto* pop = dynamic_cast<PopPageAction*>(actions->actions[1]);
		ASSERT_NE(pop, nullptr);
		// 258 is 256 + 2, which leaves 2 in one byte.
		EXPECT_EQ(pop->maxPriority, 2) << "the low byte is kept";
		package_.reset();
	}
}

TEST_F(XmlSchemaTest, TextAndImageReferences)
{
	// Empties the file map, so the page Read writes next is the only file in it.
	files->files.clear();
	Read("5.9",
	     "<TEXT><KEYFRAMES/><FONTLINK><NAME>Body</NAME><PACKAGE>Elsewhere</PACKAGE></FONTLINK><ALIGNMENT>RIGHT</ALIGNMENT>"
	     "<WRAPPING>1</WRAPPING><WRAP>0</WRAP><STRING>caf\xe9</STRING><SLIDERLINK>44</SLIDERLINK></TEXT>"
	     "<IMAGE><KEYFRAMES/><MATERIAL>M_Back</MATERIAL><BLENDINGMODE>add</BLENDINGMODE></IMAGE>"
	     "<IMAGE><KEYFRAMES/><MATERIALLINK><MATERIAL>5</MATERIAL></MATERIALLINK></IMAGE>"
	     "<IMAGE><KEYFRAMES/><MATERIAL>M_None</MATERIAL></IMAGE>");
	auto* text = static_cast<TextInstance*>(Child(0)->GetInstance());
	EXPECT_EQ(text->font, nullptr);
	EXPECT_EQ(text->alignment, 2);
	EXPECT_EQ(text->text, u"caf\u00e9") << "8-bit text widens as Latin-1";
	EXPECT_EQ(text->sliderLinkId, 44u);
	auto* named = static_cast<ImageInstance*>(Child(1)->GetInstance());
	// The image gives the name M_Back while the material has only the checksum, so a match shows
	// that the name is looked up by its checksum.
	EXPECT_EQ(named->material, package_->GetMaterials()[0]);
	EXPECT_EQ(named->blendMode, 17);
	EXPECT_EQ(static_cast<ImageInstance*>(Child(2)->GetInstance())->material, nullptr);
	EXPECT_EQ(static_cast<ImageInstance*>(Child(3)->GetInstance())->material, nullptr);
	// The two are the font link to Elsewhere and the material link to 5. M_None is also not found,
	// but stands in a plain MATERIAL tag and adds nothing.
	EXPECT_EQ(reader_->GetUnresolvedCount(), 2) << "only references written as links count";
}

TEST_F(XmlSchemaTest, TextStylesShapeFlagsAndSliderOrder)
{
	files->files.clear();
	// Children 0 and 1 are the texts, 2 to 4 the shapes and 5 the slider; the loops below rely on
	// this order. The second text leaves out all styles but BOLD, which checks that a missing flag
	// reads as false.
	Read("5.9",
	     "<TEXT><KEYFRAMES/><BOLD>1</BOLD><ITALICS>1</ITALICS><UNDERLINED>1</UNDERLINED><ELLIPSIS>1</ELLIPSIS>"
	     "<AUTOSIZED>1</AUTOSIZED><STRING>a</STRING></TEXT>"
	     "<TEXT><KEYFRAMES/><BOLD>0</BOLD><STRING>b</STRING></TEXT>"
	     "<RECTSHAPE><KEYFRAMES/><OUTLINED>1</OUTLINED><FILLED>0</FILLED></RECTSHAPE>"
	     "<RECTSHAPE><KEYFRAMES/><ISOUTLINED>0</ISOUTLINED><ISFILLED>1</ISFILLED></RECTSHAPE>"
	     "<RECTSHAPE><KEYFRAMES/></RECTSHAPE>"
	     "<SLIDER><KEYFRAMES/><RANGEMIN>2</RANGEMIN><RANGEMAX>40</RANGEMAX><MARGIN>3</MARGIN>"
	     "<ORIENTATION>Vertical</ORIENTATION><ORDER>Descending</ORDER><SNAPPING>1</SNAPPING></SLIDER>");
	const struct {
		bool bold, italic, underlined, ellipsis, autoSized;
	} texts[] = {{true, true, true, true, true}, {false, false, false, false, false}};
	for (std::size_t i = 0; i < 2; ++i) {
		auto* text = static_cast<TextInstance*>(Child(i)->GetInstance());
		EXPECT_EQ(text->bold, texts[i].bold) << i;
		EXPECT_EQ(text->italic, texts[i].italic) << i;
		EXPECT_EQ(text->underlined, texts[i].underlined) << i;
		EXPECT_EQ(text->ellipsis, texts[i].ellipsis) << i;
		EXPECT_EQ(text->autoSized, texts[i].autoSized) << i;
	}
	// The first two rows cover the two tag spellings, with and without IS. The last shape has no
	// flags at all and shows the defaults: outlined, not filled.
	const struct {
		bool outlined, filled;
	} shapes[] = {{true, false}, {false, true}, {true, false}};
	for (std::size_t i = 0; i < 3; ++i) {
		auto* shape = dynamic_cast<RectShapeInstance*>(Child(2 + i)->GetInstance());
		ASSERT_NE(shape, nullptr);
		EXPECT_EQ(shape->outlined, shapes[i].outlined) << i;
		EXPECT_EQ(shape->filled, shapes[i].filled) << i;
	}
	auto* slider = static_cast<SliderInstance*>(Child(5)->GetInstance());
	EXPECT_EQ(slider->orientation, 1);
	EXPECT_EQ(slider->order, 1);
	EXPECT_EQ(slider->GetMinimum(), 2);
	EXPECT_EQ(slider->GetMaximum(), 40);
	// The XML gives no value; 2 is the lower end of the range 2 to 40.
	EXPECT_EQ(slider->GetValue(), 2.0f) << "the range brings the value in";
	EXPECT_EQ(slider->margin, 3);
	EXPECT_TRUE(slider->IsSnapping());
}

TEST_F(XmlSchemaTest, KeyFrameActionsReadTheirLinksAndBytes)
{
	Read("5.9", "<AREAINST><KEYFRAMES><K><IDX>2</IDX><ACTIONS><COUNT>4</COUNT>"
	            "<Stop><AREALINK><AREA>2</AREA></AREALINK></Stop><Continue/>"
	            "<PushPage><PAGELINK><AREA>1</AREA><TOPLEVEL>1</TOPLEVEL></PAGELINK><PRIORITY>300</PRIORITY></PushPage>"
	            "<PushPage><PAGELINK><AREA>1</AREA></PAGELINK><TOPLEVEL>0</TOPLEVEL></PushPage></ACTIONS></K></KEYFRAMES></AREAINST>",
	     "<Area><ID>2</ID><FRAMERATE>10</FRAMERATE></Area>");
	// This node has no APPLYKEYFRAMESOPT, so its key frame stays on the node and can be read from
	// there.
	KeyFrame* key = (*Child(0)->GetKeyFrames())[0];
	ASSERT_NE(key->GetActions(), nullptr);
	const std::vector<Action*>& actions = key->GetActions()->actions;
	ASSERT_EQ(actions.size(), 4u);
	auto* stop = dynamic_cast<StopAction*>(actions[0]);
	auto* go = dynamic_cast<ContinueAction*>(actions[1]);
	auto* olderPush = dynamic_cast<PushPageAction*>(actions[2]);
	auto* push = dynamic_cast<PushPageAction*>(actions[3]);
	// All four casts must succeed before the lines below follow the pointers; a null one ends the
	// test here.
	ASSERT_TRUE(stop && go && olderPush && push);
	EXPECT_EQ(stop->link.GetArea(), package_->FindDefinitionById(2));
	EXPECT_EQ(go->link.GetArea(), nullptr) << "an action without a link keeps an empty one";
	EXPECT_EQ(olderPush->link.GetArea(), package_->GetDefinitions()[0]);
	EXPECT_EQ(olderPush->topLevel, 1) << "older files wrote the top-level flag inside the link";
	// 300 is 256 + 44.
	EXPECT_EQ(olderPush->priority, 44) << "the low byte of 300";
	EXPECT_EQ(push->topLevel, 0);
	// The missing link of Continue doesn't count as unresolved; only a link that was written and
	// found no target would.
	EXPECT_EQ(reader_->GetUnresolvedCount(), 0);
}

} // namespace
} // namespace tarsk::test
