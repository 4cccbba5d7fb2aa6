// The camera's modes: names both ways, the records read from the settings
// ini with their parents, and the mode switch with its distance hand-over.
#include "CameraTestSupport.h"

using namespace cameratest;

TEST(CameraModeNames, NamesAndTextsMatchBothWays)
{
	// The cases pin down the matching: leading blanks are skipped, case is ignored, and the first
	// word must match a whole name. "ECM_Walk" and "ECM_WalkingX" therefore fail, while words
	// after the name do no harm.
	const struct { const TCHAR* Text; INT Mode; } Cases[] = {
		{TEXT("ECM_Walking"), 0},
		{TEXT("\tECM_Walking other words"), 0},
		{TEXT("  ECM_STWPeek"), 1},
		{TEXT("ecm_vent"), 23},
		{TEXT("ECM_TeamShoulderSniping"), 33},
		{TEXT("ECM_Walk"), CAM_None},
		{TEXT("ECM_WalkingX"), CAM_None},
		{TEXT(""), CAM_None},
	};
	for (const auto& C : Cases) EXPECT_EQ(appCameraModeFromName(C.Text), C.Mode) << coretest::Narrow(C.Text);
	// The round trip catches a name table that is out of step with the mode numbers, which the few
	// cases above could miss.
	for (INT Mode = 0; Mode < CAM_ModeCount; ++Mode) EXPECT_EQ(appCameraModeFromName(*appCameraModeName(Mode)), Mode);
	EXPECT_TRUE(appCameraModeName(34).IsEmpty());
	EXPECT_TRUE(appCameraModeName(-1).IsEmpty());
}

TEST(CameraModeNames, AWordLongerThanTheBufferIsCutNotOverrun)
{
	// No blank ends this word, so the reader has to stop at its own limit.
	std::u16string Long(1000, u'E');
	EXPECT_EQ(appCameraModeFromName(reinterpret_cast<const TCHAR*>(Long.c_str())), CAM_None);
	// A mode name with 300 blanks before it still reads: only the word is kept.
	std::u16string Padded = std::u16string(300, u' ') + u"ECM_Dead";
	EXPECT_EQ(appCameraModeFromName(reinterpret_cast<const TCHAR*>(Padded.c_str())), CAM_Dead);
}

class CameraParamsTest : public ::testing::Test
{
protected:
	// The test framework builds a new fixture for each test, so records changed in one test do not
	// reach the next.
	FCameraRig Rig;
};

TEST_F(CameraParamsTest, SectionsReadEveryKindOfKey)
{
	// The first letter of a sub-key picks the variant: n, s and t stand for indices 0, 1 and 2. So
	// nx=-10 lands in Offset[0].X and tz=9 in Offset[2].Z.
	FSettingsScope Settings(TEXT("[ECM_Walking]\n"
		"offset=(nx=-10,ny=25,nz=50,sx=1,sy=2,sz=3,tz=9)\n"
		"Distance=(n=220,s=170)\n"
		"minYaw=(v=-2000)\nmaxYaw=(v=8000)\nminPitch=(v=-100)\nmaxPitch=(v=300)\n"
		"Damping=(v=8)\ninterSpeed=(v=250.5)\ntwigZ=(v=-15)\noffsetSpeed=(v=120)\n"
		"useAngles=(v=True)\nuseColl=(v=1)\nuseCylColl=(v=On)\nalignPawn=(v=0)\n"));
	FCameraModeParams& R = Rig.Cam->CamParams[0];
	// These values are set before loading to show what the load leaves alone. The section has no
	// tx or t sub-key, so 77 and 66 must survive. alignPawn=0 must clear its bit, while
	// CMF_UseCamFlag, which no key mentions, must stay set.
	R.Offset[2].X = 77.f;
	R.Distance[2] = 66.f;
	R.Flags = CMF_AlignPawn | CMF_UseCamFlag;
	Rig.Cam->LoadAllCameraParams();
	EXPECT_EQ(R.Offset[0], FVector(-10, 25, 50));
	EXPECT_EQ(R.Offset[1], FVector(1, 2, 3));
	// Absent sub-keys leave their values alone.
	EXPECT_EQ(R.Offset[2].X, 77.f);
	EXPECT_EQ(R.Offset[2].Z, 9.f);
	EXPECT_EQ(R.Distance[0], 220.f);
	EXPECT_EQ(R.Distance[1], 170.f);
	EXPECT_EQ(R.Distance[2], 66.f);
	EXPECT_EQ(R.MinYaw, -2000);
	EXPECT_EQ(R.MaxYaw, 8000);
	EXPECT_EQ(R.MinPitch, -100);
	EXPECT_EQ(R.MaxPitch, 300);
	EXPECT_EQ(R.Damping, 8.f);
	EXPECT_EQ(R.InterSpeed, 250.5f);
	EXPECT_EQ(R.TwigZ, -15.f);
	EXPECT_EQ(R.OffsetSpeed, 120.f);
	// Present flag keys set or clear their bits; absent ones leave them.
	EXPECT_EQ(R.Flags, static_cast<DWORD>(CMF_UseAngles | CMF_UseColl | CMF_UseCylColl | CMF_UseCamFlag));
}

// A value that is no number leaves its field as the record had it; a number
// that only starts with a point or a sign still reads.
TEST_F(CameraParamsTest, AValueThatDoesNotParseLeavesItsField)
{
	// Each bad form meets a field that already holds a non-zero value, so a parser that fell back
	// to 0 would be noticed. The words nan and inf count as bad too, while the blank before 12 is
	// accepted.
	FSettingsScope Settings(TEXT("[ECM_Walking]\n"
		"offset=(nx=abc,ny=.5,nz=,sx=-,sy=+2)\n"
		"Distance=(n=far,s=-.25)\n"
		"minYaw=(v=left)\nmaxYaw=(v=-)\nminPitch=(v= 12)\n"
		"Damping=(v=nan)\ninterSpeed=(v=)\ntwigZ=(v=inf)\noffsetSpeed=(v=x1)\n"));
	FCameraModeParams& R = Rig.Cam->CamParams[0];
	R.Offset[0] = FVector(1, 2, 3);
	R.Offset[1] = FVector(4, 5, 6);
	R.Distance[0] = 220.f;
	R.Distance[1] = 170.f;
	R.MinYaw = -2000;
	R.MaxYaw = 8000;
	R.MinPitch = -100;
	R.Damping = 8.f;
	R.InterSpeed = 250.f;
	R.TwigZ = -15.f;
	R.OffsetSpeed = 120.f;
	Rig.Cam->LoadAllCameraParams();
	// nx=abc keeps 1, ny=.5 is read, and the empty nz keeps 3.
	EXPECT_EQ(R.Offset[0], FVector(1, 0.5f, 3));
	EXPECT_EQ(R.Offset[1], FVector(4, 2, 6));
	EXPECT_EQ(R.Distance[0], 220.f);
	EXPECT_EQ(R.Distance[1], -0.25f);
	EXPECT_EQ(R.MinYaw, -2000);
	EXPECT_EQ(R.MaxYaw, 8000);
	EXPECT_EQ(R.MinPitch, 12);
	EXPECT_EQ(R.Damping, 8.f);
	EXPECT_EQ(R.InterSpeed, 250.f);
	EXPECT_EQ(R.TwigZ, -15.f);
	EXPECT_EQ(R.OffsetSpeed, 120.f);
}

TEST_F(CameraParamsTest, AChildStartsFromItsParentWhateverTheFileOrder)
{
	// The sections stand in the reverse of the order they depend on, Vent on Carry on Walking, so
	// a parent must be loaded before its child's keys are applied. The tab and trailing words
	// check that only the first word of the parent value counts.
	FSettingsScope Settings(TEXT("[ECM_Vent]\nparent=\tECM_Carry trailing words\nDamping=(v=3)\n"
		"[ECM_Carry]\nparent=ECM_Walking\nDistance=(n=90)\n"
		"[ECM_Walking]\noffset=(nx=5)\nDistance=(n=200,s=150,t=100)\nDamping=(v=8)\nuseColl=(v=True)\nuseVertTwig=(v=True)\n"));
	Rig.Cam->LoadAllCameraParams();
	const FCameraModeParams& Vent = Rig.Cam->CamParams[CAM_Vent];
	// Each value comes from the nearest section that sets it: Damping 3 from Vent itself,
	// Distance[0] 90 from Carry, and Distance[1] 150 from Walking.
	EXPECT_EQ(Vent.Damping, 3.f);
	EXPECT_EQ(Vent.Distance[0], 90.f);
	EXPECT_EQ(Vent.Distance[1], 150.f);
	EXPECT_EQ(Vent.Offset[0].X, 5.f);
	EXPECT_EQ(Vent.Flags, static_cast<DWORD>(CMF_UseColl | CMF_UseVertTwig));
}

TEST_F(CameraParamsTest, ASectionNamingItselfWarnsOnceAndStillLoadsItsKeys)
{
	// The recorder has to be in place before the load, which raises the message boxes.
	FDialogScope Dialogs;
	FSettingsScope Settings(TEXT("[ECM_Walking]\nparent=ECM_Walking\nDamping=(v=5)\n"
		"[ECM_Grab]\nparent=ECM_Throw\n[ECM_Throw]\nparent=ECM_Grab\ninterSpeed=(v=7)\n"));
	Rig.Cam->LoadAllCameraParams();
	EXPECT_EQ(Rig.Cam->CamParams[0].Damping, 5.f);
	EXPECT_EQ(Rig.Cam->CamParams[CAM_Throw].InterSpeed, 7.f);
	// One warning is for Walking naming itself and one for the loop between Grab and Throw. The
	// second names Grab, the section where that loop closes, and the order of the texts depends on
	// Walking being loaded before Grab.
	ASSERT_EQ(Dialogs.Texts().size(), 2u);
	EXPECT_EQ(Dialogs.Texts()[0], "WARNING!\nRecursive loading of camera parameters: ECM_Walking");
	EXPECT_EQ(Dialogs.Texts()[1], "WARNING!\nRecursive loading of camera parameters: ECM_Grab");
}

TEST_F(CameraParamsTest, ModesOutsideTheTableAreRefusedBeforeAnyTableIsRead)
{
	FSettingsScope Settings(TEXT("[ECM_Walking]\nDamping=(v=5)\n"));
	Rig.Cam->LoadAllCameraParams();
	// Covers both sides of the table, including 34, which has no mode name, and 255, the largest
	// value a byte can hold.
	for (INT Mode : {-1, 34, 35, 255, 100000}) EXPECT_EQ(Rig.Cam->LoadCameraParams(Mode), 0) << Mode;
	EXPECT_EQ(Rig.Cam->LoadCameraParams(0), 1);
	// A missing section counts as loaded and keeps the record.
	EXPECT_EQ(Rig.Cam->LoadCameraParams(CAM_Dead), 1);
}

TEST_F(CameraParamsTest, SwitchingModesHandsTheDistanceOver)
{
	// The rig sets no CameraMode, so the first step relies on a new camera starting in mode 0, the
	// record given CMF_UseColl here.
	AEPlayerCam* Cam = Rig.Cam;
	Cam->CamParams[0].Flags = CMF_UseColl;
	Cam->CamParams[0].Distance[1] = 180.f;
	Cam->CamParams[CAM_Grab].Flags = 0;
	Cam->CamParams[CAM_Grab].Distance[1] = 120.f;
	Cam->CamParams[CAM_RVD].Distance[1] = 60.f;

	// Space 1 selects Distance[1], which is why only that index is filled in the records above.
	Cam->CameraSpace = 1;
	Cam->CollisionDistance = 42.f;
	// Zero matches no expected distance, so the first step passes only if the switch writes the
	// field.
	Cam->CurrentDistance = 0.f;
	// The rows build on each other and cannot be reordered. Entering Grab gives CollisionDistance,
	// 42, both from Walking and from the remote view, not the 120 in its own record; Walking and
	// the remote view take their own 180 and 60.
	const struct { const char* What; INT Mode; FLOAT Distance; INT Snap; INT ModeAfter; } Steps[] = {
		{"collision mode to one without: keeps the shortened distance", CAM_Grab, 42.f, 0, CAM_Grab},
		{"the same mode again changes nothing", CAM_Grab, 42.f, 0, CAM_Grab},
		{"into a collision mode: its own distance", CAM_Walking, 180.f, 0, CAM_Walking},
		{"values past the last mode are ignored", 200, 180.f, 0, CAM_Walking},
		{"into the remote view", CAM_RVD, 60.f, 0, CAM_RVD},
		{"leaving the remote view snaps the next placement", CAM_Grab, 42.f, CAMF_Snap, CAM_Grab},
	};
	for (const auto& S : Steps)
	{
		Cam->SetCameraMode(S.Mode);
		EXPECT_EQ(Cam->CameraMode, S.ModeAfter) << S.What;
		EXPECT_EQ(Cam->CurrentDistance, S.Distance) << S.What;
		// Masking leaves the other camera flags out of the comparison. The snap bit must stay
		// clear until the last row, the only one that leaves the remote view.
		EXPECT_EQ(Cam->CameraFlags & CAMF_Snap, S.Snap) << S.What;
	}
}
