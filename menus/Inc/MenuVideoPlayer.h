#pragma once
// A video played through the engine's canvas at the place of a placeholder
// control of a menu page: attached to a page, it starts when the page opens;
// only Close (or the player's end) stops it, so a page that goes for a moment
// leaves the video running.
#include "ui/Page.h"

#include "core/Base/Strings.h"

#include <cstdint>

class CMenusManager;
class UCanvas;
class FCanvasVideoListener;

class CMenuVideoPlayer : public tarsk::PageListener
{
public:
	explicit CMenuVideoPlayer(CMenusManager* InManager, const TCHAR* InPlaceholder) : PlaceholderName(InPlaceholder), Manager(InManager) {}
	~CMenuVideoPlayer() override;

	bool Activated(tarsk::Page* Page) override;
	bool Deactivated(tarsk::Page* Page) override;

	// Another name (whatever its case) plays from its start at the next Play.
	void SetVideo(const FString& Name, INT InOpenFlags, INT InPlayValue, INT InOpenParam, INT InOpenParam2);
	// Opens and starts the video at the page's placeholder (the page's corner without one); the canvas's answer.
	bool Play(tarsk::Page* Page);
	// Ends the video once a stop was asked for.
	void Stop();
	void Close();
	bool IsPlaying() const { return bPlaying; }
	// Who hears the video close, handed to the canvas as it plays; none is handed over at once.
	void SetVideoMode(FCanvasVideoListener* Mode);
	// After a movie of its own a page hands the menus' looping background video back.
	void ResumeBackgroundVideo();

	FCanvasVideoListener* VideoMode = nullptr;
	FString VideoName;
	INT OpenFlags = 0;
	int16_t PositionX = 0, PositionY = 0;
	FString PlaceholderName;
	bool bStopRequested = false;
	INT PlayValue = 1;
	INT OpenParam = 0;
	bool bPlaying = false;
	INT OpenParam2 = 0;
	// Cleared when the manager goes: a page may hold the player longer.
	CMenusManager* Manager;

private:
	UCanvas* Canvas() const;
};
