#pragma once
// What the engine's UI interaction asks of a menus manager, answered by one
// player's package group: keys, clicks and pointer moves go to the group's
// page stack while it has a top page, ticks advance it in whole
// milliseconds, each frame on the canvas draws its pages between the begin
// and the flush of the quad batch, and the engine's reference walk keeps the
// group's engine objects. The menus' managers build on it.
#include "engine/Input/TarskInteraction.h"

#include <cstdint>

namespace tarsk {

class Package;
class PackageManagerVortan;
class PageStack;

// The engine hands a package to the menus' texture operations as an opaque element.
inline FTarskElement* AsTarskElement(Package* package) { return reinterpret_cast<FTarskElement*>(package); }
inline Package* PackageOfElement(FTarskElement* element) { return reinterpret_cast<Package*>(element); }

class PageStackLink : public FTarskMenusLink {
public:
	PageStackLink(PackageManagerVortan& manager, int32_t groupId) : manager_(manager), groupId_(groupId) {}

	UBOOL HasPackage() override;
	void SetCurrentViewport(UViewport* viewport) override;
	UBOOL HasOpenPage() override;
	void SendKeyDown(INT UIKey, INT EngineKey) override;
	void SendKeyUp(INT UIKey, INT EngineKey) override;
	// A character of 1 to 255 but 127 goes to the top page as a typed character; any other is dropped.
	void SendCharacter(INT Character) override;
	void SendButtonDown(INT Button, INT X, INT Y) override;
	void SendButtonUp(INT Button, INT X, INT Y) override;
	void SendDoubleClick(INT Button, INT X, INT Y) override;
	void SendMouseMove(INT X, INT Y) override;
	void GetScreenSize(INT& Width, INT& Height) override;
	// Whether the page stack took the last event.
	UBOOL InputConsumed() override { return consumed_; }
	void Advance(INT Milliseconds, FLOAT Seconds) override;
	void Draw(UObject* Canvas) override;
	void CollectReferences(FArchive& Ar) override;
	// Texture materials of a package, by the CRC-32 of their name.
	UBOOL HasMaterial(FTarskElement* Element, const TCHAR* Name) override;
	UBOOL AddTextureMaterial(FTarskElement* Element, const TCHAR* Name, const TCHAR* Folder, const TCHAR* File) override;

	int32_t GetGroupId() const { return groupId_; }

private:
	PageStack* Stack() const;

	PackageManagerVortan& manager_;
	int32_t groupId_;
	UBOOL consumed_ = 0;
};

} // namespace tarsk
