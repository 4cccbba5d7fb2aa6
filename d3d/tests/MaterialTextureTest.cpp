// From an engine texture to the device texture the passes bind: when its
// high-resolution substitute stands in, the answer the texture keeps for the
// next pass, and when that kept answer no longer holds.
#include "D3DDeviceFixture.h"

#include "engine/Level/PlayerController.h"
#include "engine/Render/Texture.h"

#include "core/Base/CoreGlobals.h"

#include <cstring>

using namespace d3d9;

namespace
{
	class MaterialTextureTest : public d3dtest::DeviceLevelTest
	{
	protected:
		FD3DRenderInterface* Begin() { return static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr)); }
		void End(FD3DRenderInterface* RI)
		{
			Device->Unlock(RI);
			Device->Present(Viewport, 0);
		}
		// The device texture of T itself, asked of the cache directly.
		FD3DTexture* DeviceTextureOf(FD3DRenderInterface* RI, UTexture* T) { return RI->CacheD3DTexture(T->GetRenderInterface()); }
	};

	struct FEditorFlagFor
	{
		UBOOL Was = GIsEditor;
		explicit FEditorFlagFor(UBOOL Editor) { GIsEditor = Editor; }
		~FEditorFlagFor() { GIsEditor = Was; }
	};
}

TEST_F(MaterialTextureTest, TheSubstituteStandsInWhileTheSwitchIsOnOutsideTheEditorsStoredViews)
{
	ASSERT_TRUE(Open(32, 32));
	UTexture* Own = MakeTexture();
	UTexture* Substitute = MakeTexture();
	UTexture* Alone = MakeTexture();
	PlaceSharedTextures({});
	const struct { const char* Name; BYTE Switch; UBOOL Editor; INT ViewMode; bool HasSubstitute; bool Substituted; } Cases[] = {
		{ "switch off", 0, 0, 0, true, false },
		{ "switch on", 1, 0, 0, true, true },
		{ "switch on, nothing to substitute", 1, 0, 0, false, false },
		{ "game in view mode 16", 1, 0, 16, true, true },
		{ "editor, view mode 0", 1, 1, 0, true, true },
		{ "editor, view mode 15", 1, 1, 15, true, true },
		{ "editor, view mode 16", 1, 1, 16, true, false },
		{ "editor, view mode 17", 1, 1, 17, true, false },
		{ "editor, view mode 18", 1, 1, 18, true, true },
		{ "editor, view mode 31", 1, 1, 31, true, true },
		{ "editor, view mode 32", 1, 1, 32, true, false },
		{ "editor, view mode 35", 1, 1, 35, true, false },
		{ "editor, view mode 36", 1, 1, 36, true, true },
	};
	Own->HighResTexture = Substitute;
	FD3DRenderInterface* RI = Begin();
	FD3DTexture* OwnDevice = DeviceTextureOf(RI, Own);
	FD3DTexture* SubstituteDevice = DeviceTextureOf(RI, Substitute);
	ASSERT_NE(OwnDevice, nullptr);
	ASSERT_NE(SubstituteDevice, nullptr);
	ASSERT_NE(OwnDevice, SubstituteDevice);
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Device->UseHiResTextures = C.Switch;
		Players.back()->ViewMode = C.ViewMode;
		UTexture* Asked = C.HasSubstitute ? Own : Alone;
		// A stale kept answer would hide the rule: each case starts from a fresh stamp.
		Device->Resources.AdvanceGeneration();
		FEditorFlagFor Editor(C.Editor);
		FD3DTexture* Found = RI->GetMaterialTexture(Asked);
		EXPECT_EQ(Found, C.Substituted ? SubstituteDevice : DeviceTextureOf(RI, Asked));
		// The answer is kept on the texture that was asked, not on the substitute.
		EXPECT_EQ(Asked->CachedMaterialTexture, Found);
		EXPECT_EQ(Asked->CachedMaterialStamp, Device->Resources.GetStamp());
	}
	End(RI);
}

TEST_F(MaterialTextureTest, TheKeptAnswerHoldsUntilTheStampMovesExceptForAnimatedTexturesAndTheEditor)
{
	ASSERT_TRUE(Open(32, 32));
	PlaceSharedTextures({});
	UTexture* Own = MakeTexture();
	UTexture* Substitute = MakeTexture();
	Own->HighResTexture = Substitute;
	FD3DRenderInterface* RI = Begin();
	FD3DTexture* OwnDevice = DeviceTextureOf(RI, Own);
	FD3DTexture* SubstituteDevice = DeviceTextureOf(RI, Substitute);
	Device->UseHiResTextures = 0;
	ASSERT_EQ(RI->GetMaterialTexture(Own), OwnDevice);
	// The switch alone changes nothing until the device's stamp moves.
	Device->UseHiResTextures = 1;
	EXPECT_EQ(RI->GetMaterialTexture(Own), OwnDevice);
	{
		FEditorFlagFor Editor(1);
		EXPECT_EQ(RI->GetMaterialTexture(Own), SubstituteDevice) << "the editor always looks again";
	}
	Device->UseHiResTextures = 0;
	Device->Resources.AdvanceGeneration();
	EXPECT_EQ(RI->GetMaterialTexture(Own), OwnDevice);

	// Two frames showing one after the other, one frame per change of time.
	UTexture* A = MakeTexture();
	UTexture* B = MakeTexture();
	A->NextFrame = B;
	B->NextFrame = A;
	FD3DTexture* ADevice = DeviceTextureOf(RI, A);
	FD3DTexture* BDevice = DeviceTextureOf(RI, B);
	ASSERT_NE(ADevice, BDevice);
	Viewport->CurrentTime = 1.0;
	FD3DTexture* First = RI->GetMaterialTexture(A);
	Viewport->CurrentTime = 2.0;
	FD3DTexture* Second = RI->GetMaterialTexture(A);
	EXPECT_NE(First, Second);
	EXPECT_EQ(Second, A->CurrentFrame == B ? BDevice : ADevice);
	End(RI);
}

// A texture whose texels changed, or one that changes at every update, is
// uploaded again at its next draw although the stamp stayed; one that did not
// change keeps its kept answer and its copy.
TEST_F(MaterialTextureTest, ChangedTexturesAreUploadedAgainAtTheirNextDrawWithinOneStamp)
{
	ASSERT_TRUE(Open(32, 32));
	PlaceSharedTextures({});
	UTexture* Changed = MakeTexture();
	UTexture* Refreshing = MakeTexture();
	Refreshing->TextureFlags |= TF_RefreshOnUpdate;
	UTexture* Still = MakeTexture();
	FD3DRenderInterface* RI = Begin();
	Viewport->CurrentTime = 1.0;
	UTexture* All[] = { Changed, Refreshing, Still };
	FD3DTexture* Mirrors[3] = {};
	for (INT i = 0; i < 3; ++i)
	{
		Mirrors[i] = RI->GetMaterialTexture(All[i]);
		ASSERT_NE(Mirrors[i], nullptr);
		ASSERT_NE(Mirrors[i]->Texture, nullptr);
		EXPECT_EQ(RI->GetMaterialTexture(All[i]), Mirrors[i]);
	}
	const INT Uploads[3] = { Mirrors[0]->Uploads, Mirrors[1]->Uploads, Mirrors[2]->Uploads };
	const INT Stamp = Device->Resources.GetStamp();

	std::memset(&Changed->Mips(0).Data.Bytes(0), 0x5C, 4);
	Changed->TextureFlags |= TF_Changed;
	Viewport->CurrentTime = 2.0;
	for (INT Draw = 0; Draw < 3; ++Draw)
		for (INT i = 0; i < 3; ++i) EXPECT_EQ(RI->GetMaterialTexture(All[i]), Mirrors[i]);
	EXPECT_EQ(Device->Resources.GetStamp(), Stamp);
	EXPECT_EQ(Mirrors[0]->Uploads, Uploads[0] + 1) << "changed texels";
	EXPECT_EQ(Mirrors[1]->Uploads, Uploads[1] + 1) << "refreshed once for the new time";
	EXPECT_EQ(Mirrors[2]->Uploads, Uploads[2]) << "unchanged";
	D3DLOCKED_RECT Rect{};
	ASSERT_EQ(Mirrors[0]->Texture->LockRect(0, &Rect, nullptr, D3DLOCK_READONLY), D3D_OK);
	EXPECT_EQ(*static_cast<DWORD*>(Rect.pBits), 0x5C5C5C5Cu);
	Mirrors[0]->Texture->UnlockRect(0);
	End(RI);
}
