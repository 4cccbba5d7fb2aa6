// Rectangle shapes and placeholders: what a new one holds, and bounds that
// follow the key frames as every static instance's do.
#include "UiTestSupport.h"

namespace tarsk::test {
namespace {

TEST_F(UiFixture, ANewRectShapeIsAnOutlinedTwentyPixelSquare)
{
	Area area;
	auto* shape = dynamic_cast<RectShapeInstance*>(AddChild(area, TypeRectShape, "Shape")->GetInstance());
	ASSERT_NE(shape, nullptr);
	EXPECT_TRUE(shape->outlined);
	EXPECT_FALSE(shape->filled);
	EXPECT_EQ(shape->ownKeyState.outlineWeight, 1);
	EXPECT_EQ(shape->ownKeyState.outlineColour, 0xFFFFFFFFu);
	EXPECT_EQ(shape->ownKeyState.rotation, 0.0f);
	Rect r;
	shape->GetBounds(r);
	EXPECT_EQ(r, (Rect{0, 20, 0, 20}));
	// The shape draws through the host; a placeholder draws nothing at all.
	shape->Draw();
	ASSERT_EQ(target.calls.size(), 1u);
	EXPECT_EQ(target.calls[0].rfind("rect 00000001 0 20 0 20 ", 0), 0u) << target.calls[0];
	Element* mark = AddChild(area, TypePlaceholder, "Mark");
	mark->GetInstance()->Draw();
	EXPECT_EQ(target.calls.size(), 1u);
	EXPECT_EQ(mark->GetType(), 11);
}

TEST_F(UiFixture, APlaceholdersBoundsFollowItsKeyFrames)
{
	Area area;
	Element* mark = AddChild(area, TypePlaceholder, "Mark");
	AddKey<RectElement>(*mark, 0)->rect = {0, 10, 0, 10};
	AddKey<RectElement>(*mark, 10, InterpLinear)->rect = {100, 120, 50, 70};
	const struct {
		uint32_t time;
		Rect bounds;
	} cases[] = {{0, {0, 10, 0, 10}}, {500, {50, 65, 25, 40}}, {1000, {100, 120, 50, 70}}, {5000, {100, 120, 50, 70}}};
	for (const auto& c : cases) {
		mark->SetTime(c.time, 100, false);
		Rect r;
		mark->GetInstance()->GetBounds(r);
		EXPECT_EQ(r, c.bounds) << c.time;
	}
}

TEST_F(UiFixture, AShapesTurnOutlineWeightAndOutlineColourBlendBetweenKeys)
{
	Area area;
	Element* element = AddChild(area, TypeRectShape, "Shape");
	auto* from = AddKey<RectShapeElement>(*element, 0);
	from->rotation = 0.0f;
	from->outlineWeight = 1;
	from->outlineColour = 0x00000000u;
	auto* to = AddKey<RectShapeElement>(*element, 10, InterpLinear);
	to->rotation = 90.0f;
	to->outlineWeight = 10;
	to->outlineColour = 0xFF804020u;
	const auto& shown = static_cast<RectShapeInstance*>(element->GetInstance())->ownKeyState;
	element->SetTime(500, 100, false);
	EXPECT_FLOAT_EQ(shown.rotation, 45.0f);
	EXPECT_EQ(shown.outlineWeight, 5) << "5.5 truncated";
	// Each byte between its two ends on its own, truncated: 0xFF / 2 gives 0x7F.
	EXPECT_EQ(shown.outlineColour, 0x7F402010u);
	element->SetTime(1000, 100, false);
	EXPECT_EQ(shown.outlineWeight, 10);
	EXPECT_EQ(shown.outlineColour, 0xFF804020u);
}

} // namespace
} // namespace tarsk::test
