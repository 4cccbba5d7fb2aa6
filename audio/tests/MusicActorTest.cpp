// The level's music actor answers its flag word to those above the audio that
// read it through the engine, and no other actor passes for it.
#include "AudioTestFixture.h"
#include "audio/EMusic.h"
#include "core/Object/UnProperty.h"
#include "engine/Audio/MusicLink.h"

TEST_F(AudioTest, TheMusicActorsFlagWordIsReadThroughTheEngineAndKeptForScript)
{
	AEMusic* Music = AddActor<AEMusic>(FVector(0, 0, 0));
	ASSERT_NE(Music, nullptr);
	Music->MusicFlags = MUSIC_NoShotRemark | 1u;
	DWORD Flags = 0;
	EXPECT_TRUE(appMusicFlags(Music, Flags));
	EXPECT_EQ(Flags, MUSIC_NoShotRemark | 1u);

	// The level information and an absent actor are no music actor.
	Flags = 7;
	EXPECT_FALSE(appMusicFlags(Info, Flags));
	EXPECT_EQ(Flags, 0u);
	EXPECT_FALSE(appMusicFlags(nullptr, Flags));

	// Script and maps set the flag word through the reflected member.
	UProperty* P = Music->GetClass()->FindProperty(TEXT("MusicFlags"));
	ASSERT_NE(P, nullptr);
	EXPECT_EQ(P->Offset, static_cast<INT>(reinterpret_cast<BYTE*>(&Music->MusicFlags) - reinterpret_cast<BYTE*>(Music)));
}
