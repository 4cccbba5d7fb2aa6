/*
 * Places key frames on an element, moves the clock to chosen times and checks which key is
 * current, what blended state is shown and which actions run. Evaluate takes a time, the
 * milliseconds per frame and whether actions may run, so a key at frame 10 with 100 ms per frame
 * starts at 1000 ms. The blend is written into the key state held by the element's instance, and
 * that copy is what the tests read, not the keys themselves. Some tests go through the area's Tick
 * and SetTime instead, which use the area's own frame length. The last ones check the packed key
 * word, the action list and the curve tables on their own.
 */
#include "UiTestSupport.h"

#include "ui/Action.h"
#include "ui/InterpolationCurves.h"
#include "ui/KeyFrame.h"

namespace tarsk::test {
namespace {

// Appends its name to a log when it runs, so the log shows both how often and in which order
// actions ran. The log is held by reference and must outlive the last Execute.
class CountingAction : public Action {
public:
	explicit CountingAction(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
	void Accept(Visitor&) override {}
	void Execute() override { log_.push_back(name_); }
	int GetType() const override { return 0; }

private:
	std::vector<std::string>& log_;
	std::string name_;
};

class PlaybackTest : public UiFixture {
protected:
	Area area;
	// A placeholder: its rectangle key state shows what the timeline wrote.
	Element* element = nullptr;
	void SetUp() override
	{
		UiFixture::SetUp();
		element = AddChild(area, TypePlaceholder, "E");
	}
	// The cast is unchecked and holds only while the element is a placeholder, whose instance
	// keeps a RectElement.
	const RectElement& Shown() const { return *static_cast<const RectElement*>(element->GetInstance()->GetKeyState()); }
};

TEST_F(PlaybackTest, KeysOfEqualIndexKeepTheirReadingOrder)
{
	// The keys are added as 5, 5, 0, 5. The one for frame 0 has to move to the front, while the
	// three for frame 5 stay in the order they were added.
	RectElement* a = AddKey<RectElement>(*element, 5);
	RectElement* b = AddKey<RectElement>(*element, 5);
	RectElement* first = AddKey<RectElement>(*element, 0);
	RectElement* c = AddKey<RectElement>(*element, 5);
	a->rect.left = 1;
	b->rect.left = 2;
	c->rect.left = 3;
	first->rect.left = 9;
	const auto& keys = *element->GetKeyFrames();
	ASSERT_EQ(keys.size(), 4u);
	EXPECT_EQ(keys[0]->GetKeyState(), first);
	EXPECT_EQ(keys[1]->GetKeyState(), a);
	EXPECT_EQ(keys[2]->GetKeyState(), b);
	EXPECT_EQ(keys[3]->GetKeyState(), c);
	// A search by frame stops at the first of the equal keys, whereas playback goes on to the last
	// of them.
	EXPECT_EQ(element->FindKeyByFrame(5)->GetKeyState(), a);
	// At frame 5 the last of the equal keys is the one reached.
	element->Evaluate(500, 100, false);
	EXPECT_EQ(element->GetKeyIndex(), 3);
	EXPECT_EQ(Shown().rect.left, 3);
}

TEST_F(PlaybackTest, KeyIndexFollowsTheClockAndTheLastKeyIsCopied)
{
	RectElement* from = AddKey<RectElement>(*element, 0);
	RectElement* to = AddKey<RectElement>(*element, 10, InterpLinear);
	from->rect = {0, 20, 0, 20};
	to->rect = {100, 120, 40, 60};
	// The second key starts at 10 * 100 = 1000 ms, so 999 is the last millisecond that belongs to
	// the first key.
	element->Evaluate(999, 100, false);
	EXPECT_EQ(element->GetKeyIndex(), 0);
	element->Evaluate(1000, 100, false);
	EXPECT_EQ(element->GetKeyIndex(), 1);
	EXPECT_EQ(Shown().rect, (Rect{100, 120, 40, 60}));
	// Going backwards has to find the earlier key again. 500 of 1000 ms is halfway, which puts
	// left at 50 and bottom at 40.
	element->Evaluate(500, 100, false);
	EXPECT_EQ(Shown().rect, (Rect{50, 70, 20, 40}));
	element->Evaluate(0, 100, false);
	EXPECT_EQ(Shown().rect, (Rect{0, 20, 0, 20})) << "on a key its own state, elapsed 0";
	element->Evaluate(5000, 100, false);
	EXPECT_EQ(Shown().rect, (Rect{100, 120, 40, 60}));
}

TEST_F(PlaybackTest, EachInterpolationBlendsByItsCurve)
{
	// The expected values are the curve's factor times the span, cut to whole numbers. The root of
	// 0.5 is 0.707, which gives 70 of 100 and 141 of 200, and the circle's 0.866 gives 86 and 173.
	struct Case {
		int interpolation;
		int16_t atHalf;
		uint8_t redAtHalf;
	};
	// From 0 to 100 (and red 0 to 200), halfway through the span.
	const Case cases[] = {
		{InterpNone, 0, 0},        {InterpLinear, 50, 100}, {InterpSquare, 25, 50},  {InterpRoot, 70, 141},
		{InterpSin, 70, 141},      {InterpCircle, 86, 173}, {InterpCircleDecel, 13, 27},
		{9, 50, 100}, // a kind no table has blends linearly
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.interpolation);
		// A fresh area for each case keeps the keys of one curve from mixing with those of the
		// next.
		Area local;
		Element* e = AddChild(local, TypePlaceholder, "E");
		RectElement* from = AddKey<RectElement>(*e, 0);
		RectElement* to = AddKey<RectElement>(*e, 10, c.interpolation);
		from->rect.left = 0;
		to->rect.left = 100;
		from->colour = 0xFF000000u;
		to->colour = 0xFF0000C8u;
		// Frame 10 at 40 ms starts at 400 ms, so 200 is the middle of the span.
		e->Evaluate(200, 40, false);
		const auto& shown = *static_cast<const RectElement*>(e->GetInstance()->GetKeyState());
		EXPECT_EQ(shown.rect.left, c.atHalf);
		EXPECT_EQ(shown.colour & 0xFFu, c.redAtHalf);
		// Alpha is 0xFF at both ends and has to come through the blend unchanged.
		EXPECT_EQ(shown.colour >> 24, 0xFFu);
		// Without easing the first key holds right up to the second.
		if (c.interpolation == InterpNone) {
			// One millisecond before the second key. The reference taken above sees the new result
			// because the state is rewritten in place.
			e->Evaluate(399, 40, false);
			EXPECT_EQ(shown.rect.left, 0);
		}
	}
}

TEST_F(PlaybackTest, ImageKeyStatesBlendTheirRealsToo)
{
	Area local;
	Element* image = AddChild(local, TypeImage, "I");
	auto* from = AddKey<ImageKeyState>(*image, 0);
	auto* to = AddKey<ImageKeyState>(*image, 4, InterpLinear);
	// The second key starts at 4 * 50 = 200 ms, so the evaluation at 100 is halfway. Fields not
	// set below keep their defaults, which is why a tiling of 1 blended with 3 shows 2.
	ASSERT_TRUE(from && to);
	to->rotation = 90.0f;
	to->tilingU = 3.0f;
	to->offsetV = 0.5f;
	image->Evaluate(100, 50, false);
	const auto& shown = *static_cast<const ImageKeyState*>(image->GetInstance()->GetKeyState());
	EXPECT_FLOAT_EQ(shown.rotation, 45.0f);
	EXPECT_FLOAT_EQ(shown.tilingU, 2.0f);
	EXPECT_FLOAT_EQ(shown.tilingV, 1.0f);
	EXPECT_FLOAT_EQ(shown.offsetV, 0.25f);
}

TEST_F(PlaybackTest, ActionsRunOncePerKeyChange)
{
	std::vector<std::string> log;
	AddKey(*element, 0);
	AddKey(*element, 2);
	element->GetKeyFrames()->at(0)->AddAction(new CountingAction(log, "k0"));
	element->GetKeyFrames()->at(1)->AddAction(new CountingAction(log, "k1a"));
	element->GetKeyFrames()->at(1)->AddAction(new CountingAction(log, "k1b"));
	// Forgets the current key, so that reaching the first one counts as a change and runs its
	// action.
	element->ResetKeyIndex();
	area.SetMsPerFrame(100);
	// The ticks add up to 0, 50, 100, 200 and 300 ms. The second key starts at 200, so the ticks
	// that stay within a key must add nothing to the log.
	area.Tick(0);
	area.Tick(50);
	area.Tick(50);
	area.Tick(100);
	area.Tick(100);
	EXPECT_EQ(log, (std::vector<std::string>{"k0", "k1a", "k1b"}));
	area.SetTime(0, false);
	EXPECT_EQ(log.size(), 3u) << "asked not to";
	// The silent rewind has already made the first key current. Without this reset the evaluation
	// at 0 would be no change and would run nothing.
	element->ResetKeyIndex();
	element->Evaluate(0, 100, true);
	EXPECT_EQ(log.back(), "k0");
}

TEST_F(PlaybackTest, AnElementIsHiddenUntilItsFirstKeyIsReached)
{
	AddKey(*element, 10);
	element->ResetKeyIndex();
	// Two different marks: kNotEvaluated means that no time has been applied since the reset,
	// kNoKey that the time lies before the first key.
	EXPECT_EQ(element->GetKeyIndex(), Element::kNotEvaluated);
	area.SetTime(999, false);
	EXPECT_EQ(element->GetKeyIndex(), Element::kNoKey);
	area.SetTime(1000, false);
	EXPECT_EQ(element->GetKeyIndex(), 0);
	// Without keys the element keeps its index and is drawn as it stands.
	Element* bare = AddChild(area, TypePlaceholder, "Bare");
	bare->ResetKeyIndex();
	area.SetTime(5, false);
	EXPECT_EQ(bare->GetKeyIndex(), Element::kNotEvaluated);
}

TEST_F(PlaybackTest, KeyFrameWordsKeepTwelveIndexBitsAndFourInterpolationBits)
{
	KeyFrame key;
	// Twelve signed bits hold -2048 to 2047 and anything else wraps: 2048 becomes -2048, 4096
	// becomes 0 and -2049 becomes 2047.
	const std::pair<int, int> indices[] = {{2047, 2047}, {2048, -2048}, {4096, 0}, {-1, -1}, {-2049, 2047}};
	for (auto [in, out] : indices) {
		key.SetFrameIndex(in);
		EXPECT_EQ(key.GetFrameIndex(), out) << in;
	}
	key.SetBits(0xABCD0000u);
	key.SetFrameIndex(3);
	// Only the low four bits of 0x15 are kept, which leaves 5.
	key.SetInterpolation(0x15);
	EXPECT_EQ(key.GetInterpolation(), 5);
	EXPECT_EQ(key.GetBits() >> 16, 0xABCDu) << "the bits above are left as they were";
	// A negative index starts near the top of the unsigned range and is never reached.
	key.SetFrameIndex(-1);
	EXPECT_EQ(key.StartTime(100), 0xFFFFFFFFu - 99u);
}

// With no length per frame both keys start at 0 and the span between them is 0, so the blend must
// not divide by it.
TEST_F(PlaybackTest, AFrameLengthOfZeroShowsTheLaterKey)
{
	RectElement* from = AddKey<RectElement>(*element, 0);
	RectElement* to = AddKey<RectElement>(*element, 1, InterpSin);
	from->rect.left = 0;
	to->rect.left = 40;
	area.SetFrameRate(2000); // 1000 / 2000 = 0 ms per frame
	EXPECT_EQ(area.GetMsPerFrame(), 0);
	element->Evaluate(0, 0, false);
	EXPECT_EQ(Shown().rect.left, 40);
	EXPECT_FALSE(area.SetFrameRate(0));
	EXPECT_TRUE(area.SetFrameRate(3));
	EXPECT_EQ(area.GetMsPerFrame(), 333);
}

// Reaching frame 0 jumps to frame 10 and reaching frame 10 jumps back. Unless the chain is cut
// short, SetTime never returns.
TEST_F(PlaybackTest, KeyFramesThatJumpToEachOtherEnd)
{
	area.nameId = NameCrc("Loop");
	AddKey(*element, 0);
	AddKey(*element, 10);
	auto* back = new GotoFrameAction;
	back->frameIndex = 0;
	back->link.SetTarget(nullptr, &area);
	auto* forth = new GotoFrameAction;
	forth->frameIndex = 10;
	forth->link.SetTarget(nullptr, &area);
	element->GetKeyFrames()->at(0)->AddAction(forth);
	element->GetKeyFrames()->at(1)->AddAction(back);
	area.SetTime(0, true);
	SUCCEED() << "returned";
}

TEST_F(PlaybackTest, RemovingTheLastActionFreesTheList)
{
	KeyFrame key(new PositionElement);
	std::vector<std::string> log;
	auto* action = new CountingAction(log, "a");
	key.AddAction(action);
	ASSERT_NE(key.GetActions(), nullptr);
	EXPECT_TRUE(key.RemoveAction(action));
	EXPECT_EQ(key.GetActions(), nullptr);
	// A second removal finds nothing. The pointer is still valid here because RemoveAction hands
	// the action back without deleting it, which leaves the delete to the caller.
	EXPECT_FALSE(key.RemoveAction(action));
	delete action;
}

TEST(InterpolationCurvesTest, TablesHoldTheirCurves)
{
	const InterpolationCurves curves(300);
	// Sample 150 of 300 stands for the time 0.5.
	EXPECT_FLOAT_EQ(curves.Sample(InterpLinear, 150), 0.5f);
	EXPECT_FLOAT_EQ(curves.Sample(InterpSquare, 150), 0.25f);
	EXPECT_FLOAT_EQ(curves.Sample(InterpCircle, 0), 0.0f);
	EXPECT_NEAR(curves.Sample(InterpCircleDecel, 299), 1.0f - curves.Sample(InterpCircle, 0), 1e-6);
	EXPECT_EQ(curves.Sample(7, 0), 0.0f);
	// The samples run from 0 to 299, so 300 is one past the end and must read as 0.
	EXPECT_EQ(curves.Sample(InterpSin, 300), 0.0f);
}

} // namespace
} // namespace tarsk::test
