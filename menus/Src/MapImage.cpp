/*
 * Shows a start map's picture in an image element, loading its texture when needed. Every instance
 * shares one table that counts, for each package and texture, how many images show it, and the
 * texture leaves the package with the last of them.
 */
#include "menus/MapImage.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Engine/PackageVortan.h"
#include "ui/Engine/PageStackLink.h"
#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/TextHelpers.h"

#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "engine/Input/TarskInteraction.h"

#include <map>
#include <utility>

namespace
{
	// The pages of one package may show the same picture: it is released once none shows it.
	std::map<std::pair<const tarsk::PackageVortan*, uint32_t>, INT>& ShownCounts()
	{
		static std::map<std::pair<const tarsk::PackageVortan*, uint32_t>, INT> Counts;
		return Counts;
	}
}

void CMapImage::Bind(CMenusManager* InManager, tarsk::PackageVortan* InPackage, tarsk::Element* InImage)
{
	Manager = InManager;
	Package = InPackage;
	Image = InImage;
	// Nothing is released here: a picture still loaded has to be cleared before binding again, or
	// its count stays.
	Loaded = 0;
}

void CMapImage::Clear()
{
	// The image lets go of the material before the package may remove it.
	SetImageMaterial(Image, nullptr);
	if (!Package || !Loaded) return;
	const auto Key = std::make_pair(static_cast<const tarsk::PackageVortan*>(Package), Loaded);
	auto& Counts = ShownCounts();
	const auto Found = Counts.find(Key);
	// With two images on one picture, the first Clear lowers the count to 1 and keeps the texture;
	// the second reaches 0 and removes it.
	if (Found == Counts.end() || --Found->second <= 0)
	{
		if (Found != Counts.end()) Counts.erase(Found);
		Package->RemoveMaterial(Loaded);
	}
	Loaded = 0;
}

void CMapImage::Show(INT Identity)
{
	const FStartMap* Map = Image && Identity >= 0 ? appStartMapList().FindByIdentity(Identity) : nullptr;
	// An unknown map leaves the present picture standing, while a known one without an icon clears
	// it.
	if (!Map) return;
	Clear();
	if (!Map->MapIcon.Len() || !Package || !Manager || !Manager->Interaction) return;
	const FString Name = FString::Printf(TEXT("load_%s"), *Map->MapIcon);
	const FString File = FString::Printf(TEXT("Maps\\%s"), *Name);
	if (!Manager->Interaction->LoadTexture(tarsk::AsTarskElement(Package), *Name, *File, nullptr)) return;
	const uint32_t Id = tarsk::NameCrc(tarsk::NarrowText(*Name));
	SetImageMaterial(Image, Package->FindResourceById(Id));
	Image->SetVisible(true);
	Loaded = Id;
	// Counted only after a successful load; a new key starts from 0.
	++ShownCounts()[std::make_pair(static_cast<const tarsk::PackageVortan*>(Package), Id)];
}
