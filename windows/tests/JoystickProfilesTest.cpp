// The controller models' binding profiles: the user's file before the shipped
// defaults, a new model's profile written at once, the client's binding
// operations and the viewport's copy into and out of the input object.
#include "WindowsViewportFixture.h"

#include "windows/WinJoystickMgr.h"

#include "engine/Input/UnInput.h"

#include "core/System/ConfigCache.h"


namespace
{
	// Two shipped profiles: the generic one, and a model with its own axes and buttons.
	const char* const ShippedProfiles =
		"[Joystick0]\r\nVendorID=0\r\nProductID=0\r\nJoy1=Interaction\r\nJoy2=Duck\r\nDPadUp=MoveForward\r\n"
		"[Joystick1]\r\nProductName=Known\r\nVendorID=1118\r\nProductID=514\r\nAxisStrafe=Axis_Z\r\nAxisTurnHead=Wheel\r\n"
		"AxisFireToJoy15=Slider_0\r\nJoy1=Fire\r\nJoy3=ShowMenu\r\nDPadLeft=StrafeLeft\r\n";

	// Runs the client's own joystick manager against virtual pads. GConfig gives access to the
	// user's file, so the tests can see what was written there.
	class JoystickProfilesTest : public WindowsViewportTest
	{
	protected:
		void SetUp() override
		{
			// The base comes first because the lines below use its Env and Client.
			WindowsViewportTest::SetUp();
			// The shipped file is found beside the program, which stands in the test's folder.
			enginetest::WriteFile(Env.Dir / "JoysticksDefault.ini", ShippedProfiles);
			Env.Files.SetDefaultDirectory(enginetest::Wide(Env.Dir.Path).c_str());
			ASSERT_TRUE(plat::sdl::StartJoysticks()) << SDL_GetError();
			// A pad left attached from before could be selected in place of the one the test plugs
			// in.
			DetachAllPads();
			Manager = Client->JoystickManager;
			ASSERT_NE(Manager, nullptr);
		}
		// The manager lets go of its devices before the pads are detached and the joystick system
		// stops. The base goes last, because Manager was obtained from its Client.
		void TearDown() override
		{
			Manager->ReleaseDevices();
			DetachAllPads();
			plat::sdl::StopJoysticks();
			WindowsViewportTest::TearDown();
		}
		// Attaches one controller of that model and enumerates.
		FJoystickDevice& Plug(Uint16 Vendor, Uint16 Product)
		{
			// A negative result from AttachPad means that no pad was created.
			EXPECT_GE(AttachPad(Vendor, Product, "Pad"), 0) << SDL_GetError();
			Manager->EnumerateDevices();
			EXPECT_TRUE(Manager->HasSelection());
			return Manager->GetSelected();
		}
		FString UserKey(INT Number, const TCHAR* Key)
		{
			FString Value;
			return GConfig->GetFString(*UWinJoystickMgr::ProfileSection(Number), Key, Value, *Manager->UserProfileFile()) ? Value : FString(TEXT("<none>"));
		}

		UWinJoystickMgr* Manager = nullptr;
	};

	TEST_F(JoystickProfilesTest, ANewModelTakesTheGenericBindingsUnderTheFirstFreeNumberAndKeepsThemAtOnce)
	{
		// No shipped profile has these ids, so the bindings come from Joystick0. The file stores
		// the ids in decimal: 0x1234 is 4660 and 0x0042 is 66.
		FJoystickDevice& Pad = Plug(0x1234, 0x0042);
		EXPECT_EQ(Pad.ProfileNumber, 2) << "the shipped file holds profiles 0 and 1";
		ASSERT_EQ(Pad.ButtonBindings.Num(), 16);
		EXPECT_EQ(enginetest::Narrow(Pad.ButtonBindings(0)), "Interaction");
		// Button names count from 1 and the array from 0, so index 2 is Joy3, which the generic
		// profile does not name.
		EXPECT_EQ(enginetest::Narrow(Pad.ButtonBindings(2)), "");
		EXPECT_EQ(enginetest::Narrow(Pad.DPadUp), "MoveForward");
		EXPECT_EQ(Pad.AxisStrafe, JOYAXIS_X) << "the default axes";
		EXPECT_EQ(enginetest::Narrow(UserKey(2, TEXT("VendorID"))), "4660");
		EXPECT_EQ(enginetest::Narrow(UserKey(2, TEXT("ProductID"))), "66");
		// The shipped generic profile lists no axes, so this key shows that default axes are
		// written out too.
		EXPECT_EQ(enginetest::Narrow(UserKey(2, TEXT("AxisLookUpDown"))), "Axis_Rotation_Y");
		EXPECT_EQ(enginetest::Narrow(UserKey(2, TEXT("Joy2"))), "Duck");
		EXPECT_EQ(enginetest::Narrow(UserKey(2, TEXT("AxisFireToJoy15"))), "<none>") << "a trigger axis of none is not written";

		// The next enumeration finds it in the user's file.
		Manager->ReleaseDevices();
		// Starting from released devices makes the manager look the model up again. Number 2
		// rather than 3 shows that the stored profile was reused and no second one was created.
		Manager->EnumerateDevices();
		ASSERT_TRUE(Manager->HasSelection());
		EXPECT_TRUE(Manager->FindProfile(Manager->GetSelected()));
		EXPECT_EQ(Manager->GetSelected().ProfileNumber, 2);
	}

	TEST_F(JoystickProfilesTest, AShippedModelIsCopiedToTheUserAndTheUsersOwnProfileWinsLater)
	{
		// These ids match Joystick1 in the shipped text, and the user's copy keeps that same
		// number.
		FJoystickDevice& Pad = Plug(1118, 514);
		EXPECT_EQ(Pad.ProfileNumber, 1);
		EXPECT_EQ(Pad.AxisStrafe, JOYAXIS_Z);
		EXPECT_EQ(Pad.AxisTurnHead, JOYAXIS_RotationX) << "an unknown axis name keeps the default";
		EXPECT_EQ(Pad.AxisFireToJoy15, JOYAXIS_Slider0);
		EXPECT_EQ(enginetest::Narrow(Pad.ButtonBindings(0)), "Fire");
		EXPECT_EQ(enginetest::Narrow(Pad.DPadLeft), "StrafeLeft");
		EXPECT_EQ(enginetest::Narrow(UserKey(1, TEXT("AxisStrafe"))), "Axis_Z");
		EXPECT_EQ(enginetest::Narrow(UserKey(1, TEXT("AxisFireToJoy15"))), "Slider_0");
		EXPECT_EQ(enginetest::Narrow(UserKey(1, TEXT("Joy3"))), "ShowMenu");

		// Now the two files disagree: Joy1 is Duck for the user and Fire in the shipped profile.
		GConfig->SetString(TEXT("Joystick1"), TEXT("Joy1"), TEXT("Duck"), *Manager->UserProfileFile());
		// A fresh device carrying nothing but its ids, so the binding found below can only come
		// from FindProfile.
		FJoystickDevice Again;
		Again.VendorID = 1118;
		Again.ProductID = 514;
		EXPECT_TRUE(Manager->FindProfile(Again));
		EXPECT_EQ(enginetest::Narrow(Again.ButtonBindings(0)), "Duck");
	}

	TEST_F(JoystickProfilesTest, TheClientsBindingsFollowTheDeviceAndItsShippedProfile)
	{
		Plug(1118, 514);
		TArray<FString> List;
		ASSERT_TRUE(Client->GetJoystickBindings(0, List));
		// Sixteen buttons and four hat directions, whatever number of buttons the pad really has.
		ASSERT_EQ(List.Num(), 20);
		EXPECT_EQ(enginetest::Narrow(List(2)), "ShowMenu");
		EXPECT_EQ(enginetest::Narrow(List(18)), "StrafeLeft") << "the hat's left after the sixteen buttons";
		// With one pad plugged in only index 0 is valid, so these are the indexes on either side
		// of it. The getters report failure; the other two return nothing and merely have to cope
		// with the index.
		for (INT Index : {-1, 1})
		{
			EXPECT_FALSE(Client->GetJoystickBindings(Index, List));
			EXPECT_FALSE(Client->GetDefaultJoystickBindings(Index, List));
			Client->SetJoystickBindings(Index, List);
			Client->ResetJoystickBindings(Index);
		}

		// Eighteen entries: Duck at 0, empty strings at 1 to 16 and LookUp at 17. Entries 18 and
		// 19 are not supplied.
		TArray<FString> Changed;
		Changed.AddItem(FString(TEXT("Duck")));
		for (INT i = 1; i < 17; ++i) Changed.AddItem(FString());
		Changed.AddItem(FString(TEXT("LookUp")));
		Client->SetJoystickBindings(0, Changed);
		ASSERT_TRUE(Client->GetJoystickBindings(0, List));
		EXPECT_EQ(enginetest::Narrow(List(0)), "Duck");
		EXPECT_EQ(enginetest::Narrow(List(17)), "LookUp");
		EXPECT_EQ(enginetest::Narrow(List(18)), "StrafeLeft") << "a short list leaves the rest";

		// The current binding is Duck at this point, so Fire shows that the defaults are read from
		// the shipped profile and not from the user's.
		ASSERT_TRUE(Client->GetDefaultJoystickBindings(0, List));
		EXPECT_EQ(enginetest::Narrow(List(0)), "Fire");
		// Reset writes back the keys that the shipped profile names. Joy1 returns to Fire, while a
		// binding it does not mention keeps the user's value.
		Client->ResetJoystickBindings(0);
		ASSERT_TRUE(Client->GetJoystickBindings(0, List));
		EXPECT_EQ(enginetest::Narrow(List(0)), "Fire");
		EXPECT_EQ(enginetest::Narrow(List(17)), "LookUp") << "the shipped profile names no hat key there";
	}

	TEST_F(JoystickProfilesTest, ButtonsBeyondTheDevicesOwnReadAsUnbound)
	{
		FJoystickDevice& Pad = Plug(0x1234, 0x0042);
		// The array has sixteen entries for every pad, so a binding can be stored for a button
		// this one lacks. GetBindings has to hide it.
		Pad.ButtonBindings(5) = TEXT("Fire");
		TArray<FString> List;
		Manager->GetBindings(Pad, List);
		EXPECT_EQ(enginetest::Narrow(List(5)), "") << "the pad has four buttons";
		EXPECT_EQ(enginetest::Narrow(List(0)), "Interaction");
	}

	TEST_F(JoystickProfilesTest, TheViewportCopiesTheBindingsIntoTheInputObjectAndStoresThemInTheProfile)
	{
		Plug(1118, 514);
		// The test makes this object and deletes it at the end; the viewport only borrows it.
		UInput* In = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
		UObject* OldInput = Viewport->Input;
		Viewport->Input = In;
		Viewport->CopyJoystickBindings();
		EXPECT_EQ(enginetest::Narrow(In->Bindings[KEY_JoyButton1]), "Fire");
		// Key codes for the buttons are consecutive, so KEY_JoyButton1 + 2 is Joy3.
		EXPECT_EQ(enginetest::Narrow(In->Bindings[KEY_JoyButton1 + 2]), "ShowMenu");
		EXPECT_EQ(enginetest::Narrow(In->Bindings[KEY_JoyHatLeft]), "StrafeLeft");
		// Changes the input object alone. StoreJoystickBindings then has to carry the values both
		// to the selected device and to the user's file.
		In->Bindings[KEY_JoyButton1 + 1] = TEXT("Duck");
		In->Bindings[KEY_JoyHatDown] = TEXT("MoveBackward");
		Viewport->StoreJoystickBindings();
		EXPECT_EQ(enginetest::Narrow(Manager->GetSelected().ButtonBindings(1)), "Duck");
		EXPECT_EQ(enginetest::Narrow(UserKey(1, TEXT("Joy2"))), "Duck");
		EXPECT_EQ(enginetest::Narrow(UserKey(1, TEXT("DPadDown"))), "MoveBackward");
		// Put back before the delete, so that the viewport is not left pointing at a destroyed
		// object during teardown.
		Viewport->Input = OldInput;
		delete In;
	}
}
