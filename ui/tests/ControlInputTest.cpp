// Buttons, check boxes and radio buttons through the page's own event path:
// for each run of keys and pointer events, the state each control shows,
// its checked flag, the focus and the handlers' Activate and Escape.
#include "UiTestSupport.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarsk::test {
namespace {

// Key events use only the key and pointer events only the position. The helpers below set the
// unused fields to 0.
struct ControlEvent {
	enum Kind { KeyDown, KeyUp, Press, Release, DoubleClick, Move } kind;
	uint32_t key;
	int16_t x, y;
};

ControlEvent Down(uint32_t key) { return {ControlEvent::KeyDown, key, 0, 0}; }
ControlEvent Up(uint32_t key) { return {ControlEvent::KeyUp, key, 0, 0}; }
ControlEvent PressAt(int16_t x, int16_t y) { return {ControlEvent::Press, 0, x, y}; }
ControlEvent ReleaseAt(int16_t x, int16_t y) { return {ControlEvent::Release, 0, x, y}; }
ControlEvent DoubleAt(int16_t x, int16_t y) { return {ControlEvent::DoubleClick, 0, x, y}; }
ControlEvent MoveTo(int16_t x, int16_t y) { return {ControlEvent::Move, 0, x, y}; }

class ControlInputTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		// The looks differ in type, so both are cast to Area* to share one list. Going back to
		// ButtonArea* is valid because CheckBoxArea derives from it.
		for (Area* look : {static_cast<Area*>(&buttonLook), static_cast<Area*>(&boxLook)}) {
			static_cast<ButtonArea*>(look)->SetMsPerFrame(10);
			auto* shape = static_cast<RectShapeInstance*>(AddChild(*look, TypeRectShape, "Face")->GetInstance());
			// The face spans 0 to 20 both ways and gives each control its hit area. A control at x
			// 200 is hit at (210, 10), while (60, 60) and (400, 400) hit none.
			shape->ownKeyState.rect = {0, 20, 0, 20};
		}
		// B at the top left, R right of it and D below; a check box and three radio buttons in a row below.
		Add("B", TypeButton, 0, 0);
		Add("R", TypeButton, 100, 0);
		Add("D", TypeButton, 0, 100);
		Add("C", TypeCheckBox, 200, 0);
		Add("R1", TypeRadioButton, 0, 200);
		Add("R2", TypeRadioButton, 100, 200);
		Add("R3", TypeRadioButton, 200, 200);
		// Neighbours are one-way: D leads up to B only because it has its own link. C has none,
		// and B has nothing to its left, which one case relies on.
		Link("B", DirRight, "R");
		Link("B", DirDown, "D");
		Link("D", DirUp, "B");
		Link("R1", DirRight, "R2");
		Link("R2", DirLeft, "R1");
		Link("R2", DirRight, "R3");
		Link("R3", DirLeft, "R2");
		// Links are stored as ids, so they are resolved only after every control and id is in
		// place.
		page.ResolveNeighbours();
	}
	void Add(const char* name, int type, int16_t x, int16_t y)
	{
		InteractiveElement* control = AddControl(page, type, name);
		auto* instance = static_cast<ButtonInstance*>(control->GetInstance());
		// All controls of a kind share one look. What a single control shows is therefore read
		// from its instance's ownTime, not from the area's time.
		instance->GetAreaLink().SetTarget(nullptr, type == TypeButton ? static_cast<Area*>(&buttonLook) : &boxLook);
		instance->ownKeyState.x = x;
		instance->ownKeyState.y = y;
		auto* handler = new RecordingHandler(log, name);
		handler->AddRef();
		control->AddEventHandler(handler);
		controls[name] = control;
	}
	void Link(const char* from, int direction, const char* to) { controls[from]->neighbourIds[direction] = controls[to]->nameId; }
	void Send(const ControlEvent& e)
	{
		const PointerEvent at{1, e.x, e.y};
		switch (e.kind) {
		case ControlEvent::KeyDown: page.KeyDown(KeyEvent{e.key, 0}); break;
		case ControlEvent::KeyUp: page.KeyUp(KeyEvent{e.key, 0}); break;
		case ControlEvent::Press: page.MouseDown(at); break;
		case ControlEvent::Release: page.MouseUp(at); break;
		case ControlEvent::DoubleClick: page.MouseDblClick(at); break;
		case ControlEvent::Move: page.MouseMove(at); break;
		}
	}
	// The Activate and Escape calls the handlers heard, in order.
	std::vector<std::string> Outcomes() const
	{
		// Other lines the handlers log are left out, so a case lists only its activations and
		// escapes.
		std::vector<std::string> out;
		for (const std::string& line : log)
			if (line.find(":Activate") != std::string::npos || line.find(":Escape") != std::string::npos)
				out.push_back(line);
		return out;
	}

	// Handlers refer to this log and controls link to the looks, so all three are declared before
	// the page and destroyed after it.
	std::vector<std::string> log;
	ButtonArea buttonLook;
	CheckBoxArea boxLook;
	Page page;
	std::map<std::string, InteractiveElement*> controls;
};

struct ControlCase {
	const char* name;
	const char* focusFirst;
	// Runs after the reset and after the first focus is set, so a case can disable a control or
	// change its flags without losing the focus it starts from.
	std::function<void(std::map<std::string, InteractiveElement*>&)> setUp;
	std::vector<ControlEvent> events;
	std::vector<std::string> outcomes;
	// Null means that the focus is not checked.
	const char* focused;
	// The control whose state is looked at, the state it shows and the frame its look went to.
	const char* watched;
	int state;
	// Names of all checked boxes and radio buttons joined in the order C, R1, R2, R3, or empty
	// when none is checked.
	const char* checked;
};

TEST_F(ControlInputTest, EachRunOfEventsLeavesTheStatesFocusAndCallsItShould)
{
	using Controls = std::map<std::string, InteractiveElement*>;
	const auto none = [](Controls&) {};
	const auto button = [](Controls& c, const char* name) { return static_cast<ButtonInstance*>(c[name]->GetInstance()); };
	// Only a move changes whether a control counts as under the pointer. Pressing B and releasing
	// at (60, 60) leaves it PRESSED, but with a move to (60, 60) in between it ends SELECTED.
	// Likewise a click on C ends in CHKSELECTED, and in CHKOVER when a move to it came first. For
	// keys the release is what counts: the pad's accept activates without a key down before it.
	const ControlCase cases[] = {
		{"a press shows PRESSED", "R", none, {PressAt(10, 10)}, {}, "B", "B", StatePressed, ""},
		{"a click activates on release", "R", none, {PressAt(10, 10), ReleaseAt(10, 10)}, {"B:Activate"}, "B", "B",
		 StateSelected, ""},
		{"a release elsewhere activates nothing", "R", none, {PressAt(10, 10), ReleaseAt(60, 60)}, {}, "B", "B",
		 StatePressed, ""},
		{"leaving the button lets go of it", "R", none, {MoveTo(10, 10), PressAt(10, 10), MoveTo(60, 60), ReleaseAt(60, 60)},
		 {}, "B", "B", StateSelected, ""},
		{"the double-click kind waits for the double click", "R",
		 [&](Controls& c) { button(c, "B")->activateOnDoubleClick = 1; },
		 {PressAt(10, 10), ReleaseAt(10, 10), DoubleAt(10, 10)}, {"B:Activate"}, "B", "B", StateSelected, ""},
		{"without input a click is swallowed", "R", [&](Controls& c) { button(c, "B")->inputEnabled = 0; },
		 {PressAt(10, 10), ReleaseAt(10, 10)}, {}, "R", "B", StateEnabled, ""},
		{"the pointer over an unfocused button shows OVER", "R", none, {MoveTo(10, 10)}, {}, "R", "B", StateOver, ""},
		{"enter and the pad's accept activate on release", "B", none,
		 {Down(keys::Enter), Up(keys::Enter), Up(keys::PadAccept)}, {"B:Activate", "B:Activate"}, "B", "B", StateSelected,
		 ""},
		{"escape and the pad's back and cancel escape", "B", none,
		 {Up(keys::Escape), Up(keys::PadBack), Up(keys::PadCancel)}, {"B:Escape", "B:Escape", "B:Escape"}, "B", "B",
		 StateSelected, ""},
		{"tab goes right", "B", none, {Down(keys::Tab)}, {}, "R", "B", StateEnabled, ""},
		{"tab goes down without an enabled right neighbour", "B", [](Controls& c) { c["R"]->SetEnabled(false); },
		 {Down(keys::Tab)}, {}, "D", "R", StateDisabled, ""},
		{"the arrows and the pad's keys follow the neighbours", "B", none,
		 {Down(keys::Down), Down(keys::PadUp), Down(keys::PadDown), Down(keys::Up)}, {}, "B", "D", StateEnabled, ""},
		{"an arrow without a neighbour keeps the focus", "B", none, {Down(keys::Left)}, {}, "B", "B", StateSelected, ""},
		{"a click checks a check box", "B", none, {PressAt(210, 10), ReleaseAt(210, 10)}, {"C:Activate"}, "C", "C",
		 StateCheckedSelected, "C"},
		{"a second click unchecks it", "B", none,
		 {PressAt(210, 10), ReleaseAt(210, 10), PressAt(210, 10), ReleaseAt(210, 10)}, {"C:Activate", "C:Activate"}, "C",
		 "C", StateSelected, ""},
		{"a checked box under the pointer shows CHKOVER before CHKSELECTED", "B", none,
		 {MoveTo(210, 10), PressAt(210, 10), ReleaseAt(210, 10)}, {"C:Activate"}, "C", "C", StateCheckedOver, "C"},
		{"enter toggles a focused check box", "C", none, {Up(keys::Enter)}, {"C:Activate"}, "C", "C",
		 StateCheckedSelected, "C"},
		{"a disabled check box stays as it is", "B", [](Controls& c) { c["C"]->SetEnabled(false); },
		 {PressAt(210, 10), ReleaseAt(210, 10)}, {}, nullptr, "C", StateDisabled, ""},
		{"checking a radio button unchecks its group", "B", none,
		 {PressAt(210, 210), ReleaseAt(210, 210), PressAt(10, 210), ReleaseAt(10, 210)}, {"R3:Activate", "R1:Activate"},
		 "R1", "R3", StateEnabled, "R1"},
		{"a checked radio button stays checked and runs nothing", "B", none,
		 {PressAt(10, 210), ReleaseAt(10, 210), PressAt(10, 210), ReleaseAt(10, 210)}, {"R1:Activate"}, "R1", "R1",
		 StateCheckedSelected, "R1"},
	};
	for (const ControlCase& c : cases) {
		SCOPED_TRACE(c.name);
		// Every control back to where it started.
		page.SetFocus(nullptr);
		// The controls live through all cases, so whatever a case can change has to be put back
		// here.
		for (auto& [name, control] : controls) {
			control->SetEnabled(true);
			control->SetPressed(false);
			control->SetOver(false);
			// The qualified call runs the check box's own SetChecked for radio buttons too, so
			// clearing one control does not go through any group handling.
			if (auto* toggle = dynamic_cast<CheckBoxControl*>(control))
				toggle->CheckBoxControl::SetChecked(false);
			auto* instance = static_cast<ButtonInstance*>(control->GetInstance());
			instance->inputEnabled = 1;
			instance->activateOnDoubleClick = 0;
		}
		// Moves the pointer to an empty spot, so that no control still counts as under it from the
		// case before.
		page.MouseMove(PointerEvent{0, 400, 400});
		page.SetFocus(controls[c.focusFirst]);
		c.setUp(controls);
		// Cleared last, so the log holds only what the case's own events cause.
		log.clear();
		for (const ControlEvent& e : c.events)
			Send(e);
		EXPECT_EQ(Outcomes(), c.outcomes);
		// The page's choice of focus after a click on a disabled control is its own.
		if (c.focused) {
			// Stops the test here if nothing has the focus, because the next line dereferences it.
			ASSERT_NE(page.GetFocused(), nullptr);
			EXPECT_EQ(page.GetFocused()->nameId, NameCrc(c.focused));
		}
		InteractiveElement* watched = controls[c.watched];
		EXPECT_EQ(watched->GetVisualState(), c.state);
		// The look went to the state's frame, ten frames of 10 ms a state.
		EXPECT_EQ(static_cast<ButtonInstance*>(watched->GetInstance())->ownTime, static_cast<uint32_t>(100 * c.state));
		std::string checked;
		for (const char* name : {"C", "R1", "R2", "R3"})
			if (static_cast<CheckBoxControl*>(controls[name])->IsChecked())
				checked += name;
		EXPECT_EQ(checked, c.checked);
		// Ends a press that the case may have left held, as the first one does. The empty spot
		// keeps this release from activating anything.
		Send(ReleaseAt(400, 400));
	}
}

TEST_F(ControlInputTest, StateFramesComeFromTheAreasTable)
{
	// The expected time is state * 10 frames * 10 ms, so OVER, state 4, gives 400. A refused state
	// returns false and leaves the time at 0.
	const struct {
		const char* name;
		bool checkBox;
		int state;
		bool accepted;
		uint32_t time;
	} cases[] = {
		{"PRESSED on a button area", false, StatePressed, true, 100},
		{"OVER on a button area", false, StateOver, true, 400},
		{"a checked state lies outside a button area's table", false, StateCheckedPressed, false, 0},
		{"a negative state is refused", false, -1, false, 0},
		{"CHKPRESSED on a check-box area", true, StateCheckedPressed, true, 600},
		{"CHKOVER on a check-box area", true, StateCheckedOver, true, 900},
		{"beyond the check-box table", true, 10, false, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		ButtonArea plain;
		CheckBoxArea box;
		// Binds to one of the two objects without copying, so the check-box area keeps its longer
		// table, which reaches state 9.
		ButtonArea& area = c.checkBox ? box : plain;
		area.SetMsPerFrame(10);
		EXPECT_EQ(area.GotoStateFrame(c.state, false, false), c.accepted);
		EXPECT_EQ(area.GetTime(), c.time);
	}
	// A package's own frames replace the table.
	ButtonArea area;
	area.SetMsPerFrame(10);
	// The state is an index into this table: OVER is 4, which picks frame 12, and 12 * 10 ms is
	// 120.
	area.stateFrames = {0, 3, 6, 9, 12};
	area.GotoStateFrame(StateOver, false, false);
	EXPECT_EQ(area.GetTime(), 120u);
	// Going to the frame it is at does not start a stopped area.
	area.SetPlaying(false);
	area.GotoStateFrame(StateOver, false, true);
	EXPECT_FALSE(area.IsPlaying());
	// PRESSED is state 1 and picks frame 3, which differs from the current frame 12, so the
	// stopped area starts again.
	area.GotoStateFrame(StatePressed, false, true);
	EXPECT_TRUE(area.IsPlaying()) << "a new frame starts it when the user keeps its own clock";
}

} // namespace
} // namespace tarsk::test
