/*
 * Holds a byte array that can stay in its archive until needed. SavedPos carries the state:
 * positive is the offset of bytes not yet read, negative the same offset once they are in memory,
 * zero no stored place. Load and Unload flip the sign, and Serialize either attaches to the
 * archive or reads at once.
 */
#include "engine/Render/Texture.h"

#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"

void FLazyByteArray::Detach()
{
	if (SavedAr) SavedAr->DetachLazyLoader(this);
	SavedAr = nullptr;
	SavedPos = 0;
}

void FLazyByteArray::Reattach(FArchive* Ar, INT Pos)
{
	if (!Ar) return;
	Ar->AttachLazyLoader(this);
	if (SavedAr == Ar) SavedPos = Pos;
}

void FLazyByteArray::Load()
{
	if (!SavedAr || SavedPos <= 0) return;
	FArchive& Ar = *SavedAr;
	const INT Back = Ar.Tell();
	Ar.Seek(SavedPos);
	Ar << Bytes;
	SavedPos = -SavedPos;
	Ar.Seek(Back);
}

void FLazyByteArray::Unload()
{
	if (SavedAr && SavedPos < 0)
	{
		Bytes.Empty();
		SavedPos = -SavedPos;
	}
}

void FLazyByteArray::Serialize(FArchive& Ar, INT Expected)
{
	if (Ar.IsLoading())
	{
		Detach();
		Bytes.Empty();
		INT EndPos = 0;
		Ar << EndPos;
		const INT CountPos = Ar.Tell();
		const INT Total = Ar.TotalSize();
		if (Ar.IsError() || (Total >= 0 && (EndPos < CountPos || EndPos > Total)))
		{
			Ar.SetError();
			return;
		}
		INT Count = 0;
		Ar << AR_INDEX(Count);
		if (Ar.IsError() || (Expected >= 0 && Count != Expected) || !Ar.CheckLoadCount(Count, 1))
		{
			Ar.SetError();
			return;
		}
		StoredCount = Count;
		if (GLazyLoading)
		{
			// Only a package reader can come back for the bytes; any other archive gives them now.
			Ar.Seek(CountPos);
			// Load reads the count again at SavedPos, so the reader stands on the count when
			// attaching.
			Ar.AttachLazyLoader(this);
			if (SavedAr)
			{
				Ar.Seek(EndPos);
				return;
			}
		}
		Ar.Seek(CountPos);
		Ar << Bytes;
		if (CountPos >= 0 && Ar.Tell() != EndPos && !Ar.IsError())
		{
			// The stored end must follow the bytes; anything else is a damaged level.
			Ar.SetError();
			Bytes.Empty();
			return;
		}
	}
	else if (Ar.IsSaving())
	{
		// Bytes still in the archive must come in first, or an empty array would be saved.
		Load();
		// The end offset is unknown until the bytes are out, so zero holds its place and is
		// overwritten afterwards.
		const INT Placeholder = Ar.Tell();
		INT EndPos = 0;
		Ar << EndPos;
		Ar << Bytes;
		EndPos = Ar.Tell();
		Ar.Seek(Placeholder);
		Ar << EndPos;
		Ar.Seek(EndPos);
	}
	else
	{
		Ar << Bytes;
	}
}
