/*
 * Turns the bytes of an occlusion file into zone and occluder records and back again, with numbers
 * stored least significant byte first. Reading goes through one cursor that moves forward past
 * what it has checked to be there, while writing appends the same fields in the same order, so the
 * two halves must change together. Zones come first, then a separator, then occluders up to the
 * end of the bytes. Reading stops at the first field that does not fit, leaves a message in Fault
 * and still returns the records completed before it.
 */
#include "audio/OcclusionFile.h"

namespace
{
	// A reader that never looks past the end of its bytes.
	struct FOcclusionCursor
	{
		const uint8_t* Bytes;
		size_t Size;
		size_t At = 0;

		bool AtEnd() const { return At >= Size; }
		bool ReadInt(int32_t& Out)
		{
			// At stays at or below Size because it moves after a check, so this subtraction cannot
			// wrap round.
			if (Size - At < 4) return false;
			const uint32_t V = uint32_t(Bytes[At]) | uint32_t(Bytes[At + 1]) << 8 | uint32_t(Bytes[At + 2]) << 16 | uint32_t(Bytes[At + 3]) << 24;
			Out = static_cast<int32_t>(V);
			At += 4;
			return true;
		}
		bool ReadName(int32_t Length, FString& Out, FString& Fault)
		{
			if (Length < 0 || Length > OCCLUSION_MAX_NAME)
			{
				// The length was read just before, so its field starts four bytes back.
				Fault = FString::Printf(TEXT("name length %d at byte %d is out of range"), Length, static_cast<INT>(At - 4));
				return false;
			}
			if (static_cast<size_t>(Length) * 2 > Size - At)
			{
				Fault = FString::Printf(TEXT("name of %d characters at byte %d runs past the end"), Length, static_cast<INT>(At));
				return false;
			}
			TArray<TCHAR> Text;
			for (int32_t i = 0; i < Length; ++i, At += 2)
			{
				const TCHAR C = static_cast<TCHAR>(Bytes[At] | Bytes[At + 1] << 8);
				// Zero units are dropped, because one kept in the middle would end the string
				// early when it is built from the pointer below.
				if (C) Text.AddItem(C);
			}
			Text.AddItem(0);
			Out = FString(&Text(0));
			return true;
		}
	};

	void PutInt(std::vector<uint8_t>& Out, uint32_t V)
	{
		for (int i = 0; i < 4; ++i) Out.push_back(static_cast<uint8_t>(V >> (8 * i)));
	}
	void PutName(std::vector<uint8_t>& Out, const FString& Name)
	{
		const INT Length = Name.Len();
		PutInt(Out, static_cast<uint32_t>(Length));
		for (INT i = 0; i < Length; ++i)
		{
			const uint16_t C = static_cast<uint16_t>((*Name)[i]);
			Out.push_back(static_cast<uint8_t>(C));
			Out.push_back(static_cast<uint8_t>(C >> 8));
		}
	}
}

FOcclusionFile appReadOcclusionFile(const uint8_t* Bytes, size_t Size)
{
	FOcclusionFile File;
	FOcclusionCursor In{Bytes, Bytes ? Size : 0};
	// Zones, up to the separator.
	while (!In.AtEnd())
	{
		int32_t Length = 0;
		if (!In.ReadInt(Length))
		{
			File.Fault = TEXT("a zone record's name length is cut off");
			return File;
		}
		// The separator stands where a name length would, so it is looked for before the number is
		// used as one.
		if (static_cast<uint32_t>(Length) == OCCLUSION_SEPARATOR)
		{
			File.SawSeparator = true;
			break;
		}
		FOcclusionZoneRecord Zone;
		if (!In.ReadName(Length, Zone.Name, File.Fault)) return File;
		int32_t DataSize = 0;
		if (!In.ReadInt(DataSize))
		{
			File.Fault = FString::Printf(TEXT("zone %s: its data size is cut off"), *Zone.Name);
			return File;
		}
		if (DataSize < 0 || static_cast<size_t>(DataSize) > In.Size - In.At)
		{
			File.Fault = FString::Printf(TEXT("zone %s: data size %d does not fit the file"), *Zone.Name, DataSize);
			return File;
		}
		Zone.Data.assign(In.Bytes + In.At, In.Bytes + In.At + DataSize);
		In.At += static_cast<size_t>(DataSize);
		File.Zones.push_back(std::move(Zone));
	}
	// Bytes that end between zone records, empty input among them, come back with SawSeparator
	// unset and no Fault.
	if (!File.SawSeparator) return File;
	// Occluders, to the end.
	while (!In.AtEnd())
	{
		int32_t Length = 0;
		FOcclusionOccluderRecord Occluder;
		if (!In.ReadInt(Length))
		{
			File.Fault = TEXT("an occluder record's name length is cut off");
			return File;
		}
		if (!In.ReadName(Length, Occluder.Name, File.Fault)) return File;
		if (!In.ReadInt(Occluder.Id))
		{
			File.Fault = FString::Printf(TEXT("occluder %s: its id is cut off"), *Occluder.Name);
			return File;
		}
		File.Occluders.push_back(std::move(Occluder));
	}
	return File;
}

std::vector<uint8_t> appWriteOcclusionFile(const FOcclusionFile& File)
{
	std::vector<uint8_t> Out;
	for (const FOcclusionZoneRecord& Zone : File.Zones)
	{
		PutName(Out, Zone.Name);
		PutInt(Out, static_cast<uint32_t>(Zone.Data.size()));
		Out.insert(Out.end(), Zone.Data.begin(), Zone.Data.end());
	}
	PutInt(Out, OCCLUSION_SEPARATOR);
	for (const FOcclusionOccluderRecord& Occluder : File.Occluders)
	{
		PutName(Out, Occluder.Name);
		PutInt(Out, static_cast<uint32_t>(Occluder.Id));
	}
	return Out;
}

FString appOcclusionFileName(const FString& MapFileName)
{
	// Drops the last four characters, so Dock.abc gives Dock_sound.occ; a name of four or fewer
	// gives the suffix alone.
	const INT Keep = MapFileName.Len() > 4 ? MapFileName.Len() - 4 : 0;
	return MapFileName.Left(Keep) + TEXT("_sound.occ");
}
