// The menus' interface sounds as objects of a package of their own under
// System/, so that the menus classes' configuration can name them in the
// front end as in a mission; their events are in the sound data's map fix.
#include "ContentTool.h"
#include "SoundWriter.h"

#include "core/Object/CoreClasses.h"
#include "core/Package/UnLinker.h"
#include "engine/Audio/Sound.h"

bool WriteMenuSounds(const FString& GameDir, FString& Error)
{
	UPackage* Package = UObject::CreatePackage(nullptr, TEXT("MenuSounds"));
	if (!Package)
	{
		Error = TEXT("the menus' sound package could not be made");
		return false;
	}
	const struct { const TCHAR* Name; uint32_t EditorId; } Sounds[] = {
		{TEXT("Focus"), FirstSounds::MenuFocus},
		{TEXT("Activate"), FirstSounds::MenuActivate},
		{TEXT("Back"), FirstSounds::MenuBack},
		{TEXT("Scroll"), FirstSounds::MenuScroll},
		// The soundtrack's songs, which the extras play as music.
		{TEXT("SongCourtyard"), FirstSounds::SongCourtyard},
	};
	for (const auto& S : Sounds)
	{
		// Public, as everything of the game's packages outside a map: other packages may refer to it.
		USound* Sound = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), Package, FName(S.Name), OF_Public));
		if (!Sound)
		{
			Error = FString::Printf(TEXT("the menus' sound %s could not be made"), S.Name);
			return false;
		}
		Sound->EditorId = static_cast<INT>(S.EditorId);
		Sound->SetFlags(OF_Standalone);
	}
	const FString File = GameDir + TEXT("/System/MenuSounds.u");
	if (!appSavePackage(Package, nullptr, OF_Standalone, *File))
	{
		Error = FString(TEXT("could not save ")) + *File;
		return false;
	}
	return true;
}
