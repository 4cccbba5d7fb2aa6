/*
 * Tests a single page without a stack: hit testing, press and release, pointer capture, focus,
 * keys, listeners and overlays, and finally the playing and hiding of a plain area. The buttons
 * share one look area and differ just in position, so hit results can be worked out from the
 * coordinates passed to AddButton. Handlers, listeners and the capturing control write to the
 * fixture's log, which the tests compare as a whole sequence.
 */
#include "UiTestSupport.h"

namespace tarsk::test {
namespace {

// A control that keeps the pointer once pressed, as a slider knob does.
class CapturingInstance : public ButtonInstance {
public:
	explicit CapturingInstance(std::vector<std::string>& log) : log_(log) {}
	bool WantsCapture() const override { return capture; }
	bool MouseMove(InteractiveElement*, const PointerEvent& e) override
	{
		// Only x is logged, so moves and releases that differ in y alone would look the same.
		log_.push_back("move " + std::to_string(e.x));
		return true;
	}
	bool MouseUp(InteractiveElement*, const PointerEvent& e) override
	{
		log_.push_back("up " + std::to_string(e.x));
		return false;
	}
	// Public so that a test can let go of the pointer between the press and the release.
	bool capture = true;

private:
	std::vector<std::string>& log_;
};

class RecordingListener : public PageListener {
public:
	RecordingListener(std::vector<std::string>& log, std::string name, bool consumeTicks = false)
		: log_(log), name_(std::move(name)), consumeTicks_(consumeTicks) {}
	bool Activated(Page*) override { return Note("activated"); }
	bool Deactivated(Page*) override { return Note("deactivated"); }
	bool Covered(Page*, Page*) override { return Note("covered"); }
	bool Uncovered(Page*, Page*) override { return Note("uncovered"); }
	bool Tick(Page*, uint32_t) override
	{
		// The note's own result is dropped, because here the tick's answer is the flag chosen at
		// construction.
		Note("tick");
		return consumeTicks_;
	}

private:
	bool Note(const char* what)
	{
		log_.push_back(name_ + ":" + what);
		return false;
	}
	std::vector<std::string>& log_;
	std::string name_;
	bool consumeTicks_;
};

class PageTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		// Every button shows a 20 x 20 placeholder at its position.
		AddChild(look, TypePlaceholder, "Face");
	}
	static PointerEvent At(int16_t x, int16_t y) { return PointerEvent{1, x, y}; }

	// Declared before the page so that it is destroyed after it, as listeners on the page hold a
	// reference to it.
	std::vector<std::string> log;
	Page page;
	ButtonArea look;
};

TEST_F(PageTest, HitTestingFindsTheTopmostVisibleControlWithInclusiveEdges)
{
	InteractiveElement* below = AddButton(page, look, "Below", 0, 0);
	InteractiveElement* above = AddButton(page, look, "Above", 10, 10);
	// This placeholder comes last and so lies over both buttons, yet hit testing passes through it
	// because it is not interactive.
	AddChild(page, TypePlaceholder, "NotAControl");
	EXPECT_EQ(page.HitTest(15, 15), above) << "later in the list means drawn on top";
	EXPECT_EQ(page.HitTest(5, 5), below);
	// Above covers 10 to 30 both ways. The point 30, 30 is its far corner and still counts, while
	// 31 is outside.
	EXPECT_EQ(page.HitTest(30, 30), above);
	EXPECT_EQ(page.HitTest(31, 30), nullptr);
	above->SetVisible(false);
	EXPECT_EQ(page.HitTest(15, 15), below);
	// The hidden Above still stretches the bounds from 20 to 30.
	EXPECT_EQ(page.GetBounds(), (Rect{0, 30, 0, 30})) << "every child counts, hidden or not";
}

TEST_F(PageTest, APressMovesTheFocusAndAReleaseElsewhereIsNotDelivered)
{
	InteractiveElement* a = AddButton(page, look, "A", 0, 0);
	InteractiveElement* b = AddButton(page, look, "B", 100, 0);
	auto* handler = new RecordingHandler(log, "a");
	handler->AddRef();
	a->AddEventHandler(handler);
	// The focus starts on b, so the press on a has to take it away.
	page.SetFocus(b);
	EXPECT_TRUE(page.MouseDown(At(5, 5)));
	EXPECT_EQ(page.GetFocused(), a);
	EXPECT_FALSE(b->IsFocused());
	EXPECT_TRUE(a->IsPressed());
	EXPECT_EQ(page.GetPressed(), a);
	log.clear();
	// The release over b is reported as not handled and a hears nothing, but the pressed state is
	// cleared all the same.
	EXPECT_FALSE(page.MouseUp(At(105, 5))) << "released over another control";
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(page.GetPressed(), nullptr);
	EXPECT_TRUE(page.MouseDown(At(5, 5)));
	EXPECT_TRUE(page.MouseUp(At(5, 5)));
	// The log was cleared after the first press, so this is the second press and its release over
	// the same control, which is what brings Activate.
	EXPECT_EQ(log, (std::vector<std::string>{"a:MouseDown", "a:SetFocus", "a:MouseUp", "a:Activate"}));
	EXPECT_FALSE(page.MouseDown(At(300, 300)));
	EXPECT_FALSE(page.MouseDblClick(At(300, 300)));
}

TEST_F(PageTest, ACapturingControlKeepsMovesAndTheReleaseOffItself)
{
	InteractiveElement* knob = AddControl(page, TypeButton, "Knob");
	auto* capturing = new CapturingInstance(log);
	// Replaces the instance the control came with, so the link to look must be set on the new one.
	// Without it the knob would have no face to hit at 5, 5.
	knob->SetInstance(capturing);
	capturing->GetAreaLink().SetTarget(nullptr, &look);
	InteractiveElement* other = AddButton(page, look, "Other", 100, 0);
	EXPECT_TRUE(page.MouseDown(At(5, 5)));
	EXPECT_EQ(page.GetCaptured(), knob);
	// 105, 5 lies over Other, which covers 100 to 120, but the move goes to the knob.
	EXPECT_TRUE(page.MouseMove(At(105, 5)));
	EXPECT_EQ(page.GetHovered(), nullptr) << "no hover change while captured";
	EXPECT_FALSE(other->IsOver());
	// The knob stops asking for capture before the release. It still receives that release at 110,
	// and the page holds no captured control afterwards. The page reports it as handled although
	// the instance returns false.
	capturing->capture = false;
	EXPECT_TRUE(page.MouseUp(At(110, 5)));
	EXPECT_EQ(page.GetCaptured(), nullptr);
	EXPECT_EQ(log, (std::vector<std::string>{"move 105", "up 110"}));
	// Afterwards the pointer hovers again.
	EXPECT_TRUE(page.MouseMove(At(105, 5)));
	EXPECT_EQ(page.GetHovered(), other);
	EXPECT_TRUE(other->IsOver());
	page.Deactivate();
	EXPECT_EQ(page.GetHovered(), nullptr);
	EXPECT_FALSE(other->IsOver());
}

TEST_F(PageTest, FirstFocusPrefersAnEnabledDefaultControl)
{
	InteractiveElement* first = AddButton(page, look, "First", 0, 0);
	InteractiveElement* second = AddButton(page, look, "Second", 0, 30);
	InteractiveElement* preferred = AddButton(page, look, "Preferred", 0, 60);
	preferred->SetDefault(true);
	second->SetFocus();
	// The result is false here, where a control gets the focus, and also on the empty page below,
	// so GetFocused is what tells the two apart.
	EXPECT_TRUE(page.FocusFirstInteractive() == false);
	EXPECT_EQ(page.GetFocused(), preferred);
	EXPECT_FALSE(second->IsFocused()) << "another focused control loses its focus";
	// With the default disabled the choice falls to the first control in the list, not to Second,
	// which was focused before.
	preferred->SetEnabled(false);
	page.FocusFirstInteractive();
	EXPECT_EQ(page.GetFocused(), first);
	Page empty;
	AddChild(empty, TypeImage, "Picture");
	EXPECT_FALSE(empty.FocusFirstInteractive());
	EXPECT_EQ(empty.GetFocused(), nullptr);
}

TEST_F(PageTest, KeysReachTheFocusedControlAndFocusFollowsTheBits)
{
	InteractiveElement* a = AddButton(page, look, "A", 0, 0);
	InteractiveElement* b = AddButton(page, look, "B", 0, 30);
	// Neighbours are given as name ids, and ResolveNeighbours has to run after they are set for
	// the key to lead from a to b.
	a->neighbourIds[DirDown] = b->nameId;
	page.ResolveNeighbours();
	EXPECT_FALSE(page.KeyDown(KeyEvent{keys::Down, 0})) << "nothing focused";
	page.SetFocus(a);
	EXPECT_TRUE(page.KeyDown(KeyEvent{keys::Down, 0}));
	EXPECT_EQ(page.GetFocused(), b);
	b->SetEnabled(false);
	EXPECT_FALSE(page.KeyDown(KeyEvent{keys::Up, 0})) << "a disabled control gets no key";
}

TEST_F(PageTest, ListenersHearNewestFirstAndATickCanBeHidden)
{
	auto* older = new RecordingListener(log, "older");
	auto* newer = new RecordingListener(log, "newer", true);
	older->AddRef();
	page.AddListener(older);
	newer->AddRef();
	page.AddListener(newer);
	page.NotifyActivated();
	page.Tick(10);
	// There is no "older:tick": newer answers true and keeps the tick from the listener added
	// before it. The page's own time still advances by 10.
	EXPECT_EQ(log, (std::vector<std::string>{"newer:activated", "older:activated", "newer:tick"}));
	EXPECT_EQ(page.GetTime(), 10u);
	PageListener* popped = page.PopListener();
	EXPECT_EQ(popped, newer);
	// The popped listener comes back with the reference taken before AddListener, so the caller
	// has to release it.
	popped->Release();
	EXPECT_EQ(page.ListenerCount(), 1u);
}

TEST_F(PageTest, OverlaysRestartWhenPushedAndOnlyTheTopOneTicks)
{
	// Both areas live on the test's stack, so they are popped again before the test ends and the
	// page keeps no pointer to them.
	Area first, second;
	AddChild(first, TypePlaceholder, "X");
	first.SetTime(500, false);
	// A time of 500 is set first to show that pushing rewinds to 0. With false the overlay does
	// not play either.
	page.PushOverlay(&first, false);
	EXPECT_EQ(first.GetTime(), 0u);
	EXPECT_FALSE(first.IsPlaying());
	page.PushOverlay(&second, true);
	page.Tick(7);
	EXPECT_EQ(second.GetTime(), 7u);
	EXPECT_EQ(first.GetTime(), 0u);
	EXPECT_EQ(page.PopOverlay(), &second);
	first.SetTime(300, false);
	page.PushOverlay(&first, true);
	EXPECT_EQ(first.GetTime(), 0u) << "pushed again, restarted again";
	EXPECT_EQ(page.PopOverlay(), &first);
	// The area was pushed twice and stands in the list twice, so it takes two pops to remove it.
	EXPECT_EQ(page.PopOverlay(), &first);
	EXPECT_FALSE(page.HasOverlays());
	EXPECT_EQ(page.PopOverlay(), nullptr);
}

TEST_F(PageTest, AreasPlayStopAndHide)
{
	Area area;
	Element* child = AddChild(area, TypeImage, "I");
	area.SetPlaying(false);
	area.Tick(50);
	EXPECT_EQ(area.GetTime(), 0u) << "a stopped area keeps its time";
	area.SetPlaying(true);
	area.Tick(50);
	EXPECT_EQ(area.GetTime(), 50u) << "and resumes from it";
	// The second flag decides whether the children follow: with false the child stays visible,
	// with true it is hidden too.
	area.SetVisible(false, false);
	EXPECT_FALSE(area.IsVisible());
	EXPECT_TRUE(child->IsVisible());
	area.SetVisible(false, true);
	EXPECT_FALSE(child->IsVisible());
	EXPECT_EQ(area.FindChildById(NameCrc("I")), child);
	EXPECT_EQ(area.FindChildById(NameCrc("J")), nullptr);
	Element* twin = AddChild(area, TypeImage, "I");
	EXPECT_NE(twin, child);
	EXPECT_EQ(area.FindChildById(NameCrc("I")), child) << "the earlier of two";
}

} // namespace
} // namespace tarsk::test
