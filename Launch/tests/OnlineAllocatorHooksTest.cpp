// The online library's hooks reach the engine's allocator with the library's tags.
#include "launch/OnlineAllocatorHooks.h"

#include "core/Base/Malloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
	// The test points GMalloc at this recorder, sends one allocation, one resize and one release
	// through the hooks, then compares the log. Malloc, realloc and free do the real work, so the
	// pointers stay usable from one call to the next.
	struct FRecordingMalloc : public FMalloc
	{
		struct FCall { std::string Op; std::u16string Tag; void* Block; SIZE_T Size; };
		std::vector<FCall> Calls;
		void* Malloc(SIZE_T Size, const TCHAR* Tag) override
		{
			void* B = std::malloc(Size);
			Calls.push_back({"Malloc", Tag, B, Size});
			return B;
		}
		void* Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag) override
		{
			void* B = std::realloc(Ptr, Size);
			Calls.push_back({"Realloc", Tag, B, Size});
			return B;
		}
		void Free(void* Ptr) override
		{
			// Logged before the release, while the pointer value may still be copied.
			Calls.push_back({"Free", u"", Ptr, 0});
			std::free(Ptr);
		}
	};
}

TEST(OnlineAllocatorHooks, EveryBlockComesFromTheEngineAllocatorUnderTheLibraryTags)
{
	FRecordingMalloc Recorder;
	FMalloc* Saved = GMalloc;
	GMalloc = &Recorder;
	void* A = appOnlineMallocHook(24, "caller tag");
	void* B = appOnlineReallocHook(A, 100, "caller tag");
	appOnlineFreeHook(B);
	// Put back before the first assertion, because a failed ASSERT returns at once and would leave
	// GMalloc pointing at a dead local.
	GMalloc = Saved;

	ASSERT_EQ(Recorder.Calls.size(), 3u);
	EXPECT_EQ(Recorder.Calls[0].Op, "Malloc");
	// The "caller tag" passed in does not arrive: the hook puts its own tag in its place.
	EXPECT_EQ(Recorder.Calls[0].Tag, u"[KIVANET] -> ExtAlloc_Malloc()");
	EXPECT_EQ(Recorder.Calls[0].Size, 24u);
	EXPECT_EQ(Recorder.Calls[0].Block, A);
	EXPECT_EQ(Recorder.Calls[1].Op, "Realloc");
	EXPECT_EQ(Recorder.Calls[1].Tag, u"[KIVANET] -> ExtAlloc_Realloc()");
	EXPECT_EQ(Recorder.Calls[1].Size, 100u);
	EXPECT_EQ(Recorder.Calls[2].Op, "Free");
	EXPECT_EQ(Recorder.Calls[2].Block, B);
}
