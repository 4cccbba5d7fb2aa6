// The throw-ready pose chosen for the thing in the hands: by its size class
// when its class declares one (a wide thing is held as a small one), else by
// its collision radius cut to a whole number.
#include "GameTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/Actor.h"
#include "game/Pawns/EPlayerController.h"

class AThrowPoseTestThing : public AActor
{
	DECLARE_CLASS(AThrowPoseTestThing, AActor, 0, GameTest)
	void StaticConstructor()
	{
		const FNativeMember Members[] = {{TEXT("SizeClass"), CPP_PROPERTY_OFFSET(SizeClass), NMK_Byte}};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	BYTE SizeClass = 0;
};
IMPLEMENT_CLASS(AThrowPoseTestThing)

TEST(ThrowPose, TheSizeClassChoosesThePoseAndWithoutOneTheRadius)
{
	struct FCase
	{
		BYTE SizeClass;
		FLOAT Radius;
		const char* Pose;
	};
	const FCase Cases[] = {
		{1, 50.f, "ThroStNmTi0"}, {2, 50.f, "ThroStNmSm0"}, {3, 1.f, "ThroStNmMd0"}, {4, 1.f, "ThroStNmLg0"},
		{5, 50.f, "ThroStNmSm0"}, {0, 2.9f, "ThroStNmTi0"}, {9, 4.f, "ThroStNmSm0"}, {0, 6.5f, "ThroStNmMd0"},
		{0, 7.f, "ThroStNmLg0"},
	};
	gametest::GameScriptPackage();
	AThrowPoseTestThing* Thing = ::ConstructObject<AThrowPoseTestThing>(AThrowPoseTestThing::StaticClass(), GTransientPackage);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Pose);
		Thing->SizeClass = Case.SizeClass;
		Thing->CollisionRadius = Case.Radius;
		EXPECT_EQ(coretest::Narrow(*AEPlayerController::ThrowPoseFor(Thing)), Case.Pose);
	}
	EXPECT_EQ(AEPlayerController::ThrowPoseFor(nullptr), FName(NAME_None));
	delete Thing;
}
