/*
 * Exercises the controls of an area: their state bits, the links between them, their event
 * handlers and the instances that turn keys and clicks into events. State bits decide a visual
 * state, which a button instance shows by moving its area's clock to that state's frame. Links are
 * stored as name ids and become usable pointers through ResolveNeighbours, which must run after
 * linking and before navigation. Radio buttons use the same links to find their group. Handlers
 * are reference counted and write to a shared log, which the tests compare with the expected order
 * of events.
 */
#include "UiTestSupport.h"

namespace tarsk::test {
namespace {

class InteractiveElementTest : public UiFixture {
protected:
	// The log outlives the area, whose handlers write to it as they go.
	std::vector<std::string> log;
	// Members are destroyed in reverse order of declaration, so moving this above the log would
	// let a deleted handler write to a vector that is already gone.
	Area area;
	InteractiveElement* Control(const char* name, int type = TypeButton) { return AddControl(area, type, name); }
	// Links one way only and stores just the id. The neighbour pointers do not follow until
	// ResolveNeighbours runs, and the way back needs a link of its own.
	static void Link(InteractiveElement* from, int direction, InteractiveElement* to)
	{
		from->neighbourIds[direction] = to->nameId;
	}
};

// The bits are set one after another without clearing the earlier ones, so each check shows which
// bit wins: disabled, pressed, focused, over, then plain enabled.
TEST_F(InteractiveElementTest, VisualStateFollowsTheBitsInPriorityOrder)
{
	InteractiveElement* b = Control("B");
	EXPECT_TRUE(b->IsEnabled());
	EXPECT_FALSE(b->IsDefault() || b->IsPressed() || b->IsFocused() || b->IsOver());
	EXPECT_EQ(b->GetVisualState(), StateEnabled);
	b->SetOver(true);
	EXPECT_EQ(b->GetVisualState(), StateOver);
	b->SetFocused(true);
	EXPECT_EQ(b->GetVisualState(), StateSelected) << "focused wins over the pointer";
	b->SetPressed(true);
	EXPECT_EQ(b->GetVisualState(), StatePressed);
	// Disabling drops the pressed and over bits but not the focus, although SetFocus is refused
	// from here on.
	b->SetEnabled(false);
	EXPECT_EQ(b->GetVisualState(), StateDisabled);
	EXPECT_TRUE(b->IsFocused()) << "disabling keeps the focus";
	EXPECT_FALSE(b->IsPressed() || b->IsOver());
	b->SetPressed(true);
	b->SetOver(true);
	EXPECT_FALSE(b->IsPressed() || b->IsOver()) << "a disabled element ignores them";
	EXPECT_FALSE(b->SetFocus());
	EXPECT_FALSE(b->Activate());
	EXPECT_FALSE(b->Escape());
}

// The links run A, B, C downwards and back up, and from A to the right into D and E, which point
// at each other.
TEST_F(InteractiveElementTest, NavigationSkipsDisabledNeighboursAndEndsOnCycles)
{
	InteractiveElement* a = Control("A");
	InteractiveElement* b = Control("B");
	InteractiveElement* c = Control("C");
	InteractiveElement* d = Control("D");
	InteractiveElement* e = Control("E");
	Link(a, DirDown, b);
	Link(b, DirDown, c);
	Link(c, DirUp, b);
	Link(b, DirUp, a);
	// A loop of disabled elements that never returns to its start.
	Link(a, DirRight, d);
	Link(d, DirRight, e);
	Link(e, DirRight, d);
	// A neighbour id naming no child leaves that neighbour none.
	c->neighbourIds[DirLeft] = NameCrc("Nobody");
	area.ResolveNeighbours();
	EXPECT_EQ(c->neighbours[DirLeft], nullptr);
	b->SetEnabled(false);
	d->SetEnabled(false);
	e->SetEnabled(false);
	a->SetFocus();
	// B is disabled, so the walk goes on from B in the same direction and reaches C, which takes
	// the focus from A.
	EXPECT_EQ(a->Navigate(DirDown), c);
	EXPECT_FALSE(a->IsFocused());
	EXPECT_TRUE(c->IsFocused());
	EXPECT_EQ(c->Navigate(DirUp), a) << "B is skipped";
	// The walk goes D, E, D and does not come back to A, so stopping only at the starting element
	// would loop forever.
	EXPECT_EQ(a->Navigate(DirRight), a) << "the disabled loop D, E, D ends";
	EXPECT_TRUE(a->IsFocused());
	EXPECT_EQ(a->Navigate(DirLeft), a);
	// A -> B (disabled) -> A keeps the focus on A.
	Link(b, DirLeft, a);
	Link(a, DirLeft, b);
	// The new links are only ids so far, and without a second resolve the old pointers would be
	// followed.
	area.ResolveNeighbours();
	EXPECT_EQ(a->Navigate(DirLeft), a);
}

TEST_F(InteractiveElementTest, HandlersHearEventsNewestFirstUntilOneConsumes)
{
	InteractiveElement* b = Control("B");
	auto* oldest = new RecordingHandler(log, "oldest");
	auto* middle = new RecordingHandler(log, "middle", true);
	auto* newest = new RecordingHandler(log, "newest");
	for (EventHandler* h : {static_cast<EventHandler*>(oldest), static_cast<EventHandler*>(middle), static_cast<EventHandler*>(newest)}) {
		// The element takes over this reference. PopEventHandler hands it back, which is why the
		// Release further down deletes the handler.
		h->AddRef();
		b->AddEventHandler(h);
	}
	// The result tells whether a handler consumed the event. The middle one does, so the oldest
	// hears nothing.
	EXPECT_TRUE(b->Activate());
	EXPECT_EQ(log, (std::vector<std::string>{"newest:Activate", "middle:Activate"}));
	log.clear();
	middle->SetEnabled(false);
	EXPECT_FALSE(b->Escape());
	EXPECT_EQ(log, (std::vector<std::string>{"newest:Escape", "oldest:Escape"})) << "disabled, not removed";
	log.clear();
	b->SetFocus();
	b->SetFocus();
	// Two calls times the two handlers still enabled make four entries.
	EXPECT_EQ(log.size(), 4u) << "SetFocus on a focused element tells the handlers again";
	log.clear();
	EventHandler* popped = b->PopEventHandler();
	EXPECT_EQ(popped, newest);
	popped->Release();
	EXPECT_EQ(log, (std::vector<std::string>{"newest:deleted"}));
	b->ClearEventHandlers();
	// The popped handler left one entry and clearing adds one for each of the other two, the
	// disabled one included.
	EXPECT_EQ(log.size(), 3u);
}

TEST_F(InteractiveElementTest, AHandlerSharedByEveryControlOfAnAreaIsDeletedWithTheLast)
{
	InteractiveElement* a = Control("A");
	InteractiveElement* b = Control("B");
	AddChild(area, TypeImage, "Picture");
	auto* shared = new RecordingHandler(log, "shared");
	shared->AddRef();
	area.AddEventHandlerToInteractiveChildren(shared);
	// The caller's single reference becomes one for each interactive child. The image is not
	// interactive and takes none.
	EXPECT_EQ(shared->GetRefCount(), 2u);
	a->Activate();
	b->Activate();
	EXPECT_EQ(log, (std::vector<std::string>{"shared:Activate", "shared:Activate"}));
	a->ClearEventHandlers();
	// Still the two Activate entries: B holds a reference, so clearing A does not delete the
	// handler.
	EXPECT_EQ(log.size(), 2u);
	area.RemoveEventHandlersFromInteractiveChildren();
	EXPECT_EQ(log.back(), "shared:deleted");
}

// With focus and pointer both on the box, the unchecked state shows the focus while the checked
// state shows the pointer.
TEST_F(InteractiveElementTest, ChecksShowTheirCheckedStatesWithThePointerBeforeTheFocus)
{
	auto* box = static_cast<CheckBoxControl*>(Control("Box", TypeCheckBox));
	ASSERT_TRUE(IsToggleElement(*box));
	EXPECT_FALSE(IsRadioButtonElement(*box));
	EXPECT_FALSE(box->IsChecked());
	box->SetFocused(true);
	box->SetOver(true);
	EXPECT_EQ(box->GetVisualState(), StateSelected);
	// False only means that no handler consumed the event; the box is toggled all the same.
	EXPECT_TRUE(box->Activate() == false);
	EXPECT_TRUE(box->IsChecked());
	EXPECT_EQ(box->GetVisualState(), StateCheckedOver);
	box->SetOver(false);
	EXPECT_EQ(box->GetVisualState(), StateCheckedSelected);
	box->SetPressed(true);
	EXPECT_EQ(box->GetVisualState(), StateCheckedPressed);
	box->SetEnabled(false);
	EXPECT_EQ(box->GetVisualState(), StateCheckedDisabled);
	EXPECT_FALSE(box->Activate());
	EXPECT_TRUE(box->IsChecked());
}

// The group is found by walking the links. R3 has no link to R1, so the walk has to pass through
// R2 even though R2 is not checked.
TEST_F(InteractiveElementTest, CheckingARadioButtonUnchecksItsGroupButNotOtherControls)
{
	auto* r1 = static_cast<RadioButtonControl*>(Control("R1", TypeRadioButton));
	auto* r2 = static_cast<RadioButtonControl*>(Control("R2", TypeRadioButton));
	auto* r3 = static_cast<RadioButtonControl*>(Control("R3", TypeRadioButton));
	auto* box = static_cast<CheckBoxControl*>(Control("Box", TypeCheckBox));
	Link(r1, DirRight, r2);
	Link(r2, DirLeft, r1);
	Link(r2, DirRight, r3);
	Link(r3, DirLeft, r2);
	Link(r1, DirDown, box);
	area.ResolveNeighbours();
	box->SetChecked(true);
	r1->SetChecked(true);
	EXPECT_TRUE(r3->Activate() == false);
	EXPECT_TRUE(r3->IsChecked());
	EXPECT_FALSE(r1->IsChecked()) << "through the middle one";
	EXPECT_FALSE(r2->IsChecked());
	EXPECT_TRUE(box->IsChecked()) << "a check box is no member of the group";
	auto* handler = new RecordingHandler(log, "h");
	handler->AddRef();
	r3->AddEventHandler(handler);
	EXPECT_FALSE(r3->Activate());
	EXPECT_TRUE(log.empty()) << "an already checked radio button does nothing";
}

// Events are handed straight to A's instance, so A still answers Enter and cancel after the focus
// has moved to the button below.
TEST_F(InteractiveElementTest, ButtonsTurnKeysIntoFocusMovesActivateAndEscape)
{
	ButtonArea look;
	InteractiveElement* a = AddButton(area, look, "A", 0, 0);
	InteractiveElement* below = AddButton(area, look, "Below", 0, 40);
	Link(a, DirDown, below);
	area.ResolveNeighbours();
	auto* handler = new RecordingHandler(log, "h");
	handler->AddRef();
	a->AddEventHandler(handler);
	Instance* instance = a->GetInstance();
	a->SetFocus();
	log.clear();
	// Tab without a right neighbour goes down.
	EXPECT_TRUE(instance->KeyDown(a, KeyEvent{keys::Tab, 0}));
	EXPECT_TRUE(below->IsFocused());
	EXPECT_FALSE(a->IsFocused());
	EXPECT_TRUE(instance->KeyUp(a, KeyEvent{keys::Enter, 0}));
	EXPECT_TRUE(instance->KeyUp(a, KeyEvent{keys::PadCancel, 0}));
	// Handlers hear the key before the focus moves. Enter and cancel act on key up, and the key up
	// itself leaves no entry.
	EXPECT_EQ(log, (std::vector<std::string>{"h:KeyDown", "h:KillFocus", "h:Activate", "h:Escape"}));
	// With input off a click reports handled and neither presses nor activates.
	static_cast<ButtonInstance*>(instance)->inputEnabled = 0;
	log.clear();
	EXPECT_TRUE(instance->MouseDown(a, PointerEvent{}));
	EXPECT_TRUE(instance->MouseUp(a, PointerEvent{}));
	EXPECT_FALSE(a->IsPressed());
	EXPECT_EQ(log, (std::vector<std::string>{"h:MouseDown", "h:MouseUp"}));
}

// At 10 ms a frame, the time is ten times the state's start frame: pressed starts at frame 10, so
// 100 ms, and over at frame 40, so 400 ms.
TEST_F(InteractiveElementTest, AButtonShowsItsStateOnItsAreasStateFrame)
{
	ButtonArea look;
	look.SetMsPerFrame(10);
	InteractiveElement* b = AddButton(area, look, "B", 0, 0);
	auto* instance = static_cast<ButtonInstance*>(b->GetInstance());
	b->SetPressed(true);
	EXPECT_EQ(look.GetTime(), 100u) << "PRESSED starts at frame 10";
	EXPECT_EQ(instance->ownTime, 100u);
	b->SetPressed(false);
	b->SetOver(true);
	EXPECT_EQ(instance->ownTime, 400u);
	// The double-click variant activates on a double click only.
	instance->activateOnDoubleClick = 1;
	auto* handler = new RecordingHandler(log, "h");
	handler->AddRef();
	b->AddEventHandler(handler);
	// With the double-click option set, the release is reported to the handler but does not
	// activate.
	instance->MouseUp(b, PointerEvent{});
	EXPECT_EQ(log, (std::vector<std::string>{"h:MouseUp"}));
	instance->MouseDblClick(b, PointerEvent{});
	EXPECT_EQ(log.back(), "h:Activate");
	// A checked check box shows its checked frames.
	CheckBoxArea boxLook;
	boxLook.SetMsPerFrame(10);
	auto* box = static_cast<CheckBoxControl*>(AddControl(area, TypeCheckBox, "Box"));
	// This control was made without an area, so its instance needs a link to one before any state
	// frame can show.
	static_cast<AreaInstance*>(box->GetInstance())->GetAreaLink().SetTarget(nullptr, &boxLook);
	box->SetChecked(true);
	box->SetPressed(true);
	// Checked states start at frame 50, and checked pressed is the second of them: frame 60 at 10
	// ms is 600.
	EXPECT_EQ(boxLook.GetTime(), 600u);
	// SetTime on a check-box instance leaves its clock alone.
	box->GetInstance()->SetTime(5);
	EXPECT_EQ(static_cast<ButtonInstance*>(box->GetInstance())->ownTime, 600u);
}

} // namespace
} // namespace tarsk::test
