/*
 * Exercises PageStack through the order of its entries and the notices its pages receive. Four
 * pages each carry a listener that appends "name:event" to one shared log, so a test clears the
 * log, acts on the stack and compares the whole sequence. The last test works on the manager's own
 * stack instead, which the push and pop actions use.
 */
#include "UiTestSupport.h"

namespace tarsk::test {
namespace {

class NamedListener : public PageListener {
public:
	NamedListener(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
	bool Activated(Page*) override { return Note("activated"); }
	bool Deactivated(Page*) override { return Note("deactivated"); }
	bool Covered(Page*, Page*) override { return Note("covered"); }
	bool Uncovered(Page*, Page*) override { return Note("uncovered"); }
	bool Tick(Page*, uint32_t) override { return Note("tick"); }

private:
	bool Note(const char* what)
	{
		log_.push_back(name_ + ":" + what);
		// False lets the notice pass on to other listeners; a true from Tick would keep it from
		// the older ones, as PageTest shows.
		return false;
	}
	// Held by reference, so the log has to outlive the listener.
	std::vector<std::string>& log_;
	std::string name_;
};

class PageStackTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		for (int i = 0; i < 4; ++i) {
			// Names follow the array index, so pages[3], called P in the tests, logs as D.
			auto* listener = new NamedListener(log, std::string(1, static_cast<char>('A' + i)));
			// This reference goes to the page along with the listener, and the test keeps no
			// pointer of its own.
			listener->AddRef();
			pages[i].AddListener(listener);
		}
	}
	// Turns each entry back into a letter by its distance from the start of the array: &pages[2]
	// gives C. This holds just for pages taken from that array.
	std::vector<std::string> Order() const
	{
		std::vector<std::string> names;
		for (const auto& entry : stack.GetEntries())
			names.emplace_back(1, static_cast<char>('A' + (entry.page - pages)));
		return names;
	}

	// Members are destroyed in reverse order, so the stack goes first, then the pages, and the log
	// they write to goes last.
	std::vector<std::string> log;
	Page pages[4];
	Page& A = pages[0];
	Page& B = pages[1];
	Page& C = pages[2];
	Page& P = pages[3];
	PageStack stack{true, true};
};

TEST_F(PageStackTest, PrioritiesOrderTheStackAndTheFirstPageIsTopLevel)
{
	stack.Push(&A, false, 0);
	// A counts as top-level although it was pushed with false, because the stack was empty.
	EXPECT_EQ(stack.GetEntries()[0].topLevel, 1);
	EXPECT_EQ(stack.GetBaseIndex(), 0u);
	stack.Push(&B, false, 5);
	stack.Push(&C, false, 2);
	EXPECT_EQ(Order(), (std::vector<std::string>{"A", "C", "B"}));
	EXPECT_EQ(stack.GetPage(false), &B);
	// The topmost page with a priority of at most 3 is C with 2, since B has 5. No page is at or
	// below -1, hence null in the next check.
	EXPECT_EQ(stack.FindPage(false, 3), &C);
	EXPECT_EQ(stack.FindPage(false, -1), nullptr);
	EXPECT_EQ(stack.GetPage(true), &A);
	// Covering notices go to the visible pages below the new one.
	EXPECT_EQ(log, (std::vector<std::string>{"A:activated", "A:covered", "B:activated", "A:covered", "C:activated"}));
}

TEST_F(PageStackTest, ATopLevelPageHidesThePagesBelowUntilItIsPopped)
{
	stack.Push(&A, false, 0);
	stack.Push(&B, false, 0);
	// Times other than 0 are needed here, or the rewinding checked at the end could not be seen.
	A.SetTime(300, false);
	B.SetTime(300, false);
	log.clear();
	stack.Push(&P, true, 0);
	// Equal priorities stack in push order, giving A, B, P, and the base moves to P at index 2.
	// The pages below are deactivated from the top down and later activated from the bottom up.
	EXPECT_EQ(stack.GetBaseIndex(), 2u);
	EXPECT_EQ(log, (std::vector<std::string>{"B:deactivated", "A:deactivated", "D:activated"}));
	log.clear();
	stack.Tick(10);
	EXPECT_EQ(log, (std::vector<std::string>{"D:tick"})) << "hidden pages get no ticks";
	EXPECT_EQ(A.GetTime(), 300u);
	log.clear();
	stack.Pop(false, 0);
	EXPECT_EQ(stack.GetBaseIndex(), 0u);
	EXPECT_EQ(log, (std::vector<std::string>{"D:deactivated", "A:activated", "B:activated"}));
	EXPECT_EQ(A.GetTime(), 0u) << "uncovered pages are rewound";
	EXPECT_EQ(B.GetTime(), 0u);
}

TEST_F(PageStackTest, PopTakesTheTopmostPageWithinThePriority)
{
	stack.Push(&A, false, 0);
	stack.Push(&B, false, 5);
	stack.Push(&C, false, 1);
	log.clear();
	stack.Pop(false, -1);
	EXPECT_EQ(stack.GetEntries().size(), 3u);
	EXPECT_TRUE(log.empty()) << "nothing happens at all, no pointer move either";
	// The stack is A, C, B with priorities 0, 1, 5. The limit of 3 passes over B and takes C from
	// the middle, and A below it is told, but not B.
	stack.Pop(false, 3);
	EXPECT_EQ(Order(), (std::vector<std::string>{"A", "B"}));
	EXPECT_EQ(log, (std::vector<std::string>{"C:deactivated", "A:uncovered"}));
	// With all set pages go from the top until a top-level one is removed.
	stack.Push(&C, false, 6);
	// The priorities 0, 5 and 6 are all within 10, so C, B and then A go. A was pushed onto an
	// empty stack and is the top-level page that ends the run.
	stack.Pop(true, 10);
	EXPECT_TRUE(stack.GetEntries().empty());
	EXPECT_EQ(stack.GetPage(false), nullptr);
	EXPECT_EQ(stack.FindPage(true, 0), nullptr);
}

TEST_F(PageStackTest, InputGoesToTheTopPageAndThePointerIsRemembered)
{
	EXPECT_FALSE(stack.KeyDown(KeyEvent{keys::Enter, 0}));
	EXPECT_FALSE(stack.MouseMove(PointerEvent{0, 40, 50}));
	EXPECT_EQ(stack.GetPointerPosition(), (Point{40, 50})) << "stored even on an empty stack";
	ButtonArea look;
	AddChild(look, TypePlaceholder, "Face");
	// The face spans 30 to 50 across and 40 to 60 down, so the pointer stored at 40, 50 lies on
	// it.
	InteractiveElement* button = AddButton(B, look, "B_OK", 30, 40);
	stack.Push(&A, false, 0);
	stack.Push(&B, false, 0);
	// The pushed page hears the stored pointer at once.
	EXPECT_EQ(B.GetHovered(), button);
	button->SetFocus();
	B.UpdateFocus();
	// The button still has the focus, but a disabled control takes no key, so KeyDown reports
	// false.
	button->SetEnabled(false);
	EXPECT_FALSE(stack.KeyDown(KeyEvent{keys::Down, 0}));
	stack.SetPointerPosition(0, 0);
	EXPECT_EQ(B.GetHovered(), nullptr);
}

TEST_F(PageStackTest, ThePackageManagersPageActionsPushAndPop)
{
	PushPageAction push;
	push.link.SetTarget(nullptr, &A);
	push.topLevel = 1;
	push.priority = 2;
	ButtonArea look;
	InteractiveElement* ok = AddButton(A, look, "B_OK", 0, 0);
	push.Execute();
	PageStack& managed = manager->GetPageStack();
	ASSERT_EQ(managed.GetEntries().size(), 1u);
	EXPECT_EQ(managed.GetEntries()[0].priority, 2);
	EXPECT_TRUE(ok->IsFocused()) << "the pushed page gets its first focus";
	PopPageAction pop;
	// The page has priority 2, so a limit of 1 leaves it alone and a limit of 2 removes it.
	pop.maxPriority = 1;
	pop.Execute();
	EXPECT_EQ(managed.GetEntries().size(), 1u);
	pop.maxPriority = 2;
	pop.Execute();
	EXPECT_TRUE(managed.GetEntries().empty());
	// The link has no target, and executing the action then leaves the stack as it was.
	PushPageAction unresolved;
	unresolved.Execute();
	EXPECT_TRUE(managed.GetEntries().empty());
}

} // namespace
} // namespace tarsk::test
