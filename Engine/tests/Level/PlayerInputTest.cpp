// The mouse settings: read from their ini section, and applied to the mouse's
// motion with a sensitivity that bad ini values cannot push out of range.
#include "engine/Level/PlayerInput.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnProperty.h"
#include "core/System/ConfigCache.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using enginetest::Wide;

namespace
{
	class PlayerInputTest : public ::testing::Test
	{
	protected:
		// gtest calls TearDown before it destroys the fixture's members, so the object is deleted
		// while Env is still alive.
		void TearDown() override { delete Options; }
		// Must stay declared above Options. Members are initialised in declaration order, and the
		// next line already constructs an object.
		enginetest::FEngineEnvironment Env{""};
		UPlayerInput* Options = static_cast<UPlayerInput*>(UObject::ConstructObject(UPlayerInput::StaticClass(), GTransientPackage));
	};

	TEST_F(PlayerInputTest, TheSettingsComeFromTheirSectionOfTheIniTheyAreReadFrom)
	{
		// The defaults are checked first, so the values expected below can only have come from the
		// file.
		EXPECT_FALSE(Options->bInvertMouseUp);
		EXPECT_FLOAT_EQ(Options->MouseSensitivity, static_cast<FLOAT>(MOUSE_NeutralSensitivity));
		const auto Path = Env.Dir / "Profile.ini";
		// MouseSensitivity stands in two sections with different values. Reading 2 instead of 15
		// would show that the wrong section was used.
		enginetest::WriteFile(Path, "[Engine.Input]\r\nMouseSensitivity=2\r\n[Engine.PlayerInput]\r\nbInvertMouseUp=True\r\nMouseSensitivity=15\r\n");
		Options->LoadConfig(0, nullptr, Wide(Path).c_str());
		EXPECT_TRUE(Options->bInvertMouseUp);
		EXPECT_FLOAT_EQ(Options->MouseSensitivity, 15.f);

		// Written and read again by a new object, as the next run does.
		Options->MouseSensitivity = 4.f;
		// Both values differ from those in the file (True and 15), so the new object can only see
		// them if the save replaced the stored keys.
		Options->bInvertMouseUp = 0;
		Options->SaveConfig(CPF_Config, Wide(Path).c_str());
		UPlayerInput* Again = static_cast<UPlayerInput*>(UObject::ConstructObject(UPlayerInput::StaticClass(), GTransientPackage));
		Again->LoadConfig(0, nullptr, Wide(Path).c_str());
		EXPECT_FALSE(Again->bInvertMouseUp);
		EXPECT_FLOAT_EQ(Again->MouseSensitivity, 4.f);
		delete Again;
	}

	TEST_F(PlayerInputTest, TheMouseMotionIsScaledBySensitivityAndItsUpAxisTurnedByInversion)
	{
		// NaN has a row of its own because it fails every ordered comparison, so clamping to a
		// range does not settle what it becomes.
		const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
		const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
		const struct
		{
			FLOAT Sensitivity;
			UBOOL bInvert;
			FLOAT X, Y;
			const char* What;
		} Cases[] = {
		    {10.f, 0, 8.f, -6.f, "the neutral sensitivity keeps the motion"},
		    {20.f, 0, 16.f, -12.f, "the highest doubles it"},
		    {5.f, 1, 4.f, 3.f, "half, with up looking down"},
		    {10.f, 1, 8.f, 6.f, "inversion alone turns the up axis only"},
		    {0.f, 0, 0.8f, -0.6f, "zero from an edited ini is the lowest, not a frozen view"},
		    {-30.f, 0, 0.8f, -0.6f, "a negative one is the lowest too, not a mirrored view"},
		    {500.f, 0, 16.f, -12.f, "a huge one is the highest"},
		    {Inf, 0, 16.f, -12.f, "infinity is the highest"},
		    {NaN, 0, 8.f, -6.f, "no number is the neutral one"},
		};
		for (const auto& C : Cases)
		{
			Options->MouseSensitivity = C.Sensitivity;
			Options->bInvertMouseUp = C.bInvert;
			// Each case starts from the same motion, which is multiplied by sensitivity / 10. A
			// sensitivity of 5 with inversion gives 8 x 0.5 = 4 and -6 x 0.5 x -1 = 3. The lowest
			// rows expect 0.8, which is a sensitivity of 1.
			FLOAT X = 8.f, Y = -6.f;
			Options->ApplyMouse(X, Y);
			EXPECT_FLOAT_EQ(X, C.X) << C.What;
			EXPECT_FLOAT_EQ(Y, C.Y) << C.What;
		}
	}
}
