/*
 * Builds pages and areas in memory, draws them into the fixture's recording target and compares
 * the recorded calls with exact strings. The first test pushes a page onto the manager's stack and
 * checks order, positions, tints and the replacing of a linked panel's texts and material. The
 * other two link areas to each other in a loop and drive them directly, where the proof is that
 * the calls return and the draw context ends balanced. Definitions and materials are created with
 * new and handed to the fixture's package before use.
 */
#include "UiTestSupport.h"

#include "ui/Package.h"

namespace tarsk::test {
namespace {

class PageDrawTest : public UiFixture {
protected:
	// The id comes from the same NameCrc that Id() prints, so an expected line can name a material
	// by its text name.
	TestMaterial* Material(const char* name)
	{
		auto* m = new TestMaterial;
		m->nameId = NameCrc(name);
		package.AddMaterial(m);
		return m;
	}
	static std::string Id(const char* name)
	{
		char text[16];
		// Padding to eight digits keeps leading zeros, which gives an id a fixed width that the
		// substr check further down relies on.
		std::snprintf(text, sizeof text, "%08x", NameCrc(name));
		return text;
	}

	Package package{"menu"};
};

TEST_F(PageDrawTest, APageDrawsIntoTheTargetWithItsExactCalls)
{
	TestMaterial* back = Material("M_Back");
	TestMaterial* panelArt = Material("M_Panel");
	auto* page = new Page;
	page->nameId = NameCrc("P_Main");
	package.AddDefinition(page);
	auto* panel = new Area;
	panel->nameId = NameCrc("A_Panel");
	package.AddDefinition(panel);
	auto* cursor = new CursorArea;
	// The hot spot is subtracted from the pointer: with the pointer at 200, 100 the arrow's corner
	// lands at 196, 93.
	cursor->SetHotSpot(4, 7);
	package.AddDefinition(cursor);

	// The page: a backdrop writing the mask, an image whose first key lies
	// later, a shape clipped to the mask, a linked panel and a hidden shape.
	Element* backdrop = AddChild(*page, TypeImage, "Back");
	static_cast<ImageInstance*>(backdrop->GetInstance())->material = back;
	// Rectangles are given as left, right, top, bottom, so this covers 640 by 480.
	AddKey<RectElement>(*backdrop, 0)->rect = {0, 640, 0, 480};
	backdrop->SetMaskMode(MaskSet);
	Element* late = AddChild(*page, TypeImage, "Late");
	static_cast<ImageInstance*>(late->GetInstance())->material = back;
	// The page is drawn without a tick, at time 0, which is before this key, so Late adds no line
	// to the expected calls.
	AddKey(*late, 10);
	Element* clipped = AddChild(*page, TypeRectShape, "Clipped");
	static_cast<RectShapeInstance*>(clipped->GetInstance())->ownKeyState.rect = {5, 15, 5, 15};
	clipped->SetMaskMode(MaskUse);
	Element* panelElement = AddChild(*page, TypeAreaInstance, "Panel");
	auto* panelInstance = static_cast<AreaInstance*>(panelElement->GetInstance());
	panelInstance->GetAreaLink().SetTarget(&package, panel);
	// The alpha byte 0x80 is 128 of 255 and shows up as the 0.50 in the panel's tint. The position
	// 100, 50 is added to the children's rectangles: the title's 0 200 0 20 becomes 100 300 50 70.
	panelInstance->ownKeyState = PositionElement(0x80FFFFFFu, 100, 50);
	// The label takes the place of the title's own text and panelArt that of the icon's material,
	// while L_Sub is addressed by its name id.
	panelInstance->label = u"Hello";
	panelInstance->material = panelArt;
	panelInstance->SetTextOverride(NameCrc("L_Sub"), u"Sub");
	Element* hidden = AddChild(*page, TypeRectShape, "Hidden");
	hidden->SetVisible(false);

	// The panel: a title and a subtitle text, and an icon.
	Element* title = AddChild(*panel, TypeText, "L_Title");
	static_cast<TextInstance*>(title->GetInstance())->text = u"Own";
	static_cast<TextInstance*>(title->GetInstance())->ownKeyState.rect = {0, 200, 0, 20};
	Element* sub = AddChild(*panel, TypeText, "L_Sub");
	static_cast<TextInstance*>(sub->GetInstance())->ownKeyState.rect = {0, 200, 20, 40};
	Element* icon = AddChild(*panel, TypeImage, "Icon");
	static_cast<ImageInstance*>(icon->GetInstance())->material = back;
	static_cast<ImageInstance*>(icon->GetInstance())->ownKeyState.rect = {10, 30, 10, 30};
	// The icon's blend mode is expected unchanged in its call, although its material is replaced
	// by the panel's.
	static_cast<ImageInstance*>(icon->GetInstance())->blendMode = 17;

	// The pointer cursor, drawn as the top overlay.
	Element* arrow = AddChild(*cursor, TypeImage, "Arrow");
	static_cast<ImageInstance*>(arrow->GetInstance())->material = back;
	static_cast<ImageInstance*>(arrow->GetInstance())->ownKeyState.rect = {0, 16, 0, 16};
	page->PushOverlay(cursor, true);

	PageStack& stack = manager->GetPageStack();
	stack.SetPointerPosition(200, 100);
	stack.Push(page, true, 0);
	stack.Draw();

	const std::string full = "tint=1.00,1.00,1.00,1.00";
	const std::string half = "tint=1.00,1.00,1.00,0.50";
	// Calls come in child order, with the linked panel's children in the panel's place and the
	// overlay last. Late and Hidden leave no trace, and the half tint ends with the panel, so the
	// cursor is back at full.
	const std::vector<std::string> expected = {
		"image " + Id("M_Back") + " 0 640 0 480 c=ffffffff blend=0 mask=1 " + full,
		"rect 00000001 5 15 5 15 c=ffffffff blend=0 mask=2 " + full,
		"text 00000005 100 300 50 70 c=ffffffff blend=0 mask=0 " + half,
		"text 00000003 100 300 70 90 c=ffffffff blend=0 mask=0 " + half,
		"image " + Id("M_Panel") + " 110 130 60 80 c=ffffffff blend=17 mask=0 " + half,
		"image " + Id("M_Back") + " 196 212 93 109 c=ffffffff blend=0 mask=0 " + full,
	};
	EXPECT_EQ(target.calls, expected);
	EXPECT_EQ(target.texts, (std::vector<std::u16string>{u"Hello", u"Sub"}));
	const DrawContext& context = *GetDrawContext();
	// Whatever the panel pushed must be popped again and its overrides cleared, or they would leak
	// into whatever is drawn next.
	EXPECT_EQ(context.GetPositionDepth(), 0);
	EXPECT_EQ(context.GetColourDepth(), 0);
	EXPECT_EQ(context.overrideText, nullptr);
	EXPECT_EQ(context.overrideMaterial, nullptr);

	// Without a label, material or override the panel's children show their own.
	target.calls.clear();
	target.texts.clear();
	// The override for L_Sub is left in place, so the second draw still shows Sub, while the title
	// falls back to Own.
	panelInstance->label.clear();
	panelInstance->material = nullptr;
	stack.Draw();
	EXPECT_EQ(target.texts, (std::vector<std::u16string>{u"Own", u"Sub"}));
	// Stops the test before calls[4] could be read past the end. Index 4 is the icon, after the
	// backdrop, the clipped shape and the two texts.
	ASSERT_GE(target.calls.size(), 5u);
	// Fourteen characters are the six of "image " plus the eight digits of the id.
	EXPECT_EQ(target.calls[4].substr(0, 14), "image " + Id("M_Back"));
	// The page is top-level with priority 0, so it falls within the limit of 127 and is the last
	// one this call removes.
	stack.Pop(true, 127);
}

TEST_F(PageDrawTest, PanelsThatShowEachOtherStopAtTheStackDepth)
{
	auto* a = new Area;
	auto* b = new Area;
	package.AddDefinition(a);
	package.AddDefinition(b);
	static_cast<AreaInstance*>(AddChild(*a, TypeAreaInstance, "ToB")->GetInstance())->GetAreaLink().SetTarget(&package, b);
	static_cast<AreaInstance*>(AddChild(*b, TypeAreaInstance, "ToA")->GetInstance())->GetAreaLink().SetTarget(&package, a);
	// The picture leaves a call whenever b is drawn, so the number of calls shows how often the
	// loop went round: at least once, but fewer than ten times.
	Element* picture = AddChild(*b, TypeImage, "Picture");
	static_cast<ImageInstance*>(picture->GetInstance())->material = Material("M");
	// The area is drawn directly and not through a PageStack, so the test resets the draw context
	// itself.
	GetDrawContext()->ResetFrame();
	a->Draw();
	EXPECT_FALSE(target.calls.empty());
	EXPECT_LT(target.calls.size(), 10u);
	EXPECT_EQ(GetDrawContext()->GetPositionDepth(), 0);
	Rect bounds;
	// Asking for bounds follows the links as well. The resulting values don't matter here, just
	// that the call comes back.
	a->GetChildren()[0]->GetInstance()->GetBounds(bounds);
	SUCCEED() << "both returned";
}

// Ticking, timing and playing walk the same links as drawing, so areas that
// show each other must stop there too, for plain and self-timed instances in
// every time mode.
TEST_F(PageDrawTest, PanelsThatShowEachOtherStopWhenTickedTimedAndPlayed)
{
	// ASSERT_TRUE needs a function returning void, which this lambda is. A failure there leaves
	// the lambda, not the whole test.
	const auto link = [&](Area& from, InstanceType type, int mode, const char* name, Area& to) {
		AreaLink& areaLink = static_cast<AreaInstance*>(AddChild(from, type, name)->GetInstance())->GetAreaLink();
		areaLink.SetTarget(&package, &to);
		ASSERT_TRUE(areaLink.SetTimeMode(mode));
	};
	for (const InstanceType type : {TypeAreaInstance, TypeAutonomousArea}) {
		for (int mode = 0; mode < 3; ++mode) {
			SCOPED_TRACE(testing::Message() << "type " << type << ", time mode " << mode);
			auto* a = new Area;
			auto* b = new Area;
			auto* self = new Area;
			package.AddDefinition(a);
			package.AddDefinition(b);
			package.AddDefinition(self);
			link(*a, type, mode, "ToB", *b);
			link(*b, type, mode, "ToA", *a);
			link(*self, type, mode, "ToSelf", *self);
			// b is not driven by itself, as it is reached through a. self covers the shortest
			// loop, an area that shows itself.
			for (Area* area : {a, self}) {
				// A stopped area keeps its time when ticked, so playing is switched on before the
				// ticks. The jump to 500 between them sends a time change round the loop too.
				area->SetPlaying(true);
				area->Tick(16);
				area->SetTime(500, true);
				area->Tick(16);
				area->SetPlaying(false);
				GetDrawContext()->ResetFrame();
				area->Draw();
				Rect bounds;
				area->GetChildren()[0]->GetInstance()->GetBounds(bounds);
				EXPECT_EQ(GetDrawContext()->GetPositionDepth(), 0);
			}
		}
	}
}

} // namespace
} // namespace tarsk::test
