// The slider through the page's own event path: its parts laid out along the
// track, the value under the keys, the ends and the dragged knob, the states
// its parts show, the clients that follow it and what it draws.
#include "UiTestSupport.h"

#include "ui/SliderInstance.h"

#include <string>
#include <vector>

namespace tarsk::test {
namespace {

// Keeps the values in the order they were reported, so a missing or repeated report shows up as
// well as a wrong one.
class ValueLog : public SliderClient {
public:
	void OnSliderValue(int value) override { values.push_back(value); }
	std::vector<int> values;
};

// One step of a scripted interaction. Only Key uses the key code, and only the pointer kinds use x
// and y.
struct SliderInput {
	enum Kind { Key, Press, Move, Release } kind;
	uint32_t key;
	int16_t x, y;
};

SliderInput Key(uint32_t code) { return {SliderInput::Key, code, 0, 0}; }
SliderInput Press(int16_t x, int16_t y) { return {SliderInput::Press, 0, x, y}; }
SliderInput Move(int16_t x, int16_t y) { return {SliderInput::Move, 0, x, y}; }
SliderInput Release(int16_t x, int16_t y) { return {SliderInput::Release, 0, x, y}; }

// Puts a slider and a button on a page, with the four part areas outside the page and reached
// through the slider's links. With the slider at 50, 20 the header covers x 50 to 60, the track 60
// to 160 and the footer 160 to 170, all from y 20 to 30. The knob can travel 100 - 10 = 90 pixels
// over the values 0 to 10, so one step is 9 pixels. Most expected positions below follow from
// that.
class SliderInstanceTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		// Header and footer 10 by 10, a track 100 long and a 10-pixel knob.
		Part(header, "HeaderLook", 10, 10);
		Part(footer, "FooterLook", 10, 10);
		Part(knob, "KnobLook", 10, 10);
		Part(track, "TrackLook", 100, 10);
		control = AddControl(page, TypeSlider, "Slider");
		slider = static_cast<SliderInstance*>(control->GetInstance());
		slider->headerLink.SetTarget(nullptr, &header);
		slider->footerLink.SetTarget(nullptr, &footer);
		slider->knobLink.SetTarget(nullptr, &knob);
		slider->trackLink.SetTarget(nullptr, &track);
		slider->ownKeyState.x = 50;
		slider->ownKeyState.y = 20;
		next = AddControl(page, TypeButton, "Next");
		// All four directions lead to the button, so a key the slider does not use itself shows up
		// as the focus landing on Next.
		control->neighbourIds[DirLeft] = next->nameId;
		control->neighbourIds[DirRight] = next->nameId;
		control->neighbourIds[DirUp] = next->nameId;
		control->neighbourIds[DirDown] = next->nameId;
		// Has to follow the assignments above, since it works from the ids they store.
		page.ResolveNeighbours();
		handler = new RecordingHandler(log, "h");
		handler->AddRef();
		control->AddEventHandler(handler);
		slider->AddClient(&clients);
	}
	void TearDown() override
	{
		// The client list is declared after the page and is therefore destroyed before it.
		// Removing it here keeps the slider from holding a pointer to a dead client.
		slider->RemoveClient(&clients);
		UiFixture::TearDown();
	}
	// Gives a part its size through a single rectangle shape. At 10 ms per frame the states read
	// back as part times: 100 is PRESSED, 200 DISABLED, 300 SELECTED and 400 OVER, while 0 is the
	// normal look.
	void Part(ButtonArea& area, const char* name, int16_t width, int16_t height)
	{
		area.SetMsPerFrame(10);
		auto* shape = static_cast<RectShapeInstance*>(AddChild(area, TypeRectShape, name)->GetInstance());
		shape->ownKeyState.rect = {0, width, 0, height};
	}
	// Feeds one step to the page rather than to the slider, so focus, capture and hit testing take
	// part. A key goes down and up in the same step.
	void Send(const SliderInput& input)
	{
		const PointerEvent at{1, input.x, input.y};
		switch (input.kind) {
		case SliderInput::Key:
			page.KeyDown(KeyEvent{input.key, 0});
			page.KeyUp(KeyEvent{input.key, 0});
			break;
		case SliderInput::Press: page.MouseDown(at); break;
		case SliderInput::Move: page.MouseMove(at); break;
		case SliderInput::Release: page.MouseUp(at); break;
		}
	}
	// Counts only the lines that match exactly, so other events the handler logs do not matter.
	int Activations() const
	{
		int n = 0;
		for (const std::string& line : log)
			n += line == "h:Activate";
		return n;
	}

	std::vector<std::string> log;
	// Declared before the page so that they are destroyed after it: the slider on the page has
	// links that point at them.
	ButtonArea header, footer, knob, track;
	Page page;
	InteractiveElement* control = nullptr;
	InteractiveElement* next = nullptr;
	SliderInstance* slider = nullptr;
	RecordingHandler* handler = nullptr;
	ValueLog clients;
};

TEST_F(SliderInstanceTest, APageLaysThePartsOutAlongTheTrack)
{
	// Horizontal: header, track and footer in a row from the slider's position.
	Rect bounds;
	slider->GetBounds(bounds);
	EXPECT_EQ(bounds, (Rect{50, 170, 20, 30}));
	EXPECT_EQ(slider->GetPartRect(SliderInstance::PartHeader), (Rect{50, 60, 20, 30}));
	EXPECT_EQ(slider->GetPartRect(SliderInstance::PartTrack), (Rect{60, 160, 20, 30}));
	EXPECT_EQ(slider->GetPartRect(SliderInstance::PartFooter), (Rect{160, 170, 20, 30}));
	// At 9 pixels a step, an ascending value of 2.4 puts the knob at 60 + 21.6, cut to 81, and
	// snapped to 2 at 78. Descending counts back from 150, so 2 gives 132. In the vertical cases
	// the track runs from y 30 to 130 and the minimum of an ascending slider has the knob at 120.
	const struct {
		const char* name;
		int32_t orientation, order, margin;
		float value;
		bool snapping;
		Rect knob;
	} cases[] = {
		{"ascending starts at the left", 0, 0, 0, 0.0f, false, {60, 70, 20, 30}},
		{"the knob travels the track less its own width", 0, 0, 0, 10.0f, false, {150, 160, 20, 30}},
		{"a margin keeps both ends free", 0, 0, 5, 0.0f, false, {65, 75, 20, 30}},
		{"descending runs from the right", 0, 1, 0, 2.0f, false, {132, 142, 20, 30}},
		{"values between steps place the knob between", 0, 0, 0, 2.4f, false, {81, 91, 20, 30}},
		{"snapping places it at the rounded value", 0, 0, 0, 2.4f, true, {78, 88, 20, 30}},
		// A vertical track 100 high below the header.
		{"vertical ascending has its minimum at the bottom", 1, 0, 0, 0.0f, false, {50, 60, 120, 130}},
		{"vertical descending has it at the top", 1, 1, 0, 0.0f, false, {50, 60, 30, 40}},
	};
	auto* trackShape = static_cast<RectShapeInstance*>(track.GetChildren()[0]->GetInstance());
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// The track's own shape decides its length, so it has to be turned along with the
		// orientation.
		trackShape->ownKeyState.rect = c.orientation == 1 ? Rect{0, 10, 0, 100} : Rect{0, 100, 0, 10};
		slider->orientation = c.orientation;
		slider->order = c.order;
		slider->margin = c.margin;
		slider->SetSnapping(c.snapping);
		slider->SetValue(c.value);
		// Orientation, order, margin and the shape's rectangle are plain fields, so the part
		// rectangles are worked out again before they are read.
		slider->Layout();
		EXPECT_EQ(slider->GetPartRect(SliderInstance::PartKnob), c.knob);
	}
	// A knob taller than the rest: the others are centred on it.
	trackShape->ownKeyState.rect = {0, 100, 0, 10};
	// The knob is now 20 high and the row with it. The other parts are 10 high and sit (20 - 10) /
	// 2 = 5 pixels lower, from 25 to 35.
	static_cast<RectShapeInstance*>(knob.GetChildren()[0]->GetInstance())->ownKeyState.rect = {0, 10, 0, 20};
	slider->orientation = 0;
	slider->order = 0;
	slider->margin = 0;
	slider->SetValue(0.0f);
	slider->Layout();
	EXPECT_EQ(slider->GetPartRect(SliderInstance::PartHeader), (Rect{50, 60, 25, 35}));
	EXPECT_EQ(slider->GetPartRect(SliderInstance::PartTrack), (Rect{60, 160, 25, 35}));
	EXPECT_EQ(slider->GetPartRect(SliderInstance::PartKnob), (Rect{60, 70, 20, 40}));
}

// A starting state, the steps to send and what must hold afterwards. The activations are the
// number of Activate events, and focused is the name of the control that ends up with the focus.
struct SliderCase {
	const char* name;
	int32_t orientation, order;
	float start;
	std::vector<SliderInput> inputs;
	float value;
	int activations;
	const char* focused;
};

TEST_F(SliderInstanceTest, EachInputLeavesTheValueAndFocusItShould)
{
	// A point on the track becomes the knob's middle: 110 puts its left edge at 105, which is 45
	// pixels along and so 5 steps. On the descending track 74 gives a left edge of 69, 81 pixels
	// short of 150, hence 9. A press or key that cannot change the value activates nothing, except
	// Enter, which does so without a change. The vertical cases use only keys, so the track can
	// keep its horizontal shape.
	const SliderCase cases[] = {
		{"a press on the footer steps up once", 0, 0, 0.0f, {Press(165, 25), Release(165, 25)}, 1.0f, 1, "Slider"},
		{"the header cannot step below the minimum", 0, 0, 0.0f, {Press(55, 25), Release(55, 25)}, 0.0f, 0, "Slider"},
		{"the header steps down", 0, 0, 3.0f, {Press(55, 25)}, 2.0f, 1, "Slider"},
		{"a press on the track moves the knob under the pointer", 0, 0, 0.0f, {Press(110, 25)}, 5.0f, 1, "Slider"},
		{"dragging follows the pointer and stays within the range", 0, 0, 0.0f,
		 {Press(110, 25), Move(150, 25), Move(400, 25), Release(400, 25)}, 10.0f, 3, "Slider"},
		{"a descending track is read from its right", 0, 1, 0.0f, {Press(74, 25)}, 9.0f, 1, "Slider"},
		{"right and left step a horizontal slider", 0, 0, 5.0f,
		 {Key(keys::Right), Key(keys::Right), Key(keys::Left)}, 6.0f, 3, "Slider"},
		{"a descending one steps the other way", 0, 1, 5.0f, {Key(keys::Right)}, 4.0f, 1, "Slider"},
		{"end and home go to the ends", 0, 0, 5.0f, {Key(keys::End)}, 10.0f, 1, "Slider"},
		{"home on a vertical ascending slider goes to the maximum", 1, 0, 5.0f, {Key(keys::Home)}, 10.0f, 1,
		 "Slider"},
		{"the pad keys step either orientation", 1, 0, 5.0f, {Key(keys::PadUp), Key(keys::PadUp), Key(keys::PadDown)},
		 6.0f, 3, "Slider"},
		{"up steps a vertical ascending slider up", 1, 0, 5.0f, {Key(keys::Up)}, 6.0f, 1, "Slider"},
		{"left on a vertical slider moves the focus", 1, 0, 5.0f, {Key(keys::Left)}, 5.0f, 0, "Next"},
		{"right at the maximum moves the focus", 0, 0, 10.0f, {Key(keys::Right)}, 10.0f, 0, "Next"},
		{"tab moves the focus", 0, 0, 5.0f, {Key(keys::Tab)}, 5.0f, 0, "Next"},
		{"enter activates without a change", 0, 0, 5.0f, {Key(keys::Enter)}, 5.0f, 1, "Slider"},
	};
	for (const SliderCase& c : cases) {
		SCOPED_TRACE(c.name);
		// Some cases end with the focus on Next, so it is brought back each time.
		page.SetFocus(control);
		slider->orientation = c.orientation;
		slider->order = c.order;
		slider->SetValue(c.start);
		// Cleared after the setup, so that only events caused by the inputs are counted.
		log.clear();
		for (const SliderInput& input : c.inputs)
			Send(input);
		// Several cases press without releasing. This ends their drag before the next case starts,
		// and it must not add an activation of its own.
		Send(Release(0, 0));
		EXPECT_FLOAT_EQ(slider->GetValue(), c.value);
		EXPECT_EQ(Activations(), c.activations);
		ASSERT_NE(page.GetFocused(), nullptr);
		EXPECT_EQ(page.GetFocused()->nameId, NameCrc(c.focused));
		EXPECT_FALSE(slider->WantsCapture()) << "a release ends the drag";
	}
}

TEST_F(SliderInstanceTest, APressOnTheTrackPressesTheKnobAndKeepsThePointer)
{
	page.SetFocus(control);
	// The knob starts at 60 to 70, so 110 hits bare track. The value becomes 5, the knob moves to
	// 105 to 115 and is then the part under the pointer, so it is the knob and not the track that
	// counts as pressed.
	Send(Press(110, 25));
	EXPECT_EQ(slider->GetPressedPart(), SliderInstance::PartKnob);
	EXPECT_EQ(slider->GetHoveredPart(), SliderInstance::PartKnob);
	EXPECT_TRUE(slider->WantsCapture());
	EXPECT_EQ(knob.GetTime(), 100u) << "the knob shows PRESSED";
	// While the page has the control captured, moves reach the slider even when the pointer has
	// left it.
	EXPECT_EQ(page.GetCaptured(), control);
	Send(Release(110, 25));
	EXPECT_EQ(slider->GetPressedPart(), SliderInstance::PartNone);
	EXPECT_EQ(slider->GetHoveredPart(), SliderInstance::PartKnob);
	EXPECT_EQ(knob.GetTime(), 400u) << "then OVER";
	Send(Move(110, 25));
	EXPECT_EQ(slider->GetHoveredPart(), SliderInstance::PartKnob);
	// Far outside every part, and with no capture left to hold the hover.
	Send(Move(300, 300));
	EXPECT_EQ(slider->GetHoveredPart(), SliderInstance::PartNone);
	EXPECT_EQ(knob.GetTime(), 300u) << "then SELECTED, the slider keeping the focus";
}

TEST_F(SliderInstanceTest, TheEndsShowWhetherTheyCanStillMoveTheValue)
{
	slider->SetValue(5.0f);
	EXPECT_EQ(footer.GetTime(), 0u);
	slider->SetValue(10.0f);
	EXPECT_EQ(footer.GetTime(), 200u) << "the increasing end at the maximum is DISABLED";
	EXPECT_EQ(header.GetTime(), 0u);
	slider->SetValue(0.0f);
	EXPECT_EQ(header.GetTime(), 200u);
	EXPECT_EQ(footer.GetTime(), 0u);
	// An empty range disables both ends, makes the slider inactive and hides the knob.
	slider->SetValue(4.0f);
	// The value has to follow the range, so 4 is pulled down to 0.
	slider->SetRange(0, 0);
	EXPECT_EQ(slider->GetValue(), 0.0f);
	EXPECT_FALSE(slider->IsActive());
	EXPECT_EQ(header.GetTime(), 200u);
	EXPECT_EQ(footer.GetTime(), 200u);
	// The point lies on the track, but an inactive slider answers no hit at all.
	EXPECT_EQ(slider->HitTest(Point{110, 25}), SliderInstance::PartNone);
	target.calls.clear();
	slider->Draw();
	EXPECT_EQ(target.calls.size(), 3u) << "header, footer and track, no knob";
	// A reversed slider's header is its increasing end.
	slider->SetRange(0, 10);
	// Vertical and ascending has its maximum at the top, where the header is, so at 10 it is the
	// header that can do nothing more.
	slider->orientation = 1;
	slider->SetValue(10.0f);
	EXPECT_EQ(header.GetTime(), 200u);
	EXPECT_EQ(footer.GetTime(), 0u);
}

TEST_F(SliderInstanceTest, TheFocusAndTheControlsEnabledBitShowOnTrackAndKnob)
{
	page.SetFocus(control);
	EXPECT_EQ(knob.GetTime(), 300u) << "a focused knob is SELECTED";
	EXPECT_EQ(track.GetTime(), 0u);
	// DISABLED has to win over SELECTED, because the control had the focus a moment ago.
	control->SetEnabled(false);
	EXPECT_FALSE(slider->IsActive());
	EXPECT_EQ(track.GetTime(), 200u) << "a disabled control's track is DISABLED";
	EXPECT_EQ(knob.GetTime(), 200u);
	// The point is on the footer, which would answer if the control were enabled.
	EXPECT_EQ(slider->HitTest(Point{165, 25}), SliderInstance::PartNone);
	control->SetEnabled(true);
	EXPECT_EQ(track.GetTime(), 0u);
	// The focus point sits on the knob: its middle, a quarter of its height above its bottom.
	slider->SetValue(10.0f);
	// At 10 the knob covers x 150 to 160 and y 20 to 30. The middle is 155, and a quarter of the
	// height, 10 / 4 cut to 2, above the bottom gives 28.
	const Point p = slider->GetFocusPoint();
	EXPECT_EQ(p.x, 155);
	EXPECT_EQ(p.y, 28);
}

TEST_F(SliderInstanceTest, ClientsHearTheRoundedValueOnlyWhenItChanges)
{
	slider->SetSnapping(true);
	// Starting from 0, 0.3 still rounds to 0 and is not reported. 0.6 gives 1, 1.4 stays at 1, 2.4
	// gives 2, 2.5 gives 3, -0.4 gives 0 and -0.6 changes nothing.
	for (float v : {0.3f, 0.6f, 1.4f, 2.4f, 2.5f, -0.4f, -0.6f})
		slider->SetValue(v);
	// Truncation toward zero after adding a half: -0.6 + 0.5 rounds to 0.
	EXPECT_EQ(clients.values, (std::vector<int>{1, 2, 3, 0}));
	EXPECT_EQ(slider->GetIntValue(), 0);
	// A value that is no number is refused.
	slider->SetValue(2.0f);
	// Every ordered comparison with NaN is false, so limits written as plain comparisons can let
	// it through. It has to be turned away before it becomes the value.
	slider->SetValue(std::numeric_limits<float>::quiet_NaN());
	EXPECT_EQ(slider->GetValue(), 2.0f);
	// The range pulls the value back in and the clients hear it.
	clients.values.clear();
	slider->SetRange(5, 8);
	EXPECT_EQ(slider->GetValue(), 5.0f);
	EXPECT_EQ(clients.values, (std::vector<int>{5}));
}

TEST_F(SliderInstanceTest, ATrackNoLongerThanTheKnobDividesByNothing)
{
	// The track is as long as the knob: every point of it is at one end or the other.
	static_cast<RectShapeInstance*>(track.GetChildren()[0]->GetInstance())->ownKeyState.rect = {0, 10, 0, 10};
	// The knob's travel is now 10 - 10 = 0, and turning a point into a value would divide by it.
	slider->Layout();
	const Rect t = slider->GetPartRect(SliderInstance::PartTrack);
	ASSERT_EQ(t.right - t.left, 10);
	// Runs from two pixels before the track to two after it, 58 to 72, so both edges and the
	// points just outside are covered.
	for (int16_t x = static_cast<int16_t>(t.left - 2); x <= t.right + 2; ++x) {
		slider->SetFromPoint(Point{x, 25});
		EXPECT_TRUE(slider->GetValue() == 0.0f || slider->GetValue() == 10.0f) << x << " gives " << slider->GetValue();
	}
	// A slider whose parts are all missing lays out, draws and answers nothing.
	SliderInstance bare;
	bare.SetFromPoint(Point{3, 3});
	// Unusual starting numbers show that GetBounds leaves the rectangle alone when there is no
	// part to measure.
	Rect bounds{1, 2, 3, 4};
	bare.GetBounds(bounds);
	EXPECT_EQ(bounds, (Rect{1, 2, 3, 4}));
	EXPECT_EQ(bare.HitTest(Point{0, 0}), SliderInstance::PartNone);
	target.calls.clear();
	bare.Draw();
	EXPECT_TRUE(target.calls.empty());
}

// Margin and range can hold any 32-bit number, while the part rectangles use 16-bit screen
// coordinates. The extremes must neither overflow on the way nor push the value out of its range.
TEST_F(SliderInstanceTest, AMarginOrRangeOfAnySizeFromAPackageLaysOutInsideTheScreensCoordinates)
{
	// INT32_MAX - INT32_MIN does not fit in 32 signed bits, and neither does INT32_MAX + 5 in the
	// last case, so the length of a range needs a wider type or a float.
	const struct {
		int32_t margin, minimum, maximum;
		bool snapping;
	} cases[] = {
		{INT32_MAX, 0, 10, false}, {INT32_MIN, 0, 10, true}, {5, INT32_MIN, INT32_MAX, true},
		{INT32_MAX, INT32_MIN, INT32_MAX, false}, {INT32_MIN, -5, INT32_MAX, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.margin);
		for (int32_t orientation : {0, 1}) {
			slider->orientation = orientation;
			slider->margin = c.margin;
			slider->SetSnapping(c.snapping);
			slider->SetRange(c.minimum, c.maximum);
			slider->SetValue(static_cast<float>(c.maximum));
			slider->Layout();
			// The same number serves as x and y, so the point is extreme along the track in either
			// orientation.
			for (int at : {INT16_MIN, 0, 100, INT16_MAX})
				slider->SetFromPoint(Point{static_cast<int16_t>(at), static_cast<int16_t>(at)});
			const Rect knobRect = slider->GetPartRect(SliderInstance::PartKnob);
			EXPECT_LE(knobRect.left, knobRect.right);
			// Compared as floats, because INT32_MAX becomes 2147483648.0f, which no longer fits an
			// int32_t when converted back.
			EXPECT_GE(slider->GetValue(), static_cast<float>(c.minimum));
			EXPECT_LE(slider->GetValue(), static_cast<float>(c.maximum));
			slider->Draw();
		}
	}
}

TEST_F(SliderInstanceTest, ASliderShownInsideItsOwnPartStopsAtTheNestingDepth)
{
	// The header area holds a slider whose header is that area again.
	auto* inner = static_cast<SliderInstance*>(AddChild(header, TypeSlider, "Inner")->GetInstance());
	// Closes the circle: the header shows the inner slider, whose header is the same area.
	// Drawing, measuring and ticking all follow the links, so each of them needs the limit.
	inner->headerLink.SetTarget(nullptr, &header);
	target.calls.clear();
	slider->Draw();
	EXPECT_FALSE(target.calls.empty());
	Rect bounds;
	slider->GetBounds(bounds);
	slider->Tick(0, 16);
	page.Tick(16);
	// Giving up at the limit must not skip a pop, or whatever is drawn next would be shifted.
	EXPECT_EQ(GetDrawContext()->GetPositionDepth(), 0) << "every level pushed is popped";
}

TEST_F(SliderInstanceTest, ItDrawsItsPartsWhereTheyLieAndTicksThemOnTheirOwnClocks)
{
	slider->SetSnapping(true);
	slider->SetValue(2.4f);
	target.calls.clear();
	slider->Draw();
	ASSERT_EQ(target.calls.size(), 4u);
	// Searching backwards from position 0 can match only at the start, so this tests the prefix
	// and leaves the rest of the recorded call open. The order is header, footer, track and then
	// knob, which puts the knob on top of the track.
	EXPECT_EQ(target.calls[0].rfind("rect 00000001 50 60 20 30 ", 0), 0u) << target.calls[0];
	EXPECT_EQ(target.calls[1].rfind("rect 00000001 160 170 20 30 ", 0), 0u) << target.calls[1];
	EXPECT_EQ(target.calls[2].rfind("rect 00000001 60 160 20 30 ", 0), 0u) << target.calls[2];
	EXPECT_EQ(target.calls[3].rfind("rect 00000001 78 88 20 30 ", 0), 0u) << target.calls[3];
	// Each part keeps its own time in the independent mode.
	slider->knobLink.SetTimeMode(1);
	knob.SetPlaying(true);
	// The time passed in stays at 0 while 30 ms elapse on each call, so the 60 can only come from
	// the knob's own clock.
	slider->Tick(0, 30);
	slider->Tick(0, 30);
	EXPECT_EQ(slider->GetPartTime(SliderInstance::PartKnob), 60u);
	EXPECT_EQ(slider->GetPartTime(SliderInstance::PartTrack), 0u);
}

} // namespace
} // namespace tarsk::test
