// The kit's start-up: the engine's aligned blocks, the counting above them,
// and the report sink's text.
#include "physics/World/PhysicsKitStartup.h"

#include "platform/physicskit/KitDiagnostics.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
	// Keeps the low byte of each character, enough for the plain ASCII text compared here.
	std::string Narrow(const FString& S)
	{
		std::string Out;
		for (INT i = 0; i < S.Len(); ++i) Out += static_cast<char>(S[i]);
		return Out;
	}

	TEST(PhysicsKitStartup, AlignedBlocksLieOnTheirAlignmentAndComeBackWhole)
	{
		// 24 is no power of two, so an alignment done by masking bits would fail on it, and 1 and
		// 2 are raised to 4.
		for (int Alignment : {1, 2, 4, 8, 16, 24, 64, 4096})
		{
			SCOPED_TRACE(Alignment);
			unsigned char* Block = static_cast<unsigned char*>(appPhysicsKitAlignedAlloc(100, Alignment));
			ASSERT_NE(Block, nullptr);
			const int Effective = Alignment < 4 ? 4 : Alignment;
			EXPECT_EQ(reinterpret_cast<uintptr_t>(Block) % Effective, 0u);
			// The whole block is the caller's: the sanitizer sees any write outside the heap block.
			std::memset(Block, 0xAB, 100);
			// The four bytes below the block hold a number from 1 to the alignment, for 16 thus 1
			// to 16. It is copied out with memcpy rather than read through a cast pointer.
			uint32_t Back = 0;
			std::memcpy(&Back, Block - 4, 4);
			EXPECT_GT(Back, 0u);
			EXPECT_LE(Back, static_cast<uint32_t>(Effective));
			appPhysicsKitAlignedFree(Block);
		}
		// Adding room for the alignment to this size would wrap round to a few bytes, so the call
		// must give null rather than a tiny block. Freeing null is accepted.
		EXPECT_EQ(appPhysicsKitAlignedAlloc(SIZE_MAX - 2, 16), nullptr) << "a size that cannot be served";
		appPhysicsKitAlignedFree(nullptr);
	}

	TEST(PhysicsKitStartup, EachStartPutsANewSinkInPlaceAndTheSinkWidensTheKitsText)
	{
		InitPhysicsKit();
		ASSERT_NE(appPhysicsKitReportSink(), nullptr);
		FPhysicsKitReportSink* First = appPhysicsKitReportSink();
		// Started again without an exit in between. First is only compared after this, never
		// followed, since its sink may be gone.
		InitPhysicsKit();
		EXPECT_NE(appPhysicsKitReportSink(), First) << "a new sink in place of the previous one";
		EXPECT_EQ(appPhysicsKitReportSink()->RefCount, 1);
		KitMessage("heard by the sink, not standard error");

		EXPECT_EQ(Narrow(FPhysicsKitReportSink::ToText("a\nb\n")), "a\r\nb\r\n");
		// With a signed char this byte is -23, and widening it directly would not give 0xE9.
		const FString Wide = FPhysicsKitReportSink::ToText("\xe9");
		ASSERT_EQ(Wide.Len(), 1);
		EXPECT_EQ(Wide[0], 0xE9) << "bytes widen without sign";
		ExitPhysicsKit();
		EXPECT_EQ(appPhysicsKitReportSink(), nullptr);
	}
}
