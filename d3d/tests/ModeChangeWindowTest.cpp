// What a game or editor mode change hands the viewport's window: the size it
// set and the window flags (device mode, full screen, the local split screen
// that keeps the stored sizes).
#include "D3DDeviceFixture.h"

#include "engine/Session/UnEngine.h"

#include "core/Base/CoreGlobals.h"

#include <vector>

using d3dtest::DeviceTest;

// A viewport that keeps every ChangeSize it is given.
class UD3DModeTestViewport : public UViewport
{
	DECLARE_CLASS(UD3DModeTestViewport, UViewport, CLASS_Transient, D3DTest)
	struct FCall
	{
		DWORD Flags;
		INT X, Y;
		bool operator==(const FCall& O) const { return Flags == O.Flags && X == O.X && Y == O.Y; }
	};
	std::vector<FCall> Calls;
	// The call is recorded before the base class runs, so it counts whatever the base returns;
	// forwarding it lets the tests also read SizeX and SizeY.
	UBOOL ChangeSize(DWORD Flags, INT NewX, INT NewY) override
	{
		Calls.push_back({ Flags, NewX, NewY });
		return UViewport::ChangeSize(Flags, NewX, NewY);
	}
};
IMPLEMENT_CLASS(UD3DModeTestViewport)

inline std::ostream& operator<<(std::ostream& Os, const UD3DModeTestViewport::FCall& C)
{
	// Flags print in hex and the sizes in decimal again, so a failed comparison reads like 0x31
	// 800x600.
	return Os << "0x" << std::hex << C.Flags << std::dec << " " << C.X << "x" << C.Y;
}

namespace
{
	class ModeChangeWindowTest : public DeviceTest
	{
	protected:
		void SetUp() override
		{
			DeviceTest::SetUp();
			Engine = static_cast<UD3DTestEngine*>(UObject::ConstructObject(UD3DTestEngine::StaticClass(), GTransientPackage));
			Client->Engine = Engine;
			Window = static_cast<UD3DModeTestViewport*>(UObject::ConstructObject(UD3DModeTestViewport::StaticClass(), Client, FName(TEXT("D3DModeTestViewport"))));
			Window->InitViewport(1);
		}
		void TearDown() override
		{
			// A failed ASSERT leaves a test before it detaches the window, so the pointer is
			// dropped here, ahead of the base teardown.
			if (Window->RenderDevice == Device) Window->RenderDevice = nullptr;
			DeviceTest::TearDown();
			// Client->Engine points at this object, so it is deleted only after the base teardown
			// has run.
			delete Engine;
		}
		UD3DTestEngine* Engine = nullptr;
		UD3DModeTestViewport* Window = nullptr;
	};
}

TEST_F(ModeChangeWindowTest, TheWindowGetsTheNewSizeWithTheModesFlags)
{
	using FCall = UD3DModeTestViewport::FCall;
	// Every row carries 0x10; Full adds 0x01, and Coop adds 0x20 only while Network is 0. Full
	// screen with local split screen is thus 0x10 + 0x01 + 0x20 = 0x31.
	const struct { const char* Name; UBOOL Full, Coop, Network; INT W, H; DWORD Flags; } Cases[] = {
		{ "windowed", 0, 0, 0, 320, 200, 0x10 },
		{ "full screen", 1, 0, 0, 800, 600, 0x11 },
		{ "local split screen", 0, 1, 0, 320, 200, 0x30 },
		{ "local split screen, full screen", 1, 1, 0, 800, 600, 0x31 },
		{ "networked co-operative game", 0, 1, 1, 320, 200, 0x10 },
		{ "network only", 0, 0, 1, 320, 200, 0x10 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Engine->CoopSession = C.Coop;
		Engine->NetworkSession = C.Network;
		MakeDevice();
		Window->RenderDevice = Device;
		Window->Calls.clear();
		ASSERT_TRUE(Device->Init());
		ASSERT_TRUE(Device->SetRes(Window, C.W, C.H, C.Full));
		// Comparing the whole list also fails on a second or repeated ChangeSize, including one
		// made during Init.
		EXPECT_EQ(Window->Calls, (std::vector<FCall>{ { C.Flags, C.W, C.H } }));
		EXPECT_EQ(Window->SizeX, C.W);
		EXPECT_EQ(Window->SizeY, C.H);
		// TearDown compares against the current Device only, so each case detaches its own before
		// MakeDevice runs again.
		Window->RenderDevice = nullptr;
	}
	// A refused mode leaves the window as it was.
	Window->Calls.clear();
	MakeDevice();
	Window->RenderDevice = Device;
	ASSERT_TRUE(Device->Init());
	EXPECT_FALSE(Device->SetRes(Window, 1000, 700, 1));
	EXPECT_TRUE(Window->Calls.empty());
	Window->RenderDevice = nullptr;
}

TEST_F(ModeChangeWindowTest, AnEditorModeChangeHandsTheWindowTheSameFlags)
{
	using FCall = UD3DModeTestViewport::FCall;
	// The destructor puts GIsEditor back even when an ASSERT returns early, so later tests see the
	// old value.
	struct FEditorScope
	{
		UBOOL Was = GIsEditor;
		FEditorScope() { GIsEditor = 1; }
		~FEditorScope() { GIsEditor = Was; }
	} Editor;
	Engine->CoopSession = 1;
	MakeDevice();
	Window->RenderDevice = Device;
	ASSERT_TRUE(Device->Init());
	EXPECT_TRUE(Device->SetRes(Window, 320, 200, 0));
	// Only the window changes now: no new device, the same flags.
	EXPECT_TRUE(Device->SetRes(Window, 400, 300, 0));
	// Calls is not cleared between the two changes, so both must appear, in order, with 0x10 +
	// 0x20 for windowed split screen.
	EXPECT_EQ(Window->Calls, (std::vector<FCall>{ { 0x30, 320, 200 }, { 0x30, 400, 300 } }));
	Window->RenderDevice = nullptr;
}
