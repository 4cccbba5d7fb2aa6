// The interaction classes' script natives: bound by their exact names, and run
// over compiled parameters, with optional camera arguments left out or given.
#include "../EngineTestSupport.h"
#include "ScriptAssembler.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/Interactions.h"
#include "engine/Input/TarskInteraction.h"
#include "engine/Level/Actor.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnObjectTable.h"
#include "core/Script/ScriptFrame.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
	FNativeHandler InteractionHandler(const char16_t* Name)
	{
		// The lookup yields the address of a variable that holds the handler, not the handler
		// itself, hence the extra dereference. An unknown name gives null, which must be tested
		// before dereferencing.
		FNativeHandler* Found = static_cast<FNativeHandler*>(appFindInteractionNativeSymbol(Name));
		return Found ? *Found : nullptr;
	}

	// Runs a native over Code on Self; Result receives its answer.
	void RunInteractionNative(const char16_t* Name, UObject* Self, FScriptAssembler& Code, void* Result)
	{
		FNativeHandler H = InteractionHandler(Name);
		// A failed ASSERT returns from this helper only. The calling test carries on with Result
		// untouched, so callers start Result at a value their own check would reject.
		ASSERT_NE(H, nullptr);
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		H(Self, Frame, Result);
		EXPECT_FALSE(Frame.Halted);
	}
}

TEST(InteractionNatives, EveryNativeIsFoundByItsExactName)
{
	const char16_t* Names[] = {
		u"intUInteractionMasterexecTravel", u"intUInteractionexecInitialize", u"intUInteractionexecConsoleCommand",
		u"intUInteractionexecWorldToScreen", u"intUInteractionexecScreenToWorld", u"intUGHTarskInteractionexecKeyType",
		u"intUGHTarskInteractionexecKeyEvent", u"intUGHTarskInteractionexecTick", u"intUGHTarskInteractionexecPostRender",
	};
	// A set drops duplicates, so two names that share a handler would leave fewer than nine
	// entries.
	std::set<FNativeHandler> Seen;
	for (const char16_t* Name : Names)
	{
		FNativeHandler H = InteractionHandler(Name);
		EXPECT_NE(H, nullptr);
		Seen.insert(H);
	}
	EXPECT_EQ(Seen.size(), sizeof(Names) / sizeof(Names[0])) << "each name has its own handler";
	// Wrong case, a trailing extra letter, a bare prefix and an empty name must all miss, so the
	// match has to be case-sensitive and cover the whole name.
	for (const char16_t* Miss : {u"intuinteractionexecinitialize", u"intUInteractionexecInitializeX", u"intUInteractionexec", u""})
		EXPECT_EQ(appFindInteractionNativeSymbol(Miss), nullptr);
}

TEST(InteractionNatives, ProjectionNativesTellOmittedCameraArgumentsFromGivenOnes)
{
	enginetest::StartObjectSystem();
	UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
	Viewport->SizeX = 640;
	Viewport->SizeY = 480;
	AActor* Controller = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
	// Seen from here the point (100, -100, 0) is offset by (100, 100, 0), which is 45 degrees to
	// the right and so on the edge of a 90 degree view. On a 640 wide canvas that is X = 640.5.
	Controller->Location = FVector(0.f, -200.f, 0.f);
	Viewport->Actor = Controller;
	UInteraction* I = static_cast<UInteraction*>(UObject::ConstructObject(UInteraction::StaticClass(), GTransientPackage));
	I->Viewport = Viewport;

	// From the controller, (100, -100, 0) is on the right border (a camera at the origin would see it on the left).
	FScriptAssembler Omitted;
	// EX_Nothing marks an optional argument the script left out, here the camera location and then
	// the rotation. Both are then taken from the viewport's controller.
	Omitted.VectorConst(100.f, -100.f, 0.f).Token(EX_Nothing).Token(EX_Nothing).EndParms();
	FVector Pixel(-1.f, -1.f, -1.f);
	RunInteractionNative(u"intUInteractionexecWorldToScreen", I, Omitted, &Pixel);
	EXPECT_NEAR(Pixel.X, 640.5f, 2e-2);

	// From a given camera 100 further left it is straight ahead.
	FScriptAssembler Given;
	// From (0, -100, 0) the point is offset by (100, 0, 0), so it lands on the centre column,
	// 320.5. The rotation is still omitted, which shows that each argument falls back by itself.
	Given.VectorConst(100.f, -100.f, 0.f).VectorConst(0.f, -100.f, 0.f).Token(EX_Nothing).EndParms();
	RunInteractionNative(u"intUInteractionexecWorldToScreen", I, Given, &Pixel);
	EXPECT_NEAR(Pixel.X, 320.5f, 2e-2);

	FScriptAssembler Ray;
	// The position is the canvas centre, so the ray equals the camera's facing. A yaw of 16384 is
	// a quarter of the 65536 unit turn, which takes +X to +Y. The location has no bearing on a
	// direction.
	Ray.VectorConst(320.5f, 240.5f, 0.f).VectorConst(5.f, 5.f, 5.f).RotationConst(0, 16384, 0).EndParms();
	FVector Direction;
	RunInteractionNative(u"intUInteractionexecScreenToWorld", I, Ray, &Direction);
	EXPECT_NEAR(Direction.Y, 1.f, 1e-3) << "the given rotation faces +Y";

	// Without a master the command is refused.
	FScriptAssembler Command;
	Command.StringConst("SAY hi").EndParms();
	// Starts at 1 so that the check passes only if the native really writes a 0.
	UBOOL Answer = 1;
	RunInteractionNative(u"intUInteractionexecConsoleCommand", I, Command, &Answer);
	EXPECT_FALSE(Answer);

	// The interaction goes before the viewport it points to, and the viewport lets go of its actor
	// before either of those is deleted.
	delete I;
	Viewport->Actor = nullptr;
	delete Viewport;
	delete Controller;
}

TEST(InteractionNatives, MenusHostNativesNameTheirViewportFirstAndDrawOverTheWholeCanvasInThePlainStyle)
{
	// Logs just the calls whose order matters here; the other overrides are there because the
	// interface needs them. The viewport entry also tells a real viewport from null.
	struct FRecordingMenus : FTarskMenusLink
	{
		std::vector<std::string> Calls;
		UBOOL HasOpenPage() override { return 1; }
		void SendKeyDown(INT, INT) override {}
		void SendKeyUp(INT, INT) override {}
		void SendButtonDown(INT, INT, INT) override {}
		void SendButtonUp(INT, INT, INT) override {}
		void SendDoubleClick(INT, INT, INT) override {}
		void SendMouseMove(INT, INT) override {}
		void GetScreenSize(INT& W, INT& H) override { W = 640; H = 480; }
		UBOOL InputConsumed() override { return 1; }
		void SetCurrentViewport(UViewport* V) override { Calls.push_back(V ? "viewport" : "none"); }
		void Advance(INT Ms, FLOAT) override { Calls.push_back("advance " + std::to_string(Ms)); }
		void Draw(UObject*) override { Calls.push_back("draw"); }
	};
	enginetest::StartObjectSystem();
	UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
	UGHTarskInteraction* Host = static_cast<UGHTarskInteraction*>(UObject::ConstructObject(UGHTarskInteraction::StaticClass(), GTransientPackage));
	UCanvas* Canvas = static_cast<UCanvas*>(UObject::ConstructObject(UCanvas::StaticClass(), GTransientPackage));
	// Deliberately different from the 640 by 480 the menus report, so a clip size of 800 by 600
	// can only have come from the canvas.
	Canvas->PixelWidth = 800;
	Canvas->PixelHeight = 600;
	Canvas->DrawStyle = 0;
	Host->Viewport = Viewport;
	FRecordingMenus Menus;
	Host->MenusManager = &Menus;

	FScriptAssembler Tick;
	// The script passes seconds and the menus take whole milliseconds, so 0.25 must arrive as 250.
	Tick.FloatConst(0.25f).EndParms();
	RunInteractionNative(u"intUGHTarskInteractionexecTick", Host, Tick, nullptr);
	FScriptAssembler Draw;
	// Script code refers to an object by an integer handle, so the canvas is converted first and
	// written after the object token.
	Draw.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Canvas))).EndParms();
	RunInteractionNative(u"intUGHTarskInteractionexecPostRender", Host, Draw, nullptr);
	// One ordered list covers both natives: the viewport has to be named again before the draw,
	// not just once before the advance.
	EXPECT_EQ(Menus.Calls, (std::vector<std::string>{"viewport", "advance 250", "viewport", "draw"}));
	EXPECT_FLOAT_EQ(Canvas->ClipWidth, 800.0f) << "the menus draw over the whole canvas";
	EXPECT_FLOAT_EQ(Canvas->ClipHeight, 600.0f);
	EXPECT_EQ(Canvas->DrawStyle, 1) << "a style the script left at 0 would hide the menus";

	// Menus lives on this function's stack and is not the host's to free, so the link is cut
	// before the host is deleted.
	Host->MenusManager = nullptr;
	delete Host;
	delete Canvas;
	delete Viewport;
}
