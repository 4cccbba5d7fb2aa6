/*
 * Makes one sound object that carries the id of the map fix's alert, and adds it to the level
 * info's bark table under the code for a search that begins.
 */
#include "MapBarks.h"
#include "SoundWriter.h"

#include "ai/Manager/Barks.h"
#include "core/Object/UnObject.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

bool appFillFirstMapBarks(UObject* Package, ULevel* Level, FString& Error)
{
	ATesseraLevelInfo* Info = Level ? Cast<ATesseraLevelInfo>(Level->GetLevelInfo()) : nullptr;
	// The line is made only for a level info of the game's class, so one test covers both
	// failures.
	USound* Line = Info ? static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), Package, FName(TEXT("Bark_SearchBegins")))) : nullptr;
	if (!Line)
	{
		Error = TEXT("the first map's bark table could not be filled");
		return false;
	}
	Line->EditorId = static_cast<INT>(FirstSounds::Alert);
	FBarkEntry Entry;
	Entry.Code = BARK_SearchBegins;
	// A group bark speaks from the wary set, whatever the speaker's alert.
	for (FBarkVoiceSet& Set : Entry.Voices) Set.Single[1] = Line;
	Info->BarkTable.AddItem(Entry);
	return true;
}
