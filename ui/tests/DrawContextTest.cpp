/*
 * Drives a DrawContext on its own through mask mode changes, Push and Pop around a child, and a
 * frame reset, reading the result back through its getters. Mask depth starts at 1.0 and falls by
 * one depth step for each new mask. Push saves the parent's state and makes the step finer, and
 * Pop undoes both. The fixture holds the context by value, so no state passes from one test to the
 * next.
 */
#include "UiTestSupport.h"

#include "ui/DrawContext.h"

namespace tarsk::test {
namespace {

class DrawContextTest : public ::testing::Test {
protected:
	DrawContext context;
};

TEST_F(DrawContextTest, ConsecutiveMasksOfOneModeShareADepth)
{
	context.SetMaskMode(MaskSet);
	context.SetMaskMode(MaskSet);
	EXPECT_FLOAT_EQ(context.GetCurrentMaskDepth(), 0.99f);
	context.SetMaskMode(MaskUse);
	// Going back to MaskSet after a MaskUse starts a new mask, one step of 0.01 down: 0.99 becomes
	// the previous depth and 0.98 the current one.
	context.SetMaskMode(MaskSet);
	EXPECT_FLOAT_EQ(context.GetCurrentMaskDepth(), 0.98f);
	EXPECT_FLOAT_EQ(context.GetPreviousMaskDepth(), 0.99f);
	EXPECT_EQ(context.GetPreviousMaskMode(), MaskUse);
}

TEST_F(DrawContextTest, UsingAMaskWhereNoneWasWrittenChangesNothing)
{
	context.ClearChanged();
	context.SetMaskMode(MaskUse);
	EXPECT_EQ(context.GetMaskMode(), MaskNone);
	EXPECT_FALSE(context.IsChanged());
	context.SetMaskMode(MaskSet);
	EXPECT_TRUE(context.IsChanged());
}

TEST_F(DrawContextTest, APushAndPopAroundAChildRestoreTheParentsState)
{
	context.SetMaskMode(MaskSet);
	context.SetMaskMode(MaskUse);
	const float current = context.GetCurrentMaskDepth();
	const float previous = context.GetPreviousMaskDepth();
	PositionElement parent(0x80FF7FFFu, 10, 20);
	ASSERT_TRUE(context.Push(parent));
	context.MultiplyColour(parent.colour);
	// The child's step is a hundredth of the parent's 0.01.
	EXPECT_FLOAT_EQ(context.GetDepthStep(), 0.0001f);
	EXPECT_FLOAT_EQ(context.GetCurrentMaskDepth(), previous) << "a USEMASK parent draws its children at the mask";
	// 0x80FF7FFF splits into bytes 80, FF, 7F, FF: index 3 reads the top byte, 128, and index 1
	// the 7F, 127.
	EXPECT_FLOAT_EQ(context.TopColour()[1], 127.0f / 255.0f);
	EXPECT_FLOAT_EQ(context.TopColour()[3], 128.0f / 255.0f);
	context.SetMaskMode(MaskSet);
	PositionElement child(kWhite, 1, 2), placed;
	context.Compose(placed, child);
	EXPECT_EQ(placed.GetPosition(), (Point{11, 22}));
	context.Pop();
	EXPECT_FLOAT_EQ(context.GetDepthStep(), 0.01f);
	EXPECT_FLOAT_EQ(context.GetCurrentMaskDepth(), current);
	EXPECT_EQ(context.GetMaskMode(), MaskUse);
	EXPECT_FLOAT_EQ(context.TopColour()[3], 1.0f);
	EXPECT_EQ(context.GetPositionDepth(), 0);
	context.Compose(placed, child);
	EXPECT_EQ(placed.GetPosition(), (Point{1, 2})) << "an empty stack copies unchanged";
}

TEST_F(DrawContextTest, NestingBeyondTheStacksIsRefusedAndStaysBalanced)
{
	PositionElement step(kWhite, 1, 1);
	int accepted = 0;
	for (int i = 0; i < 15; ++i) {
		PositionElement placed;
		context.Compose(placed, step);
		if (context.Push(placed))
			++accepted;
	}
	EXPECT_EQ(accepted, DrawContext::kDepth - 1);
	EXPECT_LE(context.GetPositionDepth(), DrawContext::kDepth);
	EXPECT_LT(context.GetMaskDepth(), DrawContext::kDepth);
	for (int i = 0; i < 15; ++i)
		context.Pop();
	// Fifteen pops answer fewer accepted pushes, so the surplus ones must leave the empty stacks
	// at 0.
	EXPECT_EQ(context.GetPositionDepth(), 0);
	EXPECT_EQ(context.GetMaskDepth(), 0);
	EXPECT_EQ(context.GetColourDepth(), 0);
	EXPECT_FLOAT_EQ(context.GetDepthStep(), 0.01f);
	context.Pop();
	EXPECT_EQ(context.GetPositionDepth(), 0) << "a pop too many does nothing";
}

TEST_F(DrawContextTest, AFrameResetClearsTheMaskStateAndTheHostValues)
{
	context.SetMaskMode(MaskSet);
	context.hostValues[1] = 7;
	PositionElement p;
	context.Push(p);
	context.ResetFrame();
	EXPECT_EQ(context.GetMaskMode(), MaskNone);
	EXPECT_FLOAT_EQ(context.GetCurrentMaskDepth(), 1.0f);
	EXPECT_EQ(context.GetPositionDepth(), 0);
	EXPECT_EQ(context.hostValues[1], -1);
	EXPECT_TRUE(context.IsChanged());
}

} // namespace
} // namespace tarsk::test
