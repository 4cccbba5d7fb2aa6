#include "MapStreaming.h"

#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Streamer.h"
#include "engine/Render/Texture.h"
#include "engine/Render/TextureStreamer.h"

namespace
{
	// Plain textures with levels of their own: render targets, procedural and
	// cube textures make or share their data and never stream.
	void MarkStreamable(UObject* Package)
	{
		for (TObjectIterator<UTexture> It; It; ++It)
		{
			UTexture* Texture = *It;
			if (Texture->GetOuter() != Package || Texture->GetClass() != UTexture::StaticClass() || !Texture->Mips.Num()) continue;
			Texture->TextureFlags |= TF_Streamable;
			Texture->ApplyStreamingRules();
		}
	}

	UObject* OutermostOf(UObject* Object)
	{
		while (Object && Object->GetOuter()) Object = Object->GetOuter();
		return Object;
	}

	// The actors showing a static mesh of the map's own hand their meshes and
	// textures to the zones that see them while the files are written. The
	// mark is the actor's skip-next-visibility bit as well, so it is taken
	// off again: a stored mark would hide each of them for the first frame.
	struct FZoneResourceMarks
	{
		TArray<AActor*> Marked;
		FZoneResourceMarks(ULevel* Level, UObject* Package)
		{
			for (INT i = 0; i < Level->Actors.Num(); ++i)
			{
				AActor* A = Level->Actors(i);
				if (!A || !A->StaticMesh || OutermostOf(A->StaticMesh) != Package || A->HasFlag4(AF4_ZoneResources)) continue;
				A->ActorFlags4 |= AF4_ZoneResources;
				Marked.AddItem(A);
			}
		}
		~FZoneResourceMarks()
		{
			for (INT i = 0; i < Marked.Num(); ++i) Marked(i)->ActorFlags4 &= ~AF4_ZoneResources;
		}
	};
}

bool appWriteFirstMapStreamFiles(UObject* Package, ULevel* Level, const FString& MapPath, FString& Error)
{
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Info)
	{
		Error = TEXT("the level has no level information to hold its streamers");
		return false;
	}
	UStreamer* Holder = static_cast<UStreamer*>(UObject::ConstructObject(UStreamer::StaticClass(), Package, FName(TEXT("Streamer"))));
	UTextureStreamer* Textures = static_cast<UTextureStreamer*>(UObject::ConstructObject(UTextureStreamer::StaticClass(), Package, FName(TEXT("TextureStreamer"))));
	USMStreamer* Meshes = static_cast<USMStreamer*>(UObject::ConstructObject(USMStreamer::StaticClass(), Package, FName(TEXT("SMStreamer"))));
	if (!Holder || !Textures || !Meshes)
	{
		Error = TEXT("the level's streamers could not be made");
		return false;
	}
	MarkStreamable(Package);
	Holder->TextureStreamer = Textures;
	Holder->TextureBudget = FirstMap::TextureStreamBudget;
	Holder->bTextureStreaming = 1;
	Holder->SMStreamer = Meshes;
	Holder->SMBudget = FirstMap::StaticMeshStreamBudget;
	Holder->bSMStreaming = 1;
	Holder->AttachLevel(Level);
	Info->Streamers = Holder;
	// Which zones each zone sees decides what it needs; a load makes them again.
	Level->BuildZoneMasks(0, 0, 0);
	const FZoneResourceMarks Marks(Level, Package);
	if (Holder->SaveStreamFiles(*MapPath, 0) != 2)
	{
		Error = FString::Printf(TEXT("the stream files of %s could not be written"), *MapPath);
		return false;
	}
	return true;
}
