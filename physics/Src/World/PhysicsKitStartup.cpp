#include "physics/World/PhysicsKitStartup.h"

#include "platform/physicskit/KitDiagnostics.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
	FPhysicsKitReportSink* GSink = nullptr;

	void SinkOutput(const char* Text)
	{
		if (GSink) GSink->Report(Text);
	}
}

void* appPhysicsKitAlignedAlloc(size_t Size, int Alignment)
{
	// The word that leads back to the heap block needs four bytes below the answer:
	// a smaller alignment would put it before the block.
	if (Alignment < 4) Alignment = 4;
	const size_t A = static_cast<size_t>(Alignment);
	if (Size > SIZE_MAX - A || A > UINT32_MAX) return nullptr;
	unsigned char* Raw = static_cast<unsigned char*>(std::malloc(Size + A));
	if (!Raw) return nullptr;
	const uintptr_t Start = reinterpret_cast<uintptr_t>(Raw);
	const uintptr_t Answer = (Start / A + 1) * A;
	const uint32_t Back = static_cast<uint32_t>(Answer - Start);
	std::memcpy(reinterpret_cast<unsigned char*>(Answer) - sizeof(uint32_t), &Back, sizeof(Back));
	return reinterpret_cast<void*>(Answer);
}

void appPhysicsKitAlignedFree(void* Block)
{
	if (!Block) return;
	uint32_t Back = 0;
	std::memcpy(&Back, static_cast<unsigned char*>(Block) - sizeof(uint32_t), sizeof(Back));
	std::free(static_cast<unsigned char*>(Block) - Back);
}

void FPhysicsKitReportSink::Release()
{
	if (--RefCount == 0) delete this;
}

FString FPhysicsKitReportSink::ToText(const ANSICHAR* Text)
{
	FString Out;
	for (const ANSICHAR* C = Text ? Text : ""; *C; ++C)
	{
		// Each byte widens to one character, never sign-extended.
		const TCHAR Ch = static_cast<TCHAR>(static_cast<unsigned char>(*C));
		if (Ch == '\n') Out += TEXT("\r\n");
		else Out += FString::FromChar(Ch);
	}
	return Out;
}

FPhysicsKitReportSink* appPhysicsKitReportSink() { return GSink; }

void InitPhysicsKit()
{
	KitSetAlignedAllocator(&appPhysicsKitAlignedAlloc, &appPhysicsKitAlignedFree);
	KitInstallAllocator();
	FPhysicsKitReportSink* Previous = GSink;
	GSink = new FPhysicsKitReportSink();
	if (Previous) Previous->Release();
	KitSetMessageOutput(&SinkOutput);
}

void ExitPhysicsKit()
{
	// Blocks the kit still holds go back through the hooks that took them, so those stay.
	KitSetMessageOutput(nullptr);
	if (GSink) GSink->Release();
	GSink = nullptr;
}
